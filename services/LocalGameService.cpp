/*
 * Keeps achievement progress and best scores on the device in an SQLite database and shows them on
 * two full-screen cards built with the widget kit. Reports are written at once, while their
 * answers, like those of signing in and loading, wait in a queue that Update empties, so a
 * caller's callback runs later and not inside its own call. Initialisation has to come before
 * signing in, and signing in before reports are accepted or a screen opens. Both screens are built
 * once, switched on and off, and refilled when they open or when the language changes. If no
 * database file can be used, the same tables live in memory and the rest works unchanged.
 */
#include "services/LocalGameService.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <utility>

#include "core/BackKeyScript.h"
#include "core/GPGSIds.h"
#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Settings.h"
#include "engine/Time.h"
#include "kit/ProgressBar.h"
#include "services/LocalServicePause.h"
#include "services/LocalServiceUi.h"

namespace {

// The (leaderboard, score) key means a score reached twice is one row, so the board lists distinct
// scores. IF NOT EXISTS lets this run on every opening, on a new file as well as on one already
// filled.
constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS achievements ("
    "  id TEXT PRIMARY KEY NOT NULL,"
    "  percent REAL NOT NULL,"
    "  completed INTEGER NOT NULL,"
    "  updated INTEGER NOT NULL);"
    "CREATE TABLE IF NOT EXISTS scores ("
    "  leaderboard TEXT NOT NULL,"
    "  score INTEGER NOT NULL,"
    "  reported INTEGER NOT NULL,"
    "  PRIMARY KEY (leaderboard, score));";

// A prepared statement that finalises itself.
class Stmt {
 public:
  // A null database or SQL that does not compile both leave `s_` null, so callers test the object
  // before binding or stepping.
  Stmt(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  // sqlite3_finalize accepts null, so a statement that failed to prepare needs no special case.
  // Statements here are locals and end with their method, which matters because sqlite3_close
  // refuses a connection that still has open statements.
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  // Parameter numbers start at 1. SQLITE_TRANSIENT makes SQLite take its own copy, so the string
  // may change or go away before the statement steps.
  void Text(int i, const std::string& v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Real(int i, double v) { sqlite3_bind_double(s_, i, v); }
  int Step() { return sqlite3_step(s_); }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Gold, silver and bronze for the first three places.
constexpr eng::Color kMedals[3] = {localui::kPrimary, eng::Color::Hex(0xC9CCD6), eng::Color::Hex(0xE0A26B)};

// Whatever is not a leaderboard counts as an achievement, including the kind that is reached in
// steps.
bool IsAchievement(const GPGSIds::Entry& e) { return e.kind != GPGSIds::eKind::Leaderboard; }

// Goes by the constant's name, as the entry is not asked for a hidden flag. Records() lifts the
// flag again once the achievement is completed.
bool IsHiddenByDefault(const GPGSIds::Entry& e) {
  return std::string_view(e.name).find("closed_achievement") != std::string_view::npos;
}

// Groups the digits in threes and puts the sign on last, so that it does not shift the grouping.
std::string FormatScore(int64_t score) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(score < 0 ? -score : score));
  std::string out;
  const size_t n = std::char_traits<char>::length(digits);
  for (size_t i = 0; i < n; ++i) {
    // A comma goes in wherever a multiple of three digits remains. For 1234567, n is 7: commas
    // come before i = 1 (6 left) and i = 4 (3 left), giving "1,234,567". The i > 0 test keeps
    // 123456 from starting with one.
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return score < 0 ? "-" + out : out;
}

}  // namespace

// Room for a few answers up front, so that the queue seldom allocates in the middle of a frame.
LocalGameService::LocalGameService() {
  m_Pending.reserve(8);
  m_Due.reserve(8);
}

// Closing twice does no harm: when OnDestroy has already closed the database, the handle is null
// here.
LocalGameService::~LocalGameService() { CloseDatabase(); }

// Safe to call repeatedly: an existing service is found and reused, and Build returns early once
// the screens exist. Marking the object to survive scene loads keeps the sign-in, the queue and
// the open database across scenes.
LocalGameService* LocalGameService::Ensure(eng::Scene& scene) {
  LocalGameService* s = scene.FindObjectOfType<LocalGameService>(true);
  if (!s) {
    eng::GameObject* o = scene.CreateObject("LocalGameService");
    o->isStatic = true;
    s = o->AddComponent<LocalGameService>();
  }
  scene.DontDestroyOnLoad(&s->gameObject());
  s->Build();
  return s;
}

// ---- the file ----

bool LocalGameService::Exec(const char* sql) {
  // The message is dropped and only success is reported; callers that need the cause read it from
  // the connection with sqlite3_errcode. sqlite3_free accepts null, so the success path needs no
  // test.
  char* err = nullptr;
  const int rc = sqlite3_exec(m_Db, sql, nullptr, nullptr, &err);
  sqlite3_free(err);
  return rc == SQLITE_OK;
}

// Opens the database on first use and returns true only when records go to a file. An empty
// `m_DbFile` beside an open `m_Db` means records are in memory. Each method that reads or writes
// records calls this first; if even the memory database could not be opened, `m_Db` stays null and
// the next call tries again.
bool LocalGameService::OpenDatabase() {
  if (m_Db) return !m_DbFile.empty();
  m_bDbTried = true;
  // The path is looked for in order: the member, then the setting, then the data directory. With
  // none of them the loop below is skipped and the records stay in memory, without a warning.
  std::string path = dbPath;
  if (path.empty()) path = eng::Settings::GetString("gameservice.local_db", "");
  if (path == kMemoryDb) {
    // Asked for: a run that keeps nothing.
    if (sqlite3_open(":memory:", &m_Db) != SQLITE_OK || !Exec(kSchema)) {
      sqlite3_close(m_Db);
      m_Db = nullptr;
    }
    m_DbFile.clear();
    return false;
  }
  if (path.empty()) {
    const std::string dir = eng::Paths::DataDir();
    if (!dir.empty()) path = dir + "/gameservice.db";
  }
  // At most two rounds: the second one happens only after a broken file has been moved out of the
  // way, and then creates a fresh file under the same path.
  for (int attempt = 0; attempt < 2 && !path.empty(); ++attempt) {
    if (sqlite3_open_v2(path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
      // Waits up to one second for a lock held by another connection before a statement fails as
      // busy.
      sqlite3_busy_timeout(m_Db, 1000);
      // Reports come in at a stage clear: commits must not wait for the disk each time.
      if (Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") && Exec(kSchema)) {
        m_DbFile = path;
        return true;
      }
    }
    // Read before closing, because closing frees the handle that holds the code. A failed open
    // usually still hands back a handle, which has to be closed too.
    const int code = m_Db ? sqlite3_errcode(m_Db) : SQLITE_CANTOPEN;
    sqlite3_close(m_Db);
    m_Db = nullptr;
    // Only a damaged or foreign file is worth a second round. With other errors, such as a missing
    // directory or a lock, the file may be perfectly good, so it is left where it is and the
    // records go to memory.
    if (attempt > 0 || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) break;
    // Not a database: keep it for whoever wants to look, and start a new one.
    const std::string aside = path + ".corrupt-" + std::to_string(eng::Clock::UtcSeconds());
    // The error_code form reports failure without throwing. If the file cannot be moved, a second
    // attempt would meet the same file, so the loop ends.
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) break;
    eng::Log::Warning("LocalGameService: " + path + " was not a database; moved to " + aside);
  }
  if (!path.empty()) eng::Log::Warning("LocalGameService: cannot use " + path + "; records kept in memory");
  // Same schema as on disk, so the queries need not know the difference; these records are gone
  // when the connection closes.
  if (sqlite3_open(":memory:", &m_Db) != SQLITE_OK || !Exec(kSchema)) {
    sqlite3_close(m_Db);
    m_Db = nullptr;
  }
  m_DbFile.clear();
  return false;
}

void LocalGameService::CloseDatabase() {
  if (m_Db) sqlite3_close(m_Db);
  m_Db = nullptr;
  m_DbFile.clear();
}

// Progress never goes down. With 60 stored, a report of 40 leaves 60 and changes only the time; a
// report of 100 sets completed to 1, and max() keeps it there whatever comes later.
bool LocalGameService::StoreProgress(const std::string& id, double percent) {
  OpenDatabase();
  Stmt st(m_Db,
          "INSERT INTO achievements (id, percent, completed, updated) VALUES (?1, ?2, ?3, ?4) "
          "ON CONFLICT(id) DO UPDATE SET percent = max(percent, excluded.percent), "
          "completed = max(completed, excluded.completed), updated = excluded.updated");
  if (!st) return false;
  st.Text(1, id);
  st.Real(2, percent);
  st.Int(3, percent >= 100.0 ? 1 : 0);
  st.Int(4, eng::Clock::UtcSeconds());
  return st.Step() == SQLITE_DONE;
}

// A score already on the board is ignored, so its row keeps the time it was first reached. That
// still steps to SQLITE_DONE and so counts as stored.
bool LocalGameService::StoreScore(const std::string& leaderboardId, int64_t score) {
  OpenDatabase();
  Stmt st(m_Db, "INSERT OR IGNORE INTO scores (leaderboard, score, reported) VALUES (?1, ?2, ?3)");
  if (!st) return false;
  st.Text(1, leaderboardId);
  st.Int(2, score);
  st.Int(3, eng::Clock::UtcSeconds());
  return st.Step() == SQLITE_DONE;
}

// Returns one record for every achievement the game knows, in the order of GPGSIds::All(), whether
// or not it has a row. Without a row, or without a usable statement, the progress stays at the
// record's defaults.
std::vector<AchievementRecord> LocalGameService::Records() {
  OpenDatabase();
  std::vector<AchievementRecord> out;
  Stmt st(m_Db, "SELECT percent, completed FROM achievements WHERE id = ?1");
  for (const GPGSIds::Entry& e : GPGSIds::All()) {
    if (!IsAchievement(e)) continue;
    AchievementRecord r;
    r.id = *e.id;
    r.hidden = IsHiddenByDefault(e);
    if (st) {
      // One statement serves all ids. It has to be reset before the next bind, since SQLite
      // refuses to bind to a statement that is in the middle of a result.
      sqlite3_reset(st.get());
      st.Text(1, r.id);
      if (st.Step() == SQLITE_ROW) {
        r.percentCompleted = sqlite3_column_double(st.get(), 0);
        r.completed = sqlite3_column_int(st.get(), 1) != 0;
      }
    }
    // An achievement that has been earned is no longer a secret, whatever its name says.
    if (r.completed) r.hidden = false;
    out.push_back(std::move(r));
  }
  return out;
}

// Highest first, at most `count` rows. A count of 0 or less returns early, because SQLite reads a
// negative LIMIT as no limit at all.
std::vector<LocalGameService::ScoreEntry> LocalGameService::TopScores(const std::string& leaderboardId, int count) {
  OpenDatabase();
  std::vector<ScoreEntry> out;
  Stmt st(m_Db, "SELECT score, reported FROM scores WHERE leaderboard = ?1 ORDER BY score DESC LIMIT ?2");
  if (!st || count <= 0) return out;
  st.Text(1, leaderboardId);
  st.Int(2, count);
  while (st.Step() == SQLITE_ROW)
    out.push_back({sqlite3_column_int64(st.get(), 0), sqlite3_column_int64(st.get(), 1)});
  return out;
}

// ---- the client ----

void LocalGameService::InitializeInstance(const GameServiceConfig&) {
  m_bInitialized = true;
  OpenDatabase();
}

// Uses unscaled time, so answers still arrive while a screen holds the game's time still. A delay
// of 0 or less makes the answer due at the next Update of this service.
void LocalGameService::Later(double delay, std::function<void()> fn) {
  m_Pending.push_back({eng::Time::unscaledTime + (delay > 0 ? delay : 0), std::move(fn)});
}

// The outcome is settled when the call is made; only its delivery waits `signInSeconds`. Changing
// the setting meanwhile therefore affects the next attempt. The override, when set, wins over the
// setting.
void LocalGameService::Authenticate(Done done) {
  const bool fail = failSignInOverride ? *failSignInOverride : eng::Settings::GetBool("gameservice.fail_signin", false);
  const bool ok = !fail && m_bInitialized && m_bActive;
  Later(signInSeconds, [this, ok, done = std::move(done)] {
    if (ok && !m_bAuthenticated) eng::Log::Info("LocalGameService: signed in");
    if (!ok) eng::Log::Info("LocalGameService: sign-in failed");
    // A failed attempt leaves an earlier sign-in as it was.
    if (ok) m_bAuthenticated = true;
    if (done) done(ok);
  });
}

// Sign-in and records are both looked at on delivery, so reports made between the call and the
// answer are included. Null means not signed in.
void LocalGameService::LoadAchievements(RecordsLoaded loaded) {
  if (!loaded) return;
  Later(0, [this, loaded = std::move(loaded)] {
    if (!m_bAuthenticated) {
      loaded(nullptr);
      return;
    }
    // The callback gets a pointer to this local list, valid only until it returns; a caller that
    // wants the records later must copy them.
    const std::vector<AchievementRecord> records = Records();
    loaded(&records);
  });
}

void LocalGameService::ReportProgress(const std::string& achievementId, double percent, Done done) {
  const GPGSIds::Entry* e = GPGSIds::Find(achievementId);
  // The finite test must come before the clamp, because clamping lets a NaN through and it would
  // reach the table. The null test on the entry guards the kind check after it.
  bool ok = m_bAuthenticated && e && IsAchievement(*e) && std::isfinite(percent);
  // The write happens here and only the answer is put off. The clamp turns 130 into 100, which is
  // stored as completed.
  if (ok) ok = StoreProgress(achievementId, std::clamp(percent, 0.0, 100.0));
  if (m_bDebugLog) {
    char line[160];
    std::snprintf(line, sizeof line, "LocalGameService: %s %.2f%% %s", e ? e->name : "unknown achievement",
                  std::isfinite(percent) ? percent : 0.0, ok ? "stored" : "refused");
    eng::Log::Info(line);
  }
  if (done) Later(0, [ok, done = std::move(done)] { done(ok); });
}

void LocalGameService::ReportScore(const std::string& leaderboardId, int64_t score, Done done) {
  const GPGSIds::Entry* e = GPGSIds::Find(leaderboardId);
  // An achievement id is refused here, just as ReportProgress refuses a leaderboard id, so the two
  // tables do not mix.
  bool ok = m_bAuthenticated && e && e->kind == GPGSIds::eKind::Leaderboard;
  if (ok) ok = StoreScore(leaderboardId, score);
  if (m_bDebugLog)
    eng::Log::Info(std::string("LocalGameService: score ") + std::to_string(score) + (ok ? " stored" : " refused"));
  if (done) Later(0, [ok, done = std::move(done)] { done(ok); });
}

void LocalGameService::ShowAchievementsUI() {
  if (!m_bAuthenticated) {
    eng::Log::Info("LocalGameService: sign in to see the achievements");
    return;
  }
  OpenScreen(Screen::Achievements);
}

void LocalGameService::ShowLeaderboardUI() {
  if (!m_bAuthenticated) {
    eng::Log::Info("LocalGameService: sign in to see the leaderboard");
    return;
  }
  OpenScreen(Screen::Leaderboard);
}

void LocalGameService::Awake() { Build(); }

// Follows a change of language first, then runs the answers that have come due. They are moved to
// a second list before any runs, because an answer may call Later, and growing `m_Pending` during
// a walk over it would invalidate the walk.
void LocalGameService::Update() {
  if (const int lang = static_cast<int>(LangManager::GetGameNationCode()); lang != m_Lang) RefreshTexts();
  if (m_Pending.empty()) return;
  const double now = eng::Time::unscaledTime;
  // Answers asked for from inside an answer wait for the next frame.
  m_Due.clear();
  // Closes the gaps while keeping the order. With entries due, waiting, due, waiting, the first
  // and third go to `m_Due`, the second moves to slot 0, the fourth to slot 1, and `keep` ends at
  // 2.
  size_t keep = 0;
  for (size_t i = 0; i < m_Pending.size(); ++i) {
    if (m_Pending[i].due <= now) {
      m_Due.push_back(std::move(m_Pending[i]));
    } else {
      // Never moved onto itself: a std::function moved onto itself may come out empty.
      if (keep != i) m_Pending[keep] = std::move(m_Pending[i]);
      ++keep;
    }
  }
  m_Pending.resize(keep);
  for (size_t i = 0; i < m_Due.size(); ++i) m_Due[i].fn();
  m_Due.clear();
}

// Drops the waiting answers, since they capture this service, and gives up the pause and the back
// key in case a screen is still open.
void LocalGameService::OnDestroy() {
  LocalServicePause::Release(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
  m_Pending.clear();
  CloseDatabase();
}

// ---- the screens ----

LocalGameService::AchievementTexts LocalGameService::TextsOf(std::string_view constantName) {
  using E = eStringIndex;
  // Rows may share a "how" text: three stage achievements use HowClearStages and differ in the
  // number that is put into it.
  struct Row {
    const char* name;
    E title, how;
  };
  static constexpr Row kRows[] = {
      {"achievement_first_collection", E::AchFirstCollection, E::HowFirstCollection},
      {"achievement_master_of_collecting", E::AchMasterOfCollecting, E::HowAllCollection},
      {"achievement_excellent_award", E::AchExcellent, E::HowThreeStars},
      {"achievement_so_so_award", E::AchSoSo, E::HowTwoStars},
      {"achievement_its_a_shame_award", E::AchShame, E::HowOneStar},
      {"achievement_its_okay_if_you_fail", E::AchOkayToFail, E::HowFailFive},
      {"achievement_find_master", E::AchFindMaster, E::HowClearStages},
      {"achievement_find_champions", E::AchFindChampions, E::HowClearStages},
      {"achievement_lord_of_the_finder", E::AchLordOfFinders, E::HowClearStages},
      {"achievement_im_time_traveler", E::AchTimeTraveler1, E::HowClearTimed},
      {"achievement_im_time_traveler_2", E::AchTimeTraveler2, E::HowClearTimed},
      {"achievement_im_time_traveler_3", E::AchTimeTraveler3, E::HowClearTimed},
      {"achievement_the_first_jackpot", E::AchFirstJackpot, E::HowFirstJackpot},
      {"achievement_twice_jackpots", E::AchTwiceJackpots, E::HowTwiceJackpot},
      {"achievement_users_of_speedup_items", E::AchSpeedUp1, E::HowSpeedUps},
      {"achievement_master_using_speedup_items", E::AchSpeedUp2, E::HowSpeedUps},
      {"achievement_a_lord_of_using_speedup_items", E::AchSpeedUp3, E::HowSpeedUps},
      {"achievement_an_eternal_companion_of_speedup_items", E::AchSpeedUp4, E::HowSpeedUps},
      {"achievement_users_of_powerup_items", E::AchPowerUp1, E::HowPowerUps},
      {"achievement_a_master_of_using_powerup_items", E::AchPowerUp2, E::HowPowerUps},
      {"achievement_a_lord_of_using_powerup_items", E::AchPowerUp3, E::HowPowerUps},
      {"achievement_an_eternal_companion_of_powerup_items", E::AchPowerUp4, E::HowPowerUps},
      {"achievement_users_of_stoptime_items", E::AchStopTime1, E::HowStopTimes},
      {"achievement_a_master_of_using_stoptime_items", E::AchStopTime2, E::HowStopTimes},
      {"achievement_a_lord_of_using_stoptime_items", E::AchStopTime3, E::HowStopTimes},
      {"achievement_an_eternal_companion_of_stoptime_items", E::AchStopTime4, E::HowStopTimes},
      {"achievement_users_of_bomb_items", E::AchBomb1, E::HowBombs},
      {"achievement_a_master_of_using_bomb__items", E::AchBomb2, E::HowBombs},
      {"achievement_a_lord_of_using_bomb__items", E::AchBomb3, E::HowBombs},
      {"achievement_an_eternal_companion_of_bomb_items", E::AchBomb4, E::HowBombs},
  };
  // A name without a row keeps these texts, so an unlisted achievement shows the secret wording
  // and not an empty row.
  AchievementTexts t{E::GsSecretName, E::GsSecretHow, 0};
  for (const Row& r : kRows) {
    if (constantName != r.name) continue;
    t.name = r.title;
    t.how = r.how;
    // The number is the step count and is taken only for achievements reached in steps; for others
    // it stays 0.
    if (const GPGSIds::Entry* e = GPGSIds::FindByName(constantName); e && e->kind == GPGSIds::eKind::Steps)
      t.number = e->steps;
    break;
  }
  return t;
}

// Swaps the prefix: "achievement_find_master" becomes "ach_find_master". A name without the prefix
// just gets "ach_" in front.
std::string LocalGameService::MedalPicture(std::string_view constantName) {
  constexpr std::string_view prefix = "achievement_";
  if (constantName.substr(0, prefix.size()) == prefix) constantName.remove_prefix(prefix.size());
  return "ach_" + std::string(constantName);
}

// Rounds up, so one row beyond a full page adds a page. An empty list still counts as one page,
// which makes the pager read "1 / 1".
int LocalGameService::pageCount() const {
  const int n = static_cast<int>(m_Shown.size());
  return n == 0 ? 1 : (n + RowsPerPage - 1) / RowsPerPage;
}

void LocalGameService::OpenScreen(Screen screen) {
  Build();
  // The picture book is filled when the game builds its scene, which may come after the screens.
  for (kit::Sprite* a : m_Arrows) a->SetPictureName("gs_arrow");
  for (kit::Sprite* c : m_Checks) c->SetPictureName("ui_check");
  m_BoardEmptyPicture->SetPictureName("ui_podium");
  // Switching screens closes the old one first, which also gives back its pause and back key. This
  // must come before `m_Screen` is set, as CloseScreen resets it to None.
  if (m_Screen != Screen::None) CloseScreen();
  m_Screen = screen;
  if (screen == Screen::Achievements) {
    // A snapshot taken on opening: paging and a language change reuse it, and progress reported
    // meanwhile shows the next time the screen opens.
    m_Shown = Records();
    m_Page = 0;
    FillAchievements();
    m_AchScreen->SetActive(true);
  } else {
    FillLeaderboard();
    m_BoardScreen->SetActive(true);
  }
  if (BackKeyScript::Manager) BackKeyScript::Manager->SetBack(&gameObject(), false);
  if (pauseGameWhileShowing) LocalServicePause::Hold(this);
}

// Returns early when nothing is open, so a second close changes nothing.
void LocalGameService::CloseScreen() {
  if (m_Screen == Screen::None) return;
  m_Screen = Screen::None;
  if (m_AchScreen) m_AchScreen->SetActive(false);
  if (m_BoardScreen) m_BoardScreen->SetActive(false);
  LocalServicePause::Release(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
}

// Checks the range itself and does not rely on the button being disabled, as `m_Page` is used
// unchecked to index the list.
void LocalGameService::NextPage() {
  if (m_Screen != Screen::Achievements || m_Page + 1 >= pageCount()) return;
  ++m_Page;
  FillAchievements();
}

void LocalGameService::PrevPage() {
  if (m_Screen != Screen::Achievements || m_Page == 0) return;
  --m_Page;
  FillAchievements();
}

// Writes the current page of `m_Shown` into the fixed rows. Rows past the end of the list, as on a
// part-filled last page, are switched off.
void LocalGameService::FillAchievements() {
  int done = 0;
  for (const AchievementRecord& r : m_Shown) done += r.completed ? 1 : 0;
  char text[64];
  std::snprintf(text, sizeof text, "  %d / %d", done, static_cast<int>(m_Shown.size()));
  m_Summary->SetText(localui::Text(eStringIndex::GsUnlocked) + text);
  std::snprintf(text, sizeof text, "%d / %d", m_Page + 1, pageCount());
  m_PageText->SetText(text);
  m_Prev->isEnabled = m_Page > 0;
  m_Next->isEnabled = m_Page + 1 < pageCount();
  for (int i = 0; i < RowsPerPage; ++i) {
    AchievementRow& row = m_AchRows[static_cast<size_t>(i)];
    const size_t k = static_cast<size_t>(m_Page * RowsPerPage + i);
    if (k >= m_Shown.size()) {
      row.obj->SetActive(false);
      continue;
    }
    row.obj->SetActive(true);
    const AchievementRecord& r = m_Shown[k];
    const GPGSIds::Entry* e = GPGSIds::Find(r.id);
    const std::string_view constant = e ? std::string_view(e->name) : std::string_view(r.id);
    // A secret row hides its name, condition, bar and percentage, yet still shows its own medal
    // picture, greyed out.
    const bool secret = r.hidden && !r.completed;
    row.secret = secret;
    const AchievementTexts t = TextsOf(constant);
    row.name->SetText(localui::Text(secret ? eStringIndex::GsSecretName : t.name));
    row.how->SetText(secret ? localui::Text(eStringIndex::GsSecretHow) : localui::Format(t.how, t.number));
    row.medal->SetPictureName(MedalPicture(constant));
    // A medal not yet earned is greyed out.
    row.medal->color = r.completed ? eng::Color::White() : eng::Color::Hex(0xA29EBA);
    row.medal->alpha = r.completed ? 1.0f : 0.6f;
    const double p = r.completed ? 100.0 : std::clamp(r.percentCompleted, 0.0, 100.0);
    row.bar->SetValue(static_cast<float>(p / 100.0));
    row.bar->gameObject().SetActive(!secret);
    // Rounds down, so 99.9 shows as "99%" and "100%" is left to achievements that are complete.
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::floor(p)));
    row.percent->SetText(text);
    row.percent->gameObject().SetActive(!secret);
    row.done->SetActive(r.completed);
  }
}

// Reads the scores afresh each time, unlike the achievements, so a refill after a language change
// also picks up new scores.
void LocalGameService::FillLeaderboard() {
  std::vector<ScoreEntry> top = TopScores(GPGSIds::leaderboard_high_level, LeaderboardRows);
  // A best score of 0 (a high score reported before any stage scored) is no place on the board.
  std::erase_if(top, [](const ScoreEntry& e) { return e.score <= 0; });
  m_BoardEmpty->SetActive(top.empty());
  for (int i = 0; i < LeaderboardRows; ++i) {
    ScoreRow& row = m_ScoreRows[static_cast<size_t>(i)];
    if (static_cast<size_t>(i) >= top.size()) {
      row.obj->SetActive(false);
      continue;
    }
    row.obj->SetActive(true);
    char rank[16];
    std::snprintf(rank, sizeof rank, "%d", i + 1);
    row.rank->SetText(rank);
    row.medal->color = i < 3 ? kMedals[i] : localui::kTrack;
    row.who->SetText(playerName.empty() ? localui::Text(eStringIndex::GsYou) : playerName);
    row.score->SetText(FormatScore(top[static_cast<size_t>(i)].score));
    // Times are stored in UTC; adding the local offset before splitting gives the player's own
    // calendar date. With an offset of +9 hours, 20:00 UTC shows as the next day.
    const eng::DateTime d = eng::DateTime::FromSecondsSinceEpoch(top[static_cast<size_t>(i)].reportedUtc +
                                                                 eng::Clock::Source().LocalOffsetSeconds());
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    row.date->SetText(date);
  }
}

// Reads back what the widgets show and not the records behind them. A row that is out of range or
// switched off gives an untouched view, and a secret one leaves out the percentage and progress.
LocalGameService::RowView LocalGameService::AchievementRowView(int row) const {
  RowView v;
  if (m_Screen != Screen::Achievements || row < 0 || row >= RowsPerPage) return v;
  const AchievementRow& r = m_AchRows[static_cast<size_t>(row)];
  if (!r.obj->activeSelf()) return v;
  v.visible = true;
  v.name = r.name->text();
  v.how = r.how->text();
  v.secret = r.secret;
  if (!r.secret) {
    v.percent = r.percent->text();
    v.progress = r.bar->value();
  }
  v.icon = r.medal->pictureName();
  v.completed = r.done->activeSelf();
  return v;
}

std::vector<LocalGameService::ScoreView> LocalGameService::ScoreRowsShown() const {
  std::vector<ScoreView> out;
  if (m_Screen != Screen::Leaderboard) return out;
  for (const ScoreRow& r : m_ScoreRows)
    if (r.obj->activeSelf()) out.push_back({r.rank->text(), r.who->text(), r.score->text(), r.date->text()});
  return out;
}

bool LocalGameService::leaderboardEmpty() const {
  return m_Screen == Screen::Leaderboard && m_BoardEmpty && m_BoardEmpty->activeSelf();
}

std::string LocalGameService::SummaryText() const {
  return m_Screen == Screen::Achievements && m_Summary ? m_Summary->text() : std::string();
}

// Update calls this whenever the current language differs from `m_Lang`, so leaving -1 there is
// what brings about another try. The open screen is refilled as well, since its rows hold
// translated text.
void LocalGameService::RefreshTexts() {
  if (!m_bBuilt) return;
  // Before the table is loaded there is nothing to write yet: the next frame tries again.
  m_Lang = LangManager::GetString(eStringIndex::Ok).empty() ? -1 : static_cast<int>(LangManager::GetGameNationCode());
  using localui::Text;
  m_AchTitle->SetText(Text(eStringIndex::GsAchievements));
  m_BoardTitle->SetText(Text(eStringIndex::GsLeaderboard));
  m_BoardSub->SetText(Text(eStringIndex::GsBestScores));
  m_BoardEmptyTitle->SetText(Text(eStringIndex::GsNoScores));
  m_BoardEmptyHow->SetText(Text(eStringIndex::GsNoScoresHow));
  for (kit::Label* l : m_CloseTexts) l->SetText(Text(eStringIndex::Close));
  if (m_Screen == Screen::Achievements) FillAchievements();
  if (m_Screen == Screen::Leaderboard) FillLeaderboard();
}

std::string LocalGameService::LeaderboardRowText(int row) const {
  if (m_Screen != Screen::Leaderboard || row < 0 || row >= LeaderboardRows) return {};
  const ScoreRow& r = m_ScoreRows[static_cast<size_t>(row)];
  return r.obj->activeSelf() ? r.score->text() : std::string();
}

void LocalGameService::Build() {
  if (m_bBuilt) return;
  // Set before the work starts, because RefreshTexts at the end does nothing while this is false.
  m_bBuilt = true;
  using namespace localui;
  eng::GameObject* root = &gameObject();
  eng::Scene& s = scene();
  const int L = ScreenLayer;
  using Align = kit::Label::Align;

  // Each screen gets its own button, and the labels are collected so that RefreshTexts can
  // translate them all.
  auto closeButton = [&](eng::GameObject* o) {
    kit::Label* text = nullptr;
    AddButton(o, "gs.close", {360, 1176}, {320, 88}, L, true, "", &text)->onClick = [this] { CloseScreen(); };
    m_CloseTexts.push_back(text);
  };
  // A round pager button with its arrow; `left` turns the arrow half round.
  auto pager = [&](eng::GameObject* o, const char* name, float x, bool left) {
    auto* b = Add<kit::Button>(o, name, {x, 1070}, {88, 72}, L);
    b->name = name;
    b->cornerRadius = 36;
    b->color = kSecondary;
    auto* arrow = Add<kit::Sprite>(&b->gameObject(), std::string(name) + ".arrow", {0, 0}, {36, 36}, L);
    arrow->shape = kit::Sprite::Shape::Picture;
    arrow->gameObject().transform.localRotation = left ? 180.0f : 0.0f;
    m_Arrows.push_back(arrow);
    return b;
  };

  // Achievements.
  m_AchScreen = s.CreateObject("gs.achievements", root);
  {
    eng::GameObject* o = m_AchScreen;
    Add<kit::Blocker>(o, "gs.achievements.blocker", {360, 640}, {720, 1280}, L)->color = kDim;
    AddCard(o, "gs.achievements.card", {360, 640}, {656, 1216}, L);
    m_AchTitle = AddLabel(o, "gs.achievements.title", {360, 100}, {560, 60}, L, 44, kInk, "");
    m_Summary = AddLabel(o, "gs.achievements.summary", {360, 152}, {560, 36}, L, 24, kInkSoft, "");
    // Sized once before the loop, so the references taken to its rows stay valid.
    m_AchRows.resize(RowsPerPage);
    for (int i = 0; i < RowsPerPage; ++i) {
      AchievementRow& row = m_AchRows[static_cast<size_t>(i)];
      const std::string n = "gs.achievements.row" + std::to_string(i);
      // Rows are 106 high and 118 apart, leaving a gap of 12: row 0 is centred at 240, row 1 at
      // 358. The parts inside are placed from the row's centre, so moving the row moves them all.
      auto* bg = AddPanel(o, n, {360, 240.0f + 118.0f * static_cast<float>(i)}, {592, 106}, L,
                          eng::Color::Hex(0xF4F2FF), 16);
      row.obj = &bg->gameObject();
      row.medal = Add<kit::Sprite>(row.obj, n + ".medal", {-244, 0}, {76, 76}, L);
      row.medal->shape = kit::Sprite::Shape::Picture;
      row.name = AddLabel(row.obj, n + ".name", {-10, -28}, {368, 36}, L, 26, kInk, "", Align::Left);
      row.how = AddLabel(row.obj, n + ".how", {15, 3}, {418, 28}, L, 20, kInkSoft, "", Align::Left);
      row.bar = Add<kit::ProgressBar>(row.obj, n + ".bar", {-22, 33}, {344, 14}, L);
      row.bar->color = kSecondary;
      row.bar->backColor = kTrack;
      row.bar->padding = 2;
      row.percent = AddLabel(row.obj, n + ".percent", {200, 33}, {64, 28}, L, 20, kInkSoft, "", Align::Left);
      // The check of an achievement earned.
      auto* done = Add<kit::Sprite>(row.obj, n + ".done", {252, -22}, {44, 44}, L);
      done->shape = kit::Sprite::Shape::Picture;
      done->color = kSuccess;
      m_Checks.push_back(done);
      row.done = &done->gameObject();
      row.obj->SetActive(false);
    }
    m_Prev = pager(o, "gs.prev", 170, true);
    m_Next = pager(o, "gs.next", 550, false);
    m_Prev->onClick = [this] { PrevPage(); };
    m_Next->onClick = [this] { NextPage(); };
    m_PageText = AddLabel(o, "gs.achievements.page", {360, 1070}, {160, 40}, L, 24, kInkSoft, "");
    closeButton(o);
    m_AchScreen->SetActive(false);
  }

  // Leaderboard.
  m_BoardScreen = s.CreateObject("gs.leaderboard", root);
  {
    eng::GameObject* o = m_BoardScreen;
    Add<kit::Blocker>(o, "gs.leaderboard.blocker", {360, 640}, {720, 1280}, L)->color = kDim;
    AddCard(o, "gs.leaderboard.card", {360, 640}, {656, 1216}, L);
    m_BoardTitle = AddLabel(o, "gs.leaderboard.title", {360, 100}, {560, 60}, L, 44, kInk, "");
    m_BoardSub = AddLabel(o, "gs.leaderboard.board", {360, 152}, {560, 36}, L, 24, kInkSoft, "");
    m_ScoreRows.resize(LeaderboardRows);
    for (int i = 0; i < LeaderboardRows; ++i) {
      ScoreRow& row = m_ScoreRows[static_cast<size_t>(i)];
      const std::string n = "gs.leaderboard.row" + std::to_string(i);
      auto* bg = AddPanel(o, n, {360, 236.0f + 84.0f * static_cast<float>(i)}, {592, 72}, L,
                          eng::Color::Hex(0xF4F2FF), 16);
      row.obj = &bg->gameObject();
      row.medal = Add<kit::Sprite>(row.obj, n + ".medal", {-250, 0}, {52, 52}, L);
      row.medal->shape = kit::Sprite::Shape::Circle;
      // A child of the medal, so the number sits in the middle of its disc.
      row.rank = AddLabel(&row.medal->gameObject(), n + ".rank", {0, 0}, {40, 36}, L, 24, kInk, "");
      row.who = AddLabel(row.obj, n + ".who", {-134, 0}, {132, 36}, L, 24, kInkSoft, "", Align::Left);
      row.score = AddLabel(row.obj, n + ".score", {40, 0}, {196, 44}, L, 32, kInk, "", Align::Left);
      row.date = AddLabel(row.obj, n + ".date", {208, 0}, {140, 30}, L, 20, kInkSoft, "", Align::Right);
      row.obj->SetActive(false);
    }
    // With no score yet: the podium greyed out and a word on where the scores will be.
    m_BoardEmpty = s.CreateObject("gs.leaderboard.empty", o);
    m_BoardEmptyPicture = Add<kit::Sprite>(m_BoardEmpty, "gs.leaderboard.empty.picture", {360, 500}, {180, 180}, L);
    m_BoardEmptyPicture->shape = kit::Sprite::Shape::Picture;
    m_BoardEmptyPicture->color = eng::Color::Hex(0xC9C4E2);
    m_BoardEmptyTitle = AddLabel(m_BoardEmpty, "gs.leaderboard.empty.title", {360, 652}, {560, 48}, L, 36, kInk, "");
    m_BoardEmptyHow = AddLabel(m_BoardEmpty, "gs.leaderboard.empty.how", {360, 712}, {560, 36}, L, 24, kInkSoft, "");
    m_BoardEmpty->SetActive(false);
    closeButton(o);
    m_BoardScreen->SetActive(false);
  }
  // The labels were made empty; this gives them their first texts, or leaves that to Update if the
  // string table is not loaded yet.
  RefreshTexts();
}
