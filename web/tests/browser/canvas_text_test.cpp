// The page's text cache on the browser's canvas text: a full cache that keeps taking new lines (a
// score counting up, a timer) holds only the coverage of the lines it keeps, and a line dropped
// and asked for again is drawn as it was the first time.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/browser/CanvasText.h"

namespace {

std::vector<uint8_t> Bytes(const ringsip::soft::LineCoverage& c) {
  return c.alpha ? std::vector<uint8_t>(c.alpha, c.alpha + static_cast<size_t>(c.pitch) * c.h) : std::vector<uint8_t>{};
}

TEST(CanvasTextCache, AFullCacheHoldsOnlyTheCoverageOfTheLinesItKeeps) {
  constexpr size_t kSlots = 8;
  constexpr int kPx = 40;
  ringsip::web::CanvasText text(kSlots);
  if (!text.usable()) GTEST_SKIP() << "this browser draws no canvas text";
  // Long lines fill every slot first.
  const std::string wide = "The quick brown fox jumps over the lazy dog, again and again";
  for (size_t i = 0; i < kSlots; ++i) ASSERT_NE(text.Cover(wide + std::to_string(i), kPx, 0).alpha, nullptr);
  const size_t full = text.coverBytes();
  const std::vector<uint8_t> first = Bytes(text.Cover("42", kPx, 0));
  ASSERT_FALSE(first.empty());
  // Then short numbers, many more than the cache holds, each once.
  size_t most = 0;
  for (int n = 100; n < 160; ++n) {
    const ringsip::soft::LineCoverage c = text.Cover(std::to_string(n), kPx, 0);
    ASSERT_NE(c.alpha, nullptr) << n;
    most = std::max(most, static_cast<size_t>(c.pitch) * c.h);
  }
  EXPECT_EQ(text.cached(), kSlots);
  EXPECT_LE(text.coverBytes(), kSlots * most) << "the long lines' coverage is still held (" << full << " bytes then)";
  // "42" was dropped long ago: drawn again, it is the same.
  EXPECT_EQ(Bytes(text.Cover("42", kPx, 0)), first);
}

}  // namespace
