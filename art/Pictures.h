#pragma once
// The game's pictures, drawn in code from shapes with the picture pen. RegisterGamePictures() puts
// every one of them in the kit's picture book under its name, where sprites take them by name
// (Sprite::SetPictureName) and world renderers by handle (kit::FindPicture, kit::DrawPicture).
//
// Names:
//   "avatar00".."avatar11"      the twelve avatars, by avatar id: droplet, cannon, mug, teapot, cup,
//                               jar, gem, black hole, antique cannon, spell book, flashlight,
//                               crystal ball. Each has one fill region whose colour is the tint
//                               (the ring's colour); the rest keep their colours and take only the
//                               tint's alpha.
//   "collect001".."collect100"  the hundred collectibles, no two alike
//   "collect_locked"            a grey silhouette with a question mark (an album entry not collected)
//   "letter_J" "letter_A" "letter_C" "letter_K" "letter_P" "letter_O" "letter_T"
//                               jackpot letters on gold discs
//   "item_speed" "item_power" "item_stop" "item_bomb"   the four items, in eItem order
//   "coin" "gem" "star" "reward_star" "gift" "reward_box" "pause" "menu" "lock"
//                               ("star": a rating star; "reward_star": the star reward, a shooting
//                               star on a disc; "menu": the header's menu button; "lock": an
//                               avatar not owned)
//   "pickup_enemy"              the pickup that fails the stage (a spiked mine)
//   "deco_fork1" "deco_cake" "deco_milk" "deco_icecream" "deco_waffle" "deco_fork2" "deco_hambuger"
//                               the seven outdoor decorations, in OutdoorWorld::objIndex order
//   "ground0" "ground1" "ground2"  the grounds for early, middle and late progress
//   "special"                   the decoration of advanced players
//   "marker"                    a stage marker
//   "ui_play" "ui_retry" "ui_home" "ui_broken_ring" "ui_sparkle" "ui_star_slot" "ui_gear"
//   "ui_trophy" "ui_podium" "ui_store" "ui_album" "ui_check"
//                               the interface's own: play, retry, home, the fail card's broken
//                               ring, the title's sparkle, a star not earned, the options, the
//                               header menu's achievements and leaderboard, the store (a shopping
//                               bag), the album (an open book with a star) and the daily reward's
//                               check mark
// Every picture except the avatars multiplies its colours by the tint, so a white tint shows it as
// painted and a grey one greys it out; the interface's own are painted white, to take the tint.
//
// Each picture fills its unit box: local (-0.5, -0.5)..(0.5, 0.5), y down.
#include <string>
#include <string_view>
#include <vector>

namespace ringsip {

inline constexpr int kAvatarPictureCount = 12;
inline constexpr int kCollectPictureCount = 100;

// Puts every game picture in the kit's picture book under its name. Calling it again changes
// nothing (the handles stay).
void RegisterGamePictures();

// Every picture name, in a fixed order (avatars, collectibles, the locked one, letters, items,
// icons, decorations, grounds, special, marker, the interface's own).
const std::vector<std::string>& GamePictureNames();

// Names by game index; an index outside the range gives "".
std::string AvatarPictureName(int avatarId);   // 0..11 -> "avatar00".."avatar11"
std::string CollectPictureName(int colId);     // 1..100 -> "collect001".."collect100"
std::string_view LetterPictureName(int letter);      // jackpot bit 0..6 (J A C K P O T) -> "letter_J"..
std::string_view ItemPictureName(int item);          // eItem 0..3 -> "item_speed" "item_power" "item_stop" "item_bomb"
std::string_view DecorationPictureName(int objIndex);  // 0..6 -> "deco_fork1".."deco_hambuger"
std::string_view GroundPictureName(int ground);      // 0..2 -> "ground0".."ground2"

}  // namespace ringsip
