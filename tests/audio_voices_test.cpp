// The follower of the scene's audio sources on a recording back end: what a back end that lost its
// voices (a browser's sound locked until the first touch) starts again, clips it cannot make, and
// voices that ended by themselves leaving the limiter.
#include "engine/AudioVoices.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Audio.h"
#include "engine/Object.h"

namespace {

eng::AudioClipRef Tone(float peak, const char* name = "tone") {
  auto c = std::make_shared<eng::AudioClip>();
  c->name = name;
  c->sampleRate = 1000;
  for (int i = 0; i < 1000; ++i) c->samples.push_back(peak * std::sin(0.1f * static_cast<float>(i)));
  return c;
}

// Plays nothing; keeps what it was told, and drops starts while "locked" as a browser does.
class Recorder final : public eng::VoiceOutput {
 public:
  int MakeSound(const eng::AudioClip& clip) override {
    made.push_back(clip.name);
    return clip.name == "broken" ? -1 : static_cast<int>(made.size()) - 1;
  }
  void Start(int voice, int, bool loop) override {
    starts.push_back(voice);
    if (!locked) sounding[voice] = true;
    loops[voice] = loop;
  }
  void Halt(int voice) override { sounding[voice] = false; }
  void SetGain(int voice, float g) override { gain[voice] = g; }
  bool Sounding(int voice) const override {
    auto it = sounding.find(voice);
    return it != sounding.end() && it->second;
  }
  bool locked = false;
  std::vector<std::string> made;
  std::vector<int> starts;
  std::map<int, bool> sounding, loops;
  std::map<int, float> gain;
};

class AudioVoicesTest : public ::testing::Test {
 protected:
  eng::AudioSource* Source(eng::AudioClipRef clip, bool loop = false) {
    auto* s = scene.CreateObject("src")->AddComponent<eng::AudioSource>();
    s->clip = std::move(clip);
    s->loop = loop;
    return s;
  }
  eng::Scene scene;
  eng::AudioVoices voices;
  Recorder out;
};

TEST_F(AudioVoicesTest, AfterAnUnlockOnlyTheLoopsThatStillPlayStartAgain) {
  out.locked = true;
  eng::AudioSource* sip = Source(Tone(0.3f), true);
  eng::AudioSource* click = Source(Tone(0.3f));
  eng::AudioSource* stopped = Source(Tone(0.3f), true);
  for (auto* s : {sip, click, stopped}) s->Play();
  voices.Update(out);
  stopped->Stop();
  voices.Update(out);
  ASSERT_EQ(out.starts.size(), 3u);
  EXPECT_FALSE(out.Sounding(voices.voiceOf(sip))) << "a locked back end dropped the start";

  out.locked = false;
  out.starts.clear();
  voices.StartLoopsAgain();
  voices.Update(out);
  EXPECT_EQ(out.starts, std::vector<int>{voices.voiceOf(sip)}) << "the click is not saved up for later";
  EXPECT_TRUE(out.loops[voices.voiceOf(sip)]);

  // From then on the sources go on as before: nothing starts twice.
  out.starts.clear();
  scene.Frame(0.1f);
  voices.Update(out);
  EXPECT_TRUE(out.starts.empty());
  click->Play();
  voices.Update(out);
  EXPECT_EQ(out.starts, std::vector<int>{voices.voiceOf(click)});
}

TEST_F(AudioVoicesTest, AClipTheBackEndCannotMakeStaysSilentAndIsNotAskedAgain) {
  eng::AudioSource* s = Source(Tone(0.3f, "broken"));
  for (int i = 0; i < 3; ++i) {
    s->Play();
    voices.Update(out);
  }
  EXPECT_EQ(out.made, std::vector<std::string>{"broken"});
  EXPECT_TRUE(out.starts.empty());
  EXPECT_EQ(voices.soundsMade(), 1);
}

TEST_F(AudioVoicesTest, AVoiceThatEndedByItselfNoLongerHoldsTheLimiterDown) {
  std::vector<eng::AudioSource*> all;
  for (int i = 0; i < 4; ++i) all.push_back(Source(Tone(0.5f)));
  for (auto* s : all) s->Play();
  voices.Update(out);
  EXPECT_NEAR(voices.limiterGain(), eng::AudioVoices::kCeiling / 2.0f, 1e-3f);
  EXPECT_NEAR(out.gain[0], eng::AudioVoices::kCeiling / 2.0f, 1e-3f);

  // The back end's clips ended before the game's sources saw their end.
  for (int v = 1; v < 4; ++v) out.sounding[v] = false;
  for (int i = 0; i < 30; ++i) voices.Update(out);
  EXPECT_FLOAT_EQ(voices.limiterGain(), 1.0f);
  EXPECT_FLOAT_EQ(out.gain[0], 1.0f);
}

}  // namespace
