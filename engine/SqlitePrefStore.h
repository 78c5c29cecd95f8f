#pragma once
// The preference store on disk: one SQLite table (key, kind, value) in WAL mode. Every write is
// committed before the call returns, so a killed process loses nothing written; writes between
// BeginBatch and EndBatch land together in one transaction (batches nest; the outermost commits).
// Reads come from a copy in memory that is loaded at open and written through.
//
// Power cuts: with Sync::Normal (the default) a commit reaches the operating system at once and the
// disk at the next SyncToDisk (or close); a power cut can lose the newest commits but never leaves a
// half-written file. Sync::Full puts every commit on the disk before it returns, at the cost of a
// disk flush per commit (milliseconds on a slow disk).
//
// A file that is not a database, fails its check or belongs to another program (other tables and
// no table of ours) is moved aside to "<path>.corrupt-<UTC time>" (never over an existing file),
// with one log line naming both paths, and the store starts empty.
//
// A store may also live whole in memory and be kept elsewhere as one image of the database (a
// PrefImagePlace, such as a browser's storage): see OpenImage.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "engine/Prefs.h"

namespace eng {

// Where a store kept in memory is saved between runs, as one image of its database file.
class PrefImagePlace {
 public:
  enum class Found { Image, Nothing, Unreadable };
  virtual ~PrefImagePlace() = default;
  // The image saved last (Image), none at all (Nothing), or storage that cannot be read now
  // (Unreadable, with `why`).
  virtual Found Load(std::string* image, std::string* why) = 0;
  // Replaces the saved image by `size` bytes at `data`; false with `why` when storage refuses
  // (full, blocked).
  virtual bool Save(const unsigned char* data, size_t size, std::string* why) = 0;
  // Keeps the saved image under a name of its own, beside it, and forgets it; that name, or empty
  // with `why`.
  virtual std::string MoveAside(std::string* why) = 0;
  // The place's name for log lines.
  virtual std::string Name() const = 0;
};

class SqlitePrefStore final : public PrefStore {
 public:
  // Opens or creates the store at `path`. Null, with `error` set, when the file cannot be opened or
  // made at all (missing folder, a new file in a read-only folder, a folder in the way). An existing
  // file that cannot be written (read-only, or in a read-only folder) is read, with one log line
  // saying that progress cannot be saved; the run's changes then stay in memory (readOnly()).
  enum class Sync { Normal, Full };
  static std::shared_ptr<SqlitePrefStore> Open(const std::string& path, std::string* error, Sync sync = Sync::Normal);
  // The store in memory, loaded from the image `place` holds; every commit (each write outside a
  // batch, each outermost batch) saves the whole image there before the call returns. An image
  // that is not a database, fails its check or is not ours is moved aside (one log line) and the
  // store starts empty. Never null: storage that cannot be read is played on in memory and never
  // written (so a save that is there but unreadable for now is not replaced); storage that refuses
  // a save logs one line until a later save goes through again; canSave() tells either case. Null,
  // with `error` set, only when SQLite cannot make a database in memory at all.
  static std::shared_ptr<SqlitePrefStore> OpenImage(std::shared_ptr<PrefImagePlace> place, std::string* error);
  ~SqlitePrefStore() override;
  SqlitePrefStore(const SqlitePrefStore&) = delete;
  SqlitePrefStore& operator=(const SqlitePrefStore&) = delete;

  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int defaultValue) const override;
  float GetFloat(std::string_view key, float defaultValue) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  // Every commit already survives a killed process; inside a batch this commits what the batch
  // holds so far. After a failed write it tries to write the whole store again. Cheap: it does not
  // wait for the disk (see SyncToDisk).
  void Flush() override;
  // Waits until everything committed is on the disk (a checkpoint of the log); for moments such as
  // the app going to the background or quitting. Flush first when a batch is open. Nothing to do
  // for a store in memory, whose commits are saved as they happen.
  void SyncToDisk();
  void BeginBatch() override;
  void EndBatch() override;
  int BatchDepth() const override { return batchDepth(); }

  const std::string& path() const;
  // False after a write that failed and has not been made good by a later Flush or batch end.
  bool inSync() const;
  // Read from a file that cannot be written: changes are kept in memory only.
  bool readOnly() const;
  int batchDepth() const;
  Sync sync() const;
  // False while this run's progress does not reach its storage: a file that cannot be written, or
  // an image place that cannot be read or refused the last save.
  bool canSave() const;
  // Bytes of the last image saved to the place, and how many saves were made (0 for a file).
  size_t imageBytes() const;
  int imageSaves() const;

 private:
  struct Impl;
  explicit SqlitePrefStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace eng
