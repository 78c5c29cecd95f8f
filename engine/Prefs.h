#pragma once
// The key-value preference store: int, float and string values by key, has-key, delete, flush.
// `Prefs` is the program-wide front that game code calls; it forwards to the store in use
// (SQLite file on the desktop, memory in tests).
#include <memory>
#include <string>
#include <string_view>

namespace eng {

enum class PrefKind { Int = 0, Float = 1, String = 2 };

class PrefStore {
 public:
  virtual ~PrefStore() = default;
  virtual bool HasKey(std::string_view key) const = 0;
  // A value of another kind than asked for reads as the default.
  virtual int GetInt(std::string_view key, int defaultValue) const = 0;
  virtual float GetFloat(std::string_view key, float defaultValue) const = 0;
  virtual std::string GetString(std::string_view key, std::string_view defaultValue) const = 0;
  virtual void SetInt(std::string_view key, int value) = 0;
  virtual void SetFloat(std::string_view key, float value) = 0;
  virtual void SetString(std::string_view key, std::string_view value) = 0;
  virtual void DeleteKey(std::string_view key) = 0;
  virtual void DeleteAll() = 0;
  // Makes every write so far durable.
  virtual void Flush() = 0;
  // Writes between Begin and End land together (one transaction); batches nest.
  virtual void BeginBatch() {}
  virtual void EndBatch() {}
  // How many batches are open now (0: writes commit one by one).
  virtual int BatchDepth() const { return 0; }
};

// Keeps everything in memory; for tests and for a run whose save file cannot be opened.
class MemoryPrefStore final : public PrefStore {
 public:
  MemoryPrefStore();
  ~MemoryPrefStore() override;
  bool HasKey(std::string_view key) const override;
  int GetInt(std::string_view key, int defaultValue) const override;
  float GetFloat(std::string_view key, float defaultValue) const override;
  std::string GetString(std::string_view key, std::string_view defaultValue) const override;
  void SetInt(std::string_view key, int value) override;
  void SetFloat(std::string_view key, float value) override;
  void SetString(std::string_view key, std::string_view value) override;
  void DeleteKey(std::string_view key) override;
  void DeleteAll() override;
  void Flush() override {}

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

class Prefs {
 public:
  // Installs the store for the program; returns the previous one. Without one, a memory store.
  static std::shared_ptr<PrefStore> Use(std::shared_ptr<PrefStore> store);
  static PrefStore& Store();

  static bool HasKey(std::string_view key) { return Store().HasKey(key); }
  static int GetInt(std::string_view key, int defaultValue = 0) { return Store().GetInt(key, defaultValue); }
  static float GetFloat(std::string_view key, float defaultValue = 0) { return Store().GetFloat(key, defaultValue); }
  static std::string GetString(std::string_view key, std::string_view defaultValue = {}) {
    return Store().GetString(key, defaultValue);
  }
  static void SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
  static void SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
  static void SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
  static void DeleteKey(std::string_view key) { Store().DeleteKey(key); }
  static void DeleteAll() { Store().DeleteAll(); }
  // Makes every write so far durable; inside a batch the batch's end does that, so that a save
  // made within a larger step does not split the step's one transaction.
  static void Save() {
    if (Store().BatchDepth() == 0) Store().Flush();
  }
};

// Groups writes into one batch for its lifetime.
class PrefBatch {
 public:
  PrefBatch() { Prefs::Store().BeginBatch(); }
  ~PrefBatch() { Prefs::Store().EndBatch(); }
  PrefBatch(const PrefBatch&) = delete;
  PrefBatch& operator=(const PrefBatch&) = delete;
};

}  // namespace eng
