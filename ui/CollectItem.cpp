/*
 * Swaps the entry's picture for spName once; without a sprite it still opens.
 */
#include "ui/CollectItem.h"

#include "kit/Sprite.h"

void CollectItem::Init() {
  if (!mySprite) mySprite = gameObject().GetComponent<kit::Sprite>();
}

void CollectItem::UnlockCollect() {
  if (bOpen) return;
  if (mySprite) mySprite->SetPictureName(spName);
  bOpen = true;
}
