#pragma once
// The album of the hundred collectibles: a grid of entries, each locked until its collectible has
// been won at a clear, and the counter "collected/total". The collected ids are the collectible
// manager's saved list; the entries are set up from it at the first opening, and a collectible won
// after that opens its entry at once. The back key and the close button close it; opened from the
// result panel, closing it is immediate and tells the result panel so.
#include <functional>
#include <string>
#include <vector>

#include "core/SceneWiring.h"
#include "ui/BackKeyPanel.h"

namespace kit {
class Button;
class Label;
}  // namespace kit
class CollectItem;

class PanelCollection : public BackKeyPanel {
 public:
  kit::Label* lblCount = nullptr;
  std::vector<CollectItem*> CollectList;  // entry i is collectible id i + 1
  bool bStartUp = false;
  // Called once at the next close by the button or the back key; set by the result panel.
  std::function<void()> fnNotifyHidePanel;
  // The collected ids (the collectible manager's saved list); set when the scene is built.
  const std::vector<int>* SaveResList = nullptr;
  kit::Button* BtnClose = nullptr;  // calls OnBtnHide
  static constexpr int EntryCount = 100;  // the album's places, one per collectible
  // The references the scene's builder sets.
  template <class F>
  void ForEachRef(F&& f) const {
    f("lblCount", lblCount, RefNeed::Required);
    for (int i = 0; i < EntryCount; ++i) f("CollectList", RefAt(CollectList, i), RefNeed::Required, i);
    f("SaveResList", SaveResList, RefNeed::Required);
    f("BtnClose", BtnClose, RefNeed::Required);
  }

  // "collect001" for id 1: the id written with at least three digits.
  static std::string PictureName(int id);

  void Show(bool bTweenPlay) override;
  // The first time only: ids and pictures of the entries, then every saved id unlocked.
  void Init();
  // A collectible was won at a clear: its entry opens (once the album has been set up). An id
  // outside 1..entries, or whose entry has another id, is ignored.
  void UpdateItem(int ColID);
  // The close button and the back key: closes at once and tells the result panel when it asked,
  // else shrinks away.
  void OnBtnHide() override;

 protected:
  void Awake() override;

 private:
  void checkCount();
  CollectItem* Entry(int colId) const;
};
