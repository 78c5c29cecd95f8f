#pragma once
// The game's six analytics events: the standard level start, fail and complete events and three
// custom events with one integer parameter each. Every event goes to the analytics service in use
// at once; its result is ignored and nothing is queued or retried. Without a platform service the
// events go to a local sink that keeps them and writes each one to the log.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What the game needs of an analytics service.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void LevelStart(int levelIndex) = 0;
  virtual void LevelFail(int levelIndex) = 0;
  virtual void LevelComplete(int levelIndex) = 0;
  virtual void CustomEvent(std::string_view eventName, const std::map<std::string, int>& eventData) = 0;
};

// One event as sent: its name and parameters.
struct AnalyticsEvent {
  std::string name;
  std::vector<std::pair<std::string, int>> params;
  bool operator==(const AnalyticsEvent&) const = default;
};

// Keeps every event (the most recent `Capacity`) and logs it as
//   Analytics level_start level_index=3
class LocalAnalyticsSink final : public AnalyticsService {
 public:
  static constexpr size_t Capacity = 4096;

  void LevelStart(int levelIndex) override;
  void LevelFail(int levelIndex) override;
  void LevelComplete(int levelIndex) override;
  void CustomEvent(std::string_view eventName, const std::map<std::string, int>& eventData) override;

  const std::vector<AnalyticsEvent>& Events() const { return m_Events; }
  void Clear() { m_Events.clear(); }
  // The log line of an event.
  static std::string Describe(const AnalyticsEvent& e);

 private:
  void Record(AnalyticsEvent e);
  std::vector<AnalyticsEvent> m_Events;
};

class CustomAnalytics {
 public:
  CustomAnalytics() = delete;

  static void LevelStart(int stage);
  static void LevelFail(int stage);
  static void LevelComplete(int stage);
  static void JackpotComplete(int stage);
  static void ItemBuy(int _index);
  static void AvatarUse(int _index);

  // Installs the service for the program and returns the previous one; null brings back a fresh
  // local sink.
  static std::shared_ptr<AnalyticsService> UseService(std::shared_ptr<AnalyticsService> service);
  static AnalyticsService& Service();
  // The local sink when it is the service in use, else null.
  static LocalAnalyticsSink* LocalSink();
};
