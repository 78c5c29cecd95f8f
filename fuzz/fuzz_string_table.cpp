// Feeds arbitrary bytes to the string tables' reader as the text of one table, then puts a
// number into every line the way labels do. A table read must hold no line break and no empty
// line, and lose nothing before its first empty line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/LangManager.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::Bytes in(data, size);
  const int64_t number = in.Take<int64_t>();
  const std::string_view text = in.Rest();

  std::vector<std::string> lines;
  LangManager::ReadTable(text, lines);

  std::string_view body = text;
  if (body.substr(0, 3) == "\xEF\xBB\xBF") body.remove_prefix(3);
  size_t kept = 0;  // the bytes of the table the lines stand for, with one break after each
  for (const std::string& line : lines) {
    FUZZ_CHECK(!line.empty());
    FUZZ_CHECK(line.find_first_of("\r\n") == std::string::npos);
    FUZZ_CHECK(body.substr(kept, line.size()) == line);
    kept += line.size();
    if (body.substr(kept, 2) == "\r\n") kept += 2;
    else if (kept < body.size()) ++kept;
  }
  // What follows the last line is nothing, or an empty line that ends the table.
  FUZZ_CHECK(kept >= body.size() || body[kept] == '\r' || body[kept] == '\n');

  for (std::string& line : lines) {
    const std::string before = line;
    const size_t at = before.find("{0}");
    const bool replaced = ReplaceNumber(line, number);
    FUZZ_CHECK(replaced == (at != std::string::npos));
    if (!replaced) {
      FUZZ_CHECK(line == before);
      continue;
    }
    const std::string digits = std::to_string(number);
    FUZZ_CHECK(line == before.substr(0, at) + digits + before.substr(at + 3));
  }
  return 0;
}
