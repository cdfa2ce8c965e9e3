/*
 * The same checks on Windows threads. The job runs on another thread named as asked, and its whole
 * stack reservation equals the size requested. A stack larger than the address space makes the
 * call fail with the system's error code, and the job does not run.
 */
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "window/src/main/joined_thread.h"

namespace window {
namespace {

struct Seen {
  std::thread::id thread;
  std::size_t stack_size = 0;
  std::wstring name;
};

Seen look_around() {
  Seen seen;
  seen.thread = std::this_thread::get_id();
  ULONG_PTR low = 0, high = 0;
  GetCurrentThreadStackLimits(&low, &high);
  // The distance between the two stack limits is the thread's full reservation, not only the part
  // committed so far.
  seen.stack_size = high - low;
  using GetDescription = HRESULT(WINAPI*)(HANDLE, PWSTR*);
  // GetThreadDescription is looked up in kernel32 at run time. When it is missing, the name stays
  // empty.
  const auto get_description = reinterpret_cast<GetDescription>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "GetThreadDescription")));
  PWSTR name = nullptr;
  if (get_description != nullptr && SUCCEEDED(get_description(GetCurrentThread(), &name))) {
    seen.name = name;
    LocalFree(name);
  }
  return seen;
}

TEST(JoinedThreadOnWindows, RunsTheJobToItsEndOnANamedThreadWithTheStackAsked) {
  constexpr std::size_t eight_mib = std::size_t{8} * 1024 * 1024;
  Seen seen;
  const auto done = run_on_joined_thread("app-context", eight_mib, [&seen] { seen = look_around(); });
  ASSERT_TRUE(done) << done.error();
  EXPECT_NE(seen.thread, std::this_thread::get_id());
  // The whole reservation: 8 MiB, against the main thread's 1 MiB.
  EXPECT_EQ(seen.stack_size, eight_mib);
  EXPECT_LT(look_around().stack_size, eight_mib);
  EXPECT_EQ(seen.name, L"app-context");
}

TEST(JoinedThreadOnWindows, AThreadThatCannotBeCreatedIsTheSystemsError) {
  bool ran = false;
  // More stack than the address space holds.
  const auto done = run_on_joined_thread("app-context", std::size_t{1} << 62, [&ran] { ran = true; });
  ASSERT_FALSE(done);
  // Only the form of the message is fixed. The code at its end is whatever the system reported.
  EXPECT_THAT(done.error(), ::testing::MatchesRegex(".+ \\(os error \\d+\\)"));
  EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace window
