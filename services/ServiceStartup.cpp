#include "services/ServiceStartup.h"

#include "core/GlobalData.h"
#include "services/AdsMgr.h"
#include "services/GameServicePlatform.h"

void RegisterGameServiceStartup() {
  GlobalData::SetManagerStartup(GlobalData::Step::GameServicePlatform, &GameServicePlatform::Init);
}

void RegisterAdsStartup() { GlobalData::SetManagerStartup(GlobalData::Step::AdsMgr, &AdsMgr::Init); }

void RegisterServiceStartups() {
  RegisterGameServiceStartup();
  RegisterAdsStartup();
}
