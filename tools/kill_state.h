#pragma once
// How the kill tests write down the prefs table of a save: one line of rows sorted by key, each
// "key\x1fkind\x1fvalue" (the value as SQLite quotes it: 12, 1.5, 'text'), joined by \x1e, with
// backslashes, line breaks and the two separators escaped. The hook that records what the game
// committed and the checker that reads a killed save write it alike, so equal text is an equal table.
#include <sqlite3.h>

#include <string>

namespace killstate {

inline void Escape(std::string& out, const unsigned char* t, int n) {
  for (int i = 0; i < n; ++i) {
    const char ch = static_cast<char>(t[i]);
    if (ch == '\\') out += "\\\\";
    else if (ch == '\n') out += "\\n";
    else if (ch == '\x1e') out += "\\x1e";
    else if (ch == '\x1f') out += "\\x1f";
    else out += ch;
  }
}

inline const char* kSelect = "SELECT key, kind, quote(value) FROM prefs ORDER BY key";

// Steps `q` (prepared from kSelect) to its end and returns the rows as one line.
template <class Step>
std::string Rows(sqlite3_stmt* q, Step step) {
  std::string line;
  bool first = true;
  while (step(q) == SQLITE_ROW) {
    if (!first) line += '\x1e';
    first = false;
    Escape(line, sqlite3_column_text(q, 0), sqlite3_column_bytes(q, 0));
    line += '\x1f';
    line += std::to_string(sqlite3_column_int(q, 1));
    line += '\x1f';
    Escape(line, sqlite3_column_text(q, 2), sqlite3_column_bytes(q, 2));
  }
  return line;
}

}  // namespace killstate
