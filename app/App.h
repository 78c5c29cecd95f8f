#pragma once

namespace ringsip {
// Parses the command line and runs the game (window, headless script or demo). Returns the exit code.
int RunApp(int argc, char** argv);
}
