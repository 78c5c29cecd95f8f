#pragma once
// The scene's part of replays: the tape that records each run and plays kept ones back, the
// mark shown while one plays ("REPLAY", the hint, and a catcher of taps over everything, named
// "replay.end"), the result card's "result.replay" and the title's "title.replay".
namespace eng {
class Scene;
}

namespace ringsip {

class Ui;
struct MainScene;

// Builds them into the scene (after the panels they sit on) and puts the tape in the record.
void AddReplayControls(Ui& ui, eng::Scene& scene, MainScene& m);

}  // namespace ringsip
