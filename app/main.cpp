// ringsip: the game's entry point.
#include "app/App.h"
#include "engine/StartupTimes.h"

int main(int argc, char** argv) {
  eng::NoteMainStarted();
  return ringsip::RunApp(argc, argv);
}
