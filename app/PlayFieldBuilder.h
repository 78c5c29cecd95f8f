#pragma once
// Every gameplay object of the main scene, built in code and wired as the scene would wire it:
// the rings and their arcs, the player line with its straw, avatars and effects, the pickups, the
// stage rewards, the scenery, the sound effects and the trigger contacts. The interface and the
// final looks are added on top by the main scene's builder; what is here draws only simple shapes.
//
// `HeadlessGame` is the same field ready to play without a window: a memory preference store,
// the shipped settings and stages, a seeded random sequence and a clock that stands still unless
// moved, so that the same seed and the same input give the same frames.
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

namespace eng {
class ContactSystem;
class MemoryPrefStore;
class PrefStore;
}  // namespace eng

class AnalyticsService;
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

// Builds the field into `scene` (inside a build scope of its own). Nothing is started: call
// PreparePlayField, as the main scene controller does when it is created.
PlayField BuildPlayField(eng::Scene& scene, const PlayFieldConfig& config = {});

// What the main scene controller does on creation and at scene start for the gameplay objects:
// the stage list is loaded (StageMgr::Init), the collectibles, the world and the outdoor scenery
// are set up, the player line is prepared and wired to the stage manager and the scenery.
void PreparePlayField(PlayField& field);

// The controller's start of a stage: the profile's stage set to `level`, the stage loaded with its
// reward and scenery, play started.
void StartStage(PlayField& field, int level);

// The controller's part of a clear: one gem per star, then the reward revealed and credited (the
// profile is saved).
void CreditStageClear(PlayField& field);

struct HeadlessOptions {
  std::string assets;           // empty: the shipped assets (RINGSIP_ASSETS, then the source tree)
  uint64_t seed = 1;
  eng::DateTime clock{2024, 6, 1, 12, 0, 0};
  float step = 1.0f / 60.0f;    // the fixed frame step
  bool quietLog = false;        // no log lines on stderr
  PlayFieldConfig field;
};

// A play field ready to play headless, with every global the game reads set up for it: a fresh
// memory preference store, the settings and stages of the assets, the seed, a manual clock and the
// profile. The previous store and clock come back when it ends. One at a time.
class HeadlessGame {
 public:
  explicit HeadlessGame(const HeadlessOptions& options = {});
  ~HeadlessGame();
  HeadlessGame(const HeadlessGame&) = delete;
  HeadlessGame& operator=(const HeadlessGame&) = delete;

  // False (with the reason) when the assets or the stages could not be read.
  bool ok() const { return m_error.empty(); }
  const std::string& error() const { return m_error; }

  eng::Scene& scene() { return *m_scene; }
  PlayField& field() { return m_field; }
  const HeadlessOptions& options() const { return m_options; }
  float step() const { return m_options.step; }
  std::shared_ptr<eng::MemoryPrefStore> store() const { return m_store; }

  void StartStage(int level) { ringsip::StartStage(m_field, level); }
  // One frame of the fixed step.
  void Frame() { m_scene->Frame(m_options.step); }

 private:
  HeadlessOptions m_options;
  std::string m_error;
  std::shared_ptr<eng::MemoryPrefStore> m_store;
  std::shared_ptr<eng::PrefStore> m_oldStore;
  std::shared_ptr<AnalyticsService> m_oldAnalytics;
  std::string m_oldRoot;
  std::unique_ptr<eng::Scene> m_scene;
  PlayField m_field;
};

// The shipped assets folder a headless game reads by default.
std::string DefaultAssetsDir();

}  // namespace ringsip
