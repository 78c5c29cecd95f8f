#pragma once
// The keyboard's highlight on the main scene (kit/KeyFocus.h): which button each screen opens with.
namespace eng {
class Scene;
}

namespace ringsip {

struct MainScene;

// Adds the highlight over everything, with the hold area as play's and one screen per row of the
// table in KeyFocusTable.cpp. Call once the panels are built.
void AddKeyFocus(eng::Scene& scene, MainScene& m);

}  // namespace ringsip
