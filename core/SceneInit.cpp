#include "core/SceneInit.h"

void SceneInit::Update() {
  // Asked again every frame until the switch has happened (this component goes with the scene).
  if (!scene().loadPending()) scene().LoadScene("SceneMain");
}
