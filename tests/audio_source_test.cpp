/*
 * Checks how an AudioSource starts, moves through its clip, stops and mixes its samples. The
 * position has two possible clocks: scene frames move it by scaled game time, or, after
 * SetMixerDriven(true), MixInto moves it by the samples it produces. Clips are computed in memory
 * with each sample's value derived from its index, so expected times and outputs can be worked out
 * by hand. The mixer flag, the play listener and the game time are shared static state, so the
 * fixture sets them before each test and resets them afterwards.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Time.h"

using eng::AudioClip;
using eng::AudioClipRef;
using eng::AudioSource;

namespace {

// A clip of `n` samples at `rate`, sample i = value(i).
AudioClipRef Clip(int n, int rate, float (*value)(int) = [](int i) { return static_cast<float>(i); }) {
  auto c = std::make_shared<AudioClip>();
  c->name = "test";
  c->sampleRate = rate;
  for (int i = 0; i < n; ++i) c->samples.push_back(value(i));
  return c;
}

// Record is static so that it fits a plain callback with a user pointer, through which it gets
// back to its counter. The stored addresses serve for counting and comparison.
struct PlayCounter {
  std::vector<const AudioSource*> plays;
  static void Record(const AudioSource& s, void* user) { static_cast<PlayCounter*>(user)->plays.push_back(&s); }
};

}  // namespace

class AudioSourceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Time::Reset();
    AudioSource::SetMixerDriven(false);
    AudioSource::SetPlayListener(&PlayCounter::Record, &counter);
  }
  void TearDown() override {
    // The listener holds a pointer to this fixture's counter, so it has to be removed before the
    // fixture is destroyed.
    AudioSource::SetPlayListener(nullptr, nullptr);
    AudioSource::SetMixerDriven(false);
    eng::Time::Reset();
  }
  AudioSource* Source(AudioClipRef clip, bool loop = false) {
    auto* s = scene.CreateObject("sfx")->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
  void Frames(int n, float dt = 0.1f) {
    for (int i = 0; i < n; ++i) scene.Frame(dt);
  }
  PlayCounter counter;
  eng::Scene scene;
};

TEST_F(AudioSourceTest, RegistryHoldsEverySourceThatExists) {
  // The registry is shared, so the test compares against the count at its start rather than
  // assuming it is empty.
  const size_t before = AudioSource::All().size();
  AudioSource* a = Source(Clip(10, 10));
  AudioSource* b = Source(Clip(10, 10));
  EXPECT_EQ(AudioSource::All().size(), before + 2);
  EXPECT_NE(std::find(AudioSource::All().begin(), AudioSource::All().end(), a), AudioSource::All().end());
  scene.DestroyImmediate(&b->gameObject());
  EXPECT_EQ(AudioSource::All().size(), before + 1);
  EXPECT_EQ(std::find(AudioSource::All().begin(), AudioSource::All().end(), b), AudioSource::All().end());
}

TEST_F(AudioSourceTest, GameTimeMovesThePositionAndAClipEndsOrWraps) {
  struct Case {
    const char* name;
    bool loop;
    float timeScale;
    int frames;  // of 0.1 s
    bool playing;
    double time;
  };
  // Each clip lasts 100 / 100 = 1 s. Thirteen frames of 0.1 s make 1.3 s, so a loop stands at 0.3
  // while a one-shot has stopped and is back at 0; at time scale 0.5, ten frames count as 0.5 s.
  const Case cases[] = {
      {"halfway", false, 1, 5, true, 0.5},
      {"at its end a one-shot stops", false, 1, 10, false, 0},
      {"past its end", false, 1, 13, false, 0},
      {"a loop wraps", true, 1, 13, true, 0.3},
      {"scaled game time", false, 0.5f, 10, true, 0.5},
      {"paused game time", true, 0, 10, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Time::Reset();
    eng::Time::timeScale = c.timeScale;
    AudioSource* s = Source(Clip(100, 100), c.loop);  // one second
    scene.Frame(0.1f);                                // let it start
    s->Play();
    Frames(c.frames);
    EXPECT_EQ(s->isPlaying(), c.playing);
    EXPECT_NEAR(s->time(), c.time, 1e-4);
    scene.DestroyImmediate(&s->gameObject());
  }
}

TEST_F(AudioSourceTest, PlayRestartsAndTellsTheListenerEveryTime) {
  AudioSource* s = Source(Clip(100, 100));
  s->Play();
  Frames(3);
  EXPECT_NEAR(s->time(), 0.3, 1e-4);
  s->Play();
  EXPECT_TRUE(s->isPlaying());
  EXPECT_EQ(s->time(), 0);
  EXPECT_EQ(counter.plays.size(), 2u);
  EXPECT_EQ(counter.plays[1], s);
  s->Stop();
  EXPECT_FALSE(s->isPlaying());
  Frames(2);
  EXPECT_EQ(s->time(), 0);
}

TEST_F(AudioSourceTest, WhatDoesNotPlay) {
  // No clip, or a clip without samples.
  AudioSource* none = Source(nullptr);
  none->Play();
  EXPECT_FALSE(none->isPlaying());
  AudioSource* empty = Source(Clip(0, 100));
  empty->Play();
  EXPECT_FALSE(empty->isPlaying());
  // A Play that cannot start is not reported to the listener.
  EXPECT_TRUE(counter.plays.empty());

  // A source switched off does not play, and switching one off stops it.
  eng::LogCapture log;
  AudioSource* off = Source(Clip(100, 100));
  off->gameObject().SetActive(false);
  off->Play();
  EXPECT_FALSE(off->isPlaying());
  EXPECT_TRUE(log.Contains("disabled audio source"));
  EXPECT_TRUE(counter.plays.empty());
  // A looping clip does not end by itself, so the stop seen below comes from SetEnabled.
  AudioSource* on = Source(Clip(100, 100), true);
  on->Play();
  on->SetEnabled(false);
  EXPECT_FALSE(on->isPlaying());
}

TEST_F(AudioSourceTest, PlayOnAwake) {
  AudioSource* s = nullptr;
  AudioSource* quiet = nullptr;
  {
    // Waking waits until this scope closes, which leaves time to set clip and playOnAwake after
    // AddComponent has already run.
    eng::Scene::BuildScope build(scene);
    s = Source(Clip(100, 100));
    s->playOnAwake = true;
    quiet = Source(Clip(100, 100));
    EXPECT_FALSE(s->isPlaying());
  }
  // The build ended: the sources woke.
  EXPECT_TRUE(s->isPlaying());
  EXPECT_FALSE(quiet->isPlaying());
  EXPECT_EQ(counter.plays.size(), 1u);
}

TEST_F(AudioSourceTest, MixIntoAddsVolumeTimesSamplesAndAdvances) {
  AudioSource::SetMixerDriven(true);
  AudioSource* s = Source(Clip(8, 8, [](int i) { return 0.1f * static_cast<float>(i); }));
  s->volume = 0.5f;
  s->Play();
  Frames(5);  // the mixer drives it: game time does not move it
  EXPECT_EQ(s->time(), 0);

  // Starting from 1 shows that MixInto adds to the buffer instead of overwriting it: sample 2
  // becomes 1 + 0.5 * 0.2 = 1.1.
  std::vector<float> out(4, 1.0f);
  s->MixInto(out.data(), 4, 8);
  const float expect[4] = {1.0f, 1.05f, 1.1f, 1.15f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], expect[i], 1e-6f) << i;
  EXPECT_NEAR(s->time(), 0.5, 1e-9);

  // The rest of the clip, then it stops and leaves the rest of the buffer alone.
  std::vector<float> tail(8, 0.0f);
  s->MixInto(tail.data(), 8, 8);
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(tail[static_cast<size_t>(i)], 0.5f * 0.1f * static_cast<float>(i + 4), 1e-6f);
  for (int i = 4; i < 8; ++i) EXPECT_EQ(tail[static_cast<size_t>(i)], 0.0f);
  EXPECT_FALSE(s->isPlaying());
  std::vector<float> silent(4, 0.0f);
  s->MixInto(silent.data(), 4, 8);
  EXPECT_EQ(silent, std::vector<float>(4, 0.0f));
}

TEST_F(AudioSourceTest, MixIntoLoopsResamplesAndClampsTheVolume) {
  AudioSource::SetMixerDriven(true);
  AudioSource* s = Source(Clip(4, 4, [](int i) { return static_cast<float>(i); }), true);
  s->volume = 3;  // more than full is full
  s->Play();
  std::vector<float> out(10, 0.0f);
  // Ten samples from a four-sample loop are two full passes and two more, so the position ends at
  // 2 / 4 = 0.5 s.
  s->MixInto(out.data(), 10, 4);
  const float expect[10] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1};
  for (int i = 0; i < 10; ++i) EXPECT_NEAR(out[static_cast<size_t>(i)], expect[i], 1e-6f) << i;
  EXPECT_TRUE(s->isPlaying());
  EXPECT_NEAR(s->time(), 0.5, 1e-9);

  // At twice the clip's rate, every other output sample lies halfway between two clip samples.
  s->Play();
  s->volume = 1;
  std::vector<float> fine(4, 0.0f);
  s->MixInto(fine.data(), 4, 8);
  const float interp[4] = {0, 0.5f, 1, 1.5f};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(fine[static_cast<size_t>(i)], interp[i], 1e-6f) << i;
  EXPECT_NEAR(s->time(), 0.5, 1e-9);

  s->volume = -1;  // less than silent is silent
  std::vector<float> quiet(4, 0.0f);
  // No Play comes before this, so the position goes on from 0.5 s; four samples at 8 per second
  // add 0.5 s and reach the 1 s length, which wraps to 0.
  s->MixInto(quiet.data(), 4, 8);
  EXPECT_EQ(quiet, std::vector<float>(4, 0.0f));
  EXPECT_NEAR(s->time(), 0.0, 1e-9) << "it still advances (and wraps)";
}
