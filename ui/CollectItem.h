#pragma once
// One place of the album: the locked picture until its collectible is won, then the collectible's
// own picture ("collect001".."collect100"). Once open it stays open.
#include <string>

#include "engine/Object.h"

namespace kit {
class Sprite;
}

class CollectItem : public eng::Component {
 public:
  int ID = 0;            // the collectible id, 1..100; set by the album
  std::string spName;    // the picture of the collected collectible
  kit::Sprite* mySprite = nullptr;  // the entry's picture; the sprite on the entry's own object if not set
  bool bOpen = false;

  void Init();
  // Shows the collectible's picture, once.
  void UnlockCollect();
};
