#pragma once
// Global constants and the run-wide flags of the game.
#include <string_view>

class ProgramDefine {
 public:
  // ---- constants ----
  static constexpr std::string_view BundleVersion = "1.0.0";
  static constexpr int ProgramVersion = 256;
  static constexpr float AppVersion = 1.0f;
  static constexpr float DefUseSpeedItemTime = 22.0f;  // seconds one speed-up item lasts
  static constexpr float DefUsePowerItemTime = 15.0f;  // seconds one power-up item lasts
  static constexpr float DefUseStopItemTime = 7.0f;    // seconds one stop-time item lasts
  static constexpr float LineLengthMax = 9.0f;         // full length of the player's line

  // ---- run-wide flags ----
  // The back key may act; panels clear it while they animate in.
  static inline bool InputEnable = true;
  // Player options, saved under "sound", "vibration" and "autouse".
  static inline bool OptionSound = true;
  static inline bool OptionVibration = true;
  static inline bool OptionAutoUse = false;
  // A panel that halts play is open; the HUD's timers stand still.
  static inline bool bGamePause = false;
  // Number of stages loaded; set by the stage loader.
  static inline int MaxStage = 0;

  // Loads the three options; the current value is the default for a missing or tampered key.
  static void Init();
  // Back to the values a fresh run starts with.
  static void ResetForTests();
};
