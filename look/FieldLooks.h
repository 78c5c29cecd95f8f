#pragma once
// What each gameplay object of the play field looks like, decided in one place. The builder puts
// a stand-in on every object that shows something (WearLook), saying what the object is; the
// table in FieldLooks.cpp gives each kind of thing both its stand-in, a plain disc (what an
// undressed field draws: the headless game never dresses it), and its finished look, which
// DressStandIns puts in the stand-in's place. A new kind of thing is one row of that table with
// its dressing, and its picture in art/.
#include <cstdint>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"

class CollectionObj;
class StageItem;

namespace ringsip {

// What a gameplay object is, for its look. WearLook's `index` tells it from the others of its kind.
enum class FieldThing : uint8_t {
  Avatar,      // index: the avatar id; the fill follows its MineObject's TargetMat
  Pickup,      // index: the pickup's number (neighbours move out of step); what it is: its StageItem
  RewardHalo,  // the glow round the waiting reward box, on the collectible manager
  RewardBox,   // the box the stage's reward comes out of
  Reward,      // what it gives: its CollectionObj
  Marker,      // index: the marker's number (its trail runs back to the one before)
  Ground,      // index: early, middle or late progress (0..2)
  Special,     // the decoration of advanced players
  Decoration,  // index: OutdoorWorld's objIndex
};

// A plain disc, the look of a thing until the field is dressed. With a material, its colour is
// the fill (an avatar's fill follows the ring being drawn in).
class StandInLook : public eng::Renderer {
 public:
  FieldThing thing = FieldThing::Special;
  int index = 0;
  float radius = 0.4f;
  eng::Color color = eng::Color::White();
  eng::MaterialRef material;  // overrides `color` when set
  eng::Color outline = eng::Color::Clear();
  void Emit(eng::DrawList& out) const override;
};

// The stand-in of the glow round the waiting reward box; the collectible manager finds it by its
// name and switches it on and off.
class Halo : public StandInLook {};

// Puts the stand-in of `thing` on `o` and returns it. Its colour may come from the gameplay
// component on `o` (StageItem, CollectionObj, MineObject), so add and set that first.
StandInLook* WearLook(eng::GameObject& o, FieldThing thing, int index = 0);

// The picture of a stage reward by what it gives: a collectible's own picture, the coin, the star,
// an item or a jackpot letter.
int RewardPicture(const CollectionObj& reward);
// The picture of a pickup by its type: gem, coin, gift (the item pickup), spiked mine (enemy).
int PickupPicture(const StageItem& pickup);

// Gives every stand-in in the scene its thing's finished look and hides the stand-in. Dressing
// again changes nothing.
void DressStandIns(eng::Scene& scene);

}  // namespace ringsip
