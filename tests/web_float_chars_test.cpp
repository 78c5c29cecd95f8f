// The floating-point <charconv> that the WebAssembly build brings for emscripten's libc++: the
// same text as the desktop's std::to_chars and the same values and ends as its std::from_chars.
#include <gtest/gtest.h>

#include <charconv>
#include <cstring>
#include <random>
#include <string>

#include "platform/web/FloatChars.h"

namespace {

// The reference text: called without a format or precision, std::to_chars writes the fewest digits
// that read back to the same value. It adds no terminator, so the string ends at the returned
// pointer. Web takes the same steps with the web build's function, and the tests compare the two.
template <class Real>
std::string Std(Real v) {
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}
template <class Real>
std::string Web(Real v) {
  char buf[64];
  auto r = ringsip::web::ShortestToChars(buf, buf + sizeof buf, v);
  EXPECT_EQ(r.ec, std::errc());
  return std::string(buf, r.ptr);
}

TEST(WebFloatChars, ShortestTextIsTheStandardLibrarysForTheValuesOfASave) {
  const float table[] = {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, 0.1f, 1e6f, 1e7f, 123456.0f, 1234567.0f, 1e-5f, 1.5e-7f,
                         3.4028235e38f, 1.17549435e-38f, 1.4e-45f, 12345678.0f, 100.0f, 1e21f, 0.001f, 3.14159274f};
  for (float v : table) EXPECT_EQ(Web(v), Std(v)) << v;
  const double doubles[] = {0.0, 1.0, 0.1, 1e22, 1e-300, 123456789012345678.0, 5e-324, 2.5, 1e15, 1e16};
  for (double v : doubles) EXPECT_EQ(Web(v), Std(v)) << v;
  // The save's thousandths of floats as they come, and values all over the range by their bits.
  std::mt19937 gen(7);
  std::uniform_real_distribution<float> thousandths(-1e7f, 1e7f);
  std::uniform_int_distribution<uint32_t> bits;
  for (int i = 0; i < 50000; ++i) {
    const float f = std::floor(thousandths(gen));
    ASSERT_EQ(Web(f), Std(f)) << f;
    float any;
    const uint32_t b = bits(gen);
    // Random bits spread over all exponents, which a uniform draw of values would not. Infinities
    // and NaN come up too and are skipped.
    std::memcpy(&any, &b, sizeof any);
    if (std::isfinite(any)) {
      ASSERT_EQ(Web(any), Std(any)) << any;
    }
  }
}

TEST(WebFloatChars, TooSmallABufferIsRefusedAsTheStandardDoes) {
  // The text 1234.5 needs six characters and only three fit. The standard's answer is
  // value_too_large with ptr at the end of the buffer.
  char buf[3];
  auto r = ringsip::web::ShortestToChars(buf, buf + sizeof buf, 1234.5f);
  EXPECT_EQ(r.ec, std::errc::value_too_large);
  EXPECT_EQ(r.ptr, buf + sizeof buf);
}

TEST(WebFloatChars, ReadingStopsAndFailsWhereTheStandardLibrarysDoes) {
  const char* texts[] = {"1", "-2.5", "0.1", "1e10", "1E-3", "3.4e38", "1e39", "-1e400", "1e-50", ".5", "5.", "-.5e1",
                         "+1", " 1", "", "-", ".", "e5", "1e", "1e+", "2x", "0x1p3", "inf", "-Infinity", "nan",
                         "1.5.2", "12abc", "7e+2z"};
  for (const char* t : texts) {
    SCOPED_TRACE(t);
    const char* end = t + std::strlen(t);
    double a = -7, b = -7;
    auto sa = std::from_chars(t, end, a, std::chars_format::general);
    auto wa = ringsip::web::GeneralFromChars(t, end, b);
    EXPECT_EQ(wa.ec, sa.ec);
    // Offsets show how much text was taken: 12abc stops after 2 characters, and 1e after 1, since
    // an exponent without digits is not part of the number.
    EXPECT_EQ(wa.ptr - t, sa.ptr - t);
    if (sa.ec == std::errc()) {
      // NaN is unequal to itself, so two NaNs need their own check.
      EXPECT_TRUE(a == b || (std::isnan(a) && std::isnan(b)));
    }
    // Again as float, whose range is smaller: 1e39 fits a double but not a float.
    float fa = -7, fb = -7;
    auto sf = std::from_chars(t, end, fa, std::chars_format::general);
    auto wf = ringsip::web::GeneralFromChars(t, end, fb);
    EXPECT_EQ(wf.ec, sf.ec);
    EXPECT_EQ(wf.ptr - t, sf.ptr - t);
    if (sf.ec == std::errc()) {
      EXPECT_TRUE(fa == fb || (std::isnan(fa) && std::isnan(fb)));
    }
  }
}

}  // namespace
