#include "engine/SqlitePrefStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <map>
#if __has_include(<memory_resource>)
#include <memory_resource>
#define RINGSIP_PREF_POOL 1
#endif
#include <sys/stat.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"

namespace eng {
namespace {

using Value = std::variant<int, float, std::string>;

bool SameValue(const Value& a, const Value& b) {
  if (a.index() != b.index()) return false;
  if (auto* fa = std::get_if<float>(&a)) return std::memcmp(fa, &std::get<float>(b), sizeof(float)) == 0;
  return a == b;
}

// ReadOnly: a sound file that this process cannot write.
enum class Check { Ok, Damaged, Failed, ReadOnly };

struct Stmt {
  sqlite3_stmt* s = nullptr;
  ~Stmt() { sqlite3_finalize(s); }
};

std::string Errmsg(sqlite3* db, int rc) {
  std::string m = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
  return m + " (code " + std::to_string(rc) + ")";
}

// What the file's own bytes cause. Our statements are fixed and valid, so a plain SQL error on
// them comes from the file too (a header naming a schema format no SQLite knows, say).
bool IsDamage(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_ERROR ||
         primary == SQLITE_FORMAT || primary == SQLITE_TOOBIG || primary == SQLITE_MISMATCH;
}

bool Exists(const std::string& p) {
  struct stat st {};
  return ::lstat(p.c_str(), &st) == 0;
}

// Runs one statement; the text of column `col` of every row goes to `rows`.
int Run(sqlite3* db, const char* sql, int col, std::vector<std::string>* rows) {
  Stmt st;
  int rc = sqlite3_prepare_v2(db, sql, -1, &st.s, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(st.s)) == SQLITE_ROW)
    if (rows) {
      const unsigned char* t = sqlite3_column_text(st.s, col);
      rows->push_back(t ? reinterpret_cast<const char*>(t) : "");
    }
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// The file's name as an SQLite URI ("file:" with the characters that mean something there escaped).
std::string FileUri(const std::string& path, const char* query) {
  std::string uri = "file:";
  for (char c : path) {
    if (c == '%' || c == '?' || c == '#') {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%%%02X", static_cast<unsigned char>(c));
      uri += buf;
    } else {
      uri += c;
    }
  }
  return uri + "?" + query;
}

constexpr char kMagic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f', 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};

bool HasLogContent(const std::string& path) {
  struct stat st {};
  return ::stat((path + "-wal").c_str(), &st) == 0 && st.st_size > 0;
}

// A read-only connection that can read the file. A file in WAL mode needs its shared-memory file
// beside it; in a folder where that cannot be made, the file is read as it stands (immutable),
// which is only right when it has no log that holds commits.
int OpenForReading(const std::string& path, sqlite3** db) {
  int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READONLY, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(*db, 1);
    sqlite3_busy_timeout(*db, 2000);
    rc = sqlite3_exec(*db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) return rc;
  }
  const int primary = rc & 0xff;
  if ((primary != SQLITE_READONLY && primary != SQLITE_CANTOPEN) || HasLogContent(path)) return rc;
  sqlite3_close_v2(*db);
  *db = nullptr;
  rc = sqlite3_open_v2(FileUri(path, "immutable=1").c_str(), db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(*db, 1);
    rc = sqlite3_exec(*db, "PRAGMA schema_version", nullptr, nullptr, nullptr);
  }
  return rc;
}

Check CheckContent(sqlite3* db, const std::string& path, std::string* reason);

// Looks at an existing file without writing to it (a read-write connection would replay or drop
// a log that belongs to a damaged file): the header, the database's own check, and our table.
Check Inspect(const std::string& path, off_t size, std::string* reason) {
  char head[16] = {};
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) {
    *reason = "cannot read " + path + ": " + std::strerror(errno);
    return Check::Failed;
  }
  const size_t got = std::fread(head, 1, sizeof head, f);
  std::fclose(f);
  if (size < 100 || got != sizeof head || std::memcmp(head, kMagic, sizeof head) != 0) {
    *reason = "not a database";
    return Check::Damaged;
  }

  sqlite3* db = nullptr;
  int rc = OpenForReading(path, &db);
  struct Closer {
    sqlite3* db;
    ~Closer() { sqlite3_close_v2(db); }
  } closer{db};
  if (rc != SQLITE_OK) {
    if (IsDamage(rc)) {
      *reason = Errmsg(db, rc);
      return Check::Damaged;
    }
    *reason = "cannot open " + path + ": " + Errmsg(db, rc);
    return Check::Failed;
  }
  return CheckContent(db, path, reason);
}

// The database's own check and our table, on a connection that reads it.
Check CheckContent(sqlite3* db, const std::string& path, std::string* reason) {
  std::vector<std::string> rows;
  // The full check: the quick one passes rows that are out of key order, and a key written into
  // such a file may never be found again (the store is small, so the full check costs little).
  int rc = Run(db, "PRAGMA integrity_check", 0, &rows);
  if (rc == SQLITE_OK && (rows.size() != 1 || rows[0] != "ok")) {
    *reason = "check failed: " + (rows.empty() ? std::string("no answer") : rows[0]);
    return Check::Damaged;
  }
  std::vector<std::string> columns;
  if (rc == SQLITE_OK) rc = Run(db, "PRAGMA table_info(prefs)", 1, &columns);
  if (rc != SQLITE_OK) {
    *reason = IsDamage(rc) ? Errmsg(db, rc) : "cannot read " + path + ": " + Errmsg(db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  if (!columns.empty()) {
    for (const char* need : {"key", "kind", "value"})
      if (std::find(columns.begin(), columns.end(), need) == columns.end()) {
        // A database, but not one of ours.
        *reason = std::string("unexpected layout: table prefs has no column ") + need;
        return Check::Damaged;
      }
    return Check::Ok;
  }
  // No table of ours: an empty database is ours to fill, one that holds anything else belongs to
  // another program and is not taken over (no table added, no switch to WAL).
  std::vector<std::string> others;
  rc = Run(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY name", 0,
           &others);
  if (rc != SQLITE_OK) {
    *reason = IsDamage(rc) ? Errmsg(db, rc) : "cannot read " + path + ": " + Errmsg(db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  if (!others.empty()) {
    std::string list;
    for (size_t i = 0; i < others.size() && i < 3; ++i) list += (i ? ", " : "") + others[i];
    if (others.size() > 3) list += ", ...";
    *reason = "not a preference file: it holds " + list + " and no table prefs";
    return Check::Damaged;
  }
  return Check::Ok;
}

// "20260102T030405Z": sorts by time and is safe in a file name.
std::string UtcStamp() {
  DateTime t = Clock::UtcNow();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d%02d%02dT%02d%02d%02dZ", t.year, t.month, t.day, t.hour, t.minute, t.second);
  return buf;
}

// Renames without ever replacing an existing file; false with errno set on failure.
bool RenameNoReplace(const std::string& from, const std::string& to) {
#ifdef RENAME_NOREPLACE
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL && errno != ENOSYS) return false;
#endif
  // A file system (or a C library) without the flag: a hard link fails on an existing name, then
  // drop the old one.
  if (::link(from.c_str(), to.c_str()) != 0) return false;
  ::unlink(from.c_str());
  return true;
}

// Moves the damaged file and its WAL companions aside; the new name on success.
std::string MoveAside(const std::string& path, std::string* error) {
  const std::string base = path + ".corrupt-" + UtcStamp();
  for (int n = 1; n < 1000; ++n) {
    const std::string aside = n == 1 ? base : base + "-" + std::to_string(n);
    if (Exists(aside) || Exists(aside + "-wal") || Exists(aside + "-shm")) continue;
    if (!RenameNoReplace(path, aside)) {
      if (errno == EEXIST) continue;  // taken in the meantime
      *error = "cannot move " + path + " aside: " + std::strerror(errno);
      return {};
    }
    // The log of the damaged file must not be replayed into the fresh one.
    for (const char* suffix : {"-wal", "-shm"})
      if (Exists(path + suffix) && !RenameNoReplace(path + suffix, aside + suffix)) ::unlink((path + suffix).c_str());
    return aside;
  }
  *error = "cannot move " + path + " aside: no free name";
  return {};
}

}  // namespace

struct SqlitePrefStore::Impl {
  std::string path;
  SqlitePrefStore::Sync sync = SqlitePrefStore::Sync::Normal;
  sqlite3* db = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* remove = nullptr;
  sqlite3_stmt* removeAll = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  // The copy in memory. Its entries come from a pool of its own, so that a key written for the
  // first time during play does not go to the heap (the pool grows only past 64 KiB of entries).
#ifdef RINGSIP_PREF_POOL
  std::pmr::monotonic_buffer_resource arena{64 * 1024};
  std::pmr::unsynchronized_pool_resource pool{&arena};
  std::pmr::map<std::pmr::string, Value, std::less<>> cache{&pool};
#else
  std::map<std::string, Value, std::less<>> cache;  // a C++ library without memory resources
#endif
  int depth = 0;
  bool readOnly = false;  // read from a file that cannot be written: every change stays in memory
  bool txOpen = false;
  bool inSync = true;
  bool failureLogged = false;
  // A store in memory saved as an image: where, whether the last save was refused, its size.
  std::shared_ptr<PrefImagePlace> place;
  bool saveRefused = false;
  size_t imageBytes = 0;
  int imageSaves = 0;

  Check OpenAndCheck(std::string* reason);
  Check OpenImageDb(const std::string* image, std::string* reason);
  Check Prepare(std::string* reason);
  Check OpenReadOnly(std::string* reason);
  Check Load(std::string* reason);

  ~Impl() {
    for (sqlite3_stmt* s : {upsert, remove, removeAll, begin, commit, rollback}) sqlite3_finalize(s);
    if (db) sqlite3_close_v2(db);
  }

  bool Step(sqlite3_stmt* s) {
    int rc = sqlite3_step(s);
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    return rc == SQLITE_DONE || rc == SQLITE_ROW;
  }

  void Failed(const char* what) {
    inSync = false;
    if (failureLogged) return;
    failureLogged = true;  // one line until the store is in sync again
    Log::Error(std::string("Preference ") + what + " failed: " + sqlite3_errmsg(db) + " (" + path + ")");
  }

  bool WriteRow(std::string_view key, const Value& v) {
    sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
    sqlite3_bind_int(upsert, 2, static_cast<int>(v.index()));  // the PrefKind
    switch (v.index()) {
      case 0: sqlite3_bind_int64(upsert, 3, std::get<int>(v)); break;
      case 1: sqlite3_bind_double(upsert, 3, static_cast<double>(std::get<float>(v))); break;
      default: {
        const std::string& s = std::get<std::string>(v);
        sqlite3_bind_text(upsert, 3, s.data(), static_cast<int>(s.size()), SQLITE_STATIC);
      }
    }
    return Step(upsert);
  }

  // After each commit, a store in memory saves its whole image where it is kept.
  void SaveImage() {
    if (!place || readOnly || txOpen) return;
    sqlite3_int64 size = 0;
    unsigned char* data = sqlite3_serialize(db, "main", &size, SQLITE_SERIALIZE_NOCOPY);
    unsigned char* copy = nullptr;
    if (!data) data = copy = sqlite3_serialize(db, "main", &size, 0);
    std::string why = "out of memory";
    const bool ok = data && place->Save(data, static_cast<size_t>(size), &why);
    sqlite3_free(copy);
    if (ok) {
      imageBytes = static_cast<size_t>(size);
      ++imageSaves;
      if (saveRefused) Log::Info("Preference storage " + path + " saved again after an earlier failure");
      saveRefused = false;
      return;
    }
    if (!saveRefused)
      Log::Warning("Preference storage " + path + " refused the save (" + why +
                   "): playing on, but progress cannot be saved");
    saveRefused = true;
  }

  void Put(std::string_view key, Value v) {
    auto it = cache.find(key);
    if (it != cache.end()) {
      if (inSync && SameValue(it->second, v)) return;  // the file holds it already
      it->second = std::move(v);
    } else {
      it = cache.emplace(key, std::move(v)).first;
    }
    if (readOnly) return;
    if (!WriteRow(it->first, it->second)) Failed("write");
    else SaveImage();
  }
  // A text for a key that holds one already reuses its storage: a known key is written without
  // allocating.
  void PutText(std::string_view key, std::string_view text) {
    auto it = cache.find(key);
    if (it == cache.end()) return Put(key, std::string(text));
    auto* held = std::get_if<std::string>(&it->second);
    if (!held) return Put(key, std::string(text));
    if (inSync && *held == text) return;  // the file holds it already
    held->assign(text);
    if (readOnly) return;
    if (!WriteRow(it->first, it->second)) Failed("write");
    else SaveImage();
  }

  void Begin() {
    txOpen = Step(begin);
    if (!txOpen) Failed("batch start");  // the writes then commit one by one
  }
  void Commit() {
    txOpen = false;
    if (Step(commit)) {
      SaveImage();
      return;
    }
    Failed("batch commit");
    if (!sqlite3_get_autocommit(db)) Step(rollback);
  }

  // After a failed write the file may lack what memory holds: write all of it again in one go.
  void Resync() {
    if (inSync || txOpen) return;
    if (!Step(begin)) return;
    bool ok = Step(removeAll);
    for (auto it = cache.begin(); ok && it != cache.end(); ++it) ok = WriteRow(it->first, it->second);
    if (ok) ok = Step(commit);
    if (!ok) {
      if (!sqlite3_get_autocommit(db)) Step(rollback);
      return;  // still out of sync; the next Flush or batch end tries again
    }
    inSync = true;
    failureLogged = false;
    Log::Info("Preference file written again after an earlier failure (" + path + ")");
    SaveImage();
  }
};

// Opens the connection and checks the file; Damaged means "not a database" or "fails its check".
Check SqlitePrefStore::Impl::OpenAndCheck(std::string* reason) {
  Impl& im = *this;
  int rc = sqlite3_open_v2(im.path.c_str(), &im.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    *reason = "cannot open " + im.path + ": " + Errmsg(im.db, rc);
    return Check::Failed;
  }
  sqlite3_extended_result_codes(im.db, 1);
  sqlite3_busy_timeout(im.db, 2000);
  if (sqlite3_db_readonly(im.db, "main") == 1) return Check::ReadOnly;

  auto run = [&](const char* sql, std::vector<std::string>* out) { return Run(im.db, sql, 0, out); };

  std::vector<std::string> rows;
  rc = run("PRAGMA journal_mode=WAL", &rows);
  // A file that can be written in a folder that cannot (its log has nowhere to go).
  if ((rc & 0xff) == SQLITE_READONLY || (rc & 0xff) == SQLITE_CANTOPEN) return Check::ReadOnly;
  if (rc != SQLITE_OK) {
    *reason = (IsDamage(rc) ? "" : "cannot write " + im.path + ": ") + Errmsg(im.db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  if (rows.empty() || rows[0] != "wal")
    Log::Warning("Preference file " + im.path + " is not in WAL mode (" + (rows.empty() ? "?" : rows[0]) + ")");
  // NORMAL in WAL mode: a commit is in the operating system's hands before it returns (a killed
  // process loses nothing); FULL also waits for the disk.
  rc = run(im.sync == SqlitePrefStore::Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL", nullptr);
  if (rc == SQLITE_OK)
    rc = run("CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
             "WITHOUT ROWID",
             nullptr);
  if (rc != SQLITE_OK) {
    *reason = (IsDamage(rc) ? "" : "cannot write " + im.path + ": ") + Errmsg(im.db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  return Prepare(reason);
}

// The statements every write uses, then the copy in memory.
Check SqlitePrefStore::Impl::Prepare(std::string* reason) {
  Impl& im = *this;
  int rc = SQLITE_OK;
  struct {
    sqlite3_stmt** out;
    const char* sql;
  } stmts[] = {
      {&im.upsert,
       "INSERT INTO prefs (key, kind, value) VALUES (?1, ?2, ?3) "
       "ON CONFLICT(key) DO UPDATE SET kind = excluded.kind, value = excluded.value"},
      {&im.remove, "DELETE FROM prefs WHERE key = ?1"},
      {&im.removeAll, "DELETE FROM prefs"},
      {&im.begin, "BEGIN IMMEDIATE"},
      {&im.commit, "COMMIT"},
      {&im.rollback, "ROLLBACK"},
  };
  for (auto& s : stmts) {
    rc = sqlite3_prepare_v3(im.db, s.sql, -1, SQLITE_PREPARE_PERSISTENT, s.out, nullptr);
    if (rc != SQLITE_OK) {
      // A table of that name with other columns: a database, but not one of ours.
      *reason = "unexpected layout: " + Errmsg(im.db, rc);
      return Check::Damaged;
    }
  }

  return Load(reason);
}

// A database in memory, from `image` (a fresh one for null).
Check SqlitePrefStore::Impl::OpenImageDb(const std::string* saved, std::string* reason) {
  // A private database of SQLite's memory file system, which sqlite3_serialize reads in place.
  int rc = sqlite3_open_v2("file:prefs?vfs=memdb", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI,
                           nullptr);
  if (rc != SQLITE_OK) {
    *reason = "cannot open a database in memory: " + Errmsg(db, rc);
    return Check::Failed;
  }
  sqlite3_extended_result_codes(db, 1);
  if (saved) {
    const std::string& image = *saved;
    if (image.size() < 100 || std::memcmp(image.data(), kMagic, sizeof kMagic) != 0) {
      *reason = "not a database";
      return Check::Damaged;
    }
    auto* bytes = static_cast<unsigned char*>(sqlite3_malloc64(image.size()));
    if (!bytes) {
      *reason = "out of memory";
      return Check::Failed;
    }
    std::memcpy(bytes, image.data(), image.size());
    const auto n = static_cast<sqlite3_int64>(image.size());
    rc = sqlite3_deserialize(db, "main", bytes, n, n, SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_RESIZEABLE);
    if (rc != SQLITE_OK) {
      *reason = Errmsg(db, rc);
      return IsDamage(rc) ? Check::Damaged : Check::Failed;
    }
    const Check c = CheckContent(db, path, reason);
    if (c != Check::Ok) return c;
  } else {
    // Small pages keep the image of a few hundred entries small.
    Run(db, "PRAGMA page_size=1024", 0, nullptr);
  }
  rc = Run(db, "PRAGMA journal_mode=MEMORY", 0, nullptr);
  if (rc == SQLITE_OK)
    rc = Run(db,
             "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value) "
             "WITHOUT ROWID",
             0, nullptr);
  if (rc != SQLITE_OK) {
    *reason = Errmsg(db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  return Prepare(reason);
}

// A file that cannot be written: read through a read-only connection; changes stay in memory.
Check SqlitePrefStore::Impl::OpenReadOnly(std::string* reason) {
  readOnly = true;
  const int rc = OpenForReading(path, &db);
  if (rc != SQLITE_OK) {
    *reason = "cannot read " + path + ": " + Errmsg(db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  std::vector<std::string> columns;
  if (Run(db, "PRAGMA table_info(prefs)", 1, &columns) == SQLITE_OK && columns.empty()) return Check::Ok;  // no table yet
  return Load(reason);
}

// Loads the copy in memory. Rows of an unknown kind or a value of the wrong type are skipped.
Check SqlitePrefStore::Impl::Load(std::string* reason) {
  Impl& im = *this;
  Stmt all;
  int rc = sqlite3_prepare_v2(im.db, "SELECT key, kind, value FROM prefs", -1, &all.s, nullptr);
  if (rc != SQLITE_OK) {
    *reason = "unexpected layout: " + Errmsg(im.db, rc);
    return Check::Damaged;
  }
  int skipped = 0;
  while ((rc = sqlite3_step(all.s)) == SQLITE_ROW) {
    const char* k = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 0));
    std::string key(k ? k : "", static_cast<size_t>(sqlite3_column_bytes(all.s, 0)));
    const int kind = sqlite3_column_int(all.s, 1);
    const int type = sqlite3_column_type(all.s, 2);
    if (kind == static_cast<int>(PrefKind::Int) && type == SQLITE_INTEGER) {
      const sqlite3_int64 v = sqlite3_column_int64(all.s, 2);
      if (v >= INT_MIN && v <= INT_MAX) {
        im.cache.emplace(std::move(key), static_cast<int>(v));
        continue;
      }
    } else if (kind == static_cast<int>(PrefKind::Float) && (type == SQLITE_FLOAT || type == SQLITE_INTEGER)) {
      im.cache.emplace(std::move(key), static_cast<float>(sqlite3_column_double(all.s, 2)));
      continue;
    } else if (kind == static_cast<int>(PrefKind::String) && type == SQLITE_TEXT) {
      const char* t = reinterpret_cast<const char*>(sqlite3_column_text(all.s, 2));
      im.cache.emplace(std::move(key), std::string(t ? t : "", static_cast<size_t>(sqlite3_column_bytes(all.s, 2))));
      continue;
    }
    ++skipped;
  }
  if (rc != SQLITE_DONE) {
    *reason = Errmsg(im.db, rc);
    return IsDamage(rc) ? Check::Damaged : Check::Failed;
  }
  if (skipped > 0)
    Log::Warning("Preference file " + im.path + ": " + std::to_string(skipped) + " unreadable entries skipped");
  return Check::Ok;
}

std::shared_ptr<SqlitePrefStore> SqlitePrefStore::Open(const std::string& path, std::string* error, Sync sync) {
  std::string scratch;
  if (!error) error = &scratch;
  error->clear();
  if (path.empty()) {
    *error = "no preference file name";
    return nullptr;
  }
  struct stat st {};
  const bool exists = ::stat(path.c_str(), &st) == 0;
  if (exists && !S_ISREG(st.st_mode)) {
    *error = "cannot open " + path + ": not a regular file";
    return nullptr;
  }

  auto moveAside = [&](const std::string& reason) {
    std::string aside = MoveAside(path, error);
    if (aside.empty()) return false;
    Log::Warning("Preference file " + path + " is damaged (" + reason + "); moved it to " + aside +
                 " and started with empty preferences");
    return true;
  };

  if (exists && st.st_size > 0) {
    std::string reason;
    Check c = Inspect(path, st.st_size, &reason);
    if (c == Check::Failed) {
      *error = reason;
      return nullptr;
    }
    if (c == Check::Damaged && !moveAside(reason)) return nullptr;
  }

  for (int attempt = 0; attempt < 2; ++attempt) {
    auto im = std::make_unique<Impl>();
    im->path = path;
    im->sync = sync;
    std::string reason;
    Check c = im->OpenAndCheck(&reason);
    if (c == Check::ReadOnly && exists) {
      // What was saved is played on; nothing of this run reaches the file.
      im = std::make_unique<Impl>();
      im->path = path;
      im->sync = sync;
      c = im->OpenReadOnly(&reason);
      if (c == Check::Ok) {
        Log::Warning("Preference file " + path + " cannot be written (read-only): playing on with what it holds, " +
                     "but progress cannot be saved");
        return std::shared_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(im)));
      }
    } else if (c == Check::ReadOnly) {
      c = Check::Failed;
      reason = "cannot write " + path + ": the location is read-only";
    }
    if (c == Check::Ok) return std::shared_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(im)));
    if (c == Check::Failed) {
      *error = reason;
      return nullptr;
    }
    // Damaged after all (it changed under us). Close it before moving it; a fresh file that is
    // damaged too is not moved again.
    im.reset();
    if (attempt == 1) {
      *error = "fresh preference file " + path + " is unusable: " + reason;
      return nullptr;
    }
    if (!moveAside(reason)) return nullptr;
  }
  return nullptr;
}

std::shared_ptr<SqlitePrefStore> SqlitePrefStore::OpenImage(std::shared_ptr<PrefImagePlace> place, std::string* error) {
  std::string scratch;
  if (!error) error = &scratch;
  error->clear();
  if (!place) {
    *error = "no place for the preferences";
    return nullptr;
  }
  const std::string name = place->Name();
  auto fresh = [&] {
    auto im = std::make_unique<Impl>();
    im->path = name;
    im->place = place;
    return im;
  };
  std::string image, why, reason;
  const PrefImagePlace::Found found = place->Load(&image, &why);
  auto im = fresh();
  if (found == PrefImagePlace::Found::Unreadable) {
    // Whatever is saved there stays as it is: this run never writes over it.
    Log::Warning("Preference storage " + name + " cannot be read (" + why +
                 "): playing on in memory, but progress cannot be saved");
    im->readOnly = true;
  }
  Check c = im->OpenImageDb(found == PrefImagePlace::Found::Image ? &image : nullptr, &reason);
  if (c == Check::Damaged) {
    std::string aside = place->MoveAside(&why);
    im = fresh();
    if (aside.empty()) {
      Log::Warning("Preference storage " + name + " is damaged (" + reason + ") and cannot be moved aside (" + why +
                   "): playing on in memory, but progress cannot be saved");
      im->readOnly = true;
    } else {
      Log::Warning("Preference storage " + name + " is damaged (" + reason + "); moved it to " + aside +
                   " and started with empty preferences");
    }
    c = im->OpenImageDb(nullptr, &reason);
  }
  if (c != Check::Ok) {
    *error = reason;
    return nullptr;
  }
  return std::shared_ptr<SqlitePrefStore>(new SqlitePrefStore(std::move(im)));
}

SqlitePrefStore::SqlitePrefStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SqlitePrefStore::~SqlitePrefStore() {
  if (impl_->txOpen) {
    // Closed with a batch still open: what it holds was written, so it lands.
    Log::Warning("Preference batch still open when the store closed; committing it");
    impl_->Commit();
  }
}

bool SqlitePrefStore::HasKey(std::string_view key) const { return impl_->cache.find(key) != impl_->cache.end(); }

int SqlitePrefStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return defaultValue;
  if (auto* v = std::get_if<int>(&it->second)) return *v;
  return defaultValue;
}

float SqlitePrefStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return defaultValue;
  if (auto* v = std::get_if<float>(&it->second)) return *v;
  return defaultValue;
}

std::string SqlitePrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end()) return std::string(defaultValue);
  if (auto* v = std::get_if<std::string>(&it->second)) return *v;
  return std::string(defaultValue);
}

void SqlitePrefStore::SetInt(std::string_view key, int value) { impl_->Put(key, value); }
void SqlitePrefStore::SetFloat(std::string_view key, float value) { impl_->Put(key, value); }
void SqlitePrefStore::SetString(std::string_view key, std::string_view value) { impl_->PutText(key, value); }

void SqlitePrefStore::DeleteKey(std::string_view key) {
  auto it = impl_->cache.find(key);
  if (it == impl_->cache.end() && impl_->inSync) return;
  if (it != impl_->cache.end()) impl_->cache.erase(it);
  if (impl_->readOnly) return;
  sqlite3_bind_text(impl_->remove, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
  if (!impl_->Step(impl_->remove)) impl_->Failed("delete");
  else impl_->SaveImage();
}

void SqlitePrefStore::DeleteAll() {
  impl_->cache.clear();
  if (impl_->readOnly) return;
  if (!impl_->Step(impl_->removeAll)) impl_->Failed("delete");
  else impl_->SaveImage();
}

void SqlitePrefStore::Flush() {
  Impl& im = *impl_;
  if (im.readOnly) return;
  if (im.txOpen) {
    im.Commit();
    im.Begin();
  }
  im.Resync();
  // Storage that refused the last save is asked again.
  if (im.saveRefused && im.inSync) im.SaveImage();
}

void SqlitePrefStore::SyncToDisk() {
  Impl& im = *impl_;
  if (im.txOpen || im.readOnly || im.place) return;  // a checkpoint cannot run inside the open batch
  int logFrames = 0, copied = 0;
  // The store is the only writer, so a passive checkpoint copies the whole log.
  if (sqlite3_wal_checkpoint_v2(im.db, nullptr, SQLITE_CHECKPOINT_PASSIVE, &logFrames, &copied) != SQLITE_OK)
    Log::Error(std::string("Preference sync to disk failed: ") + sqlite3_errmsg(im.db) + " (" + im.path + ")");
}

void SqlitePrefStore::BeginBatch() {
  Impl& im = *impl_;
  if (im.depth++ == 0 && !im.readOnly) im.Begin();  // if it cannot start, the writes still commit one by one
}

void SqlitePrefStore::EndBatch() {
  Impl& im = *impl_;
  if (im.depth == 0) return;  // unbalanced: nothing to end
  if (--im.depth > 0) return;
  if (im.txOpen) im.Commit();
  im.Resync();
}

const std::string& SqlitePrefStore::path() const { return impl_->path; }
bool SqlitePrefStore::inSync() const { return impl_->inSync; }
bool SqlitePrefStore::readOnly() const { return impl_->readOnly; }
int SqlitePrefStore::batchDepth() const { return impl_->depth; }
SqlitePrefStore::Sync SqlitePrefStore::sync() const { return impl_->sync; }
bool SqlitePrefStore::canSave() const { return !impl_->readOnly && !impl_->saveRefused; }
size_t SqlitePrefStore::imageBytes() const { return impl_->imageBytes; }
int SqlitePrefStore::imageSaves() const { return impl_->imageSaves; }

}  // namespace eng
