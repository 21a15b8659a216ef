// SPDX-License-Identifier: MIT
// The handler lists' reuse of their room, measured with the counting
// allocator of this test program: pooled objects subscribe and unsubscribe
// inside calls of the very lists they edit, every time they come into play.

#include <gtest/gtest.h>

#include <string>

#include "allocation_counter.h"
#include "engine/delegate.h"

namespace contrail {
namespace {

struct Subscriber {
  engine::MulticastDelegate<int>* list = nullptr;
  std::string* log = nullptr;
  char name = '?';
  bool leaveWhenCalled = false;

  engine::Delegate<int> Handler() { return engine::Delegate<int>::From<&Subscriber::Hear>(this); }
  void Hear(int) {
    log->push_back(name);
    if (leaveWhenCalled) list->Remove(Handler());
  }
};

TEST(DelegateReuse, AHandlerLeavingDuringItsFirstCallAllocatesNothing) {
  std::string log;
  log.reserve(64);
  engine::MulticastDelegate<int> list;
  Subscriber a{&list, &log, 'a', true}, b{&list, &log, 'b', false};
  list.Add(a.Handler());
  list.Add(b.Handler());

  testing::StartCountingAllocations();
  list.Invoke(1);  // a leaves during the walk, which still calls b
  list.Invoke(2);
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  EXPECT_EQ(log, "abb");

  // Coming back and leaving again, as a pooled object does each time it is
  // handed out, allocates nothing either.
  testing::StartCountingAllocations();
  for (int round = 0; round < 20; ++round) {
    list.Add(a.Handler());
    list.Invoke(round);
  }
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  EXPECT_EQ(list.Count(), 1u);
}

TEST(DelegateReuse, ACopyEditsItsOwnListsWithoutAllocatingOrTouchingTheOriginal) {
  std::string log;
  log.reserve(64);
  engine::MulticastDelegate<int> original;
  Subscriber a{nullptr, &log, 'a', true}, b{nullptr, &log, 'b', false};
  original.Add(a.Handler());
  original.Add(b.Handler());

  engine::MulticastDelegate<int> copy(original);
  a.list = &copy;
  testing::StartCountingAllocations();
  copy.Invoke(1);
  EXPECT_EQ(testing::StopCountingAllocations(), 0);
  EXPECT_EQ(copy.Count(), 1u);
  EXPECT_EQ(original.Count(), 2u);

  a.leaveWhenCalled = false;
  log.clear();
  original.Invoke(2);
  EXPECT_EQ(log, "ab");
}

}  // namespace
}  // namespace contrail
