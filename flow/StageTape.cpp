/*
 * Turns one run of a stage into a per-step input log, and feeds such a log back into the play
 * button and the HUD. While recording, fed presses and used items are noted under a step counter
 * that LateUpdate advances; EndRun freezes the result and TakeEndedRun later builds the replay
 * from it. In playback the same counter picks the log frame that Step feeds before LateUpdate
 * moves on. Laid has to precede BeginRun, or the run is marked spoiled and dropped when taken.
 */
#include "flow/StageTape.h"

#include <string_view>

#include "core/ProgramDefine.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "flow/PanelGame.h"
#include "stage/Player.h"
#include "stage/PlayerButton.h"
#include "ui/RandomGiftBox.h"

namespace {
// Presses and releases one run can hold without growing the list during play (a run of five
// minutes pressing five times a second).
constexpr size_t kChangesKept = 3000;
}  // namespace

StageTape::~StageTape() {
  // OnDisable clears m_Hooked, so this only acts when the hook is still in place; otherwise the
  // scene would keep a pointer to a destroyed tape.
  if (m_Hooked) m_Hooked->RemoveHook(this);
}

void StageTape::Awake() {
  m_Changes.reserve(kChangesKept);
  m_Still.reserve(kChangesKept);
}

void StageTape::OnEnable() {
  m_Hooked = &scene();
  m_Hooked->AddHook(eng::Scene::HookPhase::Input, this);
}

void StageTape::OnDisable() {
  if (m_Hooked) m_Hooked->RemoveHook(this);
  m_Hooked = nullptr;
}

void StageTape::Laid() {
  // Must be taken before the layout draws from the stream, because a playback lays the stage out
  // again from this state.
  m_Layout = eng::Random::Play().State();
  m_bLaid = true;
}

void StageTape::BeginRun(const RunStart& start, Player& player, PlayerButton& button, PanelGame* hud) {
  m_bRecording = true;
  m_bEnded = false;
  m_Spoiled = nullptr;
  m_Start = start;
  m_PlayState = eng::Random::Play().State();
  m_Clock = eng::Clock::Now();
  m_Dt = 0;
  m_Changes.clear();
  m_Still.clear();
  m_Step = 0;
  m_Player = &player;
  m_Button = &button;
  m_Hud = hud;
  // Set once and left in place across retries; Note ignores what arrives while nothing is
  // recorded, playback included.
  if (!button.onFed) button.onFed = [this](bool down) { OnFed(down); };
  if (!m_bLaid) Spoil("the stage was not laid out afresh");
  if (player.LineSpeedGrade() || player.AngleSpeedGrade() || (hud && hud->bUseStopItem))
    Spoil("an item was in force at the start");
}

// Only the pointer is kept, so the text must live until TakeEndedRun logs it; string literals do.
void StageTape::Spoil(const char* why) {
  if (m_bRecording && !m_Spoiled) m_Spoiled = why;
}

void StageTape::StopRecording() {
  m_bRecording = false;
  // A retry lays the stage out again; a continue goes on from where it stopped, unrecorded.
  m_bLaid = false;
}

void StageTape::OnFed(bool down) { Note(down ? Change::Down : Change::Up, 0); }

void StageTape::NoteItem(int kind, bool renewed) { Note(renewed ? Change::Renew : Change::Item, kind); }

void StageTape::Note(Change::Kind kind, int item) {
  if (!m_bRecording) return;
  // Stopping at the capacity means push_back never reallocates during play. The change is lost, so
  // the run is spoiled too.
  if (m_Changes.size() >= m_Changes.capacity()) {
    Spoil("too many presses to keep");
    return;
  }
  m_Changes.push_back({m_Step, kind, static_cast<uint8_t>(item)});
}

namespace {
constexpr std::string_view kItemTaps[] = {"hud.item0", "hud.item1", "hud.item2", "hud.item3"};
constexpr std::string_view kRenewTaps[] = {"renew.item0", "renew.item1", "renew.item2", "renew.item3"};
}  // namespace

// Answers for the current step until LateUpdate advances it; false outside playback, past the
// log's end or for a kind outside 0..3.
bool StageTape::RenewsNow(int kind) const {
  if (!m_bPlaying || !m_Playback || m_Step >= m_Playback->frames() || kind < 0 || kind > 3) return false;
  for (const eng::InputEvent& e : m_Playback->input.frames()[static_cast<size_t>(m_Step)].events)
    if (e.kind == eng::InputEvent::Kind::Tap && e.widget == kRenewTaps[kind]) return true;
  return false;
}

bool StageTape::EndRun(int stars, int score) {
  if (!m_bRecording) return false;
  m_bRecording = false;
  m_bLaid = false;
  m_bEnded = true;
  m_EndStars = stars;
  m_EndScore = score;
  m_EndDigest = !m_Spoiled && Digest ? Digest() : 0;
  // The clear's step moved play, so the step length is known.
  m_EndDt = m_Dt > 0 ? m_Dt : eng::Time::deltaTime;
  return true;
}

std::optional<ReplayRecord> StageTape::TakeEndedRun() {
  // The flag drops before the spoiled check, so a second call returns nothing and logs no reason
  // again.
  if (!m_bEnded) return std::nullopt;
  m_bEnded = false;
  if (m_Spoiled) {
    eng::Log::Info(std::string("Replay not kept: ") + m_Spoiled);
    return std::nullopt;
  }
  const int stars = m_EndStars, score = m_EndScore;
  ReplayRecord r;
  r.stage = m_Start.stage;
  r.content = m_Start.content;
  r.layout = m_Layout;
  r.play = m_PlayState;
  r.clock = m_Clock;
  r.avatar = m_Start.avatar;
  r.pickupTurn = m_Start.pickupTurn;
  r.pickupGroups = m_Start.pickupGroups;
  r.lockedDecorations = m_Start.lockedDecorations;
  r.stars = stars;
  r.score = score;
  r.digest = m_EndDigest;
  // The clear's own step is the last one.
  const float dt = m_EndDt;
  size_t next = 0, still = 0;
  // EndRun stops recording before LateUpdate counts the clear's step, hence the inclusive bound:
  // with m_Step at 2, frames 0, 1 and 2 are written. Both lists are in step order, so one forward
  // cursor each is enough.
  for (int step = 0; step <= m_Step; ++step) {
    const bool stood = still < m_Still.size() && m_Still[still] == step;
    if (stood) ++still;
    r.input.BeginFrame(stood ? 0.0f : dt);
    for (; next < m_Changes.size() && m_Changes[next].step == step; ++next) {
      const Change& c = m_Changes[next];
      switch (c.kind) {
        case Change::Down: r.input.ButtonDown(); break;
        case Change::Up: r.input.ButtonUp(); break;
        // The mask keeps the index inside the four names.
        case Change::Item: r.input.Tap(kItemTaps[c.item & 3]); break;
        case Change::Renew: r.input.Tap(kRenewTaps[c.item & 3]); break;
      }
    }
  }
  return r;
}

// The record is held by pointer and must outlive the playback, up to StopPlaying.
void StageTape::Play(const ReplayRecord& record, PlayerButton& button, PanelGame* hud) {
  m_Hud = hud;
  m_bRecording = false;
  m_bEnded = false;  // its steps are counted anew
  m_bLaid = false;
  m_bPlaying = true;
  m_bRanOut = false;
  m_Playback = &record;
  m_Step = 0;
  m_Fed = -1;
  m_Button = &button;
  // This sets m_Fed to 0, so when Step asks for step 0 again its presses are not fed twice.
  FeedStep(0);
}

// m_Step is left alone, so PlayedSteps still tells how far the playback got.
void StageTape::StopPlaying() {
  m_bPlaying = false;
  m_Playback = nullptr;
}

void StageTape::FeedStep(int step) {
  if (!m_bPlaying || step <= m_Fed || !m_Playback || step >= m_Playback->frames()) return;
  m_Fed = step;
  for (const eng::InputEvent& e : m_Playback->input.frames()[static_cast<size_t>(step)].events) {
    if (e.kind == eng::InputEvent::Kind::ButtonDown) m_Button->Feed(true);
    if (e.kind == eng::InputEvent::Kind::ButtonUp) m_Button->Feed(false);
    if (e.kind != eng::InputEvent::Kind::Tap || !m_Hud) continue;
    // The run's item buttons (its renewals are asked for by the HUD when an item runs out).
    for (int k = 0; k < 4; ++k)
      if (e.widget == kItemTaps[k]) m_Hud->UseItemOf(k);
  }
}

void StageTape::Step(eng::Scene&) {
  if (!m_bPlaying || !m_Playback || m_Step >= m_Playback->frames()) return;
  // Play's time stood still in this step of the run (the frame's time has just been taken).
  if (m_Playback->input.frames()[static_cast<size_t>(m_Step)].dt == 0) eng::Time::deltaTime = 0;
  FeedStep(m_Step);
}

void StageTape::LateUpdate() {
  if (m_bRecording) {
    // What the presses cannot tell: play halted under a panel (the HUD's timers stood still),
    // the gift box's draw, steps of another length.
    if (ProgramDefine::bGamePause) Spoil("play was paused");
    if (m_Hud && m_Hud->GiftBox && m_Hud->GiftBox->NoticeWnd && m_Hud->GiftBox->NoticeWnd->activeInHierarchy())
      Spoil("the gift box was opened");
    const float dt = eng::Time::deltaTime;
    if (dt == 0) {
      if (m_Still.size() < m_Still.capacity())
        m_Still.push_back(m_Step);
      else
        Spoil("play stood still too often to keep");
    } else if (m_Dt == 0) {
      // The first moving step fixes the length for the whole run. Steps of 0.02, 0, 0.02 pass, the
      // middle one listed in m_Still; a following 0.03 spoils the run.
      m_Dt = dt;
    } else if (dt != m_Dt) {
      Spoil("the steps changed length");
    }
    ++m_Step;
  } else if (m_bPlaying) {
    ++m_Step;
    // m_Step keeps growing after the log ends, so the flag holds onRanOut to one call. With 3
    // frames it comes as m_Step reaches 3, after steps 0 to 2.
    if (m_Playback && m_Step >= m_Playback->frames() && !m_bRanOut) {
      m_bRanOut = true;
      if (onRanOut) onRanOut();
    }
  }
}
