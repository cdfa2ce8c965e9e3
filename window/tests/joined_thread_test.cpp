/*
 * Checks run_on_joined_thread on POSIX threads. The job runs to its end before the call returns,
 * on another thread that has the given name and stack size. A thread the system will not create
 * comes back as an error, and the job never runs.
 */
#include "window/src/main/joined_thread.h"

#include <pthread.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace window {
namespace {

struct Seen {
  std::thread::id thread;
  std::size_t stack_size = 0;
  std::string name;
};

Seen look_around() {
  Seen seen;
  seen.thread = std::this_thread::get_id();
  pthread_attr_t attributes;
  if (pthread_getattr_np(pthread_self(), &attributes) == 0) {
    pthread_attr_getstacksize(&attributes, &seen.stack_size);
    pthread_attr_destroy(&attributes);
  }
  // Thread names here hold at most 15 bytes plus the terminator, which is why the long name below
  // reads back cut to 15.
  char name[16] = {};
  pthread_getname_np(pthread_self(), name, sizeof name);
  seen.name = name;
  return seen;
}

TEST(JoinedThread, RunsTheJobToItsEndOnANamedThreadWithTheStackAsked) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  Seen seen;
  const auto done = run_on_joined_thread("app-context", eight_mib, [&seen] { seen = look_around(); });
  ASSERT_TRUE(done) << done.error();
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  EXPECT_GE(seen.stack_size, eight_mib);
  // The system may round the stack up, so the test allows up to 1 MiB above the size asked for.
  EXPECT_LT(seen.stack_size, eight_mib + std::size_t{1024} * 1024);
  EXPECT_EQ(seen.name, "app-context");

  ASSERT_TRUE(
      run_on_joined_thread("a-name-longer-than-fifteen-bytes", eight_mib, [&seen] { seen = look_around(); }));
  EXPECT_EQ(seen.name, "a-name-longer-t");
}

TEST(JoinedThread, AThreadThatCannotBeCreatedIsTheSystemsError) {
  bool ran = false;
  // A one-byte stack is a size the system refuses.
  const auto done = run_on_joined_thread("app-context", 1, [&ran] { ran = true; });
  ASSERT_FALSE(done);
  EXPECT_THAT(done.error(), ::testing::EndsWith(" (os error 22)"));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace window
