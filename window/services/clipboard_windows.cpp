#include <windows.h>

#include <cstring>
#include <string>

#include "text/os_error.h"
#include "text/utf16.h"
#include "window/services/clipboard.h"

namespace services {
namespace {

std::string last_error_text() {
  return text::os_error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category()));
}

// Fills a movable block with the units; nothing when the block cannot be had.
// The error is read before anything else can touch it.
HGLOBAL filled_block(const std::u16string& units, std::string& error) {
  const std::size_t bytes = units.size() * sizeof(char16_t);
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, bytes);
  if (block == nullptr) {
    error = last_error_text();
    return nullptr;
  }
  void* memory = GlobalLock(block);
  if (memory == nullptr) {
    error = last_error_text();
    GlobalFree(block);
    return nullptr;
  }
  std::memcpy(memory, units.data(), bytes);
  GlobalUnlock(block);
  return block;
}

}  // namespace

std::expected<void, std::string> copy_to_clipboard(std::string_view text) {
  // The units with their terminating zero: an empty text is one zero unit.
  const std::u16string units = utf16::from_utf8(text) + u'\0';

  // One attempt: when another program holds the clipboard, that is the answer.
  if (!OpenClipboard(nullptr)) return std::unexpected(last_error_text());
  EmptyClipboard();

  std::string error;
  HGLOBAL block = filled_block(units, error);
  if (block == nullptr) {
    CloseClipboard();
    return std::unexpected(std::move(error));
  }
  const HANDLE placed = SetClipboardData(CF_UNICODETEXT, block);
  // Read before closing: CloseClipboard sets the thread's last error too.
  const DWORD set_error = GetLastError();
  CloseClipboard();
  if (placed == nullptr) {
    // The clipboard did not take the block, so it is still ours to free.
    GlobalFree(block);
    return std::unexpected(
        text::os_error_text(std::error_code(static_cast<int>(set_error), std::system_category())));
  }
  return {};
}

}  // namespace services
