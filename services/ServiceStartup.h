#pragma once
// Plugs the online managers into the game: their start-up into GlobalData's slots (the game-service
// front, GameServicePlatform::Init, and after it the advertising manager, AdsMgr::Init), and the
// adapter that carries the game's reports (core/GameReports.h) to them. The program calls
// RegisterServiceStartups() once, before the main scene is first loaded.
void RegisterGameServiceStartup();
void RegisterAdsStartup();
// The game's reports go to the analytics service in use, the game-service front and the ad
// manager; a manager that is not up yet drops what is sent to it (an ad asked for is refused).
void RegisterGameReports();
// All of the above.
void RegisterServiceStartups();
