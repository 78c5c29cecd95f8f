/*
 * Fills the three saved player options through SmartPlayerPrefs and can put the run-wide flags
 * back to the values they are declared with.
 */
#include "core/ProgramDefine.h"

#include "core/SmartPlayerPrefs.h"

void ProgramDefine::Init() {
  OptionSound = SmartPlayerPrefs::GetBool("sound", OptionSound);
  OptionVibration = SmartPlayerPrefs::GetBool("vibration", OptionVibration);
  OptionAutoUse = SmartPlayerPrefs::GetBool("autouse", OptionAutoUse);
}

void ProgramDefine::ResetForTests() {
  InputEnable = true;
  OptionSound = true;
  OptionVibration = true;
  OptionAutoUse = false;
  bGamePause = false;
  MaxStage = 0;
}
