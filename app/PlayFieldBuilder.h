#pragma once
// Every gameplay object of the main scene, built in code and wired as the scene would wire it:
// the rings and their arcs, the player line with its straw, avatars and effects, the pickups, the
// stage rewards, the scenery, the sound effects and the trigger contacts. The interface and the
// final looks are added on top by the main scene's builder; what is here draws only simple shapes.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/SceneRefs.h"

namespace eng {
class ContactSystem;
}  // namespace eng

class CollectionMgr;
class CollectionObj;
class Enemy;
class EnemyMgr;
class MineObject;
class OutdoorWorld;
class Player;
class PlayerButton;
class RollObject;
class SoundManager;
class StageItem;
class StageItemMgr;
class StageMgr;
class World;

namespace ringsip {

// A filled disc: the stand-in look of pickups, rewards, avatars, markers and decorations. With a
// material, its "_Color" is the fill (an avatar's fill follows the ring being drawn in).
class DiscLook : public eng::Renderer {
 public:
  float radius = 0.4f;
  eng::Color color = eng::Color::White();
  eng::MaterialRef material;  // overrides `color` when set
  eng::Color outline = eng::Color::Clear();
  void Emit(eng::DrawList& out) const override;
};

// The glow around the waiting reward box; the collectible manager finds it by its name.
class Halo : public DiscLook {};

struct PlayFieldConfig {
  bool sound = true;              // the thirteen sound sources with the synthesised clips
  int soundSampleRate = 22050;    // of those clips
  int markerCount = 12;           // stage markers of the world (the list is extended to every stage)
  int collectibles = 100;         // collectibles with ColID 1..n
  int itemEffects = 4;            // pickup effects the player line hands out in turn
};

// What BuildPlayField made. Destroy it before its scene (it owns the contact system).
struct PlayField {
  eng::Scene* scene = nullptr;
  StageMgr* stageMgr = nullptr;
  Player* player = nullptr;
  EnemyMgr* enemyMgr = nullptr;
  StageItemMgr* items = nullptr;
  CollectionMgr* collection = nullptr;
  World* world = nullptr;
  OutdoorWorld* outdoor = nullptr;
  PlayerButton* button = nullptr;
  SoundManager* sound = nullptr;
  std::vector<RollObject*> rings;                 // ring lines 0, 1, 2
  std::array<std::vector<Enemy*>, 3> arcs;        // arc objects by ring line
  std::vector<eng::GameObject*> pickupGroups;     // the five groups
  std::vector<StageItem*> pickups;                // every pickup of every group
  std::vector<MineObject*> avatars;               // by avatar id
  eng::GameObject* lineBreak = nullptr;
  eng::GameObject* itemBox = nullptr;
  std::unique_ptr<eng::ContactSystem> contacts;

  PlayField();
  PlayField(PlayField&&) noexcept;
  PlayField& operator=(PlayField&&) noexcept;
  ~PlayField();
};

// Builds the field into `scene` (inside a build scope of its own). Nothing is started: a stage
// session on StageRefsOf(field) does that (StageSession::Init and Prepare), in the main scene as
// in the headless game.
PlayField BuildPlayField(eng::Scene& scene, const PlayFieldConfig& config = {});

// The gameplay objects of the field that the stage session conducts.
StageRefs StageRefsOf(const PlayField& field);

}  // namespace ringsip
