// Analytics events: the six events with their names and parameters, the local sink that keeps
// and logs them, and swapping the service.
#include <gtest/gtest.h>

#include "engine/Log.h"
#include "services/CustomAnalytics.h"

namespace {

// SetUp passes null, which puts a fresh local sink in use, and keeps the service it displaced;
// TearDown hands that one back so the swap does not outlive the test.
class AnalyticsTest : public ::testing::Test {
 protected:
  void SetUp() override { previous_ = CustomAnalytics::UseService(nullptr); }
  void TearDown() override { CustomAnalytics::UseService(previous_); }
  // Dereferences the local sink, so it must not be called while another service is in use:
  // LocalSink() is null then.
  LocalAnalyticsSink& sink() { return *CustomAnalytics::LocalSink(); }

 private:
  std::shared_ptr<AnalyticsService> previous_;
};

TEST_F(AnalyticsTest, EachOperationSendsItsEvent) {
  struct Case {
    void (*send)(int);
    int value;
    AnalyticsEvent want;
  } cases[] = {
      {CustomAnalytics::LevelStart, 3, {"level_start", {{"level_index", 3}}}},
      {CustomAnalytics::LevelFail, 0, {"level_fail", {{"level_index", 0}}}},
      {CustomAnalytics::LevelComplete, 17, {"level_complete", {{"level_index", 17}}}},
      {CustomAnalytics::JackpotComplete, 42, {"jackpot", {{"level", 42}}}},
      {CustomAnalytics::ItemBuy, 5, {"buy_item", {{"index", 5}}}},  // the Bonus tab's item set
      {CustomAnalytics::ItemBuy, 2, {"buy_item", {{"index", 2}}}},
      {CustomAnalytics::AvatarUse, 11, {"use_avatar", {{"index", 11}}}},
  };
  for (const auto& c : cases) {
    // The sink is emptied and the log capture made anew in each round, so exactly one event and
    // one matching line can be demanded per call.
    sink().Clear();
    eng::LogCapture log;
    c.send(c.value);
    ASSERT_EQ(sink().Events().size(), 1u);
    EXPECT_EQ(sink().Events()[0], c.want);
    EXPECT_EQ(log.Count(LocalAnalyticsSink::Describe(c.want)), 1u);
  }
}

TEST_F(AnalyticsTest, LogLineNamesTheEventAndItsParameters) {
  EXPECT_EQ(LocalAnalyticsSink::Describe({"level_start", {{"level_index", 3}}}), "Analytics level_start level_index=3");
  EXPECT_EQ(LocalAnalyticsSink::Describe({"jackpot", {{"level", -1}}}), "Analytics jackpot level=-1");
}

TEST_F(AnalyticsTest, FailThenRetryReportsTheSameStageInOrder) {
  CustomAnalytics::LevelStart(8);
  CustomAnalytics::LevelFail(8);
  CustomAnalytics::LevelStart(8);
  const std::vector<AnalyticsEvent> want{{"level_start", {{"level_index", 8}}},
                                         {"level_fail", {{"level_index", 8}}},
                                         {"level_start", {{"level_index", 8}}}};
  EXPECT_EQ(sink().Events(), want);
}

TEST_F(AnalyticsTest, SinkKeepsOnlyTheMostRecentEvents) {
  // Keeps the burst of log lines off stderr. It is switched back on before the first ASSERT,
  // because a failed ASSERT leaves the body at once.
  eng::Log::SetStderr(false);
  for (size_t i = 0; i < LocalAnalyticsSink::Capacity + 10; ++i) CustomAnalytics::ItemBuy(static_cast<int>(i));
  eng::Log::SetStderr(true);
  ASSERT_EQ(sink().Events().size(), LocalAnalyticsSink::Capacity);
  // The events carry 0 to Capacity + 9; the sink drops the ten oldest, so 10 is now at the front.
  EXPECT_EQ(sink().Events().front().params[0].second, 10);
  EXPECT_EQ(sink().Events().back().params[0].second, static_cast<int>(LocalAnalyticsSink::Capacity + 9));
}

TEST_F(AnalyticsTest, EventsGoToTheServiceInUse) {
  // LevelComplete reaches a service through its own method, while AvatarUse arrives as CustomEvent
  // with a name and parameters. The map yields parameters in key order, so the recorded string is
  // predictable.
  struct Recorder : AnalyticsService {
    std::vector<std::string> seen;
    void LevelStart(int i) override { seen.push_back("start " + std::to_string(i)); }
    void LevelFail(int i) override { seen.push_back("fail " + std::to_string(i)); }
    void LevelComplete(int i) override { seen.push_back("complete " + std::to_string(i)); }
    void CustomEvent(std::string_view name, const std::map<std::string, int>& data) override {
      std::string s(name);
      for (const auto& [k, v] : data) s += " " + k + "=" + std::to_string(v);
      seen.push_back(s);
    }
  };
  auto rec = std::make_shared<Recorder>();
  CustomAnalytics::UseService(rec);
  EXPECT_EQ(CustomAnalytics::LocalSink(), nullptr);
  CustomAnalytics::LevelComplete(4);
  CustomAnalytics::AvatarUse(2);
  EXPECT_EQ(rec->seen, (std::vector<std::string>{"complete 4", "use_avatar index=2"}));
  // Null brings back a fresh local sink.
  CustomAnalytics::UseService(nullptr);
  // Stops here on null, because sink() on the next line would dereference it.
  ASSERT_NE(CustomAnalytics::LocalSink(), nullptr);
  EXPECT_TRUE(sink().Events().empty());
}

}  // namespace
