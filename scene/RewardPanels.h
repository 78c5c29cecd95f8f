#pragma once
// The looks and layout of four meta-game pieces of the main scene: the daily reward panel, the
// HUD's gift box with its reward window, the jackpot panel and the rating prompt.
namespace eng {
class Scene;
}

namespace ringsip {

class Ui;
struct MainScene;

// Builds the four pieces into the scene (the gift box on the HUD, which must be built already)
// and fills their fields of `m`; the HUD's GiftBox is wired here as the scene would.
void AddRewardPanels(Ui& ui, eng::Scene& scene, MainScene& m);

}  // namespace ringsip
