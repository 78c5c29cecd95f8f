/*
 * Checks how key and pointer events turn into per-frame state, and how device calls reach
 * whichever back end is installed. Input keeps a held state and separate down and up edges;
 * BeginFrame ends the old edges, so events are fed in after it and queried before the next one.
 * Device forwards its static calls to one shared back end, which Use replaces while handing back
 * the previous one. Both are process-wide, so the tests reset or restore them when they finish.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/Device.h"
#include "engine/Input.h"

namespace {

using eng::Input;
using eng::KeyCode;

class InputTest : public ::testing::Test {
 protected:
  // Input is static, so keys held or edges left by an earlier test would otherwise show up here.
  void SetUp() override { Input::Reset(); }
  void TearDown() override { Input::Reset(); }
};

TEST_F(InputTest, KeyEdgesLastOneFrameAndRepeatsAreIgnored) {
  Input::BeginFrame();
  Input::KeyDown(KeyCode::Back);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Back));
  EXPECT_TRUE(Input::GetKey(KeyCode::Back));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space)) << "keys are independent";

  Input::BeginFrame();
  Input::KeyDown(KeyCode::Back);  // system key repeat while held
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Back));
  EXPECT_TRUE(Input::GetKey(KeyCode::Back));

  Input::BeginFrame();
  Input::KeyUp(KeyCode::Back);
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Back));
  EXPECT_FALSE(Input::GetKey(KeyCode::Back));
  // A second release of a key that is already up; the edge must still be gone after the next
  // BeginFrame.
  Input::KeyUp(KeyCode::Back);
  Input::BeginFrame();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Back));
}

// Press and release arrive between two frames, so the held state is already false when it is read.
// The edges are kept apart from it, which is how a quick tap is still noticed.
TEST_F(InputTest, TapWithinOneFrameShowsBothEdges) {
  Input::BeginFrame();
  Input::KeyDown(KeyCode::Enter);
  Input::KeyUp(KeyCode::Enter);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Enter));
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Enter));
  EXPECT_FALSE(Input::GetKey(KeyCode::Enter));
}

TEST_F(InputTest, PointerStateAndPosition) {
  Input::BeginFrame();
  Input::PointerDown({10, 20});
  EXPECT_TRUE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());
  Input::BeginFrame();
  Input::PointerMove({30, 40});
  EXPECT_FALSE(Input::GetPointerDown());
  EXPECT_TRUE(Input::GetPointer());
  EXPECT_FLOAT_EQ(Input::PointerPosition().x, 30);
  EXPECT_FLOAT_EQ(Input::PointerPosition().y, 40);
  // The release carries its own position, so x becomes 50 without a move event first.
  Input::PointerUp({50, 60});
  EXPECT_TRUE(Input::GetPointerUp());
  EXPECT_FALSE(Input::GetPointer());
  EXPECT_FLOAT_EQ(Input::PointerPosition().x, 50);
  Input::Reset();
  EXPECT_FALSE(Input::GetPointerUp());
  EXPECT_FLOAT_EQ(Input::PointerPosition().x, 0);
}

// Count is not a real key: the press must be dropped, and asking about it must answer false.
TEST_F(InputTest, OutOfRangeKeysAreIgnored) {
  Input::KeyDown(KeyCode::Count);
  EXPECT_FALSE(Input::GetKey(KeyCode::Count));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Count));
}

// A second back end whose language differs from the headless one's "English", so the answer shows
// which of the two got the call.
struct FixedDevice final : eng::DeviceBackend {
  void SetScreenNeverSleep(bool) override {}
  void Vibrate() override { ++vibrations; }
  void OpenURL(const std::string&) override {}
  void Quit() override {}
  std::string SystemLanguage() const override { return "Korean"; }
  int vibrations = 0;
};

TEST(DeviceTest, HeadlessBackendRecordsAndBackendsCanBeSwapped) {
  auto headless = std::make_shared<eng::HeadlessDevice>();
  // The previous back end is kept so that it can be put back at the end of the test.
  auto old = eng::Device::Use(headless);
  eng::Device::SetScreenNeverSleep(true);
  eng::Device::Vibrate();
  eng::Device::OpenURL("https://example.invalid/app");
  eng::Device::Quit();
  EXPECT_TRUE(headless->screenNeverSleep);
  EXPECT_EQ(headless->vibrations, 1);
  EXPECT_EQ(headless->openedUrls, (std::vector<std::string>{"https://example.invalid/app"}));
  EXPECT_EQ(headless->quitRequests, 1);
  EXPECT_EQ(eng::Device::SystemLanguage(), "English");
  EXPECT_EQ(eng::Device::Headless(), headless.get());

  auto fixed = std::make_shared<FixedDevice>();
  EXPECT_EQ(eng::Device::Use(fixed), headless);
  eng::Device::Vibrate();
  EXPECT_EQ(fixed->vibrations, 1);
  // Still 1: the replaced back end gets no more calls, though the test keeps it alive through its
  // own pointer.
  EXPECT_EQ(headless->vibrations, 1);
  EXPECT_EQ(eng::Device::SystemLanguage(), "Korean");
  // Null here because the installed back end is not a headless one.
  EXPECT_EQ(eng::Device::Headless(), nullptr);

  eng::Device::Use(nullptr);
  ASSERT_NE(eng::Device::Headless(), nullptr) << "nullptr restores a fresh headless back end";
  EXPECT_EQ(eng::Device::Headless()->vibrations, 0);
  eng::Device::Use(old);
}

}  // namespace
