// Typed reads out of parsed answers: the three number kinds, the fallbacks for every other kind,
// string parsing and rounding, member lookups that miss, and text that is not JSON.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

#include "services/JsonReader.h"

namespace {

using nlohmann::json;
using Kind = JsonReader::eKind;

// Runs tables of small JSON texts through the reader's static conversions and compares each result
// with the expected value or fallback. This helper turns a text into a value and reports a failure
// if the reader gives a reason, so it suits valid JSON only; the test for bad texts calls the
// reader directly. Conversions are tried on a bare value, on a member of a wrapping object, or
// both, which covers the two ways of calling them. The tests share no state and can run in any
// order.
json Parse(const std::string& text) {
  std::string err;
  json j = JsonReader::GetJsonData(text, &err);
  EXPECT_EQ(err, "") << text;
  return j;
}

TEST(JsonReaderKind, NumbersFallIntoThirtyTwoBitSixtyFourBitOrDouble) {
  struct Case {
    const char* text;
    Kind kind;
  };
  const Case cases[] = {
      {"0", Kind::Int},
      {"2147483647", Kind::Int},
      {"-2147483648", Kind::Int},
      {"2147483648", Kind::Long},
      {"-2147483649", Kind::Long},
      {"9223372036854775807", Kind::Long},
      {"-9223372036854775808", Kind::Long},
      {"9223372036854775808", Kind::Double},  // past 64 signed bits
      {"1.0", Kind::Double},
      {"1e3", Kind::Double},
      {"-0.5", Kind::Double},
      {"\"12\"", Kind::String},
      {"true", Kind::Boolean},
      {"null", Kind::None},
      {"{}", Kind::Object},
      {"[]", Kind::Array},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonReader::Kind(Parse(c.text)), c.kind);
  }
}

// Integers and doubles leave the range differently: an integer keeps its low 32 bits, so
// 0x180000000 becomes 0x80000000, which is -2147483648, while a double is cut toward zero and
// stops at the nearest limit. A string must be one whole integer that fits, apart from outer
// spaces and a single sign; otherwise the result is 0, never a partial number.
TEST(JsonReaderToInt, EachKindAsTheTableSays) {
  struct Case {
    const char* text;
    int expected;
  };
  const Case cases[] = {
      {"null", 0},
      {"42", 42},
      {"-7", -7},
      {"4294967301", 5},              // 2^32 + 5: the low 32 bits
      {"-4294967297", -1},            // -(2^32 + 1): low 32 bits are all ones
      {"6442450944", -2147483648},    // 0x180000000
      {"3.99", 3},                    // toward zero
      {"-3.99", -3},
      {"1e300", 2147483647},          // stops at the end of the range
      {"-1e300", -2147483648},
      {"\"123\"", 123},
      {"\" -45 \"", -45},
      {"\"+6\"", 6},
      {"\"12abc\"", 0},
      {"\"1.5\"", 0},
      {"\"2147483648\"", 0},          // does not fit
      {"\"\"", 0},
      {"\"+-5\"", 0},
      {"true", 0},
      {"[1]", 0},
      {"{\"a\": 1}", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonReader::ToInt(Parse(c.text)), c.expected);
  }
}

// One step past the 64-bit maximum gives 0 when it comes as a string, whereas a number too large
// for the range, such as 1e30, stops at the maximum.
TEST(JsonReaderToLong, EachKindAsTheTableSays) {
  struct Case {
    const char* text;
    int64_t expected;
  };
  const Case cases[] = {
      {"null", 0},
      {"42", 42},
      {"4294967301", 4294967301LL},
      {"-9223372036854775808", std::numeric_limits<int64_t>::min()},
      {"-2.75", -2},
      {"1e30", std::numeric_limits<int64_t>::max()},
      {"\"9223372036854775807\"", std::numeric_limits<int64_t>::max()},
      {"\"9223372036854775808\"", 0},
      {"\" 77\"", 77},
      {"\"7x\"", 0},
      {"false", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Wrapped in an object so that the lookup by member name is exercised along with the
    // conversion.
    json obj = {{"v", Parse(c.text)}};
    EXPECT_EQ(JsonReader::ToLong(obj, "v"), c.expected);
  }
}

TEST(JsonReaderToFloat, NumbersAsTheyAreStringsRounded) {
  struct Case {
    const char* text;
    int decimals;  // -1: the one-decimal form
    float expected;
  };
  // Only strings are rounded. "2.25" to one place scales to 22.5, a tie that goes to the even 22
  // and gives 2.2; "0.75" scales to 7.5 and goes to 8, giving 0.8. Infinity and not-a-number
  // spelled as strings count as unreadable and give 0.
  const Case cases[] = {
      {"2.25", -1, 2.25f},        // a number is not rounded
      {"\"2.25\"", -1, 2.2f},     // ties to even at one decimal place
      {"\"2.35\"", -1, 2.4f},
      {"\"-2.25\"", -1, -2.2f},
      {"\"3.14159\"", 2, 3.14f},
      {"\"2.5\"", 0, 2.0f},
      {"\"3.5\"", 0, 4.0f},
      {"\"1e2\"", 1, 100.0f},
      {"\" +0.75 \"", 1, 0.8f},
      {"\"abc\"", 1, 0.0f},
      {"\"inf\"", 1, 0.0f},
      {"\"nan\"", 1, 0.0f},
      {"\"1.5x\"", 1, 0.0f},
      {"7", -1, 7.0f},
      {"5000000000", -1, 5e9f},
      {"3.14159", 2, 3.14159f},   // a number ignores the decimals
      {"null", -1, 0.0f},
      {"true", -1, 0.0f},
      {"[2.5]", -1, 0.0f},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " decimals " + std::to_string(c.decimals));
    json v = Parse(c.text);
    // A negative count picks the overload without a decimals argument; it is never passed on as a
    // number of places.
    float got = c.decimals < 0 ? JsonReader::ToFloat(v) : JsonReader::ToFloat(v, c.decimals);
    EXPECT_FLOAT_EQ(got, c.expected);
    if (c.decimals < 0) {
      EXPECT_FLOAT_EQ(JsonReader::ToFloat(json{{"m", v}}, "m"), c.expected);
    }
  }
}

// Anything but a boolean follows the integer conversion: 0.5 is cut to 0 and is false, -1.5 is cut
// to -1 and is true. The string "true" is not an integer, so it gives 0 and is false.
TEST(JsonReaderToBool, BooleansThemselvesOtherwiseANonZeroInt) {
  struct Case {
    const char* text;
    bool expected;
  };
  const Case cases[] = {
      {"true", true}, {"false", false}, {"2", true},       {"0", false},       {"0.5", false},
      {"-1.5", true}, {"\"1\"", true},  {"\"true\"", false}, {"null", false}, {"{}", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonReader::ToBool(json{{"b", Parse(c.text)}}, "b"), c.expected);
  }
}

TEST(JsonReaderToString, NoValueIsEmptyStringsTheirTextOthersTheirJson) {
  json data = Parse(R"({"s": "héllo", "i": 5, "d": 2.25, "b": true, "n": null, "o": {"k": [1, "x"]}})");
  EXPECT_EQ(JsonReader::ToString(data, "s"), "héllo");
  EXPECT_EQ(JsonReader::ToString(data, "i"), "5");
  EXPECT_EQ(JsonReader::ToString(data, "d"), "2.25");
  EXPECT_EQ(JsonReader::ToString(data, "b"), "true");
  EXPECT_EQ(JsonReader::ToString(data, "n"), "");
  // The object is written out anew in compact form, so the spaces of the source text are gone.
  EXPECT_EQ(JsonReader::ToString(data, "o"), R"({"k":[1,"x"]})");
  EXPECT_EQ(JsonReader::ToString(json()), "");
}

TEST(JsonReaderLookups, MissingMembersAndNonObjectsGiveTheFallbacks) {
  json data = Parse(R"({"present": 3, "nul": null})");
  // A keyed read on a value that is not an object throws in nlohmann::json; the reader has to give
  // its fallbacks for these instead.
  const json notObjects[] = {json(), json(3), json("text"), json::array({1, 2})};
  EXPECT_EQ(JsonReader::ToInt(data, "absent"), 0);
  EXPECT_EQ(JsonReader::ToLong(data, "absent"), 0);
  EXPECT_EQ(JsonReader::ToFloat(data, "absent"), 0.0f);
  EXPECT_FALSE(JsonReader::ToBool(data, "absent"));
  EXPECT_EQ(JsonReader::ToString(data, "absent"), "");
  for (const auto& v : notObjects) {
    SCOPED_TRACE(v.dump());
    EXPECT_EQ(JsonReader::ToInt(v, "present"), 0);
    EXPECT_EQ(JsonReader::ToString(v, "present"), "");
    EXPECT_FALSE(JsonReader::ContainsKey(v, "present"));
    EXPECT_EQ(JsonReader::ToDateTime(v, "present"), JsonReader::MinDateTime());
  }
}

// Presence is not truthiness: zero, an empty string and an empty object all count as present,
// while a null member is treated like an absent one.
TEST(JsonReaderLookups, ContainsKeyOnlyForAPresentNonNullMember) {
  json data = Parse(R"({"zero": 0, "empty": "", "nul": null, "obj": {}})");
  EXPECT_TRUE(JsonReader::ContainsKey(data, "zero"));
  EXPECT_TRUE(JsonReader::ContainsKey(data, "empty"));
  EXPECT_TRUE(JsonReader::ContainsKey(data, "obj"));
  EXPECT_FALSE(JsonReader::ContainsKey(data, "nul"));
  EXPECT_FALSE(JsonReader::ContainsKey(data, "absent"));
}

// The date and time may be joined by a space or a T, and missing seconds or a missing time count
// as zero. February 30 has the right shape but is no calendar day, so it falls back, as does a
// date written as a number.
TEST(JsonReaderToDateTime, ReadsDatesAndFallsBackToTheEarliest) {
  struct Case {
    const char* text;
    eng::DateTime expected;
  };
  const Case cases[] = {
      {"\"2016-05-04 13:07:09\"", {2016, 5, 4, 13, 7, 9}},
      {"\"2016-05-04T13:07\"", {2016, 5, 4, 13, 7, 0}},
      {"\"2016-05-04\"", {2016, 5, 4, 0, 0, 0}},
      {"\"2016-02-30\"", JsonReader::MinDateTime()},
      {"\"yesterday\"", JsonReader::MinDateTime()},
      {"20160504", JsonReader::MinDateTime()},
      {"null", JsonReader::MinDateTime()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(JsonReader::ToDateTime(json{{"t", Parse(c.text)}}, "t"), c.expected);
  }
}

TEST(JsonReaderGetJsonData, TextThatIsNotJsonGivesNoValueAndAReason) {
  // The balanced brackets one level past the limit are well-formed JSON, so only the depth limit
  // can refuse them. The million open brackets must likewise end in an ordinary failure.
  const std::string bad[] = {"", "{", "not json", "{\"a\": 1,}", "[1, 2", "\"unterminated", "{\"a\": 1} trailing",
                             std::string(JsonReader::MaxDepth + 1, '[') + std::string(JsonReader::MaxDepth + 1, ']'),
                             std::string(1000000, '[')};
  for (const auto& text : bad) {
    // Cut short so that the million-character text does not flood a failure report.
    SCOPED_TRACE(text.substr(0, 40));
    std::string err;
    json j = JsonReader::GetJsonData(text, &err);
    EXPECT_TRUE(j.is_null());
    EXPECT_FALSE(err.empty());
    // An empty string is found in every message, and a lone brace could turn up in one by chance,
    // so those two texts are left out of this check.
    if (text.size() >= 4) {
      EXPECT_EQ(err.find(text.substr(0, 4)), std::string::npos) << "quotes the text: " << err;
    }
  }
  // Exactly as deep as allowed still reads; brackets inside strings do not count.
  std::string deepest = std::string(JsonReader::MaxDepth, '[') + std::string(JsonReader::MaxDepth, ']');
  EXPECT_EQ(JsonReader::Kind(Parse(deepest)), Kind::Array);
  // The escaped quote after the brackets belongs to the string, so the value read back is 1000
  // brackets followed by one quote.
  EXPECT_EQ(JsonReader::ToString(Parse("{\"s\": \"" + std::string(1000, '[') + "\\\"\"}"), "s"),
            std::string(1000, '[') + "\"");
}

// 0.125 and 0.375 are exact in binary, so they are true ties: 12.5 goes down to 12 and 37.5 up to
// 38. At 1e17 neighbouring doubles are 16 apart, so there are no decimal places left to round.
TEST(JsonReaderRounding, TiesGoToEvenAtEveryPlace) {
  EXPECT_DOUBLE_EQ(JsonReader::RoundToEven(0.125, 2), 0.12);
  EXPECT_DOUBLE_EQ(JsonReader::RoundToEven(0.375, 2), 0.38);
  EXPECT_DOUBLE_EQ(JsonReader::RoundToEven(-1.5, 0), -2.0);
  EXPECT_DOUBLE_EQ(JsonReader::RoundToEven(1.23456, -3), 1.0);   // fewer than 0 places counts as 0
  EXPECT_DOUBLE_EQ(JsonReader::RoundToEven(1e17 + 0.0, 2), 1e17);  // too large to round: kept
}

}  // namespace
