#pragma once
// Put on a label's object to show one fixed text of the string table: fills the label when it
// starts and again whenever the language changes. The two characters backslash and n in a string
// become a line break on the label.
#include <string>
#include <string_view>

#include "engine/Object.h"

namespace kit {
class Label;
}

class GlobalTextScript : public eng::Component {
 public:
  int TextID = -1;  // the string id to show; negative: none
  kit::Label* m_Label = nullptr;

  void OnSetTextLabel(kit::Label* label);
  // Refills m_Label; the language-change callback.
  void OnSetText();

  // What starting does (the label filled and its language watch set), done ahead of the start: for
  // labels that first show during play. Once.
  void Prepare();

  // `text` with every backslash-n pair replaced by a line break.
  static std::string ReplaceLineBreaks(std::string_view text);

 protected:
  void Start() override;

 private:
  bool m_bPrepared = false;
};
