/*
 * Hands SoundManager::Init to GlobalData's start-up slot; RegisterManagerStartups also calls the
 * language manager's own registration.
 */
#include "core/ManagerStartups.h"

#include "core/GlobalData.h"
#include "core/SoundManager.h"

void RegisterSoundManagerStartup() {
  GlobalData::SetManagerStartup(GlobalData::Step::SoundManager, &SoundManager::Init);
}

void RegisterManagerStartups() {
  RegisterLangManagerStartup();
  RegisterSoundManagerStartup();
}
