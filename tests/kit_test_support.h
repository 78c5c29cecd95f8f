#pragma once
// A scene for widget tests: objects made in one build, fixed 60 Hz frames with pointer events fed
// before each, and the frame's draw list.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Draw.h"
#include "engine/Input.h"
#include "engine/Object.h"
#include "engine/Time.h"
#include "kit/Label.h"
#include "kit/PictureBook.h"
#include "kit/Sprite.h"
#include "kit/UIInput.h"

namespace kittest {

class KitScene : public ::testing::Test {
 protected:
  KitScene() {
    eng::Input::Reset();
    eng::Time::Reset();
    kit::SetTextMeasure({});
    input = scene.CreateObject("ui input")->AddComponent<kit::UIInput>();
  }
  ~KitScene() override {
    eng::Input::Reset();
    kit::SetTextMeasure({});
    kit::ClearPictures();
  }

  // An object at an interface position with one component of type T.
  template <class T>
  T* Make(const std::string& name, eng::Vec2 pos, eng::GameObject* parent = nullptr) {
    eng::GameObject* o = scene.CreateObject(name, parent);
    o->transform.localPosition = {pos.x, pos.y, 0};
    return o->AddComponent<T>();
  }

  // One frame; `feed` gives the frame's input events.
  void Frame(const std::function<void()>& feed = {}) {
    eng::Input::BeginFrame();
    if (feed) feed();
    scene.Frame(1.0f / 60);
  }
  void Down(eng::Vec2 p) { Frame([&] { eng::Input::PointerDown(p); }); }
  void Move(eng::Vec2 p) { Frame([&] { eng::Input::PointerMove(p); }); }
  void Up(eng::Vec2 p) { Frame([&] { eng::Input::PointerUp(p); }); }
  void Click(eng::Vec2 p) {
    Down(p);
    Up(p);
  }

  const eng::DrawList& Draw() {
    eng::CollectDrawList(scene, list);
    return list;
  }
  std::vector<const eng::DrawCmd*> CmdsOf(eng::DrawCmd::Kind kind) {
    std::vector<const eng::DrawCmd*> out;
    for (const auto& c : Draw().cmds())
      if (c.kind == kind) out.push_back(&c);
    return out;
  }

  eng::Scene scene;
  eng::DrawList list;
  kit::UIInput* input = nullptr;
};

}  // namespace kittest
