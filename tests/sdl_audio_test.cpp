// The SDL mixer mirrors the scene's audio sources: plays, restarts, volumes, stops, sources that
// go away, a limiter that keeps several effects from clipping, and silence without a device.
#ifdef RINGSIP_HAVE_SDL
#include <SDL.h>
#include <SDL_mixer.h>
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

int g_finished = 0;
void CountFinished(int) { ++g_finished; }

}  // namespace

class SdlAudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (!audio.Open()) GTEST_SKIP() << "SDL's dummy audio driver is not available";
    g_finished = 0;
    Mix_ChannelFinished(&CountFinished);
  }
  void TearDown() override {
    Mix_ChannelFinished(nullptr);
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
  EXPECT_EQ(audio.channelOf(s), -1) << "a silent source needs no channel";
  s->Play();
  audio.Update();
  const int ch = audio.channelOf(s);
  ASSERT_GE(ch, 0);
  EXPECT_EQ(Mix_Playing(ch), 1);
  EXPECT_EQ(audio.mixVolumeOf(s), MIX_MAX_VOLUME);

  // Fades are volume changes, followed every frame.
  for (float v : {0.5f, 0.25f, 0.0f, 1.0f}) {
    s->volume = v;
    audio.Update();
    EXPECT_EQ(audio.mixVolumeOf(s), static_cast<int>(std::floor(v * MIX_MAX_VOLUME))) << v;
  }
  s->Stop();
  audio.Update();
  EXPECT_EQ(Mix_Playing(ch), 0);
  EXPECT_EQ(g_finished, 1);
}

TEST_F(SdlAudioTest, APlayWhileSoundingRestartsTheClip) {
  AudioSource* s = Source(Tone(3));
  s->loop = true;
  s->Play();
  audio.Update();
  scene.Frame(0.5f);  // the source moves on by game time
  audio.Update();
  EXPECT_EQ(g_finished, 0) << "carrying on is no restart";
  s->Play();
  audio.Update();
  EXPECT_EQ(g_finished, 1) << "the old sound ended for the new one";
  EXPECT_EQ(Mix_Playing(audio.channelOf(s)), 1);
}

TEST_F(SdlAudioTest, SourcesHaveTheirOwnChannelsAndShareConvertedClips) {
  auto clip = Tone(2);
  AudioSource* a = Source(clip, "a");
  AudioSource* b = Source(clip, "b");
  AudioSource* c = Source(Tone(1), "c");
  for (AudioSource* s : {a, b, c}) s->Play();
  audio.Update();
  EXPECT_NE(audio.channelOf(a), audio.channelOf(b));
  EXPECT_NE(audio.channelOf(b), audio.channelOf(c));
  EXPECT_EQ(audio.chunksMade(), 2);
  for (AudioSource* s : {a, b, c}) EXPECT_EQ(Mix_Playing(audio.channelOf(s)), 1);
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
    const int ch = audio.channelOf(s);
    ASSERT_GE(ch, 0);
    c.away(scene, s);
    audio.Update();
    EXPECT_EQ(Mix_Playing(ch), 0);
    // A new source takes a freed channel instead of a new one.
    AudioSource* next = Source(Tone(3), "next");
    next->Play();
    audio.Update();
    EXPECT_EQ(audio.channelOf(next) == ch, c.freesChannel);
    EXPECT_EQ(Mix_Playing(audio.channelOf(next)), 1);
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
  for (AudioSource* s : all) sum += 0.32f * audio.mixVolumeOf(s) / MIX_MAX_VOLUME;
  EXPECT_LE(sum, SdlAudio::kCeiling + 1e-5f);
  EXPECT_GT(sum, SdlAudio::kCeiling - 0.05f);

  // With one left the level comes back, gradually.
  for (int i = 1; i < 5; ++i) all[i]->Stop();
  audio.Update();
  EXPECT_GT(audio.limiterGain(), loud);
  EXPECT_LT(audio.limiterGain(), 1.0f);
  for (int i = 0; i < 30; ++i) audio.Update();
  EXPECT_FLOAT_EQ(audio.limiterGain(), 1.0f);
  EXPECT_EQ(audio.mixVolumeOf(all[0]), MIX_MAX_VOLUME);

  EXPECT_FLOAT_EQ(SdlAudio::TargetGain(0.5f), 1.0f);
  EXPECT_FLOAT_EQ(SdlAudio::TargetGain(1.8f), 0.5f);
}

TEST_F(SdlAudioTest, MasterVolumeScalesEveryChannel) {
  AudioSource* s = Source(Tone(3));
  s->Play();
  audio.SetMasterVolume(0.5f);
  audio.Update();
  EXPECT_EQ(audio.mixVolumeOf(s), MIX_MAX_VOLUME / 2);
  audio.SetMasterVolume(0);
  audio.Update();
  EXPECT_EQ(audio.mixVolumeOf(s), 0);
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
  EXPECT_EQ(audio.channelOf(s), -1);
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
