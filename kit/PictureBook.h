#pragma once
// The one book of pictures drawn in code. A picture has a name ("collect001", "ui_play") and a
// painter that draws it with a PicturePen in its unit box: local (-0.5, -0.5)..(0.5, 0.5), y down.
// Sprites take a picture by name (Sprite::SetPictureName); world renderers find its handle once
// and draw it by handle every frame; the desktop renderer paints picture commands through it.
//
// The book starts empty: the game fills it at start-up (RegisterGamePictures, art/Pictures.h).
#include <string>
#include <string_view>

#include "engine/Draw.h"
#include "engine/Math.h"
#include "kit/PicturePen.h"

namespace kit {

// Draws one picture with `pen`; `param` tells the pictures of one painter apart (an avatar id, a
// collectible id).
using PicturePainter = void (*)(PicturePen& pen, int param);

// Adds the picture `name`, or gives a name already in the book its new painter (it keeps its
// handle). Returns the handle.
int RegisterPicture(std::string_view name, PicturePainter paint, int param = 0);
// The handle of a picture, -1 for a name not in the book.
int FindPicture(std::string_view name);
// The name of a handle; "" for one not in the book.
const std::string& PictureName(int picture);
int PictureCount();
// Empties the book (handles start again from 0).
void ClearPictures();

// Draws `picture` with its unit box mapped by `place` (any map, stretched or mirrored too) in
// `space` and `layer`, its colours combined with `tint` as the pen combines them. A handle not in
// the book, or a tint with no alpha, draws nothing. Allocates nothing.
void DrawPicture(eng::DrawList& out, int picture, eng::DrawSpace space, int layer, const eng::Affine2& place,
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

}  // namespace kit
