#pragma once
// The one-line message box: not enough coins, not enough gems, purchase complete. It registers
// with the back-key stack while shown; the back key and its close button close it.
#include <string>
#include <string_view>

#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
class Label;
}  // namespace kit

class Popup : public BackKeyPanel {
 public:
  enum class eStrType { NoCoin = 0, NoGem = 1, BuySucess = 2 };

  kit::Label* Msg = nullptr;          // the message line
  kit::Button* BtnClose = nullptr;    // calls OnBtnHide

  // Shows the message of that kind in the current language; an unknown kind shows an empty line.
  void ShowPopup(eStrType _str);

 protected:
  void Awake() override;

 private:
  void show(std::string_view _msg);
};
