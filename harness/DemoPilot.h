#pragma once
// Plays the main scene by itself: during play the auto-player decides every frame whether to hold
// the play button, and on the panels that wait for the player it taps its way on after a short
// look, as a player would (title.play, result.next once the score has counted up, fail.retry).
// An ad card of the local ad service is closed ("ad.close") once it can be: an interstitial when
// its close button works, a rewarded video once it has been watched to the end. The demo uses
// both; the scenario runner's `autoplay` only the holding.
#include <functional>
#include <memory>
#include <string_view>

class AutoPlayer;
class LocalAdService;

namespace ringsip {

struct MainScene;

class DemoPilot {
 public:
  struct Timing {
    float title = 1.2f;   // seconds the title is on screen before play
    float result = 1.6f;  // seconds the result stays after its count-up
    float fail = 1.0f;    // seconds the open fail panel stays
    float ad = 0.5f;      // seconds an ad card stays once it can be closed (with its reward)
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
  bool Playing() const;
  std::string_view TapWhenDue(float dt);
  // The ad card up now and whether it can be closed with its reward; -1 when there is none.
  int AdCard(bool* closable);

  MainScene& m_scene;
  Timing m_timing;
  std::unique_ptr<AutoPlayer> m_planner;
  bool m_held = false;
  float m_waited = 0;     // seconds the current waiting panel has been on screen
  int m_waitingFor = -1;  // which panel: 0 title, 1 result, 2 fail, 3 interstitial, 4 rewarded
  LocalAdService* m_ads = nullptr;  // found on first use
};

}  // namespace ringsip
