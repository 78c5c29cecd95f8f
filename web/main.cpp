// ringsip-node: the game's logic as WebAssembly under Node, headless (scripts, the demo, the
// auto-player's checks), on the same command line as the desktop program.
#include <cstdio>
#include <exception>

#include "app/App.h"

int main(int argc, char** argv) {
  // An exception that nothing caught is named on the way out (Node would only show its address).
  try {
    return ringsip::RunApp(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "ringsip: %s\n", e.what());
    return 1;
  }
}
