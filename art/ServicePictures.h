#pragma once
// The pictures of the desktop's own game-service screens, drawn in code and put in the kit's
// picture book by RegisterServicePictures():
//
//   "ach_<name>"   one medal per achievement, <name> being its constant's name without the
//                  "achievement_" prefix ("ach_so_so_award"): a disc in the colour of its rank
//                  (bronze, silver, gold, violet for the last of a family; one colour of its own
//                  for each single achievement) with the sign of what earns it (collectibles,
//                  stars, the broken ring, the straw reaching its ring, the hourglass, the crown
//                  of the jackpot, the four items, a padlock for the closed ones) and, in a family
//                  of ranks, as many pips as its rank.
//   "gs_arrow"     the pager's arrow, pointing right (turned half round for the other way)
//
// Every picture multiplies its colours by the tint: a grey tint shows a medal not yet earned.
#include <string_view>
#include <vector>

namespace ringsip {

// The names above, in registration order.
const std::vector<std::string_view>& ServicePictureNames();
// Puts them in the picture book; calling it again changes nothing (the handles stay).
void RegisterServicePictures();

}  // namespace ringsip
