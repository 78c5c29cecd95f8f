/*
 * Reads the stage list either from numbered texts, one stage each, or from a single table with one
 * stage per line. Both ways split the text with SplitStageValues and let StageInfo::Load check the
 * values. Reading stops at the first invalid stage, so the result is an unbroken run from the
 * first stage on and list positions keep matching the stage order. The split values are views into
 * the loaded text, which must outlive their use.
 */
#include "stage/StageLoader.h"

#include <cstdio>
#include <optional>
#include <string>

#include <fmt/format.h>

#include "engine/Log.h"
#include "engine/Resources.h"

namespace {

constexpr int kMaxStageFiles = 999;
constexpr std::string_view kTableName = "table/stage_info";

std::string_view StripBom(std::string_view text) {
  // A UTF-8 byte order mark would otherwise stick to the first value, or hide a '#' at the start
  // of the table.
  if (text.size() >= 3 && static_cast<unsigned char>(text[0]) == 0xEF &&
      static_cast<unsigned char>(text[1]) == 0xBB && static_cast<unsigned char>(text[2]) == 0xBF) {
    text.remove_prefix(3);
  }
  return text;
}

struct SeparatorTable {
  bool at[256] = {};
  constexpr SeparatorTable() { at[static_cast<unsigned char>(',')] = at['\t'] = at['\r'] = at['\n'] = true; }
};
constexpr SeparatorTable kSeparators;

// The cast keeps bytes above 0x7F from becoming negative indexes where char is signed.
inline bool IsValueSeparator(char c) { return kSeparators.at[static_cast<unsigned char>(c)]; }

// Hands out the lines of a text; a line ends at LF, CR or CR LF. The end of the text ends the
// last line; a text that ends with a line break has no empty line behind it.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}
  bool Next(std::string_view& line) {
    if (pos_ >= text_.size()) return false;
    size_t end = pos_;
    while (end < text_.size() && text_[end] != '\n' && text_[end] != '\r') ++end;
    line = text_.substr(pos_, end - pos_);
    pos_ = end;
    if (pos_ < text_.size()) {
      // CR LF has to count as one break; otherwise each such line would be followed by an empty
      // one, which ends the table in ParseStageTable.
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    ++number_;
    return true;
  }
  int number() const { return number_; }  // 1-based number of the line last handed out

 private:
  std::string_view text_;
  size_t pos_ = 0;
  int number_ = 0;
};

}  // namespace

// Empty values are kept because stages are read by position: "1,,3" gives "1", "" and "3". The
// result has one value more than there are separators, so even an empty text yields one empty
// value.
void SplitStageValues(std::string_view text, std::vector<std::string_view>& out) {
  out.clear();
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (IsValueSeparator(text[i])) {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  }
  out.push_back(text.substr(start));
}

bool ParseStageText(std::string_view text, StageInfo& stage, std::vector<std::string_view>& scratch) {
  // Line breaks separate values too, so a closing line break just adds an empty value at the end.
  // After eleven values it lands on SpecialInfo, which may be blank.
  SplitStageValues(StripBom(text), scratch);
  return stage.Load(scratch);
}

int LoadStagesSeparate(std::vector<StageInfo>& out) {
  out.clear();
  std::vector<std::string_view> values;
  values.reserve(16);
  for (int n = 1; n <= kMaxStageFiles; ++n) {
    char name[16];
    std::snprintf(name, sizeof name, "level/%03d", n);
    std::optional<std::string> text = eng::Resources::LoadText(name);
    // The first missing number ends the list; texts numbered after a gap are not loaded.
    if (!text) break;
    StageInfo stage;
    if (!ParseStageText(*text, stage, values)) {
      eng::Log::Warning(fmt::format("Stage {} is invalid, stages stop before it: {}", name, stage.LoadError()));
      break;
    }
    out.push_back(std::move(stage));
  }
  return static_cast<int>(out.size());
}

int ParseStageTable(std::string_view text, std::vector<StageInfo>& out, std::string_view source) {
  out.clear();
  LineReader reader(StripBom(text));
  std::string_view line;
  bool header = false;
  while (reader.Next(line)) {
    // Lines before the first one starting with '#' are passed over, whatever they hold.
    if (!line.empty() && line.front() == '#') {
      header = true;
      break;
    }
  }
  if (!header) {
    eng::Log::Warning(fmt::format("{} has no '#' header line, no stages read", source));
    return 0;
  }
  std::vector<std::string_view> values;
  values.reserve(16);
  while (reader.Next(line)) {
    // An empty line closes the table, so rows below it are not read, while further '#' lines are
    // skipped.
    if (line.empty()) break;
    if (line.front() == '#') continue;
    SplitStageValues(line, values);
    StageInfo stage;
    if (!stage.Load(values)) {
      eng::Log::Warning(fmt::format("Stage at {} line {} is invalid, stages stop before it: {}", source,
                                    reader.number(), stage.LoadError()));
      break;
    }
    out.push_back(std::move(stage));
  }
  return static_cast<int>(out.size());
}

int LoadStagesMerged(std::vector<StageInfo>& out) {
  out.clear();
  std::optional<std::string> text = eng::Resources::LoadText(kTableName);
  if (!text) {
    eng::Log::Error("Load Error : stage");
    return 0;
  }
  return ParseStageTable(*text, out, kTableName);
}
