#pragma once
// Plugs the online managers into GlobalData's start-up slots: the game-service front
// (GameServicePlatform::Init) and, after it, the advertising manager (AdsMgr::Init). The program
// calls RegisterServiceStartups() once, before the main scene is first loaded.
void RegisterGameServiceStartup();
void RegisterAdsStartup();
// Both of the above.
void RegisterServiceStartups();
