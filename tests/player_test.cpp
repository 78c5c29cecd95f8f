// The player line: growth to full length, drawing a ring in, retraction, ring changes with their
// wait-for-release, the clear and the failures with their notifications, pickups, items, the
// avatar's speed factors and the avatar id repair. All at a fixed step of 1/60 s.
#include <gtest/gtest.h>

#include <cctype>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/GameReports.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "core_test_support.h"
#include "dying_store_support.h"
#include "engine/Audio.h"
#include "engine/Draw.h"
#include "engine/Line.h"
#include "engine/Object.h"
#include "engine/Particles.h"
#include "engine/Physics.h"
#include "engine/Prefs.h"
#include "engine/Time.h"
#include "player_test_support.h"
#include "stage/Animator.h"
#include "stage/IPlayerHost.h"
#include "stage/MineObject.h"
#include "stage/OutdoorWorld.h"
#include "stage/Player.h"
#include "stage/PlayerColGroup.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageItem.h"
#include "stage/StageMgr.h"

using playertest::kStep;
using playertest::RaiseCounter;

namespace {

// Full length of the line in world units. A step of 27 / 60 = 0.45 per frame covers it in 20
// frames, and the frame counts in the tests below build on that.
constexpr float kFull = 9.0f;

// Stands in for the HUD and counts its two refresh calls separately, so a test can tell a coin or
// gem refresh from an item refresh.
struct HostCounter final : IPlayerHost {
  int items = 0, coinGem = 0;
  void UpdateUserItem() override { ++items; }
  void UpdateUserCoinGem() override { ++coinGem; }
};

// Which sound sources were started, by index.
std::vector<int>* g_played = nullptr;
// Turns a started source back into its index. Build names the clips "0", "1" and so on, which
// std::stoi needs, since it throws on a name that is not a number. Nothing is recorded while
// g_played is null.
void OnPlay(const eng::AudioSource& src, void*) {
  if (g_played && src.clip) g_played->push_back(std::stoi(src.clip->name));
}

// Takes RollMax from the number of colours, so a stage built here has one colour per ring. Ring
// lines are played from the highest index down: for red, green, blue the player meets blue first,
// then green, then red.
StageInfo MakeStage(std::vector<eng::Color> colors) {
  StageInfo s;
  s.RollMax = static_cast<int>(colors.size());
  s.EnemyMax = 0;
  s.ColorList = std::move(colors);
  return s;
}

// The ring colours differ from each other and from the avatars' grey, so comparing a colour shows
// which ring, or the avatar itself, it came from.
const eng::Color kRed(1, 0, 0, 1), kGreen(0, 1, 0, 1), kBlue(0, 0, 1, 1), kGold(1, 0.8f, 0, 1);

// The factors multiply the base speeds of 27 units and 180 degrees per second: a lineFactor of 2
// gives 54, an angleFactor of 0.5 gives 90.
struct AvatarSpec {
  MineObject::eMineType type;
  float lineFactor, angleFactor;
};
// Avatar 0 plain; 1 twice as fast a line; 2 draws in at half speed.
const AvatarSpec kAvatars[] = {
    {MineObject::eMineType::basic, 1, 1},
    {MineObject::eMineType::scale_x, 2, 1},
    {MineObject::eMineType::ani, 1, 0.5f},
};

// The level events the player line reports, by their analytics names.
class LevelReports final : public IGameReports {
 public:
  // Keeps the order in which the events arrived, so a test can ask which one came last as well as
  // how many there were. The stage numbers passed in are dropped.
  std::vector<std::string> events;
  void LevelStart(int) override { events.push_back("level_start"); }
  void LevelFail(int) override { events.push_back("level_fail"); }
  void LevelComplete(int) override { events.push_back("level_complete"); }
};

// Builds a small stage around one player line. SetUp installs the static hooks and builds the
// scene without starting it. A test then calls Start, or Init alone to stay in the state before
// play, and steps the scene with Frame. Tests may change the profile, effects or objects between
// SetUp and Start to give Init something to react to.
class PlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Time is reached through static calls, so without a reset a test would begin with whatever
    // the previous one left there.
    eng::Time::Reset();
    // The earlier receiver is kept because `reports` dies with this fixture and TearDown has to
    // put the old one back.
    previousReports = UseGameReports(&reports);
    UserInfo::Init();
    user = UserInfo::Manager;
    g_played = &played;
    eng::AudioSource::SetPlayListener(&OnPlay, nullptr);
    Player::Host = &host;
    Build();
  }
  // Undoes each static hook while the fixture still exists. Player::Host, the report receiver and
  // g_played point at its members, and handlers added by a test may capture that test's locals, so
  // a hook left behind would dangle in the next test.
  void TearDown() override {
    UseGameReports(previousReports);
    Player::Host = nullptr;
    Player::NotifyEnemyHit.Clear();
    Player::NotifyStageClear.Clear();
    eng::AudioSource::SetPlayListener(nullptr, nullptr);
    g_played = nullptr;
  }

  // Profile values the player reads at Init; override before calling Start().
  virtual void BeforeInit() {}

  // Creates and wires the objects but calls no Init or GameStart, which leaves each test free to
  // choose how far the start goes.
  void Build() {
    contacts = std::make_unique<eng::ContactSystem>(scene);
    // The scope stays open until Build returns, so the objects are fully wired by the time it
    // closes. AddPickup and AddArc open a scope of their own because they run later.
    eng::Scene::BuildScope build(scene);

    // Sound: thirteen sources, each with a clip named by its index.
    eng::GameObject* so = scene.CreateObject("SoundManager");
    sound = so->AddComponent<SoundManager>();
    for (int i = 0; i < SoundManager::SoundCount; ++i) {
      auto clip = std::make_shared<eng::AudioClip>();
      // The name, the position in SoundList and the eSound value are the same number. PlayedCount
      // relies on this when a test passes an eSound cast to int.
      clip->name = std::to_string(i);
      clip->samples.assign(44100 * 5, 0.1f);
      auto* src = scene.CreateObject("Sound" + std::to_string(i), so)->AddComponent<eng::AudioSource>();
      src->clip = clip;
      sound->SoundList.push_back(src);
    }

    // Stage manager with three rings; stage 0 has three rings, stage 1 one.
    eng::GameObject* sm = scene.CreateObject("StageMgr");
    stage = sm->AddComponent<StageMgr>();
    // Three rings are enough for the larger stage; the one-colour stage uses a single one of them.
    for (int i = 0; i < 3; ++i)
      stage->RollList.push_back(scene.CreateObject("Roll" + std::to_string(i), sm)->AddComponent<RollObject>());
    // The position in StageList is the level number given to Start: 0 is the three-ring stage, 1
    // the one-ring stage.
    stage->StageList.push_back(MakeStage({kRed, kGreen, kBlue}));
    stage->StageList.push_back(MakeStage({kGold}));
    lineBreak = scene.CreateObject("LineBreak", sm);
    stage->LineBreakEffect = lineBreak;

    // Scenery with seven locked decorations.
    outdoor = scene.CreateObject("Outdoor")->AddComponent<OutdoorWorld>();
    for (int i = 0; i < OutdoorWorld::ObjCount; ++i) {
      eng::GameObject* d = scene.CreateObject("Deco" + std::to_string(i), &outdoor->gameObject());
      // A switched-off decoration counts as locked. The pickup tests count the active ones to see
      // how many have been opened.
      d->SetActive(false);
      outdoor->ObjList.push_back(d);
    }

    // The player line with its straw, looks, effects and avatars.
    eng::GameObject* po = scene.CreateObject("Player");
    player = po->AddComponent<Player>();
    // The fixture keeps its own reference to the material handed to the straw, so tests can read
    // the content colour directly from it.
    strawMat = eng::MakeMaterial(eng::Color::White(), "content");
    // Besides returning the straw, the helper fills LineList, whose entry 0 is the normal look and
    // entry 1 the speed-up look.
    player->ColGroup = BuildPlayerStraw(scene, po, strawMat, &player->LineList);
    player->StageManager = stage;
    player->OutDoor = outdoor;
    auto fx = [&](const char* n) { return scene.CreateObject(n, po); };
    player->EnemyHitEffect = fx("EnemyHit");
    player->EnemyHitEffect2 = fx("EnemyHit2");
    // These three form the pool that ShowItemEffect draws from, so a fourth pickup with all of
    // them active finds none free.
    for (int i = 0; i < 3; ++i) player->ItemHitEffectList.push_back(fx(("ItemHit" + std::to_string(i)).c_str()));
    player->SpeedEffect = fx("Speed");
    player->PowerEffect = fx("Power");
    player->BombEffect = fx("Bomb");
    // One particle system under each hit effect, gathered in one list, lets the tests check that a
    // ring change recolours both.
    for (eng::GameObject* e : {player->EnemyHitEffect, player->EnemyHitEffect2}) {
      auto* ps = scene.CreateObject("Particles", e)->AddComponent<eng::ParticleSystem>();
      player->EnemyHitEffectPSList.push_back(ps);
    }
    // An avatar's position in MineList is the id stored in MineObjectID, so valid ids here are 0
    // to 2.
    for (size_t i = 0; i < std::size(kAvatars); ++i) {
      eng::GameObject* a = scene.CreateObject("Avatar" + std::to_string(i), po);
      // Only the avatar of type `ani` gets an Animator; for the others the pointer stays null and
      // is handed over as null below.
      Animator* ani = kAvatars[i].type == MineObject::eMineType::ani ? a->AddComponent<Animator>() : nullptr;
      auto* m = a->AddComponent<MineObject>();
      m->MineType = kAvatars[i].type;
      m->LineSpeed = kAvatars[i].lineFactor;
      m->AngleSpeed = kAvatars[i].angleFactor;
      // Each avatar gets a separate grey material. A change made to one while drawing in cannot
      // show up on another, and the return to its own colour can be checked exactly.
      m->TargetMat = eng::MakeMaterial(eng::Color(0.5f, 0.5f, 0.5f, 1), "avatar");
      m->Ani = ani;
      player->MineList.push_back(m);
    }
  }

  // What the main scene controller does at its start and at game start.
  void Start(int level = 0) {
    // Set before player->Init. The tests that skip Start and call Init themselves set this pointer
    // first as well.
    SoundManager::Manager = sound;
    sound->Startup();
    BeforeInit();
    player->Init();
    // The stage is loaded and started before the player, whose GameStart takes the colour of the
    // current ring and passes it on to the avatar, the particles and the straw.
    stage->Load(level);
    stage->GameStart();
    player->GameStart();
    // Drops what was played during preparation, so PlayedCount covers sounds from play alone.
    played.clear();
  }

  void Frame() { scene.Frame(kStep); }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  // Frames until `cond` holds (at most `limit`); returns how many ran, or -1.
  template <class F>
  int FramesUntil(F cond, int limit = 1000) {
    // The condition is tested after a frame, not before the first one, so the result is at least 1
    // even if it already held. A limit that runs out gives -1, which callers compare against
    // before trusting the state.
    for (int i = 1; i <= limit; ++i) {
      Frame();
      if (cond()) return i;
    }
    return -1;
  }
  void Press() { player->ButtonPress(true); }
  void Release() { player->ButtonPress(false); }

  // Follows NowRollLine, so the value jumps back to 360 when a ring is finished and the next one
  // becomes current. Keep the span in a variable only while the same ring is being drawn in.
  float Arc() const { return stage->RollList[static_cast<size_t>(stage->NowRollLine)]->AngleSpan(); }
  bool WaveFadingIn() const { return sound->m_bWaveSoundPlayFadeIn; }
  bool WaveFadingOut() const { return sound->m_bWaveSoundPlayFadeOut; }
  int PlayedCount(int index) const {
    int n = 0;
    for (int p : played) n += p == index;
    return n;
  }
  // Returns a copy, so a snapshot taken inside a notification does not change when later events
  // arrive.
  std::vector<std::string> Events() const { return reports.events; }
  int EventCount(const std::string& name) const {
    int n = 0;
    for (auto& e : Events()) n += e == name;
    return n;
  }
  // Holds from idle until the line is at full length; returns the frames it took.
  int GrowToFull() {
    // Needs the player to accept a press. While BtnInit is set the press is ignored, the line
    // stays at 0 and the result is -1 after 1000 frames.
    Press();
    return FramesUntil([&] { return player->LineLongFinished; });
  }
  // The "item" tag and the StageItem component are both needed: an object with the tag alone is
  // neither collected nor treated as an enemy. The tests hand its collider straight to HitCol, so
  // its position is left at the default.
  eng::GameObject* AddPickup(StageItem::stageItemType type) {
    eng::Scene::BuildScope build(scene);
    eng::GameObject* o = scene.CreateObject("Pickup");
    o->tag = "item";
    o->AddComponent<eng::CircleCollider>();
    o->AddComponent<StageItem>()->ItemType = type;
    return o;
  }
  // Dereferences the result without a check, so the object must already carry a collider, as those
  // from AddPickup do.
  eng::Collider& ColliderOf(eng::GameObject* o) { return *o->GetComponent<eng::Collider>(); }
  // The band from 8.5 to 9.5 contains the full length of 9, so a line held out fully reaches into
  // it. Angles are in degrees: a start of 80 and a span of 20 cover 80 to 100, centred on the
  // straw's direction at 90.
  eng::SectorCollider* AddArc(float startAngle, float span) {
    eng::Scene::BuildScope build(scene);
    auto* arc = scene.CreateObject("EnemyArc")->AddComponent<eng::SectorCollider>();
    arc->innerRadius = 8.5f;
    arc->outerRadius = 9.5f;
    arc->startAngle = startAngle;
    arc->angleSpan = span;
    return arc;
  }
  int ItemTotal() const {
    int n = 0;
    for (int c : user->ItemArray) n += c;
    return n;
  }

  // Declared first, so it is constructed before the other members and destroyed after them.
  coretest::FoundationEnv env;
  UserInfo* user = nullptr;
  std::vector<int> played;
  HostCounter host;
  LevelReports reports;
  IGameReports* previousReports = nullptr;
  eng::Scene scene;
  // Built from `scene` and declared after it. Members are destroyed in reverse order, so the
  // contact system goes while the scene still exists.
  std::unique_ptr<eng::ContactSystem> contacts;
  SoundManager* sound = nullptr;
  StageMgr* stage = nullptr;
  eng::GameObject* lineBreak = nullptr;
  OutdoorWorld* outdoor = nullptr;
  Player* player = nullptr;
  eng::MaterialRef strawMat;
};

}  // namespace

// ---- preparation ----

TEST_F(PlayerTest, InitPreparesLineAvatarAndEffects) {
  // Switch everything on first so that Init has something to do.
  for (eng::LineRenderer* l : player->LineList) l->gameObject().SetActive(true);
  for (MineObject* m : player->MineList) m->gameObject().SetActive(true);
  player->SpeedEffect->SetActive(true);
  Start();
  // Play begins with Player::GameStart at the end of Start; Init alone leaves the status at
  // `init`.
  EXPECT_EQ(player->Status(), Player::eStatus::play);
  EXPECT_EQ(player->Line, player->LineList[0]);
  EXPECT_TRUE(player->LineList[0]->gameObject().activeSelf());
  EXPECT_FALSE(player->LineList[1]->gameObject().activeSelf());
  EXPECT_EQ(player->Avata, player->MineList[0]);
  EXPECT_TRUE(player->MineList[0]->gameObject().activeSelf());
  EXPECT_FALSE(player->MineList[1]->gameObject().activeSelf());
  EXPECT_FALSE(player->MineList[2]->gameObject().activeSelf());
  for (eng::GameObject* e : {player->EnemyHitEffect, player->EnemyHitEffect2, player->SpeedEffect,
                             player->PowerEffect, player->BombEffect})
    EXPECT_FALSE(e->activeSelf()) << e->name;
  for (eng::GameObject* e : player->ItemHitEffectList) EXPECT_FALSE(e->activeSelf());
  // Avatar 0 has factor 1 and no item is in force, so the plain base speeds of 27 and 180 are
  // expected.
  EXPECT_FLOAT_EQ(player->LineSpeed, 27);
  EXPECT_FLOAT_EQ(player->AngleSpeed, 180);
  EXPECT_FALSE(player->ColGroup->IsShown());
  EXPECT_EQ(player->ColGroup->KeyPlayer, player);
}

// Covers the time between Init and GameStart, when a press is accepted by no running stage and a
// contact does no harm.
TEST_F(PlayerTest, BeforeAnyStartTheLineDoesNothing) {
  SoundManager::Manager = sound;
  player->Init();
  EXPECT_EQ(player->Status(), Player::eStatus::init);
  Press();
  Frames(30);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
  eng::Scene::BuildScope build(scene);
  auto* arc = scene.CreateObject("Arc")->AddComponent<eng::SectorCollider>();
  // HitCol returns true for a contact that does not hurt the player and false for one that does.
  // The straw uses this answer to decide whether to drop later contacts.
  EXPECT_TRUE(player->HitCol(*arc));
}

TEST_F(PlayerTest, GameStartSendsLevelStartAndPropagatesTheRingColour) {
  user->NowStage = 0;
  Start();
  // Comparing the whole list also proves that Init and the loading of the stage report nothing.
  EXPECT_EQ(Events(), std::vector<std::string>{"level_start"});
  // Stage 0 starts on its highest ring, line 2 (blue).
  EXPECT_EQ(player->RollColor(), kBlue);
  // A ring colour has four places to reach: RollColor, the hit particles, the avatar's target
  // colour and the straw content. The same four are checked again after a ring change.
  for (eng::ParticleSystem* ps : player->EnemyHitEffectPSList) EXPECT_EQ(ps->startColor, kBlue);
  EXPECT_EQ(player->Avata->TargetColor(), kBlue);
  EXPECT_EQ(strawMat->color, kBlue);
}

// ---- growth, drawing in, timing ----

TEST_F(PlayerTest, HoldingFromTheStartGrowsFillsThenDrawsTheRingIn) {
  Start();
  const int growFrames = GrowToFull();
  // 9 / 27 = 1/3 s = 20 frames.
  EXPECT_NEAR(growFrames, 20, 1);
  EXPECT_FLOAT_EQ(player->LineLength, kFull);
  // The drawing-in loop starts exactly when full length is reached.
  EXPECT_EQ(PlayedCount(static_cast<int>(eSound::vantrel)), 1);
  EXPECT_TRUE(WaveFadingIn());
  // The ring does not move while the straw fills (0.2 s = 12 frames).
  int fillFrames = FramesUntil([&] { return Arc() < 360; });
  EXPECT_NEAR(fillFrames, 12, 1);
  EXPECT_TRUE(player->ColGroup->StrawOK);
  // From then on each frame removes AngleSpeed x dt = 3 degrees.
  float before = Arc();
  // 180 / 60 = 3 degrees per frame, so ten frames take 30 degrees off the ring. The tolerance
  // absorbs the float rounding of repeated subtraction.
  for (int i = 0; i < 10; ++i) {
    Frame();
    EXPECT_NEAR(before - Arc(), 180 * kStep, 1e-3f);
    before = Arc();
  }
  // The avatar shows the ring's colour while drawing in.
  EXPECT_TRUE(player->Avata->IsHit());
  EXPECT_EQ(player->Avata->TargetMat->color, kBlue);
}

// One combination of avatar and items with the speeds and durations it must give. The two frame
// counts are measured apart, because the straw's filling time between them depends on neither
// speed.
struct SpeedCase {
  const char* name;
  int avatar;
  bool speedUp, powerUp;
  float lineSpeed, angleSpeed;
  int growFrames;   // idle to full length
  int ringFrames;   // straw full to ring finished
};

// Speed-up multiplies the line speed by 3 and power-up the drawing speed by 2, on top of the
// avatar's factor. Growth takes 9 / lineSpeed x 60 frames: at 162 that is 3.3, so 4. A ring takes
// 360 / angleSpeed x 60 frames: at 90 that is 240.
const SpeedCase kSpeedCases[] = {
    {"plain", 0, false, false, 27, 180, 20, 120},
    {"speed-up", 0, true, false, 81, 180, 7, 120},
    {"power-up", 0, false, true, 27, 360, 20, 60},
    {"both", 0, true, true, 81, 360, 7, 60},
    {"fast-line avatar", 1, false, false, 54, 180, 10, 120},
    {"fast-line avatar with speed-up", 1, true, false, 162, 180, 4, 120},
    {"slow-drawing avatar", 2, false, false, 27, 90, 20, 240},
    {"slow-drawing avatar with power-up", 2, false, true, 27, 180, 20, 120},
};

// GoogleTest finds this overload by argument lookup and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const SpeedCase& c, std::ostream* os) { *os << c.name; }

class PlayerSpeedTest : public PlayerTest, public ::testing::WithParamInterface<SpeedCase> {
 protected:
  // The id has to be in the profile before Init, which selects the avatar and applies its factors.
  void BeforeInit() override { user->MineObjectID = GetParam().avatar; }
};

TEST_P(PlayerSpeedTest, ItemsAndAvatarSetTheSpeedsAndTheTiming) {
  const SpeedCase& c = GetParam();
  // One speed-up and one power-up are in stock for every row; the flags of the case decide which
  // of them is used.
  user->ItemArray = {1, 1, 0, 0};
  Start();
  if (c.speedUp) {
    EXPECT_TRUE(player->UseItem(eItem::SpeedUp));
  }
  if (c.powerUp) {
    EXPECT_TRUE(player->UseItem(eItem::PowerUp));
  }
  EXPECT_FLOAT_EQ(player->LineSpeed, c.lineSpeed);
  EXPECT_FLOAT_EQ(player->AngleSpeed, c.angleSpeed);
  EXPECT_NEAR(GrowToFull(), c.growFrames, 1);
  // Counting starts once the straw is full, which keeps its 12 filling frames out of ringFrames.
  ASSERT_NE(FramesUntil([&] { return player->ColGroup->StrawOK; }), -1);
  // A finished ring shows as a change of NowRollLine. The old index is kept because Arc would
  // already be reading the next ring by then.
  const int ringLine = stage->NowRollLine;
  const int frames = FramesUntil([&] { return stage->NowRollLine != ringLine; });
  EXPECT_NEAR(frames, c.ringFrames, 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PlayerSpeedTest, ::testing::ValuesIn(kSpeedCases),
                         [](const ::testing::TestParamInfo<SpeedCase>& i) {
                           std::string n = i.param.name;
                           // GoogleTest accepts only letters, digits and underscores in these
                           // names, so "speed-up" becomes "speed_up". The cast to unsigned char is
                           // needed because std::isalnum is undefined for negative values.
                           for (char& ch : n)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

TEST_F(PlayerTest, ReleasingForOneFrameWhileDrawingInAndPressingAgain) {
  Start();
  GrowToFull();
  FramesUntil([&] { return Arc() < 350; });
  ASSERT_TRUE(player->Avata->IsHit());
  const float arc = Arc();

  Release();
  Frame();
  // One frame of retraction: 9 - 0.45 = 8.55. The next press adds the same 0.45 and is back at
  // full length in a single frame.
  EXPECT_NEAR(player->LineLength, kFull - 27 * kStep, 1e-4f);
  EXPECT_FALSE(player->LineLongFinished);
  EXPECT_FALSE(player->Avata->IsHit());  // own colour back in that frame
  EXPECT_EQ(player->Avata->TargetMat->color, eng::Color(0.5f, 0.5f, 0.5f, 1));
  EXPECT_TRUE(WaveFadingOut());           // the loop fades out
  EXPECT_FLOAT_EQ(Arc(), arc);            // nothing drawn in

  Press();
  Frame();
  EXPECT_FLOAT_EQ(player->LineLength, kFull);
  EXPECT_TRUE(player->LineLongFinished);
  EXPECT_TRUE(WaveFadingIn());  // started again
  EXPECT_FALSE(WaveFadingOut());
  // The straw was full before the release: the ring continues on the very next frame.
  Frame();
  EXPECT_TRUE(player->Avata->IsHit());
  // One step of 3 degrees below the stored span: the frame that regained full length drew nothing,
  // and this one draws without a new 0.2 s fill.
  EXPECT_NEAR(Arc(), arc - 180 * kStep, 1e-3f);
}

TEST_F(PlayerTest, ReleaseWhileGrowingOnlyRetracts) {
  Start();
  Press();
  // 5 x 0.45 = 2.25 units, far from full length. One frame of release leaves 1.8, which takes four
  // more frames to reach 0.
  Frames(5);
  const float len = player->LineLength;
  // Cleared by hand so that a true value further down could come only from this release.
  sound->m_bWaveSoundPlayFadeOut = false;
  Release();
  Frame();
  EXPECT_NEAR(player->LineLength, len - 27 * kStep, 1e-4f);
  EXPECT_FALSE(WaveFadingOut());  // never reached full length: the loop is not touched
  EXPECT_EQ(PlayedCount(static_cast<int>(eSound::vantrel)), 0);
  EXPECT_TRUE(player->ColGroup->IsShown());
  // Retracts at the growth speed down to 0, then the straw is hidden.
  const int frames = FramesUntil([&] { return player->LineLength <= 0; });
  EXPECT_NEAR(frames, 4, 1);
  EXPECT_FALSE(player->ColGroup->IsShown());
  // Extra frames show that the length stops at 0 instead of going negative.
  Frames(3);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
}

TEST_F(PlayerTest, PressDuringRetractionResumesFromTheCurrentLength) {
  Start();
  GrowToFull();
  Release();
  Frames(6);
  const float len = player->LineLength;
  // 9 - 6 x 0.45 = 6.3. The press then gives 6.75 after one frame: growth goes on from there, not
  // from 0.
  EXPECT_NEAR(len, kFull - 6 * 27 * kStep, 1e-3f);
  Press();
  Frame();
  EXPECT_NEAR(player->LineLength, len + 27 * kStep, 1e-3f);
}

// ---- ring changes ----

TEST_F(PlayerTest, ARingFinishedWhileHeldWaitsForARelease) {
  Start();
  GrowToFull();
  ASSERT_NE(FramesUntil([&] { return stage->NowRollLine == 1; }), -1);
  // The line vanished at once and the next ring's colour went everywhere.
  EXPECT_FLOAT_EQ(player->LineLength, 0);
  EXPECT_FALSE(player->LineLongFinished);
  EXPECT_FALSE(player->ColGroup->IsShown());
  // BtnInit means that a release must come before the next press counts. BtnPressed is dropped at
  // the same moment, so the held button cannot carry on into the next ring.
  EXPECT_TRUE(player->BtnInit);
  EXPECT_FALSE(player->BtnPressed);
  EXPECT_FALSE(player->Avata->IsHit());
  EXPECT_EQ(player->RollColor(), kGreen);
  for (eng::ParticleSystem* ps : player->EnemyHitEffectPSList) EXPECT_EQ(ps->startColor, kGreen);
  EXPECT_EQ(player->Avata->TargetColor(), kGreen);
  EXPECT_EQ(strawMat->color, kGreen);
  EXPECT_TRUE(WaveFadingOut());
  EXPECT_EQ(PlayedCount(static_cast<int>(eSound::lineclear)), 1);
  EXPECT_FLOAT_EQ(Arc(), 360);

  // The finger still down does nothing; a press without a release is ignored too.
  Frames(30);
  // A second press without a release in between: BtnInit has to survive it, or a held finger would
  // start the next ring.
  Press();
  Frames(30);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
  EXPECT_TRUE(player->BtnInit);
  // Lift and press again: the line grows towards the next ring.
  Release();
  EXPECT_FALSE(player->BtnInit);
  Press();
  Frame();
  EXPECT_GT(player->LineLength, 0);
}

TEST_F(PlayerTest, ButtonReleaseEntryClearsTheWait) {
  Start();
  // Calling NextRoll directly puts the player into the waiting state without playing a whole ring.
  player->NextRoll();
  EXPECT_TRUE(player->BtnInit);
  player->ButtonRelease();
  EXPECT_FALSE(player->BtnInit);
  Press();
  EXPECT_TRUE(player->BtnPressed);
}

// Plays all three rings of stage 0 and records what a listener sees at the moment the clear is
// raised, since reading the status afterwards would not prove the order.
TEST_F(PlayerTest, TheLastRingRaisesStageClearExactlyOnce) {
  RaiseCounter clears(Player::NotifyStageClear);
  RaiseCounter hits(Player::NotifyEnemyHit);
  Player::eStatus statusSeen = Player::eStatus::init;
  std::vector<std::string> eventsSeen;
  // Captures locals by reference, which holds because the clear is raised within this test body;
  // TearDown then removes the handler.
  Player::NotifyStageClear.Add([&] {
    statusSeen = player->Status();
    eventsSeen = Events();
  });
  Start();
  for (int ring = 0; ring < 3; ++ring) {
    SCOPED_TRACE(ring);
    // From the second ring on, the release is what ends the wait left by the previous ring.
    // Without it the press would be ignored and the loop below would run out.
    Release();
    Press();
    // BtnInit is set at the end of each ring, the last one included, so the same condition serves
    // all three rounds.
    ASSERT_NE(FramesUntil([&] { return player->BtnInit; }), -1);
    EXPECT_EQ(clears.count, ring == 2 ? 1 : 0);
  }
  EXPECT_EQ(player->Status(), Player::eStatus::clear);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
  EXPECT_FALSE(player->ColGroup->IsShown());
  EXPECT_TRUE(lineBreak->activeSelf());
  // The controller hears of the clear after the line has finished its own changes.
  EXPECT_EQ(statusSeen, Player::eStatus::clear);
  ASSERT_FALSE(eventsSeen.empty());
  EXPECT_EQ(eventsSeen.back(), "level_complete");
  // Held or pressed again, nothing more happens.
  Release();
  Press();
  // Longer than a complete ring, which takes about 20 + 12 + 120 = 152 frames, so a second clear
  // would have had time to appear.
  Frames(200);
  EXPECT_EQ(clears.count, 1);
  EXPECT_EQ(hits.count, 0);
  EXPECT_EQ(EventCount("level_complete"), 1);
}

TEST_F(PlayerTest, AOneRingStageClearsOnItsFirstRing) {
  RaiseCounter clears(Player::NotifyStageClear);
  // Level 1 is the stage with the single gold ring, so its first ring is also its last and the
  // clear comes without a ring change.
  Start(1);
  EXPECT_EQ(player->RollColor(), kGold);
  GrowToFull();
  ASSERT_NE(FramesUntil([&] { return clears.count > 0; }), -1);
  EXPECT_EQ(clears.count, 1);
  EXPECT_EQ(PlayedCount(static_cast<int>(eSound::lineclear)), 0);  // NextRoll never ran
  EXPECT_EQ(player->Status(), Player::eStatus::clear);
}

// ---- failures ----

TEST_F(PlayerTest, TouchingAnEnemyArcFailsTheStageOnce) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  user->NowStage = 0;
  Start();
  // Two arcs across the straw's path: both are touched in the same frame.
  AddArc(80, 20);
  AddArc(85, 10);
  // The arcs cover 80 to 100 and 85 to 95 degrees, so the growing line meets both at the same
  // radius. One failure must come out of two contacts.
  Press();
  // The line needs about 20 frames to reach the arcs; 60 leaves room without hiding a contact that
  // never comes.
  ASSERT_NE(FramesUntil([&] { return hits.count > 0; }, 60), -1);
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(player->Status(), Player::eStatus::fail);
  EXPECT_TRUE(player->EnemyHitEffect->activeSelf());
  EXPECT_FALSE(player->EnemyHitEffect2->activeSelf());
  EXPECT_EQ(stage->DieCount, 1);
  EXPECT_EQ(EventCount("level_fail"), 1);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
  EXPECT_FALSE(player->ColGroup->IsShown());
  EXPECT_TRUE(player->BtnInit);
  // Later contacts are ignored.
  Frames(60);
  eng::Scene::BuildScope build(scene);
  auto* other = scene.CreateObject("Arc")->AddComponent<eng::SectorCollider>();
  // True here means the contact was ignored: once the status is `fail`, even an enemy arc does no
  // further harm.
  EXPECT_TRUE(player->HitCol(*other));
  EXPECT_EQ(hits.count, 1);
  EXPECT_EQ(stage->DieCount, 1);
}

TEST_F(PlayerTest, ContinueResumesWhereTheFailureLeftTheRing) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  Start();
  GrowToFull();
  // Leaves the ring partly drawn in, just under 300 degrees, so keeping its span after the failure
  // can be told from a reset to 360.
  FramesUntil([&] { return Arc() < 300; });
  // Added while the line is fully out, so it already lies across the straw and the very next frame
  // reports the contact.
  eng::SectorCollider* arcCol = AddArc(80, 20);
  Frame();
  ASSERT_EQ(hits.count, 1);
  // The ring keeps what was drawn in before the contact.
  const float arc = Arc();
  EXPECT_LT(arc, 300);
  // The player is in `fail` and still waiting for a release, so this press and the 30 frames must
  // leave the ring as it is.
  Press();
  Frames(30);
  EXPECT_FLOAT_EQ(Arc(), arc);
  // Taken out of the way first; otherwise the resumed line would run into the same arc and fail
  // again.
  arcCol->gameObject().SetActive(false);
  player->GameContinue();
  EXPECT_EQ(player->Status(), Player::eStatus::play);
  // GameContinue ends the wait itself, so the following press counts without a release before it.
  EXPECT_FALSE(player->BtnInit);
  EXPECT_EQ(stage->NowRollLine, 2);
  Press();
  GrowToFull();
  ASSERT_NE(FramesUntil([&] { return Arc() < arc; }), -1);
  // A new contact after the straw was shown anew counts again.
  arcCol->gameObject().SetActive(true);
  Frame();
  EXPECT_EQ(hits.count, 2);
  EXPECT_EQ(stage->DieCount, 2);
}

TEST_F(PlayerTest, TimeOverFailsWithoutNotificationOrDeath) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  Start();
  Press();
  // Brings the line out to 2.25, so the length of 0 checked below is the work of StageFailed and
  // not the starting value.
  Frames(5);
  player->StageFailed();
  EXPECT_EQ(player->Status(), Player::eStatus::fail);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
  EXPECT_TRUE(player->BtnInit);
  // A failure by time is reported as level_fail like the others, but it raises no hit notification
  // and adds no death; those two belong to contacts.
  EXPECT_EQ(hits.count, 0);
  EXPECT_EQ(stage->DieCount, 0);
  EXPECT_EQ(EventCount("level_fail"), 1);
  Frames(10);
  EXPECT_FLOAT_EQ(player->LineLength, 0);
}

// ---- pickups ----

TEST_F(PlayerTest, TouchingAnEnemyPickupHidesItAndFails) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  Start();
  eng::GameObject* pickup = AddPickup(StageItem::stageItemType::enemy);
  // Passing the collider straight to HitCol tests the decision alone, with no placement or physics
  // frame involved.
  EXPECT_FALSE(player->HitCol(ColliderOf(pickup)));
  EXPECT_FALSE(pickup->activeSelf());
  EXPECT_TRUE(player->EnemyHitEffect2->activeSelf());
  // The two hit effects tell the causes apart: EnemyHitEffect belongs to arcs, EnemyHitEffect2 to
  // harmful pickups.
  EXPECT_FALSE(player->EnemyHitEffect->activeSelf());
  EXPECT_EQ(player->Status(), Player::eStatus::fail);
  EXPECT_EQ(stage->DieCount, 1);
  EXPECT_EQ(hits.count, 1);
}

TEST_F(PlayerTest, PickupOfAnUnknownTypeCountsAsEnemy) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  Start();
  // The cast gives the pickup a type value that HitCol does not recognise; it must take the
  // harmful path rather than being collected.
  eng::GameObject* pickup = AddPickup(static_cast<StageItem::stageItemType>(9));
  EXPECT_FALSE(player->HitCol(ColliderOf(pickup)));
  EXPECT_EQ(hits.count, 1);
  EXPECT_TRUE(player->EnemyHitEffect2->activeSelf());
}

TEST_F(PlayerTest, CoinsAndGemsAreCollected) {
  struct Case {
    const char* name;
    StageItem::stageItemType type;
    eSound sound;
    int coins, gems;
  };
  const Case cases[] = {
      {"coin", StageItem::stageItemType::coin, eSound::cash_buy, 1, 0},
      {"gem", StageItem::stageItemType::gem, eSound::gem_get, 0, 1},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    played.clear();
    host.items = host.coinGem = 0;
    // Frees the whole pool for each case, so the effect handed out is again entry 0, the one
    // checked below.
    for (eng::GameObject* e : player->ItemHitEffectList) e->SetActive(false);
    const int coins = user->CashCount, gems = user->GemCount;
    eng::GameObject* pickup = AddPickup(c.type);
    EXPECT_TRUE(player->HitCol(ColliderOf(pickup)));
    EXPECT_FALSE(pickup->activeSelf());
    EXPECT_EQ(user->CashCount, coins + c.coins);
    EXPECT_EQ(user->GemCount, gems + c.gems);
    // Comparing the full list proves that exactly one sound was started, not merely that the right
    // one was among them.
    EXPECT_EQ(played, std::vector<int>{static_cast<int>(c.sound)});
    EXPECT_EQ(host.coinGem, 1);
    EXPECT_EQ(host.items, 0);
    EXPECT_TRUE(player->ItemHitEffectList[0]->activeSelf());
    EXPECT_EQ(player->Status(), Player::eStatus::play);
  }
  // Saved at once.
  EXPECT_EQ(SmartPlayerPrefs::GetInt("CashCount", 0), user->CashCount);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("GemCount", 0), user->GemCount);
}

TEST_F(PlayerTest, PickupEffectsComeFromThePoolAndABusyPoolShowsNothing) {
  Start();
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const int gems = user->GemCount;
    EXPECT_TRUE(player->HitCol(ColliderOf(AddPickup(StageItem::stageItemType::gem))));
    EXPECT_EQ(user->GemCount, gems + 1);  // collected even without a free effect
    // After pickup i, effects 0 to i are showing. With i = 3 the condition is true for all three,
    // so the fourth pickup changes nothing on screen.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(player->ItemHitEffectList[static_cast<size_t>(k)]->activeSelf(), k <= i);
  }
  // An effect that switched itself off is handed out again.
  player->ItemHitEffectList[1]->SetActive(false);
  player->ShowItemEffect();
  EXPECT_TRUE(player->ItemHitEffectList[1]->activeSelf());
}

TEST_F(PlayerTest, TheItemPickupMarksTheStageAndUnlocksDecorationsFirst) {
  Start();
  // The mark is stored under the current stage number, here as hit_4_item. Later pickups in the
  // same stage write the same key again.
  user->NowStage = 4;
  const int lockedAtStart = OutdoorWorld::ObjCount;
  for (int i = 0; i < lockedAtStart; ++i) {
    SCOPED_TRACE(i);
    played.clear();
    EXPECT_TRUE(player->HitCol(ColliderOf(AddPickup(StageItem::stageItemType::item))));
    EXPECT_EQ(eng::Prefs::GetInt("hit_4_item", 0), 1);
    EXPECT_EQ(played, std::vector<int>{static_cast<int>(eSound::item_buy)});
    int unlocked = 0;
    for (eng::GameObject* d : outdoor->ObjList) unlocked += d->activeSelf();
    // Each pickup opens exactly one decoration until the seven are used up.
    EXPECT_EQ(unlocked, i + 1);
    EXPECT_EQ(ItemTotal(), 0);  // no item while decorations remain
    EXPECT_EQ(host.items, 0);
  }
  // Everything unlocked: one random item of the four kinds.
  user->NowStage = 7;
  // A new stage number gives a key nobody has written, so the mark read after the pickup must come
  // from that pickup.
  EXPECT_FALSE(eng::Prefs::HasKey("hit_7_item"));
  EXPECT_TRUE(player->HitCol(ColliderOf(AddPickup(StageItem::stageItemType::item))));
  EXPECT_EQ(eng::Prefs::GetInt("hit_7_item", 0), 1);
  EXPECT_EQ(ItemTotal(), 1);
  EXPECT_EQ(host.items, 1);
  EXPECT_EQ(player->Status(), Player::eStatus::play);
}

// The stage's mark and what the pickup gave (a decoration opened, or an item) land in one commit:
// a program killed in between would keep the mark without the goods.
TEST_F(PlayerTest, AnItemPickupsMarkLandsInOneCommitWithWhatItGave) {
  struct Case {
    const char* name;
    bool decorationsLeft;
  } cases[] = {{"a decoration to open", true}, {"every decoration open: an item", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a directory and store of its own, so keys written by the first cannot be
    // counted in the second.
    engtest::TempDir dir;
    auto store = std::make_shared<killtest::DyingStore>(dir / "prefs.db");
    // Use returns the store that was active, which is put back before the results are read.
    auto previous = eng::Prefs::Use(store);
    for (eng::GameObject* d : outdoor->ObjList) d->SetActive(!c.decorationsLeft);
    Start();
    user->NowStage = 6;
    // Taken after Start, so commits made while preparing the stage do not enter the difference.
    const int before = store->commits();
    EXPECT_TRUE(player->HitCol(ColliderOf(AddPickup(StageItem::stageItemType::item))));
    EXPECT_EQ(store->commits() - before, 1);
    eng::Prefs::Use(previous);
    // Reopening the store reads what was really committed, not values still held in memory.
    std::shared_ptr<eng::PrefStore> disk = store->Reopen();
    killtest::Looking(disk, [&] {
      EXPECT_EQ(eng::Prefs::GetInt("hit_6_item", 0), 1);
      int opened = 0;
      // An opened decoration is recorded by the presence of its key, so counting existing keys
      // counts the opened ones.
      for (std::string_view key : OutdoorWorld::ObjKeys) opened += eng::Prefs::HasKey(key);
      int items = 0;
      for (int i = 0; i < UserInfo::ItemMax; ++i) items += SmartPlayerPrefs::GetInt("itm" + std::to_string(i), 0);
      EXPECT_EQ(opened, c.decorationsLeft ? 1 : 0);
      EXPECT_EQ(items, c.decorationsLeft ? 0 : 1);
    });
  }
}

TEST_F(PlayerTest, RandomItemsCoverAllFourKinds) {
  // With every decoration already open, each pickup has to give an item instead.
  for (eng::GameObject* d : outdoor->ObjList) d->SetActive(true);
  Start();
  // If the four kinds are equally likely, the chance that a given one is missing after 200 pickups
  // is 0.75 to the power of 200, about 1e-25, so the check does not fail by bad luck.
  for (int i = 0; i < 200; ++i) player->HitCol(ColliderOf(AddPickup(StageItem::stageItemType::item)));
  EXPECT_EQ(ItemTotal(), 200);
  for (int k = 0; k < UserInfo::ItemMax; ++k) EXPECT_GT(user->ItemArray[static_cast<size_t>(k)], 0) << k;
}

TEST_F(PlayerTest, PickupsWithoutHostStillCount) {
  // The host pointer is optional: without it the refresh is left out, while the gem is still added
  // to the profile.
  Player::Host = nullptr;
  Start();
  const int gems = user->GemCount;
  EXPECT_TRUE(player->HitCol(ColliderOf(AddPickup(StageItem::stageItemType::gem))));
  EXPECT_EQ(user->GemCount, gems + 1);
}

TEST_F(PlayerTest, ATaggedObjectWithoutPickupIsNeitherCollectedNorAnEnemy) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  Start();
  eng::Scene::BuildScope build(scene);
  eng::GameObject* o = scene.CreateObject("Loose");
  o->tag = "item";
  auto* col = o->AddComponent<eng::CircleCollider>();
  EXPECT_TRUE(player->HitCol(*col));
  EXPECT_EQ(hits.count, 0);
  EXPECT_EQ(player->Status(), Player::eStatus::play);
}

TEST_F(PlayerTest, ContactsOutsidePlayAreHarmless) {
  RaiseCounter hits(Player::NotifyEnemyHit);
  Start();
  // Puts the player into `clear`, one of the states in which contacts are ignored: the gem must
  // stay in the scene and the arc must not fail the stage.
  player->StageClear();
  const int gems = user->GemCount;
  eng::GameObject* pickup = AddPickup(StageItem::stageItemType::gem);
  EXPECT_TRUE(player->HitCol(ColliderOf(pickup)));
  EXPECT_TRUE(pickup->activeSelf());  // not collected
  EXPECT_EQ(user->GemCount, gems);
  EXPECT_TRUE(player->HitCol(*AddArc(0, 10)));
  EXPECT_EQ(hits.count, 0);
}

// ---- items ----

TEST_F(PlayerTest, UsingItems) {
  // `effect` is a pointer to a Player member, so one loop can check a different effect object per
  // item. It is null for the stop-time item, which has no effect object on the player.
  struct Case {
    const char* name;
    eItem item;
    eng::GameObject* Player::*effect;
  };
  const Case cases[] = {
      {"speed-up", eItem::SpeedUp, &Player::SpeedEffect},
      {"power-up", eItem::PowerUp, &Player::PowerEffect},
      {"stop time", eItem::StopTime, nullptr},
      {"bomb", eItem::Bomb, &Player::BombEffect},
  };
  Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const size_t k = static_cast<size_t>(c.item);
    user->ItemArray = {};
    // None held: nothing changes.
    EXPECT_FALSE(player->UseItem(c.item));
    EXPECT_FALSE(player->LineSpeedGrade());
    EXPECT_FALSE(player->AngleSpeedGrade());
    if (c.effect) {
      EXPECT_FALSE((player->*c.effect)->activeSelf());
    }
    // One held: used up and applied.
    user->AddItem(static_cast<int>(k), 1);
    EXPECT_TRUE(player->UseItem(c.item));
    EXPECT_EQ(user->ItemArray[k], 0);
    // The default of -1 cannot be a stock, so reading 0 proves that the used-up count was saved
    // and that the key is not just missing.
    EXPECT_EQ(SmartPlayerPrefs::GetInt("itm" + std::to_string(k), -1), 0);
    if (c.effect) {
      EXPECT_TRUE((player->*c.effect)->activeSelf());
    }
    EXPECT_EQ(player->LineSpeedGrade(), c.item == eItem::SpeedUp);
    EXPECT_EQ(player->AngleSpeedGrade(), c.item == eItem::PowerUp);
    // The HUD ends them when their time runs out.
    player->SetLineSpeed(false);
    player->SetAngleSpeed(false);
    // SetLineSpeed(false) leaves SpeedEffect on, and BombEffect has no setter here, so both are
    // switched off by hand for the next case. PowerEffect is missing from the list because
    // SetAngleSpeed(false) has already switched it off.
    for (eng::GameObject* e : {player->SpeedEffect, player->BombEffect}) e->SetActive(false);
  }
  // Stock of every kind rules out an empty stock as the reason for refusing. The two values lie
  // just past either end of the valid range, and the total must stay at 4 x 5 = 20.
  user->ItemArray = {5, 5, 5, 5};
  EXPECT_FALSE(player->UseItem(eItem::Max));
  EXPECT_FALSE(player->UseItem(static_cast<eItem>(-1)));
  EXPECT_EQ(ItemTotal(), 20);
}

TEST_F(PlayerTest, SpeedUpShowsTheSecondLookAndPowerUpWidensTheStraw) {
  user->ItemArray = {1, 1, 0, 0};
  Start();
  EXPECT_TRUE(player->UseItemSpeed());
  EXPECT_FLOAT_EQ(player->LineSpeed, 81);
  EXPECT_EQ(player->Line, player->LineList[1]);
  EXPECT_TRUE(player->LineList[1]->gameObject().activeSelf());
  EXPECT_FALSE(player->LineList[0]->gameObject().activeSelf());
  EXPECT_TRUE(player->UseItemPower());
  EXPECT_FLOAT_EQ(player->AngleSpeed, 360);
  // Power-up widens the straw across its direction only; the length axis keeps scale 1, so the
  // reach of the line is unchanged.
  EXPECT_EQ(player->ColGroup->transform().localScale, eng::Vec3(1.2f, 1, 1));
  EXPECT_TRUE(player->PowerEffect->activeSelf());

  player->SetLineSpeed(false);
  EXPECT_FLOAT_EQ(player->LineSpeed, 27);
  EXPECT_EQ(player->Line, player->LineList[0]);
  EXPECT_FALSE(player->LineList[1]->gameObject().activeSelf());
  EXPECT_TRUE(player->SpeedEffect->activeSelf());  // one-shot: it switches itself off
  player->SetAngleSpeed(false);
  EXPECT_FLOAT_EQ(player->AngleSpeed, 180);
  EXPECT_EQ(player->ColGroup->transform().localScale, eng::Vec3(1, 1, 1));
  EXPECT_FALSE(player->PowerEffect->activeSelf());
}

TEST_F(PlayerTest, ItemsInForceOutliveTheStageButNotInit) {
  user->ItemArray = {1, 1, 0, 0};
  Start();
  player->UseItem(eItem::SpeedUp);
  player->UseItem(eItem::PowerUp);
  // Moves on to the next stage without player->Init, because Init is the step that ends items in
  // force.
  stage->Load(1);
  stage->GameStart();
  player->GameStart();
  EXPECT_TRUE(player->LineSpeedGrade());
  EXPECT_TRUE(player->AngleSpeedGrade());
  EXPECT_FLOAT_EQ(player->LineSpeed, 81);
  player->Init();
  EXPECT_FALSE(player->LineSpeedGrade());
  EXPECT_FALSE(player->AngleSpeedGrade());
  EXPECT_FLOAT_EQ(player->LineSpeed, 27);
  EXPECT_FLOAT_EQ(player->AngleSpeed, 180);
}

// ---- avatars ----

TEST_F(PlayerTest, ChangingTheAvatarDuringPlayKeepsItemsAndTakesTheRingColour) {
  user->ItemArray = {1, 1, 0, 0};
  Start();
  player->UseItem(eItem::SpeedUp);
  player->UseItem(eItem::PowerUp);
  const int changes = user->AvatarChangeCount;
  // AvataChange takes no argument and reads the id from the profile, so the id has to be written
  // first.
  user->MineObjectID = 2;
  player->AvataChange();
  EXPECT_EQ(player->Avata, player->MineList[2]);
  EXPECT_TRUE(player->MineList[2]->gameObject().activeSelf());
  EXPECT_FALSE(player->MineList[0]->gameObject().activeSelf());
  EXPECT_FLOAT_EQ(player->LineSpeed, 1 * 27 * 3);
  // The new avatar's 0.5 and the power-up's 2 cancel out to the plain 180, while the line speed
  // stays at 81 from the speed-up.
  EXPECT_FLOAT_EQ(player->AngleSpeed, 0.5f * 180 * 2);
  EXPECT_EQ(player->Line, player->LineList[1]);
  EXPECT_EQ(player->ColGroup->transform().localScale, eng::Vec3(1.2f, 1, 1));
  EXPECT_EQ(player->Avata->TargetColor(), kBlue);
  EXPECT_EQ(user->AvatarChangeCount, changes + 1);
  // The new avatar takes presses.
  Press();
  EXPECT_TRUE(player->Avata->IsPressed());
}

TEST_F(PlayerTest, ChangingTheAvatarOutsidePlayLeavesItsTargetColour) {
  SoundManager::Manager = sound;
  // Init without GameStart leaves no ring in play, so the new avatar has no ring colour to take
  // and keeps its white default. Its speed factor still applies: 2 x 27 = 54.
  player->Init();
  user->MineObjectID = 1;
  player->AvataChange();
  EXPECT_EQ(player->Avata, player->MineList[1]);
  EXPECT_EQ(player->Avata->TargetColor(), eng::Color::White());
  EXPECT_FLOAT_EQ(player->LineSpeed, 54);
}

TEST_F(PlayerTest, ChangingToAnIdOutsideTheListUsesTheFirstAvatar) {
  Start();
  user->MineObjectID = 1;
  player->AvataChange();
  // The list holds three avatars, so 12 is outside it. The player falls back to id 0, switches
  // avatar 1 off and saves the corrected id.
  user->MineObjectID = 12;
  player->AvataChange();
  EXPECT_EQ(player->Avata, player->MineList[0]);
  EXPECT_FALSE(player->MineList[1]->gameObject().activeSelf());
  EXPECT_EQ(user->MineObjectID, 0);
  EXPECT_EQ(SmartPlayerPrefs::GetInt("MineObjectID", -100), 0);
}

// `used` is the avatar that must be active after Init; `repaired` tells whether the saved id must
// have been replaced by 0.
struct AvatarIdCase {
  int stored;
  int used;
  bool repaired;
};

void PrintTo(const AvatarIdCase& c, std::ostream* os) { *os << "stored id " << c.stored; }

class PlayerAvatarIdTest : public PlayerTest, public ::testing::WithParamInterface<AvatarIdCase> {
 protected:
  void BeforeInit() override {
    user->MineObjectID = GetParam().stored;
    // Saved beforehand, so the stored value checked later is either this one left alone or the one
    // Init wrote over it.
    user->Save();
  }
};

TEST_P(PlayerAvatarIdTest, AnIdOutsideTheListIsRepairedAtInit) {
  const AvatarIdCase& c = GetParam();
  Start();
  EXPECT_EQ(player->Avata, player->MineList[static_cast<size_t>(c.used)]);
  EXPECT_TRUE(player->Avata->gameObject().activeSelf());
  EXPECT_EQ(user->MineObjectID, c.used);
  // Repaired ids are saved; valid ones are left as they are.
  EXPECT_EQ(SmartPlayerPrefs::GetInt("MineObjectID", -100), c.repaired ? 0 : c.stored);
}

// Covers a negative id, the first id past the list of three, one far beyond it, and both ends of
// the valid range.
INSTANTIATE_TEST_SUITE_P(Table, PlayerAvatarIdTest,
                         ::testing::Values(AvatarIdCase{-1, 0, true}, AvatarIdCase{3, 0, true},
                                           AvatarIdCase{99, 0, true}, AvatarIdCase{0, 0, false},
                                           AvatarIdCase{2, 2, false}));

TEST_F(PlayerTest, PressReachesTheAvatarAndStartResetsIt) {
  user->MineObjectID = 1;  // scale_x
  Start();
  // Read after Start, as the resting scale that the pressed look adds to and that GameStart must
  // restore.
  const eng::Vec3 rest = player->Avata->InitScale();
  Press();
  EXPECT_TRUE(player->Avata->IsPressed());
  EXPECT_FLOAT_EQ(player->Avata->transform().localScale.x, rest.x + 1.1f);
  // Started again while the button is still held: the press has to be dropped in both the player
  // and the avatar without a release.
  player->GameStart();
  EXPECT_FALSE(player->Avata->IsPressed());
  EXPECT_EQ(player->Avata->transform().localScale, rest);
  EXPECT_FALSE(player->BtnPressed);
}
