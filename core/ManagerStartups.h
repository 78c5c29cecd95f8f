#pragma once
// Plugs the global managers that live outside GlobalData's own file into its start-up slots.
// The program calls RegisterManagerStartups() once, before the main scene is first loaded.

// Localisation (LangManager::Init); declared with the manager in core/LangManager.h as well.
void RegisterLangManagerStartup();
// Sound effects (SoundManager::Init).
void RegisterSoundManagerStartup();
// Both of the above.
void RegisterManagerStartups();
