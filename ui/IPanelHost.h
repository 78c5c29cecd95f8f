#pragma once
// What the panels ask of the main scene controller: start, restart or continue play, move on to
// the next stage, go home, refresh the header's coins and gems and the HUD's items, open the
// options panel, and the phase the scene is in. The controller implements it and sets itself as each panel's `SM`, so
// the panels never see the controller itself.
class IPanelHost {
 public:
  // The scene's phase: the title, play, a failure or a clear on screen.
  enum class eStage : int { title = 0, game = 1, fail = 2, clear = 3 };

  virtual ~IPanelHost() = default;
  // Play the profile's stage from the title.
  virtual void GameStart() = 0;
  // The failed stage again from its beginning.
  virtual void GameRestart() = 0;
  // Play goes on where it stopped (after a failure or the pause).
  virtual void GameContinue() = 0;
  // The profile moves on and the next stage starts.
  virtual void NextStage() = 0;
  // Back to the title.
  virtual void GoHome() = 0;
  // The header's coin and gem counters.
  virtual void UpdateUserCoinGem() = 0;
  // The HUD's item counts (after a purchase in the store).
  virtual void UpdateUserItem() = 0;
  // The options panel grows in.
  virtual void ShowOption() = 0;
  virtual eStage Phase() const = 0;
};
