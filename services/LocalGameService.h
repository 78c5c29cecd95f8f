#pragma once
// The desktop's own game service: a game-service client that keeps the player's achievement records
// and leaderboard scores in its own SQLite file ("gameservice.db" in the data directory, or
// `dbPath`), and draws its own achievements and leaderboard screens over the game. Both screens
// close with their button "gs.close" or the back key; the achievements screen pages with "gs.prev"
// and "gs.next".
//
// The achievements screen shows each achievement with its own medal, its name, a line on how it is
// earned and its progress; the leaderboard screen the best scores, or "No scores yet" and where
// they will appear while there are none (a best score of 0 takes no row). Every text comes from the
// string tables and follows a change of language on the next frame.
//
// The achievements it knows are those of GPGSIds (the closed ones hidden until completed); its one
// leaderboard is GPGSIds::leaderboard_high_level. Progress never goes back: a report lower than the
// stored percentage keeps the stored one. The leaderboard keeps each distinct score with the time it
// was first reported and lists the best ten.
//
// The file can also be named by the setting "gameservice.local_db" (used when `dbPath` is empty);
// the value ":memory:" keeps the records in memory for the run, for runs that must leave no trace.
// While a screen is up the game's time stands still (LocalServicePause.h).
//
// Sign-in succeeds after `signInSeconds` of real time, unless the setting
// "gameservice.fail_signin" (or `failSignInOverride`) says it fails. Reports and loads need a
// signed-in player. Every answer comes from the service's Update in a later frame, never from
// inside the call that asked. When the file cannot be opened the records live in memory for the
// run; a file that is not a database is moved aside and a new one started.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/IEscHandler.h"
#include "core/LangManager.h"
#include "engine/Object.h"
#include "services/GameServiceClient.h"

struct sqlite3;

namespace kit {
class Button;
class Label;
class ProgressBar;
class Sprite;
}  // namespace kit

class LocalGameService : public eng::Component, public GameServiceClient, public IEscHandler {
 public:
  enum class Screen { None, Achievements, Leaderboard };

  static constexpr int ScreenLayer = 920;
  static constexpr int RowsPerPage = 7;
  static constexpr int LeaderboardRows = 10;

  static constexpr const char* kMemoryDb = ":memory:";

  // Empty: the setting "gameservice.local_db", else "gameservice.db" in eng::Paths::DataDir() (in
  // memory when there is none). kMemoryDb: in memory.
  std::string dbPath;
  bool pauseGameWhileShowing = true;
  float signInSeconds = 0.5f;
  // Wins over the setting "gameservice.fail_signin" when set.
  std::optional<bool> failSignInOverride;
  // The local player's name on the leaderboard; empty: "You" in the player's language.
  std::string playerName;

  LocalGameService();
  ~LocalGameService() override;

  // The service on the object "LocalGameService" of the scene, created (and kept across scene
  // loads) when there is none.
  static LocalGameService* Ensure(eng::Scene& scene);

  // GameServiceClient
  void InitializeInstance(const GameServiceConfig& config) override;
  void SetDebugLogEnabled(bool on) override { m_bDebugLog = on; }
  void Activate() override { m_bActive = true; }
  bool IsAuthenticated() const override { return m_bAuthenticated; }
  void Authenticate(Done done) override;
  void LoadAchievements(RecordsLoaded loaded) override;
  void ReportProgress(const std::string& achievementId, double percent, Done done) override;
  void ReportScore(const std::string& leaderboardId, int64_t score, Done done) override;
  void ShowAchievementsUI() override;
  void ShowLeaderboardUI() override;

  bool active() const { return m_bActive; }
  bool debugLog() const { return m_bDebugLog; }
  // Answers waiting for a later frame.
  size_t PendingAnswers() const { return m_Pending.size(); }

  // What the file holds: every known achievement (stored progress or none) in GPGSIds order.
  std::vector<AchievementRecord> Records();
  struct ScoreEntry {
    int64_t score = 0;
    int64_t reportedUtc = 0;  // seconds since 1970
  };
  // The best scores of a leaderboard, highest first.
  std::vector<ScoreEntry> TopScores(const std::string& leaderboardId, int count);
  // Opens the file now if it is not open yet; true when it is on disk (not in memory).
  bool OpenDatabase();
  void CloseDatabase();
  // The file in use, empty while closed or in memory.
  const std::string& databaseFile() const { return m_DbFile; }

  // The screens.
  Screen showing() const { return m_Screen; }
  int page() const { return m_Page; }
  int pageCount() const;
  void CloseScreen();
  void NextPage();
  void PrevPage();
  // A row of the achievements page on screen, as drawn.
  struct RowView {
    bool visible = false;
    std::string name, how, percent;
    std::string icon;  // the medal's picture
    float progress = 0;
    bool completed = false;
    bool secret = false;  // a closed achievement not yet earned: no name, no progress
  };
  RowView AchievementRowView(int row) const;
  // The leaderboard row as drawn: its score text, empty when the row is not shown.
  std::string LeaderboardRowText(int row) const;
  struct ScoreView {
    std::string rank, who, score, date;
  };
  // The leaderboard rows shown, best first.
  std::vector<ScoreView> ScoreRowsShown() const;
  // The leaderboard screen is up with no score to show (its empty state instead of rows).
  bool leaderboardEmpty() const;
  // The achievements screen's line of how many are unlocked, as drawn.
  std::string SummaryText() const;

  // What an achievement (by its constant's name) is called and how it is earned, from the string
  // tables; `number` is the count that goes into the line ("Clear {0} stages."), 0 for none.
  struct AchievementTexts {
    eStringIndex name, how;
    int number = 0;
  };
  static AchievementTexts TextsOf(std::string_view constantName);
  // The picture book's name of an achievement's medal ("achievement_so_so_award" -> "ach_so_so_award").
  static std::string MedalPicture(std::string_view constantName);

  void OnEscFunc() override { CloseScreen(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  struct Answer {
    double due;  // eng::Time::unscaledTime at which it is delivered
    std::function<void()> fn;
  };
  struct AchievementRow {
    eng::GameObject* obj = nullptr;
    kit::Sprite* medal = nullptr;
    kit::Label* name = nullptr;
    kit::Label* how = nullptr;
    kit::ProgressBar* bar = nullptr;
    kit::Label* percent = nullptr;
    eng::GameObject* done = nullptr;
    bool secret = false;
  };
  struct ScoreRow {
    eng::GameObject* obj = nullptr;
    kit::Sprite* medal = nullptr;
    kit::Label* rank = nullptr;
    kit::Label* who = nullptr;
    kit::Label* score = nullptr;
    kit::Label* date = nullptr;
  };

  void Build();
  void Later(double delay, std::function<void()> fn);
  bool Exec(const char* sql);
  bool StoreProgress(const std::string& id, double percent);
  bool StoreScore(const std::string& leaderboardId, int64_t score);
  void OpenScreen(Screen screen);
  void FillAchievements();
  void FillLeaderboard();
  // Writes the screens' fixed texts in the current language and fills the screen up again.
  void RefreshTexts();

  sqlite3* m_Db = nullptr;
  std::string m_DbFile;
  bool m_bDbTried = false;
  bool m_bInitialized = false;
  bool m_bActive = false;
  bool m_bDebugLog = false;
  bool m_bAuthenticated = false;
  std::vector<Answer> m_Pending, m_Due;

  bool m_bBuilt = false;
  Screen m_Screen = Screen::None;
  int m_Page = 0;
  std::vector<AchievementRecord> m_Shown;  // the records the achievements screen was opened with
  eng::GameObject* m_AchScreen = nullptr;
  eng::GameObject* m_BoardScreen = nullptr;
  kit::Label* m_Summary = nullptr;
  kit::Label* m_PageText = nullptr;
  kit::Button* m_Prev = nullptr;
  kit::Button* m_Next = nullptr;
  eng::GameObject* m_BoardEmpty = nullptr;
  kit::Label* m_BoardEmptyTitle = nullptr;
  kit::Label* m_BoardEmptyHow = nullptr;
  kit::Sprite* m_BoardEmptyPicture = nullptr;
  std::vector<kit::Label*> m_CloseTexts;
  kit::Label* m_AchTitle = nullptr;
  kit::Label* m_BoardTitle = nullptr;
  kit::Label* m_BoardSub = nullptr;
  int m_Lang = -1;  // the language the texts were written in
  std::vector<kit::Sprite*> m_Arrows, m_Checks;
  std::vector<AchievementRow> m_AchRows;
  std::vector<ScoreRow> m_ScoreRows;
};
