#pragma once
// The record of the play field's gameplay objects, filled by the field's builder (BuildPlayField)
// and read by whatever conducts, dresses or inspects the field.
#include <array>
#include <memory>
#include <vector>

namespace eng {
class ContactSystem;
class GameObject;
class Scene;
}  // namespace eng

class CollectionMgr;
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

}  // namespace ringsip
