// The gameplay notifications: any number of subscribers in order, removal by token or owner,
// changes made from inside a handler, and raising with nobody listening.
#include <gtest/gtest.h>

#include <string>

#include "stage/Notification.h"

TEST(Notification, RaiseWithoutSubscribersDoesNothing) {
  Notification n;
  n.Raise();
  EXPECT_EQ(n.Count(), 0);
  // Token 0 therefore means no subscription, and the next test passes it to Remove without effect.
  EXPECT_EQ(n.Add(Notification::Handler{}), 0);  // an empty handler is not subscribed
  n.Raise();
  EXPECT_EQ(n.Count(), 0);
}

TEST(Notification, CallsEverySubscriberInOrderAndRemovesByToken) {
  Notification n;
  std::string log;
  const auto a = n.Add([&] { log += 'a'; });
  const auto b = n.Add([&] { log += 'b'; });
  n.Add([&] { log += 'c'; });
  n.Raise();
  EXPECT_EQ(log, "abc");
  n.Remove(b);
  n.Remove(b);  // twice is harmless
  n.Remove(0);
  n.Raise();
  // The second raise adds "ac" to the earlier "abc"; the gap left by b does not disturb the order.
  EXPECT_EQ(log, "abcac");
  n.Remove(a);
  EXPECT_EQ(n.Count(), 1);
}

TEST(Notification, MemberHandlersAndRemovalByOwner) {
  struct Listener {
    int hits = 0;
    void OnHit() { ++hits; }
  };
  Notification n;
  Listener x, y;
  n.Add(&x, &Listener::OnHit);
  n.Add(&x, &Listener::OnHit);
  n.Add(&y, &Listener::OnHit);
  n.Raise();
  // The same object and method added twice count as two subscriptions, and RemoveAll drops both at
  // once.
  EXPECT_EQ(x.hits, 2);
  EXPECT_EQ(y.hits, 1);
  n.RemoveAll(&x);
  n.Raise();
  EXPECT_EQ(x.hits, 2);
  EXPECT_EQ(y.hits, 2);
  n.Clear();
  n.Raise();
  EXPECT_EQ(y.hits, 2);
}

TEST(Notification, ChangesFromInsideAHandlerTakeEffectAfterTheRaise) {
  struct Case {
    const char* name;
    bool removeSelf, removeLater, addNew;
    const char* firstRaise;
    const char* secondRaise;
  };
  // A removed later handler is skipped already in the running raise, hence "a" alone. A newly
  // added one waits for the next raise: "ab", then "abn".
  const Case cases[] = {
      {"handler removes itself", true, false, false, "ab", "b"},
      {"handler removes a later one", false, true, false, "a", "a"},
      {"handler subscribes another", false, false, true, "ab", "abn"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Notification n;
    std::string log;
    // Declared ahead of the handlers because the first captures them by reference; both are
    // assigned before Raise runs.
    Notification::Token self = 0, later = 0;
    bool added = false;
    self = n.Add([&] {
      log += 'a';
      if (c.removeSelf) n.Remove(self);
      if (c.removeLater) n.Remove(later);
      // The flag limits this to one new subscription over the two raises.
      if (c.addNew && !added) {
        added = true;
        n.Add([&] { log += 'n'; });
      }
    });
    later = n.Add([&] { log += 'b'; });
    n.Raise();
    EXPECT_EQ(log, c.firstRaise);
    log.clear();
    n.Raise();
    EXPECT_EQ(log, c.secondRaise);
  }
}

TEST(Notification, AHandlerMayRaiseAgain) {
  Notification n;
  int depth = 0, calls = 0;
  n.Add([&] {
    ++calls;
    // The first call sees depth 0 and raises again; the nested call sees 1 and stops, giving two
    // calls instead of endless recursion.
    if (depth++ == 0) n.Raise();
  });
  n.Raise();
  EXPECT_EQ(calls, 2);
}
