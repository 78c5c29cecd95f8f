#pragma once
// The game's pictures, drawn in code from shapes. Each has a name; RegisterGamePictures() makes
// every one of them a kit picture of that name (for sprites: Sprite::SetPictureName), and the
// Draw* functions below draw the same pictures straight into a draw list (for world renderers).
//
// Names:
//   "avatar00".."avatar11"      the twelve avatars, by avatar id: droplet, cannon, mug, teapot, cup,
//                               jar, gem, black hole, antique cannon, spell book, flashlight,
//                               crystal ball. Each has one fill region whose colour is the tint
//                               (the ring's colour); the rest keep their colours and take only the
//                               tint's alpha.
//   "collect001".."collect100"  the hundred collectibles, no two alike
//   "collect_locked"            a grey silhouette with a question mark
//   "letter_J" "letter_A" "letter_C" "letter_K" "letter_P" "letter_O" "letter_T"
//                               jackpot letters on gold discs
//   "item_speed" "item_power" "item_stop" "item_bomb"   the four items, in eItem order
//   "coin" "gem" "star" "gift" "reward_box" "pause" "menu" "lock"
//   "pickup_enemy"              the pickup that fails the stage (a spiked mine)
//   "deco_fork1" "deco_cake" "deco_milk" "deco_icecream" "deco_waffle" "deco_fork2" "deco_hambuger"
//                               the seven outdoor decorations, in OutdoorWorld::objIndex order
//   "ground0" "ground1" "ground2"  the grounds for early, middle and late progress
//   "special"                   the decoration of advanced players
//   "marker"                    a stage marker
// Every picture except the avatars multiplies its colours by the tint, so a white tint shows it as
// painted and a grey one greys it out.
//
// Each picture fills its unit box: local (-0.5, -0.5)..(0.5, 0.5), y down.
#include <string>
#include <string_view>
#include <vector>

#include "engine/Draw.h"
#include "engine/Math.h"

namespace ringsip {

inline constexpr int kAvatarPictureCount = 12;
inline constexpr int kCollectPictureCount = 100;

// Registers every game picture with the kit under its name. Calling it again registers them again.
void RegisterGamePictures();

// Every picture name, in a fixed order (avatars, collectibles, the locked one, letters, items,
// icons, decorations, grounds, special, marker).
const std::vector<std::string>& GamePictureNames();

// A picture's handle for the Draw* functions; -1 for an unknown name. Find it once, draw with it
// every frame.
int FindGamePicture(std::string_view name);
bool IsAvatarPicture(int picture);

// Draws `picture` with its unit box mapped by `place` (any map, stretched too) in `space` and
// `layer`. Unknown handles draw nothing. Allocates nothing.
void DrawGamePicture(eng::DrawList& out, int picture, eng::DrawSpace space, int layer, const eng::Affine2& place,
                     eng::Color tint);
// The same on the play plane (y up): centred on `center`, `size` units across, turned
// `rotationDeg` counter-clockwise; drawn upright as seen by the world camera.
void DrawWorldPicture(eng::DrawList& out, int picture, int layer, eng::Vec2 center, float size, eng::Color tint,
                      float rotationDeg = 0);
// The same on the interface (y down): centred on `center`, `size` pixels across, turned
// `rotationDeg` clockwise as seen.
void DrawInterfacePicture(eng::DrawList& out, int picture, int layer, eng::Vec2 center, float size, eng::Color tint,
                          float rotationDeg = 0);
// The world map of DrawWorldPicture, for callers that add a stretch of their own.
eng::Affine2 WorldPicturePlace(eng::Vec2 center, eng::Vec2 size, float rotationDeg);

// Names by game index; an index outside the range gives "".
std::string AvatarPictureName(int avatarId);   // 0..11 -> "avatar00".."avatar11"
std::string CollectPictureName(int colId);     // 1..100 -> "collect001".."collect100"
std::string_view LetterPictureName(int letter);      // jackpot bit 0..6 (J A C K P O T) -> "letter_J"..
std::string_view ItemPictureName(int item);          // eItem 0..3 -> "item_speed" "item_power" "item_stop" "item_bomb"
std::string_view DecorationPictureName(int objIndex);  // 0..6 -> "deco_fork1".."deco_hambuger"
std::string_view GroundPictureName(int ground);      // 0..2 -> "ground0".."ground2"

}  // namespace ringsip
