#pragma once
// The painters of the interface's own pictures (buttons, cards, the header's menu), for the
// picture table of Pictures.cpp. Each draws in its tint: a white tint shows it white.
#include "kit/PicturePen.h"

namespace ringsip::interfacepictures {

void PaintPlay(kit::PicturePen& p, int);        // a rounded triangle
void PaintRetry(kit::PicturePen& p, int);       // a circular arrow
void PaintHome(kit::PicturePen& p, int);        // a house
void PaintBrokenRing(kit::PicturePen& p, int);  // a ring with a bite taken out (the fail card)
void PaintSparkle(kit::PicturePen& p, int);     // a four-pointed sparkle
void PaintStarSlot(kit::PicturePen& p, int);    // a flat star, the place of a star not earned
void PaintGear(kit::PicturePen& p, int);        // a cog (the options)
void PaintTrophy(kit::PicturePen& p, int);      // a cup with two handles on a foot (achievements)
void PaintPodium(kit::PicturePen& p, int);      // three steps, the winner's in the middle (leaderboard)
void PaintStore(kit::PicturePen& p, int);       // a shopping bag with two handles (the store)
void PaintAlbum(kit::PicturePen& p, int);       // an open book, a star on its right page (the album)
void PaintCheck(kit::PicturePen& p, int);       // a disc in the tint with a white tick (a counted day)
void PaintFlag(kit::PicturePen& p, int);        // a pennant on a pole (a stage's number)
void PaintLineSpeed(kit::PicturePen& p, int);   // the straw shooting up out of a dot (the line's growth)
void PaintDrawInSpeed(kit::PicturePen& p, int); // a ring swept by an arrow (the drawing-in)
void PaintHourglass(kit::PicturePen& p, int);   // an hourglass (a wait that runs)

}  // namespace ringsip::interfacepictures
