// difficulty: measures every shipped stage with the auto-player and prints the table.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "harness/AutoPlay.h"

int main(int argc, char** argv) {
  ringsip::MeasureOptions o;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--assets" && i + 1 < argc) o.assets = argv[++i];
    else if (a == "--seeds" && i + 1 < argc) o.seeds = std::atoi(argv[++i]);
  }
  const ringsip::MeasureReport r = ringsip::MeasureStages(o);
  if (!r.error.empty()) {
    std::fprintf(stderr, "difficulty: %s\n", r.error.c_str());
    return 1;
  }
  std::fputs(ringsip::DifficultyTable(r).c_str(), stdout);
  return 0;
}
