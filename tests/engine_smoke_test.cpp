/*
 * Checks that a component added to a scene object gets one Update for each Scene::Frame call.
 */
#include <gtest/gtest.h>

#include "engine/Object.h"

TEST(EngineSmoke, FrameRunsUpdate) {
  struct Counter : eng::Component {
    int updates = 0;
    void Update() override { ++updates; }
  };
  eng::Scene scene;
  auto* c = scene.CreateObject("a")->AddComponent<Counter>();
  scene.Frame(1.0f / 60);
  scene.Frame(1.0f / 60);
  EXPECT_EQ(c->updates, 2);
}
