#pragma once
// Moments of the game's feel (a press answered, a contact marked, a ring celebrated, a reward
// flying to the header) told to whoever listens: the scenario runner prints them. With no
// listener a report costs a test of one pointer; a report never allocates.
#include <cstdint>
#include <string_view>

namespace kit {

struct FeelEvent {
  std::string_view name;  // "press", "contact", "ring", "flight", "arrive"
  std::string_view kind;  // "gems" or "coins" for flights; "arc" or "pickup" for contacts
  int line = -1;          // a ring line (contact, ring)
  int index = -1;         // the arc within its line (contact); the next ring line (ring)
  int amount = 0;         // a flight's credit
  int icons = 0;          // icons sent for it
  int counter = 0;        // the counter's shown value
  int wallet = 0;         // the wallet's value
  int64_t frame = 0;      // the frame of the moment
  float value = 0;        // press: the straw's visible tip from the avatar's centre
  float value2 = 0;       // press: the avatar's rim
  uint32_t color = 0;     // ring: the next ring's colour (0xRRGGBB), or the finished one's at the clear
};

using FeelListener = void (*)(const FeelEvent& e, void* user);

void SetFeelListener(FeelListener fn, void* user);
void ReportFeel(const FeelEvent& e);

}  // namespace kit
