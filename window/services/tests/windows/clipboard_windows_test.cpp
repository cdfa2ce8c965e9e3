// The clipboard layer against the Win32 clipboard, read back through the API.
#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "window/services/clipboard.h"

namespace services {
namespace {

// The clipboard's CF_UNICODETEXT block as it stands: its units up to the size
// of the block, the terminating zero included. Nothing when it holds no text.
std::optional<std::u16string> clipboard_block() {
  if (!OpenClipboard(nullptr)) return std::nullopt;
  std::optional<std::u16string> units;
  if (HANDLE block = GetClipboardData(CF_UNICODETEXT); block != nullptr) {
    const auto* data = static_cast<const char16_t*>(GlobalLock(block));
    if (data != nullptr) units.emplace(data, data + GlobalSize(block) / sizeof(char16_t));
    GlobalUnlock(block);
  }
  CloseClipboard();
  return units;
}

void put_on_clipboard(const std::u16string& text) {
  ASSERT_TRUE(OpenClipboard(nullptr));
  EmptyClipboard();
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, (text.size() + 1) * sizeof(char16_t));
  auto* data = static_cast<char16_t*>(GlobalLock(block));
  std::copy(text.begin(), text.end(), data);
  data[text.size()] = 0;
  GlobalUnlock(block);
  SetClipboardData(CF_UNICODETEXT, block);
  CloseClipboard();
}

// Drops a size rounding of the allocator: the block may be bigger than asked.
std::u16string up_to_zero(const std::u16string& units) {
  return units.substr(0, units.find(u'\0'));
}

TEST(ClipboardOnWindows, PlacesTheTextAsUnicodeUnitsWithOneZero) {
  struct Case {
    std::string text;
    std::u16string units;
  };
  const std::vector<Case> cases = {
      {"h\xC3\xA9llo", u"h\u00e9llo"},
      {"smile \xF0\x9F\x98\x80!", u"smile \xD83D\xDE00!"},
      {"two\nlines\n", u"two\nlines\n"},
      {"", u""},
  };
  for (const auto& [text, units] : cases) {
    const auto copied = copy_to_clipboard(text);
    ASSERT_TRUE(copied) << copied.error();
    const auto block = clipboard_block();
    ASSERT_TRUE(block) << text;
    EXPECT_EQ(up_to_zero(*block), units) << text;
    // The block holds the units and one zero unit: héllo is 12 bytes.
    ASSERT_GE(block->size(), units.size() + 1) << text;
    EXPECT_EQ((*block)[units.size()], u'\0') << text;
  }
  ASSERT_TRUE(copy_to_clipboard("h\xC3\xA9llo"));
  ASSERT_TRUE(OpenClipboard(nullptr));
  EXPECT_EQ(GlobalSize(GetClipboardData(CF_UNICODETEXT)), 12u);
  // Only the one format is placed (the system may offer converted forms of it).
  EXPECT_FALSE(IsClipboardFormatAvailable(CF_HDROP));
  CloseClipboard();
}

TEST(ClipboardOnWindows, ClipboardHeldOpenElsewhereFailsAtOnceAndKeepsItsText) {
  put_on_clipboard(u"before");
  HANDLE opened = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  std::thread holder([&] {
    // Another window's thread, holding the clipboard open.
    HWND window =
        CreateWindowExW(0, L"STATIC", L"holder", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    const bool held = OpenClipboard(window);
    SetEvent(opened);
    WaitForSingleObject(release, 30000);
    if (held) CloseClipboard();
    DestroyWindow(window);
  });
  ASSERT_EQ(WaitForSingleObject(opened, 30000), WAIT_OBJECT_0);

  const auto copied = copy_to_clipboard("after");
  SetEvent(release);
  holder.join();
  CloseHandle(opened);
  CloseHandle(release);

  ASSERT_FALSE(copied);
  EXPECT_THAT(copied.error(), ::testing::EndsWith(" (os error 5)"));  // ERROR_ACCESS_DENIED
  EXPECT_THAT(copied.error(), ::testing::Not(::testing::StartsWith(" (os error")));
  const auto block = clipboard_block();
  ASSERT_TRUE(block);
  EXPECT_EQ(up_to_zero(*block), u"before");
}

}  // namespace
}  // namespace services
