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
  Stmt(sqlite3* db, const char* sql) {
    if (db && sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK) s_ = nullptr;
  }
  ~Stmt() { sqlite3_finalize(s_); }
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  explicit operator bool() const { return s_ != nullptr; }
  sqlite3_stmt* get() const { return s_; }
  void Text(int i, const std::string& v) { sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT); }
  void Int(int i, int64_t v) { sqlite3_bind_int64(s_, i, v); }
  void Real(int i, double v) { sqlite3_bind_double(s_, i, v); }
  int Step() { return sqlite3_step(s_); }

 private:
  sqlite3_stmt* s_ = nullptr;
};

// Gold, silver and bronze for the first three places.
constexpr eng::Color kMedals[3] = {localui::kPrimary, eng::Color::Hex(0xC9CCD6), eng::Color::Hex(0xE0A26B)};

bool IsAchievement(const GPGSIds::Entry& e) { return e.kind != GPGSIds::eKind::Leaderboard; }

bool IsHiddenByDefault(const GPGSIds::Entry& e) {
  return std::string_view(e.name).find("closed_achievement") != std::string_view::npos;
}

std::string FormatScore(int64_t score) {
  char digits[32];
  std::snprintf(digits, sizeof digits, "%lld", static_cast<long long>(score < 0 ? -score : score));
  std::string out;
  const size_t n = std::char_traits<char>::length(digits);
  for (size_t i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return score < 0 ? "-" + out : out;
}

}  // namespace

LocalGameService::LocalGameService() {
  m_Pending.reserve(8);
  m_Due.reserve(8);
}

LocalGameService::~LocalGameService() { CloseDatabase(); }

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
  char* err = nullptr;
  const int rc = sqlite3_exec(m_Db, sql, nullptr, nullptr, &err);
  sqlite3_free(err);
  return rc == SQLITE_OK;
}

bool LocalGameService::OpenDatabase() {
  if (m_Db) return !m_DbFile.empty();
  m_bDbTried = true;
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
  for (int attempt = 0; attempt < 2 && !path.empty(); ++attempt) {
    if (sqlite3_open_v2(path.c_str(), &m_Db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
      sqlite3_busy_timeout(m_Db, 1000);
      // Reports come in at a stage clear: commits must not wait for the disk each time.
      if (Exec("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;") && Exec(kSchema)) {
        m_DbFile = path;
        return true;
      }
    }
    const int code = m_Db ? sqlite3_errcode(m_Db) : SQLITE_CANTOPEN;
    sqlite3_close(m_Db);
    m_Db = nullptr;
    if (attempt > 0 || (code != SQLITE_NOTADB && code != SQLITE_CORRUPT)) break;
    // Not a database: keep it for whoever wants to look, and start a new one.
    const std::string aside = path + ".corrupt-" + std::to_string(eng::Clock::UtcSeconds());
    std::error_code ec;
    std::filesystem::rename(path, aside, ec);
    if (ec) break;
    eng::Log::Warning("LocalGameService: " + path + " was not a database; moved to " + aside);
  }
  if (!path.empty()) eng::Log::Warning("LocalGameService: cannot use " + path + "; records kept in memory");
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

bool LocalGameService::StoreScore(const std::string& leaderboardId, int64_t score) {
  OpenDatabase();
  Stmt st(m_Db, "INSERT OR IGNORE INTO scores (leaderboard, score, reported) VALUES (?1, ?2, ?3)");
  if (!st) return false;
  st.Text(1, leaderboardId);
  st.Int(2, score);
  st.Int(3, eng::Clock::UtcSeconds());
  return st.Step() == SQLITE_DONE;
}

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
      sqlite3_reset(st.get());
      st.Text(1, r.id);
      if (st.Step() == SQLITE_ROW) {
        r.percentCompleted = sqlite3_column_double(st.get(), 0);
        r.completed = sqlite3_column_int(st.get(), 1) != 0;
      }
    }
    if (r.completed) r.hidden = false;
    out.push_back(std::move(r));
  }
  return out;
}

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

void LocalGameService::Later(double delay, std::function<void()> fn) {
  m_Pending.push_back({eng::Time::unscaledTime + (delay > 0 ? delay : 0), std::move(fn)});
}

void LocalGameService::Authenticate(Done done) {
  const bool fail = failSignInOverride ? *failSignInOverride : eng::Settings::GetBool("gameservice.fail_signin", false);
  const bool ok = !fail && m_bInitialized && m_bActive;
  Later(signInSeconds, [this, ok, done = std::move(done)] {
    if (ok && !m_bAuthenticated) eng::Log::Info("LocalGameService: signed in");
    if (!ok) eng::Log::Info("LocalGameService: sign-in failed");
    if (ok) m_bAuthenticated = true;
    if (done) done(ok);
  });
}

void LocalGameService::LoadAchievements(RecordsLoaded loaded) {
  if (!loaded) return;
  Later(0, [this, loaded = std::move(loaded)] {
    if (!m_bAuthenticated) {
      loaded(nullptr);
      return;
    }
    const std::vector<AchievementRecord> records = Records();
    loaded(&records);
  });
}

void LocalGameService::ReportProgress(const std::string& achievementId, double percent, Done done) {
  const GPGSIds::Entry* e = GPGSIds::Find(achievementId);
  bool ok = m_bAuthenticated && e && IsAchievement(*e) && std::isfinite(percent);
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

void LocalGameService::Update() {
  if (m_Pending.empty()) return;
  const double now = eng::Time::unscaledTime;
  // Answers asked for from inside an answer wait for the next frame.
  m_Due.clear();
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

void LocalGameService::OnDestroy() {
  LocalServicePause::Release(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
  m_Pending.clear();
  CloseDatabase();
}

// ---- the screens ----

std::string LocalGameService::DisplayName(const std::string& constantName) {
  std::string_view n = constantName;
  for (std::string_view prefix : {"achievement_", "leaderboard_"})
    if (n.substr(0, prefix.size()) == prefix) n.remove_prefix(prefix.size());
  std::string out;
  size_t i = 0;
  while (i < n.size()) {
    while (i < n.size() && n[i] == '_') ++i;
    size_t j = i;
    while (j < n.size() && n[j] != '_') ++j;
    if (j > i) {
      std::string word(n.substr(i, j - i));
      if (word == "its") word = "it's";
      if (word == "im") word = "I'm";
      if (!out.empty()) out += ' ';
      out += word;
    }
    i = j;
  }
  if (!out.empty() && out[0] >= 'a' && out[0] <= 'z') out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

int LocalGameService::pageCount() const {
  const int n = static_cast<int>(m_Shown.size());
  return n == 0 ? 1 : (n + RowsPerPage - 1) / RowsPerPage;
}

void LocalGameService::OpenScreen(Screen screen) {
  Build();
  if (m_Screen != Screen::None) CloseScreen();
  m_Screen = screen;
  if (screen == Screen::Achievements) {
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

void LocalGameService::CloseScreen() {
  if (m_Screen == Screen::None) return;
  m_Screen = Screen::None;
  if (m_AchScreen) m_AchScreen->SetActive(false);
  if (m_BoardScreen) m_BoardScreen->SetActive(false);
  LocalServicePause::Release(this);
  if (BackKeyScript::Manager) BackKeyScript::Manager->Forget(&gameObject());
}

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

void LocalGameService::FillAchievements() {
  int done = 0;
  for (const AchievementRecord& r : m_Shown) done += r.completed ? 1 : 0;
  char text[64];
  std::snprintf(text, sizeof text, "%d of %d completed", done, static_cast<int>(m_Shown.size()));
  m_Summary->SetText(text);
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
    const bool secret = r.hidden && !r.completed;
    row.name->SetText(secret ? "Hidden achievement" : DisplayName(e ? e->name : r.id));
    const double p = r.completed ? 100.0 : std::clamp(r.percentCompleted, 0.0, 100.0);
    row.bar->SetValue(static_cast<float>(p / 100.0));
    row.bar->gameObject().SetActive(!secret);
    std::snprintf(text, sizeof text, "%d%%", static_cast<int>(std::floor(p)));
    row.percent->SetText(secret ? "?" : text);
    row.medal->color = r.completed ? localui::kPrimary : localui::kTrack;
    row.done->SetActive(r.completed);
  }
}

void LocalGameService::FillLeaderboard() {
  const std::vector<ScoreEntry> top = TopScores(GPGSIds::leaderboard_high_level, LeaderboardRows);
  m_BoardEmpty->gameObject().SetActive(top.empty());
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
    row.who->SetText(playerName);
    row.score->SetText(FormatScore(top[static_cast<size_t>(i)].score));
    const eng::DateTime d = eng::DateTime::FromSecondsSinceEpoch(top[static_cast<size_t>(i)].reportedUtc +
                                                                 eng::Clock::Source().LocalOffsetSeconds());
    char date[32];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", d.year, d.month, d.day);
    row.date->SetText(date);
  }
}

LocalGameService::RowView LocalGameService::AchievementRowView(int row) const {
  RowView v;
  if (m_Screen != Screen::Achievements || row < 0 || row >= RowsPerPage) return v;
  const AchievementRow& r = m_AchRows[static_cast<size_t>(row)];
  if (!r.obj->activeSelf()) return v;
  v.visible = true;
  v.name = r.name->text();
  v.percent = r.percent->text();
  v.progress = r.bar->value();
  v.completed = r.done->activeSelf();
  return v;
}

std::string LocalGameService::LeaderboardRowText(int row) const {
  if (m_Screen != Screen::Leaderboard || row < 0 || row >= LeaderboardRows) return {};
  const ScoreRow& r = m_ScoreRows[static_cast<size_t>(row)];
  return r.obj->activeSelf() ? r.score->text() : std::string();
}

void LocalGameService::Build() {
  if (m_bBuilt) return;
  m_bBuilt = true;
  using namespace localui;
  eng::GameObject* root = &gameObject();
  eng::Scene& s = scene();
  const int L = ScreenLayer;
  using Align = kit::Label::Align;

  // Achievements.
  m_AchScreen = s.CreateObject("gs.achievements", root);
  {
    eng::GameObject* o = m_AchScreen;
    Add<kit::Blocker>(o, "gs.achievements.blocker", {360, 640}, {720, 1280}, L)->color = kDim;
    AddCard(o, "gs.achievements.card", {360, 640}, {656, 1216}, L);
    AddLabel(o, "gs.achievements.title", {360, 100}, {560, 60}, L, 44, kInk, "Achievements");
    m_Summary = AddLabel(o, "gs.achievements.summary", {360, 152}, {560, 36}, L, 24, kInkSoft, "");
    m_AchRows.resize(RowsPerPage);
    for (int i = 0; i < RowsPerPage; ++i) {
      AchievementRow& row = m_AchRows[static_cast<size_t>(i)];
      const std::string n = "gs.achievements.row" + std::to_string(i);
      auto* bg = AddPanel(o, n, {360, 240.0f + 118.0f * static_cast<float>(i)}, {592, 106}, L,
                          eng::Color::Hex(0xF4F2FF), 16);
      row.obj = &bg->gameObject();
      row.medal = Add<kit::Sprite>(row.obj, n + ".medal", {-246, 0}, {64, 64}, L);
      row.medal->shape = kit::Sprite::Shape::Circle;
      auto* shine = Add<kit::Sprite>(&row.medal->gameObject(), n + ".shine", {0, 0}, {30, 30}, L);
      shine->shape = kit::Sprite::Shape::Circle;
      shine->color = eng::Color::Hex(0xFFFFFF, 0.55f);
      row.name = AddLabel(row.obj, n + ".name", {-20, -22}, {360, 40}, L, 26, kInk, "", Align::Left);
      row.bar = Add<kit::ProgressBar>(row.obj, n + ".bar", {-40, 24}, {320, 16}, L);
      row.bar->color = kSecondary;
      row.bar->backColor = kTrack;
      row.bar->padding = 2;
      row.percent = AddLabel(row.obj, n + ".percent", {170, 24}, {80, 28}, L, 20, kInkSoft, "", Align::Left);
      auto* pill = AddPanel(row.obj, n + ".done", {226, -22}, {116, 36}, L, kSuccess, 18);
      AddLabel(&pill->gameObject(), n + ".done.text", {0, 0}, {104, 28}, L, 20, eng::Color::White(), "Completed");
      row.done = &pill->gameObject();
    }
    kit::Label* prevText = nullptr;
    kit::Label* nextText = nullptr;
    m_Prev = AddButton(o, "gs.prev", {170, 1070}, {180, 72}, L, false, "Prev", &prevText);
    m_Next = AddButton(o, "gs.next", {550, 1070}, {180, 72}, L, false, "Next", &nextText);
    m_Prev->onClick = [this] { PrevPage(); };
    m_Next->onClick = [this] { NextPage(); };
    m_PageText = AddLabel(o, "gs.achievements.page", {360, 1070}, {160, 40}, L, 24, kInkSoft, "");
    AddButton(o, "gs.close", {360, 1176}, {320, 88}, L, true, "Close")->onClick = [this] { CloseScreen(); };
    m_AchScreen->SetActive(false);
  }

  // Leaderboard.
  m_BoardScreen = s.CreateObject("gs.leaderboard", root);
  {
    eng::GameObject* o = m_BoardScreen;
    Add<kit::Blocker>(o, "gs.leaderboard.blocker", {360, 640}, {720, 1280}, L)->color = kDim;
    AddCard(o, "gs.leaderboard.card", {360, 640}, {656, 1216}, L);
    AddLabel(o, "gs.leaderboard.title", {360, 100}, {560, 60}, L, 44, kInk, "Leaderboard");
    AddLabel(o, "gs.leaderboard.board", {360, 152}, {560, 36}, L, 24, kInkSoft, "High level · best scores");
    m_ScoreRows.resize(LeaderboardRows);
    for (int i = 0; i < LeaderboardRows; ++i) {
      ScoreRow& row = m_ScoreRows[static_cast<size_t>(i)];
      const std::string n = "gs.leaderboard.row" + std::to_string(i);
      auto* bg = AddPanel(o, n, {360, 236.0f + 84.0f * static_cast<float>(i)}, {592, 72}, L,
                          eng::Color::Hex(0xF4F2FF), 16);
      row.obj = &bg->gameObject();
      row.medal = Add<kit::Sprite>(row.obj, n + ".medal", {-250, 0}, {52, 52}, L);
      row.medal->shape = kit::Sprite::Shape::Circle;
      row.rank = AddLabel(&row.medal->gameObject(), n + ".rank", {0, 0}, {44, 36}, L, 24, kInk, "");
      row.who = AddLabel(row.obj, n + ".who", {-130, 0}, {140, 36}, L, 24, kInkSoft, "", Align::Left);
      row.score = AddLabel(row.obj, n + ".score", {40, 0}, {200, 44}, L, 32, kInk, "", Align::Left);
      row.date = AddLabel(row.obj, n + ".date", {210, 0}, {140, 30}, L, 20, kInkSoft, "", Align::Right);
    }
    m_BoardEmpty = AddLabel(o, "gs.leaderboard.empty", {360, 600}, {560, 80}, L, 24, kInkSoft,
                            "No scores yet.\nClear a stage to set one.");
    AddButton(o, "gs.close", {360, 1176}, {320, 88}, L, true, "Close")->onClick = [this] { CloseScreen(); };
    m_BoardScreen->SetActive(false);
  }
}
