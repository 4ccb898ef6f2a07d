// Event streams, reactive values and their operators.
#include <gtest/gtest.h>

#include <vector>

#include "platform/callback_list.h"
#include "platform/reactive.h"
#include "support/engine_fixture.h"

namespace dm {
namespace {

// Pushes values by hand into subjects, properties and collections and records in local variables
// what the subscribers receive. Values pass through operators to the callback within the
// publishing call, except with Delay, which needs the fixture to run frames. Subscriptions end by
// Dispose, by an operator that has finished, or with the scene object they were added to, and the
// tests check that nothing arrives afterwards.
class ReactiveTest : public test::EngineFixture {};

TEST_F(ReactiveTest, SubjectPublishesInSubscriptionOrderAndStopsAfterDispose) {
  Subject<int> subject;
  std::vector<std::string> seen;
  Subscription a = subject.Subscribe([&](const int& v) { seen.push_back("a" + std::to_string(v)); });
  Subscription b = subject.Subscribe([&](const int& v) { seen.push_back("b" + std::to_string(v)); });
  subject.OnNext(1);
  a.Dispose();
  subject.OnNext(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"a1", "b1", "b2"}));
}

TEST_F(ReactiveTest, SubscriberRemovedDuringPublishIsNotCalledAfterwards) {
  Subject<int> subject;
  int laterCalls = 0;
  // Declared empty first because the callback below captures it by reference before the second
  // subscription exists. The disposing subscriber must also subscribe first so that it runs first;
  // a publish that did not look again before each call would give a count of 1.
  Subscription second;
  Subscription first = subject.Subscribe([&](const int&) { second.Dispose(); });
  second = subject.Subscribe([&](const int&) { ++laterCalls; });
  subject.OnNext(1);
  EXPECT_EQ(laterCalls, 0);
}

TEST_F(ReactiveTest, ReactivePropertyGivesCurrentValueThenOnlyChanges) {
  ReactiveProperty<int> coin(5);
  std::vector<int> seen;
  // Subscribing delivers the current 5 at once. Setting 5 again and the second 6 are equal to the
  // held value and publish nothing, which leaves 5, 6, 7.
  Subscription s = coin.Subscribe([&](const int& v) { seen.push_back(v); });
  coin.SetValue(5);
  coin.SetValue(6);
  coin.SetValue(6);
  coin.SetValue(7);
  EXPECT_EQ(seen, (std::vector<int>{5, 6, 7}));
}

TEST_F(ReactiveTest, OperatorsFirstPairwiseSelect) {
  Subject<int> subject;
  std::vector<int> firsts;
  std::vector<std::pair<int, int>> pairs;
  std::vector<std::string> texts;
  Subscription f = subject.AsObservable().First().Subscribe([&](const int& v) { firsts.push_back(v); });
  // A pair needs a previous value, so the first number yields nothing and three numbers give two
  // pairs, with the 2 in both.
  Subscription p = subject.AsObservable().Pairwise().Subscribe([&](const std::pair<int, int>& v) { pairs.push_back(v); });
  Subscription t = subject.AsObservable().Select([](int v) { return "#" + std::to_string(v); }).Subscribe([&](const std::string& v) {
    texts.push_back(v);
  });
  subject.OnNext(1);
  subject.OnNext(2);
  subject.OnNext(3);
  EXPECT_EQ(firsts, (std::vector<int>{1}));
  EXPECT_EQ(pairs, (std::vector<std::pair<int, int>>{{1, 2}, {2, 3}}));
  EXPECT_EQ(texts, (std::vector<std::string>{"#1", "#2", "#3"}));
  EXPECT_EQ(subject.ObserverCount(), 2) << "First ends its own subscription after one value";
}

TEST_F(ReactiveTest, DelayPublishesAfterGameTimeAndDropsInFlightValuesOnDispose) {
  Subject<Unit> subject;
  int seen = 0;
  Subscription s = subject.AsObservable().Delay(0.5f).Subscribe([&] { ++seen; });
  subject.OnNext();
  RunFor(0.4);
  EXPECT_EQ(seen, 0);
  // The total is now 0.6 seconds, past the 0.5 delay, while the 0.4 before was short of it.
  RunFor(0.2);
  EXPECT_EQ(seen, 1);
  subject.OnNext();
  // The second value is still waiting when the subscription ends. One more second is twice the
  // delay, so a value that was not dropped would show up as 2.
  s.Dispose();
  RunFor(1);
  EXPECT_EQ(seen, 1);
}

TEST_F(ReactiveTest, AddToEndsTheSubscriptionWhenTheObjectIsDestroyed) {
  Subject<int> subject;
  int seen = 0;
  SceneObject* owner = Create("owner");
  // The returned subscription is not kept here; from now on the owner's destruction is what ends
  // it.
  subject.Subscribe([&](const int&) { ++seen; }).AddTo(owner);
  subject.OnNext(1);
  Destroy(owner);
  subject.OnNext(2);
  EXPECT_EQ(seen, 1);

  // Also for an object that was never active, so none of its components ever woke up.
  SceneObject* sleeper = Create("sleeper");
  sleeper->SetActive(false);
  subject.Subscribe([&](const int&) { ++seen; }).AddTo(sleeper);
  subject.OnNext(3);
  Destroy(sleeper);
  subject.OnNext(4);
  // Values 1 and 3 were counted; 2 and 4 came after their owners were destroyed.
  EXPECT_EQ(seen, 2);
  // Zero shows that the observers were removed from the subject, not merely silenced.
  EXPECT_EQ(subject.ObserverCount(), 0);
}

TEST_F(ReactiveTest, CollectionPublishesAddsAndCallbackListRunsInOrder) {
  ReactiveCollection<int> list;
  std::vector<int> added;
  Subscription s = list.ObserveAdd().Subscribe([&](const int& v) { added.push_back(v); });
  list.Add(4);
  list.Add(2);
  EXPECT_EQ(added, (std::vector<int>{4, 2}));
  EXPECT_EQ(list.Count(), 2);

  CallbackList<> callbacks;
  std::string order;
  callbacks.Add([&] { order += "1"; });
  callbacks.Add([&] {
    order += "2";
    // The list grows while one of its own callbacks is running. Invoke has to cope with that and
    // run only the callbacks present when it began, so "late" is missing from the result.
    callbacks.Add([&] { order += "late"; });
  });
  callbacks.Invoke();
  EXPECT_EQ(order, "12");
}

}  // namespace
}  // namespace dm
