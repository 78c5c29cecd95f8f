#pragma once
// Every gameplay object of the main scene, built in code and wired as the scene would wire it:
// the rings and their arcs, the player line with its straw, avatars and effects, the pickups, the
// stage rewards, the scenery, the sound effects and the trigger contacts. Each object that shows
// something wears the stand-in of what it is (look/FieldLooks.h), a plain disc, until the main
// scene's builder dresses the field with the finished looks.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Clock.h"
#include "engine/Draw.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "flow/SceneRefs.h"
#include "stage/PlayFieldObjects.h"

class StageInfo;

namespace ringsip {

struct PlayFieldConfig {
  bool sound = true;              // the thirteen sound sources with the synthesised clips
  int soundSampleRate = 22050;    // of those clips
  int markerCount = 12;           // stage markers of the world (the list is extended to every stage)
  int collectibles = 100;         // collectibles with ColID 1..n
  int itemEffects = 4;            // pickup effects the player line hands out in turn
  // The stages, read once for many fields (they must outlive the field); null: the field reads
  // them from the assets.
  const std::vector<StageInfo>* stages = nullptr;
};

// Builds the field into `scene` (inside a build scope of its own). Nothing is started: a stage
// session on StageRefsOf(field) does that (StageSession::Init and Prepare), in the main scene as
// in the headless game.
PlayField BuildPlayField(eng::Scene& scene, const PlayFieldConfig& config = {});
// Starts making the sound clips of `rate` on a helper thread, so that they are ready when the
// play field is built (which otherwise makes them then); the clips are the same either way.
void PrepareSoundBank(int rate = PlayFieldConfig{}.soundSampleRate);

// The gameplay objects of the field that the stage session conducts.
StageRefs StageRefsOf(const PlayField& field);

}  // namespace ringsip
