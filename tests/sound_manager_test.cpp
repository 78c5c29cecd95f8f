// Sound effects: finding or creating the manager, one-shot effects and the sound option, and the
// fades of the looping drawing-in sound.
#include <gtest/gtest.h>

#include "core_test_support.h"
#include "engine/Log.h"
#include "gameplay_test_support.h"

namespace {

// Each test builds its own sound rig or manager inside a fresh environment and scene. Members are
// destroyed in reverse order, so the scene and its objects go before the environment they run in.
// The engine clock is shared between tests, which is why SetUp resets it.
class SoundManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { eng::Time::Reset(); }
  coretest::FoundationEnv env;
  eng::Scene scene;
};

TEST_F(SoundManagerTest, InitTakesTheSceneManagerAndItsLoopingSource) {
  gametest::SoundRig rig(scene, 0.8f);
  ASSERT_EQ(SoundManager::Manager, rig.mgr);
  EXPECT_EQ(rig.mgr->m_WaveSound, rig.wave());
  EXPECT_TRUE(rig.wave()->loop);
  EXPECT_FLOAT_EQ(rig.mgr->m_WaveSoundInitVol, 0.8f);
  EXPECT_TRUE(rig.mgr->gameObject().persistent());
  // A second Init keeps the instance and the full volume read the first time.
  rig.wave()->volume = 0.1f;
  // The source now stands at 0.1, so an Init that read the volume again would store 0.1 and fail
  // the 0.8 check below.
  SoundManager::Init();
  EXPECT_EQ(SoundManager::Manager, rig.mgr);
  EXPECT_FLOAT_EQ(rig.mgr->m_WaveSoundInitVol, 0.8f);
}

TEST_F(SoundManagerTest, InitCreatesAManagerWithoutSourcesThatStaysQuiet) {
  SoundManager::Init();
  ASSERT_NE(SoundManager::Manager, nullptr);
  EXPECT_EQ(SoundManager::Manager->gameObject().name, "SoundManager");
  EXPECT_EQ(SoundManager::Manager->m_WaveSound, nullptr);
  eng::LogCapture log;
  SoundManager::Manager->SoundPlay(eSound::gem_get);
  SoundManager::Manager->ClickSound();
  SoundManager::Manager->SoundStop(3);
  SoundManager::Manager->VantrelStart();
  SoundManager::Manager->VantrelStop();
  // These frames run after both loop calls, so the manager's update also has to cope with a null
  // m_WaveSound and add no log line.
  gametest::Frames(scene, 10);
  EXPECT_EQ(log.Count("SoundManager"), 1u);  // one line, not one per call
}

TEST_F(SoundManagerTest, ManagerPointerGoesWithItsObject) {
  {
    eng::Scene s;
    gametest::SoundRig rig(s);
    EXPECT_EQ(SoundManager::Manager, rig.mgr);
  }
  // The rig and then the scene have left scope here. The static pointer must be cleared with the
  // object, or the next Init would find a dangling manager.
  EXPECT_EQ(SoundManager::Manager, nullptr);
}

TEST_F(SoundManagerTest, EffectsPlayFromTheStartWhileTheOptionIsOn) {
  gametest::SoundRig rig(scene);
  // Index 0 is left out and vantrel is skipped, because the click and the loop have calls of their
  // own: ClickSound and VantrelStart.
  for (int i = 1; i < SoundManager::SoundCount; ++i) {
    if (i == static_cast<int>(eSound::vantrel)) continue;
    rig.mgr->SoundPlay(i);
    EXPECT_TRUE(rig.sources[static_cast<size_t>(i)]->isPlaying()) << i;
  }
  rig.mgr->ClickSound();
  EXPECT_TRUE(rig.click()->isPlaying());
  // Playing one that still sounds starts it again.
  gametest::Frames(scene, 6);
  // Six frames are 0.1 s, so a position above 0.05 proves that the clip has moved on. Without
  // this, the zero after the second SoundPlay would say nothing about a restart.
  EXPECT_GT(rig.source(eSound::cash_buy)->time(), 0.05);
  rig.mgr->SoundPlay(eSound::cash_buy);
  EXPECT_DOUBLE_EQ(rig.source(eSound::cash_buy)->time(), 0);
  rig.mgr->SoundStop(eSound::cash_buy);
  EXPECT_FALSE(rig.source(eSound::cash_buy)->isPlaying());
}

TEST_F(SoundManagerTest, SoundOptionOffSilencesEffectsButNotTheLoop) {
  gametest::SoundRig rig(scene);
  ProgramDefine::OptionSound = false;
  rig.mgr->ClickSound();
  rig.mgr->SoundPlay(eSound::levelclear);
  EXPECT_FALSE(rig.click()->isPlaying());
  EXPECT_FALSE(rig.source(eSound::levelclear)->isPlaying());

  rig.mgr->VantrelStart();
  EXPECT_TRUE(rig.wave()->isPlaying());
  // A full fade at 2 volume units per second takes 0.5 s, so 0.6 s is enough to finish it in
  // either direction.
  gametest::Run(scene, 0.6f);
  EXPECT_FLOAT_EQ(rig.wave()->volume, 1);
  rig.mgr->VantrelStop();
  gametest::Run(scene, 0.6f);
  EXPECT_FALSE(rig.wave()->isPlaying());

  // SoundStop works whatever the option.
  ProgramDefine::OptionSound = true;
  // The option is on only to let the effect start. It is off again before SoundStop, so the stop
  // is what gets tested with sound disabled.
  rig.mgr->SoundPlay(eSound::failed);
  ProgramDefine::OptionSound = false;
  rig.mgr->SoundStop(eSound::failed);
  EXPECT_FALSE(rig.source(eSound::failed)->isPlaying());
}

TEST_F(SoundManagerTest, StartThenStopAfterTwoTenthsFadesBackInTwoTenths) {
  gametest::SoundRig rig(scene);
  rig.mgr->VantrelStart();
  EXPECT_FLOAT_EQ(rig.wave()->volume, 0);
  gametest::Frames(scene, 12);  // 0.2 s
  // 12 frames of 1/60 s at 2 units per second give 0.4. Eleven frames down then leave 0.4 - 0.3667
  // = 0.0333, still audible, so the source must still be playing.
  EXPECT_NEAR(rig.wave()->volume, 0.4f, 1e-4f);
  EXPECT_TRUE(rig.mgr->m_bWaveSoundPlayFadeIn);
  rig.mgr->VantrelStop();
  EXPECT_FALSE(rig.mgr->m_bWaveSoundPlayFadeIn);
  gametest::Frames(scene, 11);
  EXPECT_TRUE(rig.wave()->isPlaying());
  EXPECT_NEAR(rig.wave()->volume, 0.0333f, 1e-3f);
  gametest::Frames(scene, 2);  // 0.2 s, give or take the rounding of the last step
  EXPECT_FALSE(rig.wave()->isPlaying());
  EXPECT_FLOAT_EQ(rig.wave()->volume, 0);
  EXPECT_FALSE(rig.mgr->m_bWaveSoundPlayFadeOut);
}

TEST_F(SoundManagerTest, FadeInStopsAtTheSourcesFullVolume) {
  struct Case {
    float full;
    int frames;  // to reach it at 2 volume units per second
  } cases[] = {{1.0f, 30}, {0.6f, 18}, {0.25f, 8}};
  for (const auto& c : cases) {
    eng::Scene s;
    gametest::SoundRig rig(s, c.full);
    rig.mgr->VantrelStart();
    // The frame count is full / 2 * 60, rounded up: 0.25 needs 7.5 frames, hence 8. One frame
    // earlier the fade must still run (7 frames give 0.233), and the two frames after that leave
    // room for rounding.
    gametest::Frames(s, c.frames - 1);
    EXPECT_TRUE(rig.mgr->m_bWaveSoundPlayFadeIn) << c.full;
    EXPECT_LT(rig.wave()->volume, c.full);
    gametest::Frames(s, 2);
    EXPECT_FALSE(rig.mgr->m_bWaveSoundPlayFadeIn) << c.full;
    EXPECT_FLOAT_EQ(rig.wave()->volume, c.full);
    // Another half second would add a whole unit of volume if the fade had not ended at the
    // source's own level.
    gametest::Frames(s, 30);
    EXPECT_FLOAT_EQ(rig.wave()->volume, c.full);
    EXPECT_TRUE(rig.wave()->isPlaying());
  }
}

TEST_F(SoundManagerTest, StartDuringFadeOutReversesWithoutRestartOrJump) {
  gametest::SoundRig rig(scene);
  rig.mgr->VantrelStart();
  gametest::Run(scene, 0.6f);
  rig.mgr->VantrelStop();
  gametest::Frames(scene, 9);  // 0.15 s down: 0.7
  const float v = rig.wave()->volume;
  // The playback position shows whether the loop was restarted, since a restart would put it back
  // to 0 even if the volume were kept.
  const double pos = rig.wave()->time();
  EXPECT_NEAR(v, 0.7f, 1e-4f);
  rig.mgr->VantrelStart();
  EXPECT_FLOAT_EQ(rig.wave()->volume, v);
  EXPECT_DOUBLE_EQ(rig.wave()->time(), pos);
  EXPECT_TRUE(rig.mgr->m_bWaveSoundPlayFadeIn);
  EXPECT_FALSE(rig.mgr->m_bWaveSoundPlayFadeOut);
  scene.Frame(gametest::kStep);
  EXPECT_GT(rig.wave()->volume, v);
}

TEST_F(SoundManagerTest, RedundantCallsChangeNothing) {
  gametest::SoundRig rig(scene);
  // Stop while silent.
  rig.mgr->VantrelStop();
  EXPECT_FALSE(rig.mgr->m_bWaveSoundPlayFadeOut);
  EXPECT_FALSE(rig.wave()->isPlaying());
  // Start twice: the second does nothing.
  rig.mgr->VantrelStart();
  // Stopping partway, at a volume of about 0.2, makes a second start visible: it would reset the
  // volume or the position.
  gametest::Frames(scene, 6);
  const float v = rig.wave()->volume;
  const double pos = rig.wave()->time();
  rig.mgr->VantrelStart();
  EXPECT_FLOAT_EQ(rig.wave()->volume, v);
  EXPECT_DOUBLE_EQ(rig.wave()->time(), pos);
  // Start while at full volume stays at full volume; stop twice fades once.
  gametest::Run(scene, 1);
  rig.mgr->VantrelStart();
  scene.Frame(gametest::kStep);
  EXPECT_FLOAT_EQ(rig.wave()->volume, 1);
  rig.mgr->VantrelStop();
  // One frame down gives about 0.967. The second stop must neither jump from there nor cancel the
  // fade already running.
  scene.Frame(gametest::kStep);
  const float down = rig.wave()->volume;
  rig.mgr->VantrelStop();
  EXPECT_FLOAT_EQ(rig.wave()->volume, down);
  EXPECT_TRUE(rig.mgr->m_bWaveSoundPlayFadeOut);
}

TEST_F(SoundManagerTest, FadesRunWhileTheGameIsPaused) {
  gametest::SoundRig rig(scene);
  ProgramDefine::bGamePause = true;
  rig.mgr->VantrelStart();
  // The expected volume is the same 0.4 that 12 frames give in an unpaused game, so the pause flag
  // must not slow the fade either.
  gametest::Frames(scene, 12);
  EXPECT_NEAR(rig.wave()->volume, 0.4f, 1e-4f);
}

}  // namespace
