/*
 * Drives the game from script commands, a demo pilot or a recorded replay, and writes what happens
 * as one JSON object per line. Start has to succeed first: it resets the global state, hooks up
 * the listeners and builds the scene; Frame then turns script time into whole logic steps. Sounds,
 * feel events, notifications, analytics and log lines arrive through those listeners at Write,
 * which calls ReportChanges first so that changes of phase, panels and profile stand before the
 * event being written. Snapshot gathers the whole state for a dump. As the listeners and much of
 * the state are global, runners have to live one after another, not side by side.
 */
#include "harness/ScenarioRunner.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "harness/DemoPilot.h"
#include "core/BackKeyScript.h"
#include "core/GlobalData.h"
#include "core/GlobalTextScript.h"
#include "core/HelpUtil.h"
#include "core/LangManager.h"
#include "core/ManagerStartups.h"
#include "core/ProgramDefine.h"
#include "core/SmartPlayerPrefs.h"
#include "core/SoundManager.h"
#include "core/UserInfo.h"
#include "engine/Audio.h"
#include "engine/Clock.h"
#include "engine/Device.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/Prefs.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "flow/PanelGame.h"
#include "flow/Replay.h"
#include "flow/SceneMain.h"
#include "flow/StageTape.h"
#include "kit/Button.h"
#include "kit/FeelReport.h"
#include "kit/Label.h"
#include "kit/ProgressBar.h"
#include "kit/RollObjectPie.h"
#include "kit/Sprite.h"
#include "kit/UIInput.h"
#include "services/AdsMgr.h"
#include "services/CustomAnalytics.h"
#include "services/GameServicePlatform.h"
#include "services/LocalAdService.h"
#include "services/LocalGameService.h"
#include "services/ServiceStartup.h"
#include "stage/Enemy.h"
#include "stage/EnemyMgr.h"
#include "stage/Player.h"
#include "stage/RollObject.h"
#include "stage/StageInfo.h"
#include "stage/StageMgr.h"
#include "look/FieldFeel.h"
#include "look/PlayFieldLook.h"
#include "stage/MineObject.h"
#include "ui/AvatarItem.h"
#include "ui/GiftBoxCall.h"
#include "ui/RewardFlights.h"
#include "ui/CollectItem.h"
#include "kit/KeyFocus.h"
#include "kit/Toggle.h"
#include "ui/PanelAvatar.h"
#include "ui/PanelAvatarUseMsg.h"
#include "ui/PanelCollection.h"
#include "ui/PanelCommon.h"
#include "ui/PanelDaily.h"
#include "ui/PanelJackpot.h"
#include "ui/PanelRating.h"
#include "ui/RandomGiftBox.h"
#include "ui/GrowShrinkTween.h"
#include "ui/PanelFail.h"
#include "ui/PanelPause.h"
#include "ui/PanelResult.h"
#include "ui/PanelTitle.h"
#include "ui/Popup.h"
#include "ui/UIExitGame.h"
#include "ui/UIOption.h"
#include "ui/UIStore.h"

namespace ringsip {

using json = nlohmann::ordered_json;

namespace {

// Indexed by a source's place in SoundManager's SoundList, so the order here must follow that
// list.
constexpr std::array<std::string_view, 16> kSoundNames = {
    "click",   "cash_buy",  "failed",     "item_buy",   "jackpot",    "levelclear", "lineclear",
    "use_bomb", "use_item_1", "use_item_2", "use_item_3", "vantrel",    "gem_get", "press", "contact", "count"};

// Indexed by the number of SceneMain's m_Stage.
constexpr std::array<const char*, 4> kPhaseNames = {"title", "game", "fail", "clear"};
constexpr size_t kPanels = 22;
// PanelsShown returns its flags in this order. A new panel needs a name here, a flag at the same
// place there and a larger kPanels; a forgotten entry would compile and leave a null name or a
// false flag.
constexpr std::array<const char*, kPanels> kPanelNames = {
    "title",   "hud",     "fail",       "result",     "pause",     "popup",     "options",  "exit",
    "menu",    "interstitial", "rewarded", "achievements", "leaderboard", "store", "avatar", "avatarmsg",
    "collection", "daily", "gift",      "giftwindow", "jackpot",   "rating"};

const char* StatusName(Player::eStatus s) {
  switch (s) {
    case Player::eStatus::init: return "init";
    case Player::eStatus::play: return "play";
    case Player::eStatus::clear: return "clear";
    case Player::eStatus::fail: return "fail";
  }
  return "?";
}

double Round3(double v) { return std::round(v * 1000.0) / 1000.0; }

// Where a panel's card draws on screen now (its grow or shrink included) and its scale.
json CardJson(const GrowShrinkTween* tween) {
  // Gives a JSON null, so the "card" field is there even when nothing can be measured.
  if (!tween || !tween->Target) return nullptr;
  const ScreenBox b = tween->TargetBounds();
  // The scale is relative to the card's resting scale: 0.45 now against an initial 0.9 is written
  // as 0.5, and a card at rest as 1. An initial scale of 0 is replaced by 1 to avoid the division.
  return {{"left", Round3(b.left)},
          {"top", Round3(b.top)},
          {"right", Round3(b.right)},
          {"bottom", Round3(b.bottom)},
          {"scale", Round3(tween->Target->localScale.x / (tween->m_InitScl.x != 0 ? tween->m_InitScl.x : 1))}};
}

float Wrap360(float deg) {
  // fmod keeps the sign of its argument, hence the correction below: -30 becomes 330, and 725
  // becomes 5.
  float a = std::fmod(deg, 360.0f);
  if (a < 0) a += 360.0f;
  return a;
}

// Everything the game keeps across runs, put back as a fresh program has it.
void FreshFoundation() {
  SmartPlayerPrefs::ResetForTests();
  ProgramDefine::ResetForTests();
  UserInfo::ResetForTests();
  BackKeyScript::ResetForTests();
  GlobalData::ResetForTests();
  LangManager::ResetForTests();
  AdsMgr::ResetForTests();
  GameServicePlatform::ResetForTests();
  eng::Input::Reset();
  eng::Time::Reset();
}

const char* CardName(LocalAdService::Card c) {
  switch (c) {
    case LocalAdService::Card::Interstitial: return "interstitial";
    case LocalAdService::Card::Rewarded: return "rewarded";
    case LocalAdService::Card::None: break;
  }
  return "none";
}

const char* ScreenName(LocalGameService::Screen s) {
  switch (s) {
    case LocalGameService::Screen::Achievements: return "achievements";
    case LocalGameService::Screen::Leaderboard: return "leaderboard";
    case LocalGameService::Screen::None: break;
  }
  return "none";
}

// Looks at the object's own switch only, not at its parents; a null component counts as not shown.
bool Shown(const eng::Component* c) { return c && c->gameObject().activeSelf(); }

// The gift box is there to tap: on the HUD on screen, faded in and not yet tapped.
bool GiftBoxInSight(const RandomGiftBox* box) {
  // Unlike Shown this asks for the whole chain of parents, since the box cannot be tapped while
  // the HUD around it is off.
  return box && box->gameObject().activeInHierarchy() && box->Spr && box->Spr->enabled();
}

const char* GiftBoxState(const RandomGiftBox& box) {
  // The order of the tests matters: a tapped box is "open" whatever m_bShow says.
  if (!box.gameObject().activeSelf()) return "none";
  if (box.m_bClick) return "open";
  return box.m_bShow ? "shown" : "waiting";
}

// The profile's fields that a player sees change (MyScore is the running score of the result).
json ProfileJson(const UserInfo& u) {
  // ReportChanges compares this object as a whole, so a change in any field listed here writes a
  // new profile line with all of them.
  return {{"stage", u.NowStage},     {"maxStage", u.MaxStage},   {"gems", u.GemCount},
          {"coins", u.CashCount},    {"highScore", u.HighScore}, {"score", u.MyScore},
          {"jackpot", u.JackpotFlag}, {"items", u.ItemArray},    {"avatar", u.MineObjectID}};
}

std::string LabelText(const kit::Label* l) { return l ? l->text() : std::string(); }

// In the order of kPanelNames; the ad cards and the game service's screens of the local services.
std::array<bool, kPanels> PanelsShown(const MainScene& g, const LocalAdService* ads, const LocalGameService* games) {
  // A missing service counts as showing nothing, so the flags below need no further null tests.
  const LocalAdService::Card card = ads ? ads->showing() : LocalAdService::Card::None;
  const LocalGameService::Screen screen = games ? games->showing() : LocalGameService::Screen::None;
  // The menu is judged by its own bview flag and the gift by being tappable; the ad cards and
  // service screens are each one state of a single object, so at most one of each pair is true.
  return {Shown(g.refs.TitlePanel),
          Shown(g.refs.GamePanel),
          Shown(g.refs.FailPanel),
          Shown(g.refs.ResultPanel),
          Shown(g.refs.PausePanel),
          Shown(g.popup),
          Shown(g.refs.OptionPanel),
          Shown(g.refs.ExitPanel),
          g.refs.CommonPanel && g.refs.CommonPanel->bview,
          card == LocalAdService::Card::Interstitial,
          card == LocalAdService::Card::Rewarded,
          screen == LocalGameService::Screen::Achievements,
          screen == LocalGameService::Screen::Leaderboard,
          Shown(g.refs.StorePanel),
          Shown(g.refs.AvatarPanel),
          Shown(g.refs.AvatarUseMsgPanel),
          Shown(g.refs.CollectPanel),
          Shown(g.refs.DailyPanel),
          GiftBoxInSight(g.giftBox),
          g.giftBox && g.giftBox->NoticeWnd && g.giftBox->NoticeWnd->activeInHierarchy(),
          Shown(g.refs.JackpotPanel),
          Shown(g.refs.RatingPanel)};
}

// The field's answers and the rewards on their way to the header, as they stand now.
json FeelJson(const MainScene& g) {
  // Parts whose object is missing are left out rather than written as zeros, so a reader must
  // allow for absent fields; "flashes" is always there, if only as an empty list.
  json f = json::object();
  if (const FieldFeel* feel = g.scene ? g.scene->FindObjectOfType<FieldFeel>() : nullptr) {
    f["pressFrame"] = feel->pressFrame();
    f["tip"] = Round3(feel->drawnTip());
    f["rim"] = Round3(feel->rim());
    f["shake"] = Round3(feel->shake());
    f["snapping"] = feel->snapping();
    f["celebrating"] = feel->celebrating();
    f["sweep"] = feel->sweepLine();
  }
  if (const Player* p = g.field.player; p && p->Avata)
    if (const auto* look = p->Avata->gameObject().GetComponent<AvatarLook>()) {
      f["squash"] = Round3(look->squash());
      f["glow"] = Round3(look->celebrateWeight());
    }
  json flashes = json::array();
  // The place in the two lists is the ring line and the arc number written out. Only arcs whose
  // flash still has time left are listed.
  for (size_t k = 0; k < g.field.arcs.size(); ++k)
    for (size_t a = 0; a < g.field.arcs[k].size(); ++a)
      if (const auto* look = g.field.arcs[k][a] ? g.field.arcs[k][a]->gameObject().GetComponent<ArcLook>() : nullptr;
          look && look->flashLeft() > 0)
        flashes.push_back({{"line", k}, {"arc", a}, {"left", Round3(look->flashLeft())}});
  f["flashes"] = flashes;
  if (const RewardFlights* fl = g.refs.CommonPanel ? g.refs.CommonPanel->Flights : nullptr)
    f["flights"] = {{"icons", fl->iconsInFlight()},
                    {"coins", fl->shown(RewardFlights::Coins)},
                    {"gems", fl->shown(RewardFlights::Gems)}};
  return f;
}

}  // namespace

// An index outside the list gives "?" instead of reading past its end.
std::string_view SoundName(int index) {
  if (index < 0 || index >= static_cast<int>(kSoundNames.size())) return "?";
  return kSoundNames[static_cast<size_t>(index)];
}

// ---------------- what the runner watches ----------------

// Analytics events reach the runner instead of the local sink.
class RunnerAnalytics final : public AnalyticsService {
 public:
  // The writer is passed in as a function, so the service knows nothing of the runner; Subscribe
  // hands it the runner's Write.
  explicit RunnerAnalytics(std::function<void(json)> write) : m_write(std::move(write)) {}
  void LevelStart(int levelIndex) override { Level("level_start", levelIndex); }
  void LevelFail(int levelIndex) override { Level("level_fail", levelIndex); }
  void LevelComplete(int levelIndex) override { Level("level_complete", levelIndex); }
  void CustomEvent(std::string_view eventName, const std::map<std::string, int>& eventData) override {
    json params = json::object();
    for (const auto& [k, v] : eventData) params[k] = v;
    m_write({{"type", "analytics"}, {"event", std::string(eventName)}, {"params", params}});
  }

 private:
  // Brings the three level events into the same shape as a custom event, with the index under
  // "level_index".
  void Level(const char* name, int index) {
    m_write({{"type", "analytics"}, {"event", name}, {"params", {{"level_index", index}}}});
  }
  std::function<void(json)> m_write;
};

// What was last reported, for ReportChanges to compare with. The starting values make the first
// report complete: phase -1 differs from any real phase, the profile is null, and with all panels
// false the ones already shown are written.
struct ScenarioRunner::Watched {
  int phase = -1;
  std::array<bool, kPanels> panels{};
  json profile;  // as last reported
  // The service that was in use before this run, held here so that Unsubscribe can put it back.
  std::shared_ptr<AnalyticsService> previousAnalytics;
  bool clockSet = false;
  // The local services of the run (they live on the runner's scene, kept across scene loads).
  const LocalAdService* ads = nullptr;
  const LocalGameService* games = nullptr;
};

// Has to run before the scene is built, as Start does, for the local services to find these
// settings. The ad mode can be changed later by a script's Ads command.
void UseUnattendedServices(std::string_view adMode, const LaunchOptions& launch) {
  eng::Settings::Set("ads.local_mode", adMode);
  std::string db = LocalGameService::kMemoryDb;
  // With a save file the service's database lies beside it: "run/save.json" gives
  // "run/save.gameservice.db". Otherwise it stays in memory and ends with the run.
  if (!launch.memoryPrefs && !launch.prefsPath.empty())
    db = std::filesystem::path(launch.prefsPath).replace_extension(".gameservice.db").string();
  eng::Settings::Set("gameservice.local_db", db);
}

// ---------------- runner ----------------

ScenarioRunner::ScenarioRunner(std::ostream& out, ScenarioOptions options)
    : m_out(out), m_options(std::move(options)), m_watched(std::make_unique<Watched>()), m_step(m_options.step) {
  // Written as a negation so that zero, a negative number and NaN all fall back to 1/60 s; frame
  // counts are divided by the step later.
  if (!(m_step > 0)) m_step = 1.0f / 60.0f;
}

// The order matters. The pilot holds a reference to the game and is let go while that still
// exists, and the listeners are unhooked before the scene is torn down, so nothing calls back into
// a half-destroyed runner.
ScenarioRunner::~ScenarioRunner() {
  if (m_pilot) m_pilot->Release();
  m_pilot.reset();
  Unsubscribe();
  // The scene's objects go first, then what they were built with.
  m_game.reset();
  m_scene.reset();
  // The builder registered for the main scene points at this runner's slot.
  eng::Scene::RegisterScene("SceneMain", [](eng::Scene&) {});
  FreshFoundation();
  // Only a run that got its environment ready takes the clock away again.
  if (m_watched->clockSet) eng::Clock::Set(nullptr);
}

// The engine's game time, which stands still while the game's time is stopped; not the script's
// time in m_now.
double ScenarioRunner::Now() const { return Round3(eng::Time::time); }

void ScenarioRunner::WriteNow(json& j) {
  // The time goes into a new object first because ordered_json keeps the order of insertion. The
  // values are moved out of `j`, which the caller must not use again.
  json line;
  line["t"] = Now();
  for (auto& [key, value] : j.items()) line[key] = std::move(value);
  m_out << line.dump() << '\n';
  // Flushed line by line, so a reader can follow the run as it goes and an abrupt end loses no
  // finished line.
  m_out.flush();
}

// The way in for events. ReportChanges itself uses WriteNow, as going through here would call it
// again.
void ScenarioRunner::Write(json j) {
  ReportChanges();
  WriteNow(j);
}

void ScenarioRunner::ReportChanges() {
  // Nothing is compared before Start has finished, though log lines can already be written then.
  // m_reporting stops a nested call: if reading the state causes a log line, that line is written
  // at once and the comparison is not started a second time.
  if (!m_started || !m_game || m_reporting) return;
  m_reporting = true;
  const MainScene& g = *m_game;
  const int phase = g.main ? static_cast<int>(g.main->m_Stage) : -1;
  if (phase != m_watched->phase) {
    m_watched->phase = phase;
    json j = {{"type", "phase"},
              {"value", phase >= 0 && phase < 4 ? kPhaseNames[static_cast<size_t>(phase)] : "?"}};
    WriteNow(j);
  }
  const std::array<bool, kPanels> now = PanelsShown(g, m_watched->ads, m_watched->games);
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i] == m_watched->panels[i]) continue;
    // Stored before the line is written, so the change counts as reported from here on.
    m_watched->panels[i] = now[i];
    json j = {{"type", "panel"}, {"name", kPanelNames[i]}, {"shown", now[i]}};
    WriteNow(j);
  }
  if (const UserInfo* u = UserInfo::Manager) {
    json profile = ProfileJson(*u);
    if (profile != m_watched->profile) {
      json j = {{"type", "profile"}};
      // Copied, not moved, because the whole profile is still needed as the next thing to compare
      // with.
      for (auto& [key, value] : profile.items()) j[key] = value;
      m_watched->profile = std::move(profile);
      WriteNow(j);
    }
  }
  // The device counts requests, and m_quits holds the number already known; a higher count means a
  // new request. m_quit then ends a Wait and keeps Run from taking the next command.
  if (const eng::HeadlessDevice* device = eng::Device::Headless(); device && device->quitRequests > m_quits) {
    m_quits = device->quitRequests;
    m_quit = true;
    json j = {{"type", "quit"}};
    WriteNow(j);
  }
  m_reporting = false;
}

// A plain function for the engine's listener slot; `self` is the runner given in Subscribe.
void ScenarioRunner::OnSound(const eng::AudioSource& source, void* self) {
  auto* r = static_cast<ScenarioRunner*>(self);
  int index = -1;
  if (SoundManager::Manager) {
    const auto& list = SoundManager::Manager->SoundList;
    // A sound is known by the address of its source, not by a name.
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == &source) index = static_cast<int>(i);
  }
  if (index < 0) return;  // not one of the game's effects
  r->Write({{"type", "sound"}, {"name", std::string(SoundName(index))}});
}

// The moments of the game's feel, one line each with the fields that tell it.
void ScenarioRunner::OnFeel(const kit::FeelEvent& e, void* self) {
  auto* r = static_cast<ScenarioRunner*>(self);
  json j = {{"type", "feel"}, {"name", std::string(e.name)}};
  if (e.name == "press") {
    j["frame"] = e.frame;
    j["tip"] = Round3(e.value);
    j["rim"] = Round3(e.value2);
  } else if (e.name == "contact") {
    j["what"] = std::string(e.kind);
    if (e.kind == "arc") {
      j["line"] = e.line;
      j["arc"] = e.index;
    }
  } else if (e.name == "ring") {
    j["line"] = e.line;
    j["next"] = e.index;
    char hex[8];
    // Six hex digits with leading zeros, so pure green is "00FF00"; the buffer has room for them
    // and the closing zero.
    std::snprintf(hex, sizeof hex, "%06X", static_cast<unsigned>(e.color));
    j["color"] = hex;
  } else {  // a reward's flight starts or ends
    j["kind"] = std::string(e.kind);
    if (e.name == "flight") {
      j["amount"] = e.amount;
      j["icons"] = e.icons;
    }
    j["counter"] = e.counter;
    j["wallet"] = e.wallet;
  }
  r->Write(std::move(j));
}

void ScenarioRunner::ListenToLog() {
  // A second call adds no second sink, which would write each line twice. Zero stands for no sink.
  if (m_logSink) return;
  m_logSink = eng::Log::AddSink([this](eng::LogLevel level, std::string_view text) {
    // May run before the scene exists: Write then skips the comparison and writes the line alone.
    Write({{"type", "log"}, {"level", eng::LogLevelName(level)}, {"text", std::string(text)}});
  });
}

void ScenarioRunner::Subscribe() {
  // UseService hands back the service it replaces.
  m_watched->previousAnalytics =
      CustomAnalytics::UseService(std::make_shared<RunnerAnalytics>([this](json j) { Write(std::move(j)); }));
  eng::AudioSource::SetPlayListener(&ScenarioRunner::OnSound, this);
  kit::SetFeelListener(&ScenarioRunner::OnFeel, this);
  // Before the conductor subscribes at its start, so that each notification is reported before
  // what the conductor does about it.
  auto notify = [this](const char* name) { return [this, name] { Write({{"type", "notify"}, {"name", name}}); }; };
  // `this` is the key under which Unsubscribe removes the handlers again; the handlers capture the
  // runner and must not outlive it.
  Player::NotifyEnemyHit.Add(notify("NotifyEnemyHit"), this);
  Player::NotifyStageClear.Add(notify("NotifyStageClear"), this);
  PanelGame::NotifyTimeOver.Add(notify("NotifyTimeOver"), this);
}

// Also runs when Start stopped early, before Subscribe. There is then no earlier analytics service
// to put back, and the one in use is left alone.
void ScenarioRunner::Unsubscribe() {
  Player::NotifyEnemyHit.RemoveAll(this);
  Player::NotifyStageClear.RemoveAll(this);
  PanelGame::NotifyTimeOver.RemoveAll(this);
  eng::AudioSource::SetPlayListener(nullptr, nullptr);
  kit::SetFeelListener(nullptr, nullptr);
  if (m_watched->previousAnalytics) {
    CustomAnalytics::UseService(std::move(m_watched->previousAnalytics));
    m_watched->previousAnalytics.reset();
  }
  if (m_logSink) eng::Log::RemoveSink(m_logSink);
  m_logSink = 0;
}

// On false, `error` says why, if given, and the runner stays unstarted: Run, RunDemo and
// PlayReplayFile then refuse. What was hooked up until then is undone by the destructor.
bool ScenarioRunner::Start(std::string* error) {
  FreshFoundation();
  LaunchOptions launch = m_options.launch;
  // Where the caller gives no seed or clock, constant ones are used, so that two runs of the same
  // script can give the same output.
  if (!launch.seed) launch.seed = 1;
  if (!launch.clock) launch.clock = eng::DateTime{2024, 6, 1, 12, 0, 0};
  if (launch.prefsPath.empty()) launch.memoryPrefs = true;
  launch.logToStderr = false;
  launch.logToFile = false;
  // From the first line on: opening the save file may already have something to say.
  ListenToLog();
  std::string err;
  if (!PrepareEnvironment(launch, nullptr, &err)) {
    if (error) *error = err;
    return false;
  }
  // From here on the destructor has a clock to take away.
  m_watched->clockSet = true;
  eng::Time::Reset();
  eng::Input::Reset();
  m_logic.StartFrom(0);
  // Passes the local copy, not m_options: only the copy has memoryPrefs switched on for an empty
  // save path.
  UseUnattendedServices(m_options.adMode, launch);

  // Before the scenes start, so that sounds, analytics and notifications of the very first moments
  // are caught.
  Subscribe();
  RegisterManagerStartups();
  RegisterServiceStartups();
  m_scene = std::make_unique<eng::Scene>();
  // The builder fills m_game when the scene is made, which is why the line below tests it after
  // starting.
  RegisterGameScenes(&m_game, m_options.scene);
  if (!StartGameScenes(*m_scene, eng::LogicClock::kStep) || !m_game) {
    if (error) *error = "the main scene did not start";
    return false;
  }
  if (ProgramDefine::MaxStage <= 0) {
    if (error) *error = "no stages found in the assets";
    return false;
  }
  // Needs the finished game, which it refers to for the rest of the run.
  m_pilot = std::make_unique<DemoPilot>(*m_game);
  // A playback that ends says how: its result and whether it was the recorded run.
  // Written once the step that ended the playback has reported everything else it did, so the
  // replay's line closes the output of a replay run.
  m_game->main->onReplayEnded = [this](const SceneMain::ReplayOutcome& o) { m_replayLine = ReplayLine(o); };
  m_watched->ads = m_scene->FindObjectOfType<LocalAdService>(true);
  m_watched->games = m_scene->FindObjectOfType<LocalGameService>(true);
  m_started = true;
  // Requests counted before this run are taken as known, so they neither write a quit line nor
  // stop the script.
  if (const eng::HeadlessDevice* device = eng::Device::Headless()) m_quits = device->quitRequests;
  json j = {{"type", "start"},
            {"seed", *launch.seed},
            {"stages", ProgramDefine::MaxStage},
            {"stage", UserInfo::Manager ? UserInfo::Manager->NowStage : 0}};
  // WriteNow rather than Write: m_started is already set, and Write would put the first phase and
  // panel lines before the start line.
  WriteNow(j);
  ReportChanges();
  return true;
}

void ScenarioRunner::Frame() {
  // The frames of a script come one `step` apart; the game's logic runs the 1/60 s steps that
  // have come due by then, each with the input that came before its end.
  ++m_frames;
  // Counted from an origin instead of adding the step up, so rounding errors do not pile up over a
  // long run. With a step of 1/30 s a frame runs two logic steps; with 1/120 s every other frame
  // runs none.
  const double now = m_frameOrigin + static_cast<double>(m_frames) * m_step;
  const int steps = m_logic.Begin(now);
  for (int i = 0; i < steps; ++i) {
    // The order within a step is kept for each one: the input due by its end, then the pilot, then
    // the clock, then the scene. The scene thus sees this step's keys and time, and the report
    // after it sees the result.
    eng::Input::BeginFrame();
    m_input.Deliver(m_logic.StepEnd(i));
    if (m_piloting) m_pilot->Step(eng::LogicClock::kStep, m_pilotTaps);
    // There may be no manual clock in use; then nothing is advanced.
    if (auto clock = ManualClockInUse()) clock->Advance(eng::LogicClock::kStep);
    m_scene->Frame(eng::LogicClock::kStep);
    ReportChanges();
    if (m_replayLine) {
      // Moved out and reset, so the line is written once.
      Write(std::move(*m_replayLine));
      m_replayLine.reset();
    }
  }
  // Set last. Keys sent between frames are stamped with this time and so are delivered in a later
  // step, not the one just run.
  m_now = now;
}

// Keeps the message for lastError and writes the same as an error line. `tappable` is given only
// for a failed tap and lists the names that would have worked.
void ScenarioRunner::Fail(int line, const std::string& reason, const std::vector<std::string>* tappable) {
  m_lastError = "line " + std::to_string(line) + ": " + reason;
  json j = {{"type", "error"}, {"line", line}, {"reason", reason}};
  if (tappable) j["tappable"] = *tappable;
  Write(std::move(j));
}

// Stops at the first command that fails and returns its code. A quit of the game also ends the
// list, but counts as success.
int ScenarioRunner::Run(const std::vector<ScenarioCommand>& commands) {
  for (const ScenarioCommand& c : commands) {
    if (m_quit) break;  // the program has ended
    const int code = Run(c);
    if (code != kScenarioOk) return code;
  }
  return kScenarioOk;
}

// Runs one command. Keys and taps run no frames by themselves: their keys wait for the next Wait
// or Autoplay.
int ScenarioRunner::Run(const ScenarioCommand& c) {
  using K = ScenarioCommand::Kind;
  if (!m_started) return kScenarioSetupFailed;
  // Waits and step changes are not echoed, as they do nothing a reader could not tell from the
  // times of the other lines.
  if (c.kind != K::Wait && c.kind != K::Step) {
    std::string text = ScenarioKindName(c.kind);
    if (c.kind == K::Tap) text += " " + c.name;
    // Written through JSON so the number reads as it does elsewhere in the output.
    if (c.kind == K::Autoplay) text += " " + json(c.seconds).dump();
    if (c.kind == K::Ads || c.kind == K::Key) text += " " + c.name;
    Write({{"type", "command"}, {"line", c.line}, {"text", text}});
  }
  // Rounded to whole frames at the current step: at 1/60 s, 0.5 s is 30 frames and 0.005 s is
  // none.
  const auto frames = [this](double seconds) { return static_cast<long>(std::llround(seconds / m_step)); };
  switch (c.kind) {
    case K::Wait:
      for (long i = frames(c.seconds); i > 0 && !m_quit; --i) Frame();
      break;
    case K::Step:
      // Later frames are counted from here at the new step.
      m_frameOrigin = m_now;
      // Without this reset the frames already run would be counted again at the new step: after 60
      // frames of 1/60 s, a step of 1/30 s would put the next frame past 2 s instead of just past
      // 1 s.
      m_frames = 0;
      m_step = static_cast<float>(c.seconds);
      break;
    case K::Press:
      // Held from the next step on, as the Space key would be.
      m_input.KeyDown(eng::KeyCode::Space, m_now);
      break;
    case K::Release:
      m_input.KeyUp(eng::KeyCode::Space, m_now);
      break;
    case K::Tap:
      // Acts on the button at once, not through the queue of keys, so it sees the screen as the
      // last frame left it.
      if (!kit::UIInput::Tap(*m_scene, c.name)) {
        std::vector<std::string> names;
        kit::UIInput::TappableNames(*m_scene, names);
        Fail(c.line, "no button \"" + c.name + "\" to tap now (tappable: " + kit::UIInput::TappableList(*m_scene) + ")",
             &names);
        return kScenarioBadScript;
      }
      // No frame follows by itself, so a panel opened by the tap is reported here rather than at
      // the next Wait.
      ReportChanges();
      break;
    case K::Back:
      // Down in the next step, up in the one after.
      m_input.KeyDown(eng::KeyCode::Back, m_now);
      m_input.KeyUp(eng::KeyCode::Back, m_now);
      break;
    case K::Key: {
      // Down in the next step, up in the one after; Shift is held around Tab for "shifttab".
      using eng::KeyCode;
      const std::string_view n = c.name;
      // Both "tab" and "shifttab" end at the last case; they differ only in the Shift held around
      // it.
      const KeyCode key = n == "up"       ? KeyCode::Up
                          : n == "down"   ? KeyCode::Down
                          : n == "left"   ? KeyCode::Left
                          : n == "right"  ? KeyCode::Right
                          : n == "enter"  ? KeyCode::Enter
                          : n == "space"  ? KeyCode::Space
                                          : KeyCode::Tab;
      const bool shift = n == "shifttab";
      if (shift) m_input.KeyDown(KeyCode::Shift, m_now);
      m_input.KeyDown(key, m_now);
      m_input.KeyUp(key, m_now);
      if (shift) m_input.KeyUp(KeyCode::Shift, m_now);
      break;
    }
    case K::Autoplay:
      // The pilot plays for this time without tapping buttons, unlike in RunDemo. It is let go
      // afterwards, so that the script has the controls to itself again.
      m_piloting = true;
      m_pilotTaps = false;
      for (long i = frames(c.seconds); i > 0; --i) Frame();
      m_piloting = false;
      m_pilot->Release();
      break;
    case K::Dump: {
      // The snapshot is taken first and then written, so any changes not yet reported stand just
      // before the dump.
      Write(Snapshot());
      break;
    }
    case K::Ads:
      // Read by the local ad service at its next show.
      eng::Settings::Set("ads.local_mode", c.name);
      break;
    case K::FocusLost:
      // As the window does: everything held is let go, then the pause key goes down and up.
      m_input.ReleaseAll(m_now);
      m_input.KeyDown(eng::KeyCode::Pause, m_now);
      m_input.KeyUp(eng::KeyCode::Pause, m_now);
      break;
  }
  return kScenarioOk;
}

// Lets the pilot play and tap buttons too, with a line for each tap. `goOn` is asked before each
// frame and ends the demo when it says no; without it the demo runs its full time.
void ScenarioRunner::RunDemo(double seconds, const std::function<bool()>& goOn) {
  if (!m_started) return;
  m_pilot->onTap = [this](std::string_view name) { Write({{"type", "tap"}, {"name", std::string(name)}}); };
  m_piloting = m_pilotTaps = true;
  for (long i = std::llround(seconds / m_step); i > 0 && (!goOn || goOn()); --i) Frame();
  m_piloting = m_pilotTaps = false;
  m_pilot->Release();
  // Cleared because the function holds this runner and belongs to this demo only.
  m_pilot->onTap = nullptr;
}

// Plays one record until it ends or the cap runs out. True means it ended and matched; a refused
// record, a cap reached and a mismatch are all false, and the output tells them apart.
bool ScenarioRunner::PlayReplayFile(const ReplayRecord& record, double capSeconds) {
  if (!m_started) return false;
  SceneMain& main = *m_game->main;
  std::string why;
  if (!main.PlayReplay(record, &why)) {
    // Stages count from 0 inside and from 1 in the output.
    Write({{"type", "replay"}, {"stage", record.stage + 1}, {"result", "refused"}, {"matched", false}, {"reason", why}});
    return false;
  }
  // Each recorded step takes a frame even where time stood still in it: the cap counts both.
  const long steps = static_cast<long>(record.frames()) + std::lround(capSeconds / m_step);
  // The larger of two counts, as either can fall short. For 600 recorded steps over 10 s and a cap
  // of 5 s: at a step of 1/30 s they are 750 and 450 frames, at 1/120 s they are 1200 and 1800.
  const long cap = std::max(steps, std::lround((record.input.Duration() + capSeconds) / m_step));
  for (long i = 0; i < cap && main.ReplayPlaying(); ++i) Frame();
  return main.LastReplay().done && main.LastReplay().matched;
}

// Write reports the last changes first, so the end line closes the output. A runner that never
// started writes none.
void ScenarioRunner::Finish() {
  if (m_started) Write({{"type", "end"}});
}

// The result of a playback next to what was recorded. The digests are written as 16 hex digits in
// a string, since many JSON readers cannot hold a 64-bit number exactly.
json ScenarioRunner::ReplayLine(const SceneMain::ReplayOutcome& o) const {
  json j = {{"type", "replay"}, {"stage", o.stage + 1}, {"result", o.result}, {"matched", o.matched},
            {"digest", fmt::format("{:016x}", o.digest)}};
  if (const ReplayRecord* r = m_game->main->ReplayRecordPlayed()) {
    j["recordedDigest"] = fmt::format("{:016x}", r->digest);
    // The step that brings a clear or a fail is counted on top of the tape's own: 599 played steps
    // and a clear are 600 frames.
    j["frames"] = m_game->refs.Tape->PlayedSteps() + (o.result == "clear" || o.result == "fail" ? 1 : 0);
    j["recordedFrames"] = r->frames();
  }
  // A reason is given only for a playback that ran on and came out differently, not for one that
  // was cut.
  if (!o.matched && !o.cut) j["reason"] = OtherVersionMessage(o.stage);
  return j;
}

// Only reads the game and writes nothing, so a dump does not alter the run. It needs m_game; most
// sections are left out when the object they describe is missing, so their absence has a meaning
// of its own.
json ScenarioRunner::Snapshot() const {
  const MainScene& g = *m_game;
  json j;
  j["type"] = "dump";
  const int phase = g.main ? static_cast<int>(g.main->m_Stage) : -1;
  j["phase"] = phase >= 0 && phase < 4 ? kPhaseNames[static_cast<size_t>(phase)] : "?";

  if (const UserInfo* u = UserInfo::Manager) j["profile"] = ProfileJson(*u);

  const StageMgr* s = g.field.stageMgr;
  if (s) {
    const StageInfo* info = s->NowStage;
    j["stage"] = {{"index", s->NowLevel()},
                  {"timed", s->IsTimeMode()},
                  {"playTime", info ? info->PlayTime : 0},
                  {"rings", s->RollCount()},
                  {"ringLine", s->NowRollLine},
                  {"contacts", s->DieCount},
                  {"stars", s->GetStarCount()}};
    json rings = json::array();
    // Bounded by both the stage's ring count and the list, because the list may hold more rings
    // than this stage uses.
    for (int line = 0; line < s->RollCount() && line < static_cast<int>(g.field.rings.size()); ++line) {
      const RollObject* r = g.field.rings[static_cast<size_t>(line)];
      json arcs = json::array();
      if (line < static_cast<int>(g.field.arcs.size()))
        for (const Enemy* e : g.field.arcs[static_cast<size_t>(line)]) {
          // Skips arcs that are not part of the stage now: not created, not active, or without a
          // chart to read the angles from.
          if (!e || !e->m_bCreate || !e->gameObject().activeInHierarchy() || !e->myChart) continue;
          // The arc's place on the ring now: its start in the chart plus the turn of its object,
          // brought into one circle. A start of 350 turned by 30 is written as 20.
          arcs.push_back({{"from", Round3(Wrap360(e->myChart->startAngle + e->transform().rotation()))},
                          {"span", Round3(e->myChart->angleSpan)},
                          {"speed", Round3(e->m_fSpeed)},
                          {"stopped", e->bStopFlag}});
        }
      // A ring without a material is written as white.
      const eng::Color colour = r->Mat ? r->Mat->color : eng::Color::White();
      rings.push_back({{"line", line},
                       {"color", HelpUtil::GetString(colour)},
                       {"arc", Round3(r->AngleSpan())},
                       {"radius", Round3(r->Radius())},
                       {"clear", r->IsClear()},
                       {"arcs", arcs}});
    }
    j["rings"] = rings;
  }

  if (const Player* p = g.field.player) {
    j["line"] = {{"status", StatusName(p->Status())},
                 {"length", Round3(p->LineLength)},
                 {"full", p->LineLongFinished},
                 {"pressed", p->BtnPressed},
                 {"speedUp", p->LineSpeedGrade()},
                 {"powerUp", p->AngleSpeedGrade()}};
  }

  if (const PanelGame* h = g.refs.GamePanel) {
    json items = json::array();
    for (int i = 0; i < PanelGame::ItemKinds; ++i) {
      const size_t k = static_cast<size_t>(i);
      json item = {{"count", h->ItemCnt[k]},
                   {"label", LabelText(h->lblItemCntArray[k])},
                   {"shown", h->objIconBtns[k] && h->objIconBtns[k]->activeSelf()}};
      // The timed kinds come first in the item lists, so only the lower indices have a progress
      // bar and a flag of being in force.
      if (i < PanelGame::TimedItems) {
        // The flags are three separate members, matched to the items by index: 0 speed, 1 power,
        // and the remaining one stop.
        const bool inForce = i == 0 ? h->bUseSpeedItem : i == 1 ? h->bUsePowerItem : h->bUseStopItem;
        item["inForce"] = inForce;
        item["progress"] = Round3(h->ProgressBarArray[k] ? h->ProgressBarArray[k]->value() : 0);
      }
      items.push_back(item);
    }
    // The warning is read off the clock text's colour, full red without green, so another warning
    // colour would have to be changed here as well.
    j["hud"] = {{"shown", Shown(h)},
                {"level", LabelText(h->lblLevelNum)},
                {"timeShown", h->objTime && h->objTime->activeSelf()},
                {"time", LabelText(h->lblTimeLimit)},
                {"counting", h->bStartTime},
                {"warning", h->lblTimeLimit && h->lblTimeLimit->color.g == 0 && h->lblTimeLimit->color.r == 1},
                {"items", items}};
  }

  json panels = json::object();
  const std::array<bool, kPanels> shown = PanelsShown(g, m_watched->ads, m_watched->games);
  for (size_t i = 0; i < kPanels; ++i) panels[kPanelNames[i]] = shown[i];
  j["panels"] = panels;
  // The button the keyboard's highlight is drawn around (null during play or while hidden).
  if (g.keyFocus && g.keyFocus->shown())
    j["focus"] = std::string(g.keyFocus->shownName());
  else
    j["focus"] = nullptr;
  // The language and the fixed texts on screen now, by string id.
  json texts = json::object();
  std::vector<GlobalTextScript*> fixed;
  // Only texts that are switched on are found, unlike in the search for the services at the start.
  // When two of them share an id, the later one's words are kept.
  m_scene->FindObjectsOfType(fixed);
  for (const GlobalTextScript* t : fixed)
    if (t->m_Label && t->TextID >= 0) texts[std::to_string(t->TextID)] = t->m_Label->text();
  j["lang"] = {{"code", std::string(NationCodeName(LangManager::GetGameNationCode()))}, {"texts", texts}};
  j["options"] = {{"sound", ProgramDefine::OptionSound},
                  {"vibration", ProgramDefine::OptionVibration},
                  {"autoUse", ProgramDefine::OptionAutoUse},
                  {"paused", ProgramDefine::bGamePause}};
  j["header"] = {{"coins", LabelText(g.coins)},
                 {"gems", LabelText(g.gems)},
                 {"pauseButton", g.headerPause && g.headerPause->gameObject().activeSelf()},
                 {"menu", g.refs.CommonPanel && g.refs.CommonPanel->bview}};
  if (const PanelResult* r = g.refs.ResultPanel; Shown(r)) {
    // The buttons showing, in the order of the row, with their x on screen, so that the spacing
    // can be checked when some are missing.
    json row = json::array();
    for (const kit::Button* b : r->ButtonRow)
      if (b && b->gameObject().activeSelf()) row.push_back({{"name", b->name}, {"x", Round3(b->transform().position().x)}});
    const GlobalTextScript* caption = r->RewardCaption;
    j["result"] = {{"score", LabelText(g.resultScore)},
                   {"best", LabelText(g.resultBest)},
                   {"stars", r->m_starCount},
                   {"video", r->ADView && r->ADView->activeSelf()},
                   {"videoGems", LabelText(g.resultVideoGems)},
                   {"heading", LabelText(r->StageTitle)},
                   {"caption", caption && caption->gameObject().activeSelf()
                                   ? LabelText(caption->gameObject().GetComponent<kit::Label>())
                                   : ""},
                   {"newBest", r->m_bNewBest},
                   {"row", row},
                   {"card", CardJson(r->TweenObj)}};
  }
  if (const PanelFail* f = g.refs.FailPanel; Shown(f))
    j["fail"] = {{"heading", f->Heading ? LabelText(f->Heading->gameObject().GetComponent<kit::Label>()) : ""},
                 {"timeOver", f->bTimeOver},
                 {"card", CardJson(f->TweenObj)}};
  // The looks of the store's video row, the avatar entries and the message pop-up, as drawn.
  auto on = [](const eng::GameObject* o) { return o && o->activeInHierarchy(); };
  if (const UIStore* st = g.refs.StorePanel; Shown(st)) {
    // The second toggle is the bonus tab; with fewer than two toggles the tab is given as "item".
    const bool bonus = st->ToggleGroup.size() > 1 && st->ToggleGroup[1]->value();
    j["store"] = {{"tab", bonus ? "bonus" : "item"},
                  {"wait", LabelText(st->lblTimeLimit)},
                  {"video", st->VideoReady && st->VideoReady->activeSelf() ? "available" : "waiting"}};
  }
  if (const PanelAvatar* av = g.refs.AvatarPanel; Shown(av)) {
    json entries = json::array(), looks = json::array();
    for (const AvatarItem* e : av->AvatarList) {
      // The status is what the entry stands for, the look below is what is drawn; they are written
      // as two lists with matching places, so a disagreement can be seen.
      const char* state = e->m_MyStatus == AvatarItem::eStatus::Use     ? "use"
                          : e->m_MyStatus == AvatarItem::eStatus::UnUse ? "owned"
                                                                        : "locked";
      entries.push_back(state);
      const char* look = on(e->objInUseLook) ? "inUse" : on(e->objUseLook) ? "use" : "price";
      looks.push_back({{"look", look}, {"line", LabelText(e->lblLineSpeed)}, {"drawIn", LabelText(e->lblAngleSpeed)}});
    }
    j["avatars"] = entries;
    j["avatarEntries"] = looks;
  }
  if (const Popup* pop = g.popup; Shown(pop)) {
    // Whatever is neither of the two shortages is written as "bought", so a new kind of message
    // needs its own case.
    const char* kind = pop->kind() == Popup::eStrType::NoCoin  ? "noCoin"
                       : pop->kind() == Popup::eStrType::NoGem ? "noGem"
                                                               : "bought";
    j["popup"] = {{"kind", kind}, {"message", LabelText(pop->Msg)}, {"storeButton", on(pop->StoreRow)}};
  }
  if (const PanelCollection* col = g.refs.CollectPanel; Shown(col)) {
    json open = json::array();
    for (const CollectItem* e : col->CollectList)
      if (e->bOpen) open.push_back(e->ID);
    j["collection"] = {{"count", LabelText(col->lblCount)}, {"open", open}};
  }
  j["feel"] = FeelJson(g);
  // Read from the stored preferences, so it tells what would last beyond the run; a missing number
  // is written as 0.
  j["daily"] = {{"first", eng::Prefs::HasKey(PanelDaily::FirstKey)},
                {"today", eng::Prefs::GetInt(PanelDaily::TodayKey, 0)},
                {"dayCount", eng::Prefs::GetInt(PanelDaily::DayCountKey, 0)},
                {"day", g.refs.DailyPanel ? g.refs.DailyPanel->daycheck : 0}};
  if (const RandomGiftBox* box = g.giftBox) {
    json gift = {{"state", GiftBoxState(*box)}, {"time", Round3(box->m_UpdateTime)}};
    // The reward is written only once the box has been tapped.
    if (box->m_bClick) gift["reward"] = box->RewardedType;
    if (const auto* call = box->gameObject().GetComponent<GiftBoxCall>()) gift["hop"] = Round3(call->lift());
    j["gift"] = gift;
  }
  if (const PanelJackpot* jp = g.refs.JackpotPanel)
    j["jackpot"] = {{"shown", Shown(jp)},
                    {"reveal", jp->AniFrame},
                    {"countUp", jp->m_bCountUp},
                    {"returnButton", jp->ReturnButton && jp->ReturnButton->activeSelf()},
                    {"shows", eng::Prefs::GetInt(PanelJackpot::ShowKey, 0)},
                    {"inputEnable", ProgramDefine::InputEnable}};
  // The links handed to the device (a run without a window opens none, it keeps them).
  const eng::HeadlessDevice* device = eng::Device::Headless();
  j["rating"] = {{"asked", eng::Prefs::HasKey(PanelRating::RatingKey)},
                 {"links", device ? device->openedUrls : std::vector<std::string>{}}};
  if (const LocalAdService* ads = m_watched->ads) {
    // "paused" is the engine's time scale at 0, whatever has stopped it, and not a state of the ad
    // card.
    json a = {{"mode", eng::Settings::GetString("ads.local_mode", "normal")},
              {"card", CardName(ads->showing())},
              {"banner", ads->bannerVisible()},
              {"paused", eng::Time::timeScale == 0}};
    // The bar is read for the rewarded card only; "canClose" and "promotion" below are there for
    // either card, and only while one is up.
    if (ads->showing() == LocalAdService::Card::Rewarded && ads->progressBar())
      a["progress"] = Round3(ads->progressBar()->value());
    if (ads->showing() != LocalAdService::Card::None) {
      a["canClose"] = ads->CanClose();
      a["promotion"] = LocalAdService::PromotionName(ads->cardPromotion());
    }
    if (ads->bannerVisible()) a["bannerPromotion"] = LocalAdService::PromotionName(ads->bannerPromotion());
    j["ads"] = a;
  }
  if (const SceneMain* main = g.main) {
    // The current stage's kept replay, the title's offer, a playback going on, the last one's end.
    const int now = UserInfo::Manager ? UserInfo::Manager->NowStage : 0;
    // "title" is the stage counted from 1, like the stage in the replay line.
    json r = {{"present", main->HasReplay(now)},
              {"title", main->TitleReplayStage() + 1},
              {"playing", main->ReplayPlaying()}};
    // Left out until a playback has ended, so that a missing field is not taken for a mismatch.
    if (main->LastReplay().done) r["matched"] = main->LastReplay().matched;
    j["replay"] = r;
  }
  if (const LocalGameService* games = m_watched->games) {
    json gs = {{"signedIn", games->IsAuthenticated()}, {"screen", ScreenName(games->showing())}};
    // The rows of the screen up now, as drawn.
    if (games->showing() == LocalGameService::Screen::Achievements) {
      json rows = json::array();
      // Goes through the places on the page, not the achievements; places with nothing in them are
      // skipped, so a page can give fewer than RowsPerPage rows.
      for (int i = 0; i < LocalGameService::RowsPerPage; ++i) {
        const LocalGameService::RowView v = games->AchievementRowView(i);
        if (!v.visible) continue;
        rows.push_back({{"name", v.name}, {"how", v.how}, {"percent", v.percent}, {"completed", v.completed},
                        {"secret", v.secret}, {"icon", v.icon}});
      }
      gs["page"] = games->page() + 1;
      gs["pages"] = games->pageCount();
      gs["summary"] = games->SummaryText();
      gs["rows"] = rows;
    } else if (games->showing() == LocalGameService::Screen::Leaderboard) {
      json rows = json::array();
      for (const LocalGameService::ScoreView& r : games->ScoreRowsShown())
        rows.push_back({{"rank", r.rank}, {"who", r.who}, {"score", r.score}, {"date", r.date}});
      gs["empty"] = games->leaderboardEmpty();
      gs["rows"] = rows;
    }
    j["gameservice"] = gs;
  }
  return j;
}

// Parses the whole script before anything is started, so a mistake in its last line runs none of
// it. Messages for people go to `err` and JSON lines to `out`; the code returned tells a bad
// script from a failed setup.
int RunScenario(std::string_view script, const ScenarioOptions& options, std::ostream& out, std::ostream& err) {
  std::vector<ScenarioCommand> commands;
  ScenarioParseError perr;
  if (!ParseScenario(script, commands, perr)) {
    err << "line " << perr.line << ": " << perr.reason << '\n';
    // Written directly, as there is no runner yet; this line therefore has no "t" field.
    out << json{{"type", "error"}, {"line", perr.line}, {"reason", perr.reason}}.dump() << '\n';
    out.flush();
    return kScenarioBadScript;
  }
  ScenarioRunner runner(out, options);
  std::string error;
  if (!runner.Start(&error)) {
    err << "ringsip: " << error << '\n';
    return kScenarioSetupFailed;
  }
  const int code = runner.Run(commands);
  if (code != kScenarioOk) err << runner.lastError() << '\n';
  // Also after a command has failed, so the output is closed by an end line once the game has
  // started.
  runner.Finish();
  return code;
}

}  // namespace ringsip
