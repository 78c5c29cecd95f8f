#pragma once
// Plays the main scene by itself: during play the auto-player decides every frame whether to hold
// the play button, and on the panels that wait for the player it taps its way on after a short
// look, as a player would (title.play, result.next once the score has counted up, fail.retry).
// Every other panel the game can show is left the way a player leaves it: the daily reward, the
// exit question, the options, the store, the avatars, the album, the pop-up, the header's menu,
// the rating question, the avatar suggestion and the gift box's window are closed, the pause
// continues, the jackpot is returned from once it has paid, the game service's screens are closed.
// An ad card of the local ad service is closed ("ad.close") once it can be: an interstitial when
// its close button works, a rewarded video once it has been watched to the end. The demo uses
// both; the scenario runner's `autoplay` only the holding.
#include <functional>
#include <memory>
#include <string_view>

class AutoPlayer;
class LocalAdService;
class LocalGameService;

namespace ringsip {

struct MainScene;

class DemoPilot {
 public:
  struct Timing {
    float title = 1.2f;   // seconds the title is on screen before play
    float result = 1.6f;  // seconds the result stays after its count-up
    float fail = 1.0f;    // seconds the open fail panel stays
    float ad = 0.5f;      // seconds an ad card stays once it can be closed (with its reward)
    float panel = 1.0f;   // seconds any other panel stays before the pilot leaves it
  };

  explicit DemoPilot(MainScene& scene);
  DemoPilot(MainScene& scene, const Timing& timing);
  ~DemoPilot();
  DemoPilot(const DemoPilot&) = delete;
  DemoPilot& operator=(const DemoPilot&) = delete;

  // Call before each frame of step `dt`. Holds or lets go during play; with `taps`, also taps a
  // waiting panel's button. Returns the name of the button it tapped, or an empty view.
  std::string_view Step(float dt, bool taps);
  // Lets go of the play button if it holds it.
  void Release();
  bool holding() const { return m_held; }

  // Told the name of a button just before the pilot taps it.
  std::function<void(std::string_view)> onTap;

 private:
  // A panel on screen that waits for the pilot: which one, how long it stays, and the button
  // that leaves it.
  struct Waiting {
    int id = -1;
    float due = 0;
    std::string_view button;
  };
  bool Playing() const;
  std::string_view TapWhenDue(float dt);
  // The panel to leave now: the topmost one whose button can be tapped, else the topmost one up.
  Waiting Choose();
  // The ad card up now and whether it can be closed with its reward; -1 when there is none.
  int AdCard(bool* closable);

  MainScene& m_scene;
  Timing m_timing;
  std::unique_ptr<AutoPlayer> m_planner;
  bool m_held = false;
  float m_waited = 0;     // seconds the current waiting panel has been on screen
  int m_waitingFor = -1;  // which panel (Waiting::id)
  LocalAdService* m_ads = nullptr;     // found on first use
  LocalGameService* m_games = nullptr;  // found on first use
};

}  // namespace ringsip
