#pragma once
// The program's icon for the desktop's menus, made from the game's own art: the droplet avatar in
// the centre of a ring with an enemy arc on it, over the play field's night colours on a rounded
// square (transparent outside its corners).
#include "engine/Draw.h"

namespace ringsip {

// Draws the icon into `out` in interface space over the box (0, 0)..(size, size), y down, in
// layer order (sort the list before drawing it). The picture book must hold the game's pictures
// (RegisterGamePictures). Every shape is blended over what is under it, none added.
void DrawAppIcon(eng::DrawList& out, float size);

}  // namespace ringsip
