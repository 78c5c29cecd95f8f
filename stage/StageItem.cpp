/*
 * Shows a pickup, and on a hit hides it and returns its type.
 */
#include "stage/StageItem.h"

void StageItem::Show() { gameObject().SetActive(true); }

StageItem::stageItemType StageItem::Hit() {
  gameObject().SetActive(false);
  return ItemType;
}
