// A library put in front of SQLite with LD_PRELOAD to kill the game right after one write, as a
// power switch or the system's out-of-memory killer would, and to record what the game committed.
//
//   RINGSIP_KILL_DB=NAME            the file name (without folder) of the save the writes are counted on
//   RINGSIP_KILL_AFTER_WRITE=N      SIGKILL right after the Nth write statement on it returns (from 1)
//   RINGSIP_KILL_RECORD=FILE        appends one line per write: "write N open" inside a transaction,
//                                   "write N commit" when it committed, then "state N ROWS": the whole
//                                   prefs table as it now stands in the file
//
// A write statement is every statement that changes the database (INSERT, DELETE, CREATE, ...)
// and every COMMIT. A state is written as kill_state.h says.
#include <dlfcn.h>
#include <signal.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "kill_state.h"

namespace {

using StepFn = int (*)(sqlite3_stmt*);
using ExecFn = int (*)(sqlite3*, const char*, int (*)(void*, int, char**, char**), void*, char**);

thread_local int t_inside = 0;  // our own statements and those run by sqlite3_exec are not counted again

struct Config {
  std::string db;
  long killAfter = 0;
  FILE* record = nullptr;
  long writes = 0;
  Config() {
    if (const char* v = std::getenv("RINGSIP_KILL_DB")) db = v;
    if (const char* v = std::getenv("RINGSIP_KILL_AFTER_WRITE")) killAfter = std::strtol(v, nullptr, 10);
    if (const char* v = std::getenv("RINGSIP_KILL_RECORD")) record = std::fopen(v, "a");
  }
};

Config& Conf() {
  static Config c;
  return c;
}

StepFn RealStep() {
  static StepFn f = reinterpret_cast<StepFn>(dlsym(RTLD_NEXT, "sqlite3_step"));
  return f;
}
ExecFn RealExec() {
  static ExecFn f = reinterpret_cast<ExecFn>(dlsym(RTLD_NEXT, "sqlite3_exec"));
  return f;
}

bool OnSave(sqlite3* db) {
  const Config& c = Conf();
  if (c.db.empty() || !db) return false;
  const char* file = sqlite3_db_filename(db, "main");
  if (!file) return false;
  const size_t n = std::strlen(file);
  if (n < c.db.size() || std::strcmp(file + n - c.db.size(), c.db.c_str()) != 0) return false;
  return n == c.db.size() || file[n - c.db.size() - 1] == '/';
}

bool StartsWith(const char* sql, const char* word) {
  while (*sql == ' ' || *sql == '\n' || *sql == '\t') ++sql;
  return strncasecmp(sql, word, std::strlen(word)) == 0;
}

bool IsWrite(sqlite3_stmt* s) {
  const char* sql = sqlite3_sql(s);
  if (sql && (StartsWith(sql, "COMMIT") || StartsWith(sql, "END"))) return true;
  if (sql && StartsWith(sql, "PRAGMA")) return false;  // journal and sync settings, checks
  return sqlite3_stmt_readonly(s) == 0;
}

void RecordState(sqlite3* db, long n) {
  ++t_inside;
  sqlite3_stmt* q = nullptr;
  std::string line = "state " + std::to_string(n) + " ";
  if (sqlite3_prepare_v2(db, killstate::kSelect, -1, &q, nullptr) == SQLITE_OK)
    line += killstate::Rows(q, [](sqlite3_stmt* s) { return RealStep()(s); });
  sqlite3_finalize(q);
  --t_inside;
  line += '\n';
  std::fputs(line.c_str(), Conf().record);
}

void Counted(sqlite3* db) {
  Config& c = Conf();
  const long n = ++c.writes;
  if (c.record) {
    const bool committed = sqlite3_get_autocommit(db) != 0;
    std::fprintf(c.record, "write %ld %s\n", n, committed ? "commit" : "open");
    if (committed) RecordState(db, n);
    std::fflush(c.record);
  }
  if (c.killAfter > 0 && n >= c.killAfter) {
    ::kill(::getpid(), SIGKILL);
    ::pause();
  }
}

}  // namespace

extern "C" int sqlite3_step(sqlite3_stmt* s) {
  const int rc = RealStep()(s);
  if (t_inside == 0 && (rc == SQLITE_DONE || rc == SQLITE_ROW) && s && OnSave(sqlite3_db_handle(s)) && IsWrite(s))
    Counted(sqlite3_db_handle(s));
  return rc;
}

extern "C" int sqlite3_exec(sqlite3* db, const char* sql, int (*cb)(void*, int, char**, char**), void* arg,
                            char** err) {
  if (t_inside > 0 || !OnSave(db) || !sql || StartsWith(sql, "PRAGMA") || StartsWith(sql, "SELECT"))
    return RealExec()(db, sql, cb, arg, err);
  ++t_inside;
  const int rc = RealExec()(db, sql, cb, arg, err);
  --t_inside;
  if (rc == SQLITE_OK) Counted(db);
  return rc;
}
