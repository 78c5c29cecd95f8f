/*
 * Sends each game event to the one service held in a shared slot. The slot starts with a local
 * sink and UseService puts a fresh one in place of null, so Service can dereference it without a
 * check. The sink turns every event into a name with its parameters, logs it and keeps it in a
 * bounded list.
 */
#include "services/CustomAnalytics.h"

#include "engine/Log.h"

namespace {
std::shared_ptr<AnalyticsService>& Slot() {
  // Built on first use, so an event sent while other globals are still being initialised finds a
  // service ready.
  static std::shared_ptr<AnalyticsService> s = std::make_shared<LocalAnalyticsSink>();
  return s;
}
}  // namespace

// ---- local sink ----

void LocalAnalyticsSink::LevelStart(int levelIndex) { Record({"level_start", {{"level_index", levelIndex}}}); }
void LocalAnalyticsSink::LevelFail(int levelIndex) { Record({"level_fail", {{"level_index", levelIndex}}}); }
void LocalAnalyticsSink::LevelComplete(int levelIndex) { Record({"level_complete", {{"level_index", levelIndex}}}); }

void LocalAnalyticsSink::CustomEvent(std::string_view eventName, const std::map<std::string, int>& eventData) {
  AnalyticsEvent e;
  e.name = std::string(eventName);
  // Parameters come out in key order, because the map is sorted, whatever order the caller wrote
  // them in.
  e.params.assign(eventData.begin(), eventData.end());
  Record(std::move(e));
}

std::string LocalAnalyticsSink::Describe(const AnalyticsEvent& e) {
  std::string s = "Analytics " + e.name;
  for (const auto& [key, value] : e.params) s += " " + key + "=" + std::to_string(value);
  return s;
}

void LocalAnalyticsSink::Record(AnalyticsEvent e) {
  eng::Log::Info(Describe(e));
  // The oldest event makes room: with 4096 kept, the next one pushes out the first.
  if (m_Events.size() >= Capacity) m_Events.erase(m_Events.begin());
  m_Events.push_back(std::move(e));
}

// ---- front ----

std::shared_ptr<AnalyticsService> CustomAnalytics::UseService(std::shared_ptr<AnalyticsService> service) {
  if (!service) service = std::make_shared<LocalAnalyticsSink>();
  // Ownership of the old service passes to the caller; if the result is ignored and nobody else
  // holds it, it is destroyed.
  std::shared_ptr<AnalyticsService> previous = std::move(Slot());
  Slot() = std::move(service);
  return previous;
}

AnalyticsService& CustomAnalytics::Service() { return *Slot(); }

// The slot keeps ownership, so the pointer must not be used after UseService has replaced the
// sink, unless the caller holds the returned owner.
LocalAnalyticsSink* CustomAnalytics::LocalSink() { return dynamic_cast<LocalAnalyticsSink*>(Slot().get()); }

// The service's answer is not looked at: an event it cannot send is lost.
void CustomAnalytics::LevelStart(int stage) { Service().LevelStart(stage); }
void CustomAnalytics::LevelFail(int stage) { Service().LevelFail(stage); }
void CustomAnalytics::LevelComplete(int stage) { Service().LevelComplete(stage); }
void CustomAnalytics::JackpotComplete(int stage) { Service().CustomEvent("jackpot", {{"level", stage}}); }
void CustomAnalytics::ItemBuy(int _index) { Service().CustomEvent("buy_item", {{"index", _index}}); }
void CustomAnalytics::AvatarUse(int _index) { Service().CustomEvent("use_avatar", {{"index", _index}}); }
