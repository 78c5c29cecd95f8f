#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "art/SoundBank.h"

namespace {

float Peak(const eng::AudioClip& c) {
  float p = 0;
  for (float v : c.samples) p = std::max(p, std::fabs(v));
  return p;
}

// Normalised correlation of two clips over their common length.
float Similarity(const eng::AudioClip& a, const eng::AudioClip& b) {
  size_t n = std::min(a.samples.size(), b.samples.size());
  double ab = 0, aa = 0, bb = 0;
  for (size_t i = 0; i < n; ++i) {
    ab += a.samples[i] * b.samples[i];
    aa += a.samples[i] * a.samples[i];
    bb += b.samples[i] * b.samples[i];
  }
  return aa > 0 && bb > 0 ? static_cast<float>(std::fabs(ab) / std::sqrt(aa * bb)) : 1.0f;
}

}  // namespace

TEST(SoundBank, DistinctClipsAtTheCommonPeak) {
  auto bank = ringsip::MakeSoundBank(44100);
  ASSERT_EQ(bank.size(), static_cast<size_t>(ringsip::kSoundCount));
  for (size_t i = 0; i < bank.size(); ++i) {
    SCOPED_TRACE(bank[i]->name);
    EXPECT_GT(bank[i]->length(), 0.03);
    EXPECT_LT(bank[i]->length(), 2.5);
    EXPECT_NEAR(Peak(*bank[i]), ringsip::kSoundPeak, 1e-4);
    for (float v : bank[i]->samples) ASSERT_TRUE(std::isfinite(v));
  }
  for (size_t i = 0; i < bank.size(); ++i)
    for (size_t j = i + 1; j < bank.size(); ++j)
      EXPECT_LT(Similarity(*bank[i], *bank[j]), 0.9f) << bank[i]->name << " vs " << bank[j]->name;
}

TEST(SoundBank, ThreeEffectsTogetherStayBelowClipping) {
  auto bank = ringsip::MakeSoundBank(44100);
  // the loudest case in play: the sip loop, a ring cleared and a gem at once
  const eng::AudioClip* parts[] = {bank[11].get(), bank[6].get(), bank[12].get()};
  size_t n = 0;
  for (auto* p : parts) n = std::max(n, p->samples.size());
  for (size_t i = 0; i < n; ++i) {
    float sum = 0;
    for (auto* p : parts) sum += i < p->samples.size() ? p->samples[i] : 0;
    ASSERT_LT(std::fabs(sum), 1.0f) << "at sample " << i;
  }
}

TEST(SoundBank, SipLoopHasNoSeam) {
  auto bank = ringsip::MakeSoundBank(44100);
  const auto& s = bank[11]->samples;
  ASSERT_GT(s.size(), 1000u);
  // the step from the last sample back to the first is no larger than an ordinary step
  float maxStep = 0;
  for (size_t i = 1; i < s.size(); ++i) maxStep = std::max(maxStep, std::fabs(s[i] - s[i - 1]));
  EXPECT_LE(std::fabs(s.front() - s.back()), maxStep * 1.5f);
}

TEST(SoundBank, SameClipsInTheirPlacesEveryRun) {
  // The clips are made side by side on several threads: each must still land in its own place
  // and come out the same to the sample.
  static const char* const kOrder[ringsip::kSoundCount] = {
      "click",      "cash_buy",   "failed",     "item_buy",   "jackpot", "levelclear", "lineclear",
      "use_bomb",   "use_item_1", "use_item_2", "use_item_3", "vantrel", "gem_get",    "press",
      "contact",    "count"};
  auto a = ringsip::MakeSoundBank(22050);
  auto b = ringsip::MakeSoundBank(22050);
  ASSERT_EQ(a.size(), static_cast<size_t>(ringsip::kSoundCount));
  for (size_t i = 0; i < a.size(); ++i) {
    EXPECT_EQ(a[i]->name, kOrder[i]);
    EXPECT_EQ(a[i]->samples, b[i]->samples) << a[i]->name;
  }
}
