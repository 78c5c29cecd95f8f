// The SDL audio mirrors the scene's audio sources: plays, restarts, volumes, stops, sources that
// go away, a limiter that keeps several effects from clipping, the mix itself, and silence without
// a device.
#ifdef RINGSIP_HAVE_SDL
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "platform/sdl/SdlAudio.h"
#include "platform/sdl/SdlPlatform.h"

using eng::AudioSource;
using ringsip::sdl::SdlAudio;

namespace {

// A sine of `seconds` peaking at `peak`, like the sound bank's clips.
eng::AudioClipRef Tone(float seconds, float peak = 0.32f, int rate = 44100) {
  auto c = std::make_shared<eng::AudioClip>();
  c->name = "tone";
  c->sampleRate = rate;
  const int n = static_cast<int>(seconds * rate);
  for (int i = 0; i < n; ++i) c->samples.push_back(peak * std::sin(2 * eng::kPi * 440.0f * i / rate));
  return c;
}

}  // namespace

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!audio.Open()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
  }
  void TearDown() override {
    audio.Close();
    unsetenv("SDL_AUDIODRIVER");
  }
  AudioSource* Source(eng::AudioClipRef clip, const char* name = "sfx") {
    auto* s = scene.CreateObject(name)->AddComponent<AudioSource>();
    s->clip = std::move(clip);
    return s;
  }
  eng::Scene scene;
  SdlAudio audio;
};

TEST_F(SdlAudioTest, APlayStartsItsChannelAndAStopHaltsIt) {
  AudioSource* s = Source(Tone(3));
  audio.Update();
  EXPECT_EQ(audio.voiceOf(s), -1) << "a silent source needs no channel";
  s->Play();
  audio.Update();
  const int ch = audio.voiceOf(s);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(audio.sounding(ch), true);
  EXPECT_FLOAT_EQ(audio.volumeOf(s), 1.0f);

  // Fades are volume changes, followed every frame.
  for (float v : {0.5f, 0.25f, 0.0f, 1.0f}) {
    s->volume = v;
    audio.Update();
    EXPECT_FLOAT_EQ(audio.volumeOf(s), v) << v;
  }
  s->Stop();
  audio.Update();
  EXPECT_EQ(audio.sounding(ch), false);
  EXPECT_EQ(audio.finished(), 1);
}

TEST_F(SdlAudioTest, APlayWhileSoundingRestartsTheClip) {
  AudioSource* s = Source(Tone(3));
  s->loop = true;
  s->Play();
  audio.Update();
  scene.Frame(0.5f);  // the source moves on by game time
  audio.Update();
  EXPECT_EQ(audio.finished(), 0) << "carrying on is no restart";
  s->Play();
  audio.Update();
  EXPECT_EQ(audio.finished(), 1) << "the old sound ended for the new one";
  EXPECT_TRUE(audio.sounding(audio.voiceOf(s)));
}

TEST_F(SdlAudioTest, SourcesHaveTheirOwnChannelsAndShareConvertedClips) {
  auto clip = Tone(2);
  AudioSource* a = Source(clip, "a");
  AudioSource* b = Source(clip, "b");
  AudioSource* c = Source(Tone(1), "c");
  for (AudioSource* s : {a, b, c}) s->Play();
  audio.Update();
  EXPECT_NE(audio.voiceOf(a), audio.voiceOf(b));
  EXPECT_NE(audio.voiceOf(b), audio.voiceOf(c));
  EXPECT_EQ(audio.chunksMade(), 2);
  for (AudioSource* s : {a, b, c}) EXPECT_TRUE(audio.sounding(audio.voiceOf(s)));
}

TEST_F(SdlAudioTest, SourcesThatGoAwayGiveTheirChannelsBack) {
  struct Case {
    const char* what;
    void (*away)(eng::Scene&, AudioSource*);
    bool freesChannel;  // a source that still exists keeps its channel for its next play
  } cases[] = {
      {"switched off", [](eng::Scene&, AudioSource* s) { s->gameObject().SetActive(false); }, false},
      {"destroyed", [](eng::Scene& sc, AudioSource* s) { sc.DestroyImmediate(&s->gameObject()); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = Source(Tone(3));
    s->Play();
    audio.Update();
    const int ch = audio.voiceOf(s);
    ASSERT_GE(ch, 0);
    c.away(scene, s);
    audio.Update();
    EXPECT_EQ(audio.sounding(ch), false);
    // A new source takes a freed channel instead of a new one.
    AudioSource* next = Source(Tone(3), "next");
    next->Play();
    audio.Update();
    EXPECT_EQ(audio.voiceOf(next) == ch, c.freesChannel);
    EXPECT_TRUE(audio.sounding(audio.voiceOf(next)));
    next->Stop();
    scene.DestroyImmediate(&next->gameObject());
    audio.Update();
  }
}

TEST_F(SdlAudioTest, TheLimiterKeepsTheSumOfPeaksUnderTheCeiling) {
  std::vector<AudioSource*> all;
  for (int i = 0; i < 5; ++i) all.push_back(Source(Tone(3), "fx"));
  for (AudioSource* s : all) s->Play();
  audio.Update();
  const float loud = audio.limiterGain();
  EXPECT_NEAR(loud, SdlAudio::kCeiling / (5 * 0.32f), 0.01f);
  float sum = 0;
  for (AudioSource* s : all) sum += 0.32f * audio.volumeOf(s);
  EXPECT_LE(sum, SdlAudio::kCeiling + 1e-5f);
  EXPECT_GT(sum, SdlAudio::kCeiling - 0.05f);

  // With one left the level comes back, gradually.
  for (int i = 1; i < 5; ++i) all[i]->Stop();
  audio.Update();
  EXPECT_GT(audio.limiterGain(), loud);
  EXPECT_LT(audio.limiterGain(), 1.0f);
  for (int i = 0; i < 30; ++i) audio.Update();
  EXPECT_FLOAT_EQ(audio.limiterGain(), 1.0f);
  EXPECT_FLOAT_EQ(audio.volumeOf(all[0]), 1.0f);

  EXPECT_FLOAT_EQ(SdlAudio::TargetGain(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(SdlAudio::TargetGain(1.8f), 0.5f);
}

TEST_F(SdlAudioTest, MasterVolumeScalesEveryChannel) {
  AudioSource* s = Source(Tone(3));
  s->Play();
  audio.SetMasterVolume(0.5f);
  audio.Update();
  EXPECT_FLOAT_EQ(audio.volumeOf(s), 0.5f);
  audio.SetMasterVolume(0);
  audio.Update();
  EXPECT_FLOAT_EQ(audio.volumeOf(s), 0.0f);
}

// A clip of `n` samples all at `level`, at the device's rate, so one sample is one mixed frame.
eng::AudioClipRef Flat(int n, float level, int rate) {
  auto c = std::make_shared<eng::AudioClip>();
  c->name = "flat";
  c->sampleRate = rate;
  c->samples.assign(static_cast<size_t>(n), level);
  return c;
}

TEST_F(SdlAudioTest, TheMixAddsTheVoicesIntoEveryChannelAndMovesThemOn) {
  audio.PauseDevice(true);  // the test takes the device's place
  const int rate = audio.rate(), ch = audio.channels();
  std::vector<float> out(static_cast<size_t>(64 * ch));
  auto frame = [&](int i) { return out[static_cast<size_t>(i * ch)]; };

  struct Case {
    const char* what;
    int samples;
    bool loop;
    float expectAt[4];  // frames 0, samples - 1, samples, 63
    int finishedAfter;
  } cases[] = {
      {"a one-shot ends with its last sample", 10, false, {0.2f, 0.2f, 0.0f, 0.0f}, 1},
      {"a loop starts again after its last sample", 10, true, {0.2f, 0.2f, 0.2f, 0.2f}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    AudioSource* s = Source(Flat(c.samples, 0.2f, rate));
    s->loop = c.loop;
    s->Play();
    audio.Update();
    const int before = audio.finished();
    audio.Mix(out.data(), 64);
    const int at[4] = {0, c.samples - 1, c.samples, 63};
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(frame(at[k]), c.expectAt[k], 1e-6f) << "frame " << at[k];
    for (int i = 0; i < 64; ++i)
      for (int j = 1; j < ch; ++j) ASSERT_EQ(out[static_cast<size_t>(i * ch + j)], frame(i)) << "every channel alike";
    EXPECT_EQ(audio.finished() - before, c.finishedAfter);
    EXPECT_EQ(audio.sounding(audio.voiceOf(s)), c.loop);
    s->Stop();
    scene.DestroyImmediate(&s->gameObject());
    audio.Update();
  }

  // Two voices add up; the sum is clamped to full scale; a volume change glides over one buffer.
  AudioSource* a = Source(Flat(1000, 0.6f, rate), "a");
  AudioSource* b = Source(Flat(1000, 0.6f, rate), "b");
  a->Play();
  b->Play();
  audio.Update();
  audio.Mix(out.data(), 64);
  const float gain = audio.limiterGain();
  EXPECT_NEAR(frame(0), std::min(1.0f, 1.2f * gain), 1e-5f);
  b->Stop();
  a->volume = 0;
  for (int i = 0; i < 40; ++i) audio.Update();  // the limiter lets go
  audio.Mix(out.data(), 64);
  EXPECT_GT(frame(0), 0.0f) << "the fade starts where the last buffer ended";
  EXPECT_LT(frame(31), frame(0));
  EXPECT_NEAR(frame(63), 0.0f, 1e-6f);
  audio.Mix(out.data(), 64);
  EXPECT_EQ(frame(0), 0.0f);
  EXPECT_TRUE(audio.sounding(audio.voiceOf(a))) << "silent, not stopped: the source still plays";
}

TEST(SdlAudioNoDevice, RunsSilentWithOneLogLine) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  eng::LogCapture log;
  SdlAudio audio;
  EXPECT_FALSE(audio.Open());
  EXPECT_FALSE(audio.open());
  EXPECT_EQ(log.Count("no audio device"), 1u);
  EXPECT_EQ(log.Lines().size(), 1u);
  eng::Scene scene;
  auto* s = scene.CreateObject("sfx")->AddComponent<AudioSource>();
  s->clip = Tone(0.5f);
  s->Play();
  audio.Update();  // nothing to do, nothing breaks
  EXPECT_EQ(audio.voiceOf(s), -1);
  EXPECT_TRUE(s->isPlaying()) << "the source keeps its own time";
  unsetenv("SDL_AUDIODRIVER");
}

TEST(SdlAudioNoDevice, TheSoundLibrariesAddNothingToStderr) {
  // Without a sound card ALSA complains on stderr in several lines of its own.
  // Whatever reaches stderr may only be the game's own line (the log writes there unless an
  // earlier test in this process turned that off).
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  eng::LogCapture log;
  ::testing::internal::CaptureStderr();
  bool opened;
  {
    SdlAudio audio;
    opened = audio.Open();
  }
  const std::string err = ::testing::internal::GetCapturedStderr();
  unsetenv("SDL_AUDIODRIVER");
  if (opened) GTEST_SKIP() << "this machine has a sound card";
  EXPECT_EQ(log.Count("no audio device"), 1u);
  std::istringstream lines(err);
  for (std::string line; std::getline(lines, line);)
    EXPECT_NE(line.find("no audio device"), std::string::npos) << "a sound library wrote: " << line;
}

TEST(SdlPlatformAudio, TheDeviceOpensOnceTheFirstFrameIsOnScreen) {
  // Opening a sound device can take a while; the window must not wait for it.
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  {
    SdlAudio probe;
    if (!probe.Open()) {
      unsetenv("SDL_AUDIODRIVER");
      GTEST_SKIP() << "SDL's dummy audio driver is not available";
    }
  }
  ringsip::sdl::SdlOptions o;
  o.headlessVideo = true;
  o.audio = true;
  ringsip::sdl::SdlPlatform p(o);
  ASSERT_TRUE(p.Init());
  EXPECT_FALSE(p.audio().open());
  bool openAtFirstFrame = true;
  int frames = 0;
  p.RunLoop(
      [&](float) {
        if (frames == 0) openAtFirstFrame = p.audio().open();
        return ++frames < 3;
      },
      nullptr);
  unsetenv("SDL_AUDIODRIVER");
  EXPECT_FALSE(openAtFirstFrame);
  EXPECT_TRUE(p.audio().open());
}

#endif  // RINGSIP_HAVE_SDL
