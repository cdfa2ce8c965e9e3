#include <windows.h>

#include <string>

#include "text/os_error.h"
#include "text/utf16.h"
#include "window/src/main/joined_thread.h"

namespace window {
namespace {

struct Job {
  std::string name;
  std::function<void()> body;
};

// Thread names came with Windows 10 (1607); on an older system the thread
// simply stays unnamed.
void name_this_thread(const std::string& name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  const auto set_description = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set_description == nullptr) return;
  const std::u16string wide = utf16::from_utf8(name);
  set_description(GetCurrentThread(), reinterpret_cast<const wchar_t*>(wide.c_str()));
}

DWORD WINAPI run_job(void* data) {
  auto& job = *static_cast<Job*>(data);
  name_this_thread(job.name);
  job.body();
  return 0;
}

}  // namespace

std::expected<void, std::string> run_on_joined_thread(const std::string& name, std::size_t stack_size,
                                                      std::function<void()> body) {
  Job job{name, std::move(body)};
  // The size is the stack's reservation, as the executable's own 1 MiB is;
  // without the flag it would be the committed size.
  const HANDLE thread =
      CreateThread(nullptr, stack_size, run_job, &job, STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (thread == nullptr) {
    return std::unexpected(
        text::os_error_text(std::error_code(static_cast<int>(GetLastError()), std::system_category())));
  }
  WaitForSingleObject(thread, INFINITE);
  CloseHandle(thread);
  return {};
}

}  // namespace window
