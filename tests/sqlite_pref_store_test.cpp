// The SQLite preference store: values across reopen, batches, durability against a killed
// process, damaged files moved aside, unusable locations.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cfloat>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <variant>
#include <vector>

#include "engine/Clock.h"
#include "engine/Log.h"
#include "engine/SqlitePrefStore.h"
#include "tests/engine_temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Binary mode keeps the bytes as they are on disk, which the byte-for-byte comparisons below rely
// on. A file that cannot be opened gives an empty string, so a caller that needs the file has to
// check for that itself.
std::string ReadFile(const std::string& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// A second, plain connection to look at the file behind the store's back.
class Raw {
 public:
  // Opened without the create flag: a wrong path does not leave a new empty database behind. One()
  // then answers "<error>" instead of a value.
  explicit Raw(const std::string& path) { sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr); }
  ~Raw() { sqlite3_close_v2(db_); }
  bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }
  // Gives the first column of the first row as text, so a count comes back as "1" and not as 1. A
  // statement that does not compile or has no row gives "<error>", and an SQL NULL gives "".
  std::string One(const char* sql) {
    sqlite3_stmt* st = nullptr;
    std::string out = "<error>";
    if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW) {
      const unsigned char* t = sqlite3_column_text(st, 0);
      out = t ? reinterpret_cast<const char*>(t) : "";
    }
    // The column text belongs to the statement, so it is copied into `out` before this call frees
    // it. Finalizing a null statement, left by a failed prepare, does nothing.
    sqlite3_finalize(st);
    return out;
  }

 private:
  sqlite3* db_ = nullptr;
};

class SqlitePrefs : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_FALSE(dir.path().empty());
    path = dir / "prefs.db";
  }
  // The clock is shared by the whole process. Some tests fix it to a set time, and this keeps that
  // time from reaching the next test.
  void TearDown() override { eng::Clock::Set(nullptr); }

  // Also requires the error text to stay empty, so moving a damaged file aside has to count as a
  // success. It uses EXPECT because gtest's ASSERT macros cannot be used in a function that
  // returns a value; callers may get null back.
  std::shared_ptr<eng::SqlitePrefStore> Open() {
    std::string err;
    auto s = eng::SqlitePrefStore::Open(path, &err);
    EXPECT_NE(s, nullptr) << err;
    EXPECT_TRUE(err.empty()) << err;
    return s;
  }

  engtest::TempDir dir;
  std::string path;
};

using Value = std::variant<int, float, std::string>;

struct Entry {
  std::string key;
  Value value;
};

// The variant holds one kind at a time, so exactly one of the three pointers is set and one setter
// runs.
void Set(eng::PrefStore& s, const Entry& e) {
  if (auto* i = std::get_if<int>(&e.value)) s.SetInt(e.key, *i);
  if (auto* f = std::get_if<float>(&e.value)) s.SetFloat(e.key, *f);
  if (auto* t = std::get_if<std::string>(&e.value)) s.SetString(e.key, *t);
}

// The defaults passed to the getters (12345, 12345.0f, "default") appear nowhere in EveryKind. A
// value that was lost or stored as another kind therefore shows up as a mismatch rather than
// passing by chance.
void ExpectHolds(const eng::PrefStore& s, const Entry& e) {
  SCOPED_TRACE(e.key);
  ASSERT_TRUE(s.HasKey(e.key));
  if (auto* i = std::get_if<int>(&e.value)) {
    EXPECT_EQ(s.GetInt(e.key, 12345), *i);
  }
  if (auto* f = std::get_if<float>(&e.value)) {
    float got = s.GetFloat(e.key, 12345.0f);
    // Comparing with == would let -0.0f come back as 0.0f, since the two are equal as numbers. The
    // bytes differ in the sign bit, so memcmp catches it.
    EXPECT_EQ(std::memcmp(&got, f, sizeof got), 0) << got << " vs " << *f;  // bit for bit
  }
  if (auto* t = std::get_if<std::string>(&e.value)) {
    EXPECT_EQ(s.GetString(e.key, "default"), *t);
  }
}

// Values at the edges of each kind: both ends of int, a float with no exact binary form, negative
// zero, an empty string. The string with a NUL is given its length of 3, because a plain C string
// would end after the "a".
std::vector<Entry> EveryKind() {
  return {
      {"int.zero", 0},
      {"int.negative", -1},
      {"int.max", INT_MAX},
      {"int.min", INT_MIN},
      {"float.tenth", 0.1f},
      {"float.tiny", -3.5e-20f},
      {"float.max", FLT_MAX},
      {"float.negzero", -0.0f},
      {"string.empty", std::string()},
      {"string.text", std::string("Hello, world")},
      {"string.utf8", std::string("\xED\x95\x9C\xEA\xB8\x80 \xC3\xA9")},
      {"string.nul", std::string("a\0b", 3)},
      {"string.long", std::string(20000, 'x')},
  };
}

// The entries are checked twice: in the store that wrote them, then in a new one that can know
// them only from the file.
TEST_F(SqlitePrefs, EveryKindRoundTripsAcrossReopen) {
  const auto entries = EveryKind();
  {
    auto s = Open();
    for (auto& e : entries) Set(*s, e);
    for (auto& e : entries) ExpectHolds(*s, e);
  }
  auto s = Open();
  for (auto& e : entries) ExpectHolds(*s, e);
  EXPECT_FALSE(s->HasKey("never.set"));
  EXPECT_EQ(s->GetInt("never.set", 7), 7);
  EXPECT_EQ(s->GetString("never.set", "d"), "d");
  // The write-ahead mode is recorded in the database file itself, so a plain connection that never
  // asked for it still reports "wal".
  EXPECT_EQ(Raw(path).One("PRAGMA journal_mode"), "wal");
}

TEST_F(SqlitePrefs, AValueReadAsAnotherKindGivesTheDefault) {
  auto s = Open();
  s->SetInt("i", 5);
  s->SetFloat("f", 2.5f);
  s->SetString("s", "7");
  // Pass 0 reads the values just written and pass 1 reads them after a reopen, so the kind has to
  // be saved along with the value and not merely remembered.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "written" : "reopened");
    EXPECT_EQ(s->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(s->GetString("i", "def"), "def");
    EXPECT_EQ(s->GetInt("f", -1), -1);
    EXPECT_EQ(s->GetString("f", "def"), "def");
    EXPECT_EQ(s->GetInt("s", -1), -1);  // "7" is text, not a number
    EXPECT_EQ(s->GetFloat("s", -1.0f), -1.0f);
    // Closing comes first on purpose. With the assignment alone, the second store would be opened
    // while the first still had the file open.
    s.reset();
    s = Open();
  }
  // Writing another kind under the same key replaces the kind.
  s->SetString("i", "now text");
  s.reset();
  s = Open();
  EXPECT_EQ(s->GetInt("i", -1), -1);
  EXPECT_EQ(s->GetString("i", ""), "now text");
}

TEST_F(SqlitePrefs, DeleteKeyAndDeleteAllLast) {
  {
    auto s = Open();
    for (auto& e : EveryKind()) Set(*s, e);
    s->DeleteKey("int.max");
    s->DeleteKey("not.there");  // nothing to do
    EXPECT_FALSE(s->HasKey("int.max"));
  }
  {
    auto s = Open();
    EXPECT_FALSE(s->HasKey("int.max"));
    EXPECT_TRUE(s->HasKey("int.min"));
    s->DeleteAll();
    EXPECT_FALSE(s->HasKey("int.min"));
    s->SetInt("after", 1);
  }
  auto s = Open();
  EXPECT_FALSE(s->HasKey("int.min"));
  EXPECT_EQ(s->GetInt("after", 0), 1);
  // A look at the table itself: the deleted rows are gone from the file, not just hidden by the
  // store, and "after" is the single row left.
  EXPECT_EQ(Raw(path).One("SELECT count(*) FROM prefs"), "1");
}

TEST_F(SqlitePrefs, KeysWithQuotesAndSqlAreStoredVerbatim) {
  // Each key would do damage or change its meaning if it were pasted into SQL text: quotes, a
  // statement end, wildcards, the forms of bound parameters. The empty key and a key with a NUL
  // inside must work as ordinary keys too.
  const std::vector<std::string> keys = {
      "it's",   "say \"hi\"", "x'); DROP TABLE prefs; --", "%", "_", "?1", ":key", "@k", "$k", "a;b",
      "",       "\\",          std::string("nul\0inside", 10), "hit_{0}_item", " spaced "};
  {
    auto s = Open();
    // The 15 keys get 100 to 114, so no two share a value and none equals the default of -1. Two
    // keys that fell together would be noticed.
    for (size_t i = 0; i < keys.size(); ++i) s->SetInt(keys[i], static_cast<int>(i) + 100);
    s->SetString("x'); DROP TABLE prefs; --", "value with 'quotes' and \"more\"; DELETE FROM prefs;");
  }
  auto s = Open();
  for (size_t i = 0; i < keys.size(); ++i) {
    // This key was overwritten with a string above, so GetInt would give the default; its text is
    // checked after the loop.
    if (keys[i] == "x'); DROP TABLE prefs; --") continue;
    EXPECT_EQ(s->GetInt(keys[i], -1), static_cast<int>(i) + 100) << keys[i];
  }
  EXPECT_EQ(s->GetString("x'); DROP TABLE prefs; --", ""), "value with 'quotes' and \"more\"; DELETE FROM prefs;");
  EXPECT_EQ(s->GetInt("nul", -1), -1);  // the part before a NUL is another key
  // One row per key: writing the string replaced the integer's row instead of adding a second, and
  // no two keys were merged.
  EXPECT_EQ(Raw(path).One("SELECT count(*) FROM prefs"), std::to_string(keys.size()));
}

TEST_F(SqlitePrefs, ABatchLandsInOneTransactionWhenTheOutermostEnds) {
  auto s = Open();
  s->SetInt("before", 1);
  // SQLite shows a connection what others have committed, and nothing of their open transactions.
  // That makes this second connection the judge of when a batch lands.
  Raw raw(path);
  s->BeginBatch();
  s->SetInt("a", 1);
  s->BeginBatch();  // nested
  s->SetString("b", "two");
  s->SetFloat("c", 3.0f);
  s->EndBatch();
  // The inner end only brings the depth from 2 to 1. Committing here would split the outer batch
  // in two.
  EXPECT_EQ(s->batchDepth(), 1);
  EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "1");  // nothing of the batch visible yet
  EXPECT_EQ(s->GetString("b", ""), "two");                // but reads see it
  s->EndBatch();
  // "before" plus the three batch keys a, b and c, which become visible together.
  EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "4");
  s->EndBatch();  // unbalanced: ignored
  EXPECT_EQ(s->batchDepth(), 0);
  s->SetInt("after", 5);  // and writes commit one by one again
  EXPECT_EQ(raw.One("SELECT value FROM prefs WHERE key = 'after'"), "5");
  s.reset();
  auto again = Open();
  for (const char* k : {"before", "a", "b", "c", "after"}) EXPECT_TRUE(again->HasKey(k)) << k;
}

TEST_F(SqlitePrefs, FlushInsideABatchCommitsWhatItHoldsSoFar) {
  auto s = Open();
  Raw raw(path);
  s->BeginBatch();
  s->SetInt("a", 1);
  s->Flush();
  // The batch is still open, yet "a" is committed: a flush does not wait for the outermost end.
  EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "1");
  s->SetInt("b", 2);
  // Still 1 after writing "b": what follows the flush is held back again until the batch ends, so
  // a batch with a flush inside lands in two parts.
  EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "1");
  s->EndBatch();
  EXPECT_EQ(raw.One("SELECT count(*) FROM prefs"), "2");
}

TEST_F(SqlitePrefs, ClosingWithABatchOpenCommitsIt) {
  {
    auto s = Open();
    eng::LogCapture log;
    s->BeginBatch();
    s->SetInt("a", 1);
    // Destroying the store has to commit the open batch and log the warning. The capture is still
    // alive at this point and sees the line.
    s.reset();
    EXPECT_TRUE(log.Contains("Preference batch still open when the store closed"));
  }
  EXPECT_EQ(Open()->GetInt("a", 0), 1);
}

// ---- durability against a process that dies ----

enum class Death { Exit, Kill };

// One way for a child process to end without closing its store. `writes` is the number of loop
// turns, each of which commits one integer and one string, so 300 turns make 600 commits.
struct DeathCase {
  const char* name;
  Death death;
  bool inOpenBatch;  // the last writes sit in a batch that never ends
  eng::SqlitePrefStore::Sync sync;
  int writes;
};

TEST_F(SqlitePrefs, AProcessThatDiesWithoutFlushLosesNothingWrittenAndNoHalfBatch) {
  using Sync = eng::SqlitePrefStore::Sync;
  const DeathCase cases[] = {
      {"exits without closing", Death::Exit, false, Sync::Normal, 300},
      {"is killed", Death::Kill, false, Sync::Normal, 300},
      {"is killed inside a batch", Death::Kill, true, Sync::Normal, 300},
      {"exits inside a batch", Death::Exit, true, Sync::Normal, 300},
      {"is killed, full sync", Death::Kill, true, Sync::Full, 40},  // a disk flush per commit: fewer
  };
  for (const DeathCase& c : cases) {
    const int kWrites = c.writes;
    SCOPED_TRACE(c.name);
    fs::remove(path);
    // The log and its index belong to the database just removed. Left from the case before, they
    // would sit beside the new file of the same name and could be taken for its own.
    fs::remove(path + "-wal");
    fs::remove(path + "-shm");
    // The child gets a copy of the stdio buffers. Emptying them before the fork keeps pending
    // output from being printed by both processes.
    std::fflush(nullptr);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    // A gtest failure in the child would not reach the parent's results, so the child reports by
    // its exit code: 3 when the store did not open.
    if (pid == 0) {
      std::string err;
      auto s = eng::SqlitePrefStore::Open(path, &err, c.sync);
      if (!s) ::_exit(3);
      for (int i = 0; i < kWrites; ++i) {
        s->SetInt("n." + std::to_string(i), i);
        s->SetString("s." + std::to_string(i), "v" + std::to_string(i));
      }
      s->SetFloat("last", 0.5f);
      if (c.inOpenBatch) {
        s->BeginBatch();
        s->SetInt("batch.a", 1);
        s->SetInt("n.0", 999);  // overwrites inside the batch must not land either
        s->SetString("batch.b", "x");
      }
      // SIGKILL cannot be caught, so neither destructors nor exit handlers run. What was handed to
      // the system before this point survives the process; a power cut would be another matter.
      if (c.death == Death::Kill) ::raise(SIGKILL);
      ::_exit(0);  // no destructors, no close
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    if (c.death == Death::Kill) {
      ASSERT_TRUE(WIFSIGNALED(status));
      EXPECT_EQ(WTERMSIG(status), SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
      // Tells a child that did its writes apart from one that left early with code 3.
      ASSERT_EQ(WEXITSTATUS(status), 0);
    }
    // Opening is the recovery step: SQLite takes up the committed part of the log that the child
    // left and ignores the transaction that never committed.
    auto s = Open();
    ASSERT_NE(s, nullptr);
    // For the batch cases n.0 must read 0 here. A 999 would mean that part of the unfinished batch
    // had landed.
    for (int i = 0; i < kWrites; ++i) {
      ASSERT_EQ(s->GetInt("n." + std::to_string(i), -1), i) << i;
      ASSERT_EQ(s->GetString("s." + std::to_string(i), ""), "v" + std::to_string(i)) << i;
    }
    EXPECT_EQ(s->GetFloat("last", 0), 0.5f);
    EXPECT_FALSE(s->HasKey("batch.a"));
    EXPECT_FALSE(s->HasKey("batch.b"));
  }
}

TEST_F(SqlitePrefs, SyncToDiskMovesEveryCommitIntoTheMainFile) {
  // A copy of the main file alone shows what a power cut before the next checkpoint would keep.
  auto mainFileHolds = [&](const char* key) {
    fs::copy_file(path, dir / "copy.db", fs::copy_options::overwrite_existing);
    // A log lying beside the copy would be read as part of it, and the check would no longer speak
    // for the main file alone.
    fs::remove(dir / "copy.db-wal");
    Raw copy(dir / "copy.db");
    // The key is put straight into the SQL text, so this helper is meant for plain keys such as
    // "a" and "b".
    return copy.One((std::string("SELECT count(*) FROM prefs WHERE key = '") + key + "'").c_str()) == "1";
  };
  auto s = Open();
  EXPECT_EQ(s->sync(), eng::SqlitePrefStore::Sync::Normal);
  s->SetInt("a", 1);
  s->Flush();
  // Shows that Flush and SyncToDisk differ: after a flush the value is committed but still sits in
  // the write-ahead log, which the copy leaves out.
  EXPECT_FALSE(mainFileHolds("a"));  // committed, in the log
  s->SyncToDisk();
  EXPECT_TRUE(mainFileHolds("a"));
  s->BeginBatch();
  s->SetInt("b", 2);
  s->SyncToDisk();  // not inside an open batch
  s->EndBatch();
  // The call inside the batch could not move "b", which was not yet committed. This one comes
  // after the commit and does.
  s->SyncToDisk();
  EXPECT_TRUE(mainFileHolds("b"));
}

// ---- damaged files ----

struct DamageCase {
  const char* name;
  // Writes the damaged file at `path`.
  void (*make)(const std::string& path);
};

void WriteText(const std::string& path) {
  std::ofstream(path, std::ios::binary) << std::string(3000, 'g') << "not a database at all";
}
void WriteHeaderThenGarbage(const std::string& path) {
  // The length of 16 takes in the closing NUL, which is part of SQLite's file signature. The file
  // passes for a database at first sight, and the filler after it makes no sense as a header.
  std::string bytes("SQLite format 3\0", 16);
  bytes += std::string(8192, '\x7f');
  std::ofstream(path, std::ios::binary) << bytes;
}
void WriteValidThenSmashPages(const std::string& path) {
  {
    std::string err;
    auto s = eng::SqlitePrefStore::Open(path, &err);
    s->BeginBatch();
    // 2000 values of 100 bytes come to about 200,000 bytes, or some 49 pages of 4096. The pages
    // overwritten below therefore hold table data and do not lie past the end of the file.
    for (int i = 0; i < 2000; ++i) s->SetString("key." + std::to_string(i), std::string(100, 'a' + i % 26));
    s->EndBatch();
  }
  // Past the header and the first pages: tree pages of the table.
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  // With 4096-byte pages this skips the first three and overwrites the next four, bytes 12288 to
  // 28671. Opening with both in and out keeps the rest of the file, where a plain output stream
  // would empty it.
  f.seekp(4096 * 3);
  std::string junk(4096 * 4, '\xA5');
  f.write(junk.data(), static_cast<std::streamsize>(junk.size()));
}
// A healthy database whose table has the expected name but other columns. A check for the table's
// name alone would accept it.
void WriteForeignDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE prefs (a, b)", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// Another program's database: tables of its own, none of ours, in its own journal mode.
void WriteOtherProgramsDatabase(const std::string& path) {
  sqlite3* db = nullptr;
  sqlite3_open(path.c_str(), &db);
  sqlite3_exec(db, "CREATE TABLE notes (id INTEGER PRIMARY KEY, text); INSERT INTO notes (text) VALUES ('x')", nullptr,
               nullptr, nullptr);
  sqlite3_close(db);
}

// A save whose header names a schema format no SQLite writes (the header's bytes 44-47): SQLite
// refuses it with a plain error, not as a damaged file, and yet it can never be read.
void WriteUnknownSchemaFormat(const std::string& path) {
  {
    std::string err;
    auto s = eng::SqlitePrefStore::Open(path, &err);
    s->SetInt("key.1", 1);
    // Brings the row and the header into the main file, so the bytes changed next are the ones a
    // later open reads.
    s->SyncToDisk();
  }
  std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
  f.seekp(44);
  // SQLite stores header numbers with the high byte first, so these four bytes read as 6.
  const char format[4] = {0, 0, 0, 6};
  f.write(format, sizeof format);
}

// A save whose rows are no longer in key order (two keys' letters swapped on the disk): SQLite's
// quick check passes it, yet a key written to it later cannot be found again.
void WriteKeysOutOfOrder(const std::string& path) {
  {
    std::string err;
    auto s = eng::SqlitePrefStore::Open(path, &err);
    s->SetInt("key.a", 1);
    s->SetInt("key.b", 2);
    s->SyncToDisk();
  }
  std::string bytes = ReadFile(path);
  const size_t a = bytes.find("key.a"), b = bytes.find("key.b");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // Offset 4 is the letter after "key.", so the stored rows now run key.b, key.a. Lengths and page
  // structure stay the same, and only the order of the keys is wrong.
  std::swap(bytes[a + 4], bytes[b + 4]);
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

class SqlitePrefsDamaged : public SqlitePrefs, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(SqlitePrefsDamaged, IsMovedAsideWithOneLogLineAndTheStoreStartsFresh) {
  // The name of the file moved aside carries the time. With a fixed clock the test knows the whole
  // name beforehand.
  eng::Clock::Set(std::make_shared<eng::ManualClock>(eng::DateTime{2026, 1, 2, 3, 4, 5}));
  GetParam().make(path);
  const std::string before = ReadFile(path);
  ASSERT_FALSE(before.empty());
  const std::string aside = path + ".corrupt-20260102T030405Z";

  // Begins after the damaged file is made, because some makers open a store themselves and their
  // log lines should not be counted.
  eng::LogCapture log;
  auto s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->HasKey("key.1"));
  ASSERT_TRUE(fs::exists(aside));
  // Comparing whole files means that the check for damage must come before any change to the file,
  // such as switching another program's database to a different journal mode.
  EXPECT_TRUE(ReadFile(aside) == before) << "the file moved aside is not the damaged file as it was";
  size_t lines = 0;
  // Lines that do not name the new place are ignored. Among those that do, there must be exactly
  // one, a warning that also names the original path.
  for (auto& l : log.Lines())
    if (l.text.find(aside) != std::string::npos) {
      ++lines;
      EXPECT_NE(l.text.find(path + " is damaged"), std::string::npos) << l.text;
      EXPECT_EQ(l.level, eng::LogLevel::Warning);
    }
  EXPECT_EQ(lines, 1u);

  // The fresh store works and lasts.
  s->SetInt("fresh", 1);
  // Closing and opening again shows that the fresh file itself passes the damage check; otherwise
  // each start would throw the progress away.
  s.reset();
  eng::LogCapture quiet;
  auto again = Open();
  EXPECT_EQ(again->GetInt("fresh", 0), 1);
  EXPECT_FALSE(quiet.Contains("damaged"));
}

INSTANTIATE_TEST_SUITE_P(Files, SqlitePrefsDamaged,
                         ::testing::Values(DamageCase{"Text", WriteText},
                                           DamageCase{"HeaderThenGarbage", WriteHeaderThenGarbage},
                                           DamageCase{"SmashedPages", WriteValidThenSmashPages},
                                           DamageCase{"ForeignLayout", WriteForeignDatabase},
                                           DamageCase{"OtherProgramsTables", WriteOtherProgramsDatabase},
                                           DamageCase{"UnknownSchemaFormat", WriteUnknownSchemaFormat},
                                           DamageCase{"KeysOutOfOrder", WriteKeysOutOfOrder}),
                         [](const ::testing::TestParamInfo<DamageCase>& p) { return std::string(p.param.name); });

TEST_F(SqlitePrefs, AnEmptyDatabaseIsTakenAsItIs) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Setting the version makes SQLite write the header, so the file is not empty but holds no
  // tables. Unlike a database with another program's tables, it has nothing to lose and is used in
  // place.
  ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version = 3", nullptr, nullptr, nullptr), SQLITE_OK);  // a header, no table
  sqlite3_close(db);
  eng::LogCapture log;
  auto s = Open();
  ASSERT_NE(s, nullptr);
  s->SetInt("a", 1);
  EXPECT_FALSE(log.Contains("moved it to"));
  Raw raw(path);
  EXPECT_EQ(raw.One("SELECT value FROM prefs WHERE key = 'a'"), "1");
}

TEST_F(SqlitePrefs, AnExistingAsideNameIsNeverOverwritten) {
  eng::Clock::Set(std::make_shared<eng::ManualClock>(eng::DateTime{2026, 1, 2, 3, 4, 5}));
  const std::string taken = path + ".corrupt-20260102T030405Z";
  dir.Write("prefs.db.corrupt-20260102T030405Z", "an older damaged file");
  // The second name is free for the database but not for its log. The two must keep matching names
  // to belong together, so the pair has to go on to "-3".
  dir.Write("prefs.db.corrupt-20260102T030405Z-2-wal", "a stray log that blocks the second name");
  WriteText(path);
  // This log must travel with the damaged file. If it stayed, it would lie beside the fresh
  // database under the name SQLite looks for.
  dir.Write("prefs.db-wal", "the damaged file's log");
  const std::string damaged = ReadFile(path);

  eng::LogCapture log;
  auto s = Open();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(ReadFile(taken), "an older damaged file");
  const std::string third = path + ".corrupt-20260102T030405Z-3";
  ASSERT_TRUE(fs::exists(third));
  EXPECT_TRUE(ReadFile(third) == damaged) << "the file moved aside is not the damaged file as it was";
  EXPECT_EQ(ReadFile(third + "-wal"), "the damaged file's log");  // moved along, not replayed
  EXPECT_TRUE(log.Contains("moved it to " + third));
}

TEST_F(SqlitePrefs, AnUnusableLocationGivesNullAndAnError) {
  dir.Write("plainfile", "x");
  fs::create_directories(dir / "folder");
  struct Case {
    const char* name;
    std::string path;
  };
  std::vector<Case> cases = {
      {"missing folder", dir / "no/such/folder/prefs.db"},
      {"a file where the folder should be", dir / "plainfile/prefs.db"},
      {"a folder at the path", dir / "folder"},
      {"empty path", ""},
  };
  if (::geteuid() != 0) {  // permissions do not stop root
    fs::create_directories(dir / "locked");
    ::chmod((dir / "locked").c_str(), 0500);
    cases.push_back({"read-only folder", dir / "locked/prefs.db"});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string err;
    eng::LogCapture log;
    auto s = eng::SqlitePrefStore::Open(c.path, &err);
    EXPECT_EQ(s, nullptr);
    EXPECT_FALSE(err.empty());
    // With an empty path the search would succeed at position 0 whatever the message said, so it
    // would prove nothing.
    if (!c.path.empty()) {
      EXPECT_NE(err.find(c.path), std::string::npos) << err;
    }
    EXPECT_FALSE(log.Contains("damaged"));  // nothing was moved
  }
  // A failed open must leave what it found at the path as it was: the folder is still a folder,
  // and the plain file keeps its content.
  EXPECT_TRUE(fs::is_directory(dir / "folder"));
  EXPECT_EQ(ReadFile(dir / "plainfile"), "x");
  EXPECT_EQ(eng::SqlitePrefStore::Open(dir / "no/prefs.db", nullptr), nullptr);  // no error slot: still fine
}

// A save that this process may not write is still the player's progress: it is read, the run's
// changes stay in memory, one line says that progress cannot be saved, and the file is left as it
// was. Permissions do not stop root, so the store is opened in a child that runs as "nobody".
TEST_F(SqlitePrefs, ASaveThatCannotBeWrittenIsReadAndLeftAlone) {
  struct Case {
    const char* name;
    mode_t fileMode, folderMode;
  };
  // The second case has a writable file, but SQLite needs to create its log beside the database,
  // so a folder that takes no new files blocks writing as well.
  const Case cases[] = {
      {"read-only file", 0444, 0777},
      {"read-only folder", 0666, 0555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = dir / c.name;
    fs::create_directories(folder);
    const std::string file = folder + "/prefs.db";
    {
      std::string err;
      auto s = eng::SqlitePrefStore::Open(file, &err);
      ASSERT_NE(s, nullptr) << err;
      s->SetInt("NowStage", 5);
      s->SetString("lang", "DE");
    }
    // The last connection to close moves the log into the main file and deletes it. A log left
    // here would make the comparison of the main file below incomplete.
    ASSERT_FALSE(fs::exists(file + "-wal"));  // closed cleanly: everything is in the file
    const std::string before = ReadFile(file);
    ::chmod(dir.path().c_str(), 0755);
    ::chmod(file.c_str(), c.fileMode);
    ::chmod(folder.c_str(), c.folderMode);

    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The group is changed first, because after giving up root the process may no longer change
      // it. Code 10 tells the parent to skip rather than fail.
      if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(10);
      eng::LogCapture log;
      std::string err;
      auto s = eng::SqlitePrefStore::Open(file, &err);
      if (!s) ::_exit(1);
      if (!s->readOnly()) ::_exit(2);
      if (s->GetInt("NowStage", -1) != 5 || s->GetString("lang", "") != "DE") ::_exit(3);
      s->BeginBatch();
      s->SetInt("NowStage", 6);  // play goes on in memory
      s->DeleteKey("lang");
      s->EndBatch();
      s->Flush();
      s->SyncToDisk();
      if (s->GetInt("NowStage", -1) != 6 || s->HasKey("lang")) ::_exit(4);
      // The batch, the flush and the sync each give the store a reason to complain, yet the whole
      // run may log just one line.
      if (log.Count("progress cannot be saved") != 1 || log.Lines().size() != 1) ::_exit(5);
      ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) == 10) GTEST_SKIP() << "cannot run as nobody";
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1 not opened, 2 not read-only, 3 not read, 4 changes lost, 5 log lines";
    ::chmod(folder.c_str(), 0755);
    ::chmod(file.c_str(), 0644);
    EXPECT_TRUE(ReadFile(file) == before) << "the file changed";
    // A save that cannot be written is not a damaged one, so nothing may have been moved aside.
    for (const auto& e : fs::directory_iterator(folder))
      EXPECT_EQ(e.path().filename().string().find(".corrupt"), std::string::npos) << e.path();
  }
}

TEST_F(SqlitePrefs, AWriteThatFailsIsLoggedOnceAndWrittenAgainOnFlush) {
  auto s = Open();
  s->SetInt("kept", 1);
  {
    Raw holder(path);
    // Takes the write lock at once instead of at the first write. SQLite allows one writer at a
    // time, so the store's next commit cannot go through.
    ASSERT_TRUE(holder.Exec("BEGIN IMMEDIATE"));  // another process holds the write lock
    eng::LogCapture log;
    s->SetInt("blocked", 2);  // waits out the busy time-out, then fails
    // Out of sync means that memory is ahead of the file. The value is kept for this run and
    // remembered as still to be written.
    EXPECT_FALSE(s->inSync());
    EXPECT_EQ(s->GetInt("blocked", 0), 2);  // this run still sees it
    EXPECT_EQ(log.Count("Preference write failed"), 1u);
    ASSERT_TRUE(holder.Exec("ROLLBACK"));
  }
  s->SetInt("blocked", 2);  // the same value again is not skipped while out of sync
  s->Flush();
  EXPECT_TRUE(s->inSync());
  // Reading from a new store proves that the flush reached the file; the old one would have
  // answered from memory either way.
  s.reset();
  auto again = Open();
  EXPECT_EQ(again->GetInt("blocked", 0), 2);
  EXPECT_EQ(again->GetInt("kept", 0), 1);
}

}  // namespace
