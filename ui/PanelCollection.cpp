#include "ui/PanelCollection.h"

#include <cstdio>

#include "kit/Label.h"
#include "ui/CollectItem.h"
#include "ui/UiHelpers.h"

std::string PanelCollection::PictureName(int id) {
  char buf[24];
  const int n = std::snprintf(buf, sizeof buf, "collect%03d", id);
  return std::string(buf, n > 0 ? static_cast<size_t>(n) : 0);
}

void PanelCollection::Awake() {
  PanelInterface::Awake();
  BindButton(BtnClose, [this] { OnBtnHide(); });
}

CollectItem* PanelCollection::Entry(int colId) const {
  if (colId < 1 || static_cast<size_t>(colId) > CollectList.size()) return nullptr;
  CollectItem* e = CollectList[static_cast<size_t>(colId - 1)];
  return e->ID == colId ? e : nullptr;
}

void PanelCollection::Show(bool bTweenPlay) {
  Init();
  checkCount();
  BackKeyPanel::Show(bTweenPlay);
}

void PanelCollection::Init() {
  if (bStartUp) return;
  bStartUp = true;
  for (size_t i = 0; i < CollectList.size(); ++i) {
    CollectItem* e = CollectList[i];
    e->Init();
    e->ID = static_cast<int>(i) + 1;
    e->spName = PictureName(e->ID);
  }
  // A saved id that matches no entry is ignored.
  for (int id : *SaveResList)
    if (CollectItem* e = Entry(id)) e->UnlockCollect();
  checkCount();
}

void PanelCollection::checkCount() {
  // The open entries: a saved id that matches no collectible, or one saved twice, is not counted,
  // so the counter always agrees with the pictures and never passes the total.
  size_t have = 0;
  for (const CollectItem* e : CollectList)
    if (e->bOpen) ++have;
  char buf[32];
  const int n = std::snprintf(buf, sizeof buf, "%zu/%zu", have, CollectList.size());
  lblCount->SetText(std::string_view(buf, n > 0 ? static_cast<size_t>(n) : 0));
}

void PanelCollection::UpdateItem(int ColID) {
  if (CollectItem* e = Entry(ColID)) e->UnlockCollect();
}

void PanelCollection::OnBtnHide() {
  if (!fnNotifyHidePanel) {
    BackKeyPanel::OnBtnHide();
    return;
  }
  PlayClickSound();
  Hide(false);
  // Taken out first: the callback may set a new one.
  std::function<void()> notify = std::move(fnNotifyHidePanel);
  fnNotifyHidePanel = nullptr;
  notify();
}
