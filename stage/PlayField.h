#pragma once
// The play-field layout. The play plane is seen from above with the avatar at the origin and the
// straw pointing straight up (+y). A line of full length 9 always ends on the centre line of the
// current ring: the current ring sits at the reach radius and the rings still to come lie outside
// it, `kRingSpacing` apart; when a ring is finished the rest glide inward. Enemy arcs of ring line
// k share ring k's radii and move with it.
#include "engine/Math.h"

namespace playfield {

constexpr float kReachRadius = 9.0f;      // straw tip at full length; centre line of the current ring
constexpr float kRingThickness = 1.0f;    // radial width of a ring band
constexpr float kRingSpacing = 1.35f;     // centre line to centre line of neighbouring rings
constexpr float kRingGlideSeconds = 0.35f;
constexpr float kStrawWidth = 0.42f;      // straw segment width (power-up makes it 1.2 times as wide)
constexpr float kPickupRadius = 0.45f;    // pickups' collider radius

// Centre-line radius of ring line `line` while ring line `current` is the one being drawn in.
// Play runs from the highest ring line down to 0, so the rings still to come are the lower lines.
constexpr float RingRadius(int line, int current) {
  return kReachRadius + static_cast<float>(line < current ? current - line : 0) * kRingSpacing;
}

// Drawing: the play field's centre on the 720 x 1280 virtual screen and its zoom.
constexpr eng::Vec2 kFieldCenterPx{360, 600};
constexpr float kPixelsPerUnit = 27.0f;   // the reach radius is 243 px

}  // namespace playfield
