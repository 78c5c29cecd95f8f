// The shipped string tables: every language must load to the full set of strings, in valid
// UTF-8, with the three number captions usable as format strings. The files are read
// directly, line by line the way the game reads them, so a table that would lose strings
// (an empty line in the middle, a stray carriage return) is caught here.
#include <gtest/gtest.h>

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/LangManager.h"

namespace {

constexpr int kStringCount = static_cast<int>(eStringIndex::Max);

// Ids of the strings the game formats with a number.
constexpr int kCoinPieces = 43;
constexpr int kGemPieces = 44;
constexpr int kDay = 45;
constexpr int kStage = static_cast<int>(eStringIndex::ResultStage);

bool IsFormatId(int id) {
  if (id == kCoinPieces || id == kGemPieces || id == kDay || id == kStage) return true;
  // The ad cards' count-downs and the achievements' lines with their number of steps.
  for (eStringIndex e : {eStringIndex::AdCloseIn, eStringIndex::AdRewardIn, eStringIndex::HowClearStages,
                         eStringIndex::HowClearTimed, eStringIndex::HowSpeedUps, eStringIndex::HowPowerUps,
                         eStringIndex::HowStopTimes, eStringIndex::HowBombs})
    if (id == static_cast<int>(e)) return true;
  return false;
}

// Strings the game puts on screen as they are (no line-break escape replaced).
bool IsUsedAsIs(int id) {
  switch (id) {
    case 29:  // Use
    case 30:  // Using
    case 32:  // MsgNoCoin
    case 33:  // MsgNoGem
    case 34:  // MsgBuyComplete
    case kCoinPieces:
    case kGemPieces:
    case kDay:
    case kStage:
      return true;
    default:
      return false;
  }
}

const char* const kTranslated[] = {"str_ko", "str_jp", "str_cn", "str_tw", "str_ru",
                                   "str_sp", "str_fr", "str_tr", "str_de", "str_id"};

std::filesystem::path LangDir() { return std::filesystem::path(RINGSIP_SOURCE_ASSETS) / "lang"; }

std::optional<std::string> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Strict UTF-8 check: no overlong forms, no surrogates, nothing above U+10FFFF.
// Returns the byte offset of the first bad sequence, or npos.
size_t FirstBadUtf8(const std::string& s) {
  size_t i = 0;
  while (i < s.size()) {
    const auto b0 = static_cast<unsigned char>(s[i]);
    int len = 0;
    uint32_t cp = 0;
    if (b0 < 0x80) {
      ++i;
      continue;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      len = 2;
      cp = b0 & 0x1F;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      len = 3;
      cp = b0 & 0x0F;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      len = 4;
      cp = b0 & 0x07;
    } else {
      return i;
    }
    if (i + len > s.size()) return i;
    for (int k = 1; k < len; ++k) {
      const auto b = static_cast<unsigned char>(s[i + k]);
      if ((b & 0xC0) != 0x80) return i;
      cp = (cp << 6) | (b & 0x3F);
    }
    if ((len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return i;
    i += len;
  }
  return std::string::npos;
}

struct SplitTable {
  std::vector<std::string> lines;  // the strings the game loads
  std::string dropped;             // text after the first empty line, which the game ignores
};

// Same line rules as the game: LF, CR or CRLF end a line; reading stops at the first empty
// line or at the end. A leading byte-order mark is skipped.
SplitTable Split(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  SplitTable t;
  size_t pos = 0;
  while (pos < text.size()) {
    size_t end = text.find_first_of("\r\n", pos);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(pos, end - pos);
    size_t next = end;
    if (next < text.size()) next += (text[next] == '\r' && next + 1 < text.size() && text[next + 1] == '\n') ? 2 : 1;
    if (line.empty()) {
      t.dropped = text.substr(next);
      break;
    }
    t.lines.push_back(std::move(line));
    pos = next;
  }
  return t;
}

// Composite-format scan: "{{" and "}}" are literal braces, "{n[,align][:format]}" is an item.
// Returns the item indices in order, or nullopt when a brace is unbalanced.
std::optional<std::vector<int>> FormatItems(const std::string& s) {
  std::vector<int> items;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '}') {
      if (i + 1 < s.size() && s[i + 1] == '}') {
        ++i;
        continue;
      }
      return std::nullopt;
    }
    if (s[i] != '{') continue;
    if (i + 1 < s.size() && s[i + 1] == '{') {
      ++i;
      continue;
    }
    const size_t close = s.find('}', i + 1);
    if (close == std::string::npos) return std::nullopt;
    const std::string body = s.substr(i + 1, close - i - 1);
    if (body.find('{') != std::string::npos) return std::nullopt;
    const std::string index = body.substr(0, body.find_first_of(",:"));
    if (index.empty() || !std::all_of(index.begin(), index.end(), [](char c) { return c >= '0' && c <= '9'; }))
      return std::nullopt;
    items.push_back(std::stoi(index));
    i = close;
  }
  return items;
}

bool StartsOrEndsWithSpace(const std::string& s) {
  static const char* const kSpaces[] = {" ", "\t", "\xC2\xA0", "\xE3\x80\x80"};  // incl. no-break, ideographic
  for (const char* sp : kSpaces) {
    const std::string w(sp);
    if (s.rfind(w, 0) == 0) return true;
    if (s.size() >= w.size() && s.compare(s.size() - w.size(), w.size(), w) == 0) return true;
  }
  return false;
}

// Everything wrong with one table's text, one message per fault.
std::vector<std::string> TextFaults(const std::string& bytes) {
  std::vector<std::string> faults;
  if (const size_t bad = FirstBadUtf8(bytes); bad != std::string::npos)
    return {"invalid UTF-8 at byte " + std::to_string(bad)};
  if (bytes.find("\xEF\xBB\xBF", 1) != std::string::npos) faults.push_back("byte-order mark inside the text");

  const SplitTable t = Split(bytes);
  if (static_cast<int>(t.lines.size()) != kStringCount)
    faults.push_back("loads " + std::to_string(t.lines.size()) + " strings, expected " + std::to_string(kStringCount));
  if (t.dropped.find_first_not_of("\r\n") != std::string::npos)
    faults.push_back("text after an empty line would never be loaded");

  for (size_t id = 0; id < t.lines.size(); ++id) {
    const std::string& s = t.lines[id];
    const std::string where = "id " + std::to_string(id) + " \"" + s + "\": ";
    if (StartsOrEndsWithSpace(s)) faults.push_back(where + "leading or trailing space");
    if (std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }))
      faults.push_back(where + "control character");
    for (size_t p = s.find('\\'); p != std::string::npos; p = s.find('\\', p + 2)) {
      if (p + 1 >= s.size() || s[p + 1] != 'n') faults.push_back(where + "backslash not followed by n");
    }
    if (IsUsedAsIs(static_cast<int>(id)) && s.find("\\n") != std::string::npos)
      faults.push_back(where + "shown as is, so a \\n escape would appear literally");

    if (IsFormatId(static_cast<int>(id))) {
      const auto items = FormatItems(s);
      if (!items) {
        faults.push_back(where + "unbalanced brace");
      } else if (*items != std::vector<int>{0} || s.find("{0}") == std::string::npos) {
        faults.push_back(where + "needs exactly one plain {0}");
      } else {
        try {
          const std::string shown = fmt::format(fmt::runtime(s), 1234);
          if (shown.find("1234") == std::string::npos) faults.push_back(where + "number missing after formatting");
        } catch (const fmt::format_error& e) {
          faults.push_back(where + "format error: " + e.what());
        }
      }
    } else if (s.find_first_of("{}") != std::string::npos) {
      faults.push_back(where + "braces in a string that is never formatted");
    }
  }
  return faults;
}

std::vector<std::string> TableFaults(const std::string& name) {
  const auto bytes = ReadBytes(LangDir() / name);
  if (!bytes) return {"missing file"};
  return TextFaults(*bytes);
}

std::string Join(const std::vector<std::string>& v) {
  std::ostringstream o;
  for (const auto& s : v) o << "\n  " << s;
  return o.str();
}

class LangTable : public ::testing::TestWithParam<const char*> {};

TEST_P(LangTable, LoadsAllStringsCleanly) {
  const auto faults = TableFaults(GetParam());
  EXPECT_TRUE(faults.empty()) << GetParam() << ":" << Join(faults);
}

INSTANTIATE_TEST_SUITE_P(Shipped, LangTable,
                         ::testing::Values("str", "str_ko", "str_jp", "str_cn", "str_tw", "str_ru", "str_sp",
                                           "str_fr", "str_tr", "str_de", "str_id"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

// Any other table dropped into the folder (a "str_en" fallback, a new language) obeys the
// same rules.
TEST(LangTables, EveryTableInTheFolderIsClean) {
  std::set<std::string> seen;
  for (const auto& entry : std::filesystem::directory_iterator(LangDir())) {
    const std::string name = entry.path().filename().string();
    if (!entry.is_regular_file() || name.rfind("str", 0) != 0) continue;
    seen.insert(name);
    const auto faults = TableFaults(name);
    EXPECT_TRUE(faults.empty()) << name << ":" << Join(faults);
  }
  EXPECT_TRUE(seen.count("str")) << "the base table is missing";
  EXPECT_GE(seen.size(), std::size(kTranslated) + 1);
}

// A table that is a copy of English (or mostly untranslated) still loads, so compare each
// with the base table: a few words such as "OK" or "Avatar" may be the same, most may not.
TEST(LangTables, TranslationsDifferFromEnglish) {
  const auto base = ReadBytes(LangDir() / "str");
  ASSERT_TRUE(base) << "base table missing";
  const auto english = Split(*base).lines;
  ASSERT_EQ(static_cast<int>(english.size()), kStringCount);
  for (const char* name : kTranslated) {
    const auto bytes = ReadBytes(LangDir() / name);
    ASSERT_TRUE(bytes) << name;
    const auto lines = Split(*bytes).lines;
    ASSERT_EQ(static_cast<int>(lines.size()), kStringCount) << name;
    std::vector<std::string> same;
    for (int id = 0; id < kStringCount; ++id) {
      if (lines[id] == english[id]) same.push_back(std::to_string(id) + " \"" + english[id] + "\"");
    }
    EXPECT_LE(same.size(), 6u) << name << " keeps too many English strings:" << Join(same);
  }
}

// The checks themselves, on small broken tables, so a fault in them cannot pass every file.
std::string TableWith(int changedId, const std::string& line) {
  std::string table;
  for (int id = 0; id < kStringCount; ++id) {
    const std::string plain = IsFormatId(id) ? "x {0}" : "s" + std::to_string(id);
    table += (id == changedId ? line : plain) + "\n";
  }
  return table;
}

TEST(LangTables, CheckerJudgesSingleStrings) {
  struct Case {
    const char* what;
    int id;
    std::string line;
    bool ok;
  };
  const Case cases[] = {
      {"plain format", kCoinPieces, "{0} coins", true},
      {"doubled literal braces", kCoinPieces, "{{{0}}} coins", true},
      {"alignment and format part", kDay, "Day {0,3:D}", false},  // not the plain {0}
      {"missing placeholder", kCoinPieces, "coins", false},
      {"placeholder twice", kGemPieces, "{0}/{0}", false},
      {"wrong index", kGemPieces, "{1} gems", false},
      {"lone open brace", kGemPieces, "{0} {gems", false},
      {"lone close brace", kGemPieces, "{0} gems}", false},
      {"brace in a plain string", 10, "Score {", false},
      {"doubled braces in a plain string", 10, "{{Score}}", false},
      {"line-break escape in a label", 35, "Enjoying?\\nRate us!", true},
      {"line-break escape in a string shown as is", 32, "Not enough\\ncoins.", false},
      {"line-break escape in a format string", kDay, "Day\\n{0}", false},
      {"other escape", 35, "Tab\\there", false},
      {"backslash at the end", 35, "Rate us\\", false},
      {"trailing space", 3, "Home ", false},
      {"leading no-break space", 3, "\xC2\xA0Home", false},
      {"trailing ideographic space", 3, "ホーム\xE3\x80\x80", false},
      {"no-break space inside", 15, "Quitter\xC2\xA0?", true},
      {"tab inside", 15, "Quit\tnow?", false},
      {"multi-byte text", 15, "ゲームを終了しますか？", true},
  };
  for (const Case& c : cases) {
    const auto faults = TextFaults(TableWith(c.id, c.line));
    EXPECT_EQ(faults.empty(), c.ok) << c.what << ":" << Join(faults);
  }
}

TEST(LangTables, CheckerJudgesWholeFiles) {
  const std::string good = TableWith(-1, "");
  std::string crlf;
  for (char ch : good) crlf += ch == '\n' ? std::string("\r\n") : std::string(1, ch);
  std::string cr = good;
  std::replace(cr.begin(), cr.end(), '\n', '\r');
  std::string gap = good;
  gap.insert(gap.find("s20\n"), "\n");  // an empty line before id 20 cuts the table there
  struct Case {
    const char* what;
    std::string text;
    bool ok;
  };
  const Case cases[] = {
      {"every line ending in a line feed", good, true},
      {"no line feed after the last line", good.substr(0, good.size() - 1), true},
      {"one trailing empty line", good + "\n", true},
      {"CRLF line ends", crlf, true},
      {"CR line ends", cr, true},
      {"leading byte-order mark", "\xEF\xBB\xBF" + good, true},
      {"byte-order mark later on", good.substr(0, 4) + "\xEF\xBB\xBF" + good.substr(4), false},
      {"an empty line in the middle", gap, false},
      {"the last lines missing", good.substr(0, good.rfind("x {0}\n")), false},
      {"one line too many", good + "extra\n", false},
      {"bad UTF-8 byte", "\xFF" + good, false},
      {"overlong encoding", "\xC0\xAF" + good, false},
      {"encoded surrogate", "\xED\xA0\x80" + good, false},
      {"cut multi-byte sequence", good + "\xE3\x81", false},
  };
  for (const Case& c : cases) {
    const auto faults = TextFaults(c.text);
    EXPECT_EQ(faults.empty(), c.ok) << c.what << ":" << Join(faults);
  }
}

}  // namespace
