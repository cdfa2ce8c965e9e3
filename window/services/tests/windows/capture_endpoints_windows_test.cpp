// The capture-device list through Core Audio, with Wine's audio driver talking
// to a private PulseAudio server with virtual microphones. The driver reads the
// server's address from the environment that Wine started with and connects
// once per process, so the build runs each case in a process of its own with
// PULSE_SERVER naming a socket, and the case starts its server there (or, to
// see a machine without microphones, none).
#include <initguid.h>
// initguid.h first.
#include <windows.h>
//
#include <mmdeviceapi.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "testing/file_text.h"
#include "text/environment.h"
#include "text/utf16.h"
#include "window/services/input_devices.h"

namespace services {
namespace {

std::wstring wide(const std::string& text) {
  const std::u16string units = utf16::from_utf8(text);
  return std::wstring(units.begin(), units.end());
}

// Starts a shell command. Wine starts a Linux program without a handle to
// wait on, so whoever needs its effects watches for them.
bool start_linux_program(const std::string& command) {
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  std::wstring line = L"/bin/sh -c \"" + wide(command) + L"\"";
  if (!CreateProcessW(L"/bin/sh", line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                      &process)) {
    return false;
  }
  if (process.hThread != nullptr) CloseHandle(process.hThread);
  if (process.hProcess != nullptr) CloseHandle(process.hProcess);
  return true;
}

// A file of the Linux side, through Wine's Z: drive.
std::string file_text(const std::string& unix_path) {
  return test_support::read_text(std::filesystem::path(wide("Z:" + unix_path)));
}

// The folder of the socket that PULSE_SERVER names ("unix:<folder>/native").
std::optional<std::string> pulse_folder() {
  const auto address = text::environment_variable("PULSE_SERVER");
  if (!address || !address->starts_with("unix:") || !address->ends_with("/native")) return std::nullopt;
  return address->substr(5, address->size() - 5 - 7);
}

// A private PulseAudio server (a Linux program, which Wine starts like any
// other) with everything in `folder`, reached from here through Z:.
class PulseServer {
 public:
  PulseServer(std::string folder, const std::vector<std::pair<std::string, std::string>>& microphones,
              const std::string& default_source, bool with_sink)
      : folder_(std::move(folder)),
        // Each server its own log and pid file: an earlier one's may linger.
        name_(std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount64())) {
    // Wine's wait for a Linux program may return before it has ended, so the
    // folder is made here and the server's end is read from its log.
    std::error_code ignored;
    std::filesystem::create_directories(windows_path(""), ignored);
    {
      std::ofstream script(windows_path("/test.pa"));
      for (const auto& [name, description] : microphones) {
        script << "load-module module-null-source source_name=" << name << " description='" << description
               << "'\n";
      }
      if (with_sink) script << "load-module module-null-sink sink_name=speakers\n";
      if (!default_source.empty()) script << "set-default-source " << default_source << "\n";
      script << "load-module module-native-protocol-unix auth-anonymous=1 socket=" << folder_ << "/native\n";
    }
    const std::string f = folder_;
    const std::string command =
        "mkdir -p " + f + "/runtime " + f + "/state; echo $$ > " + f + "/pid-" + name_ + "; HOME=" + f +
        " XDG_RUNTIME_DIR=" + f + "/runtime PULSE_RUNTIME_PATH=" + f + "/runtime PULSE_STATE_PATH=" + f +
        "/state exec pulseaudio -n --daemonize=no --exit-idle-time=-1 --use-pid-file=no "
        "--log-level=info --log-target=file:" +
        f + "/pulse-" + name_ + ".log -F " + f + "/test.pa </dev/null >/dev/null 2>&1";
    started_ = start_linux_program(command);
    // Ready once every line of the script has run; a loaded machine may take a while.
    for (int i = 0; i < 3000 && started_ && !ready() && !log_mentions("Daemon terminated"); ++i) Sleep(10);
  }
  ~PulseServer() {
    const std::string pid = file_text(folder_ + "/pid-" + name_);
    if (pid.empty() || !start_linux_program("kill " + pid.substr(0, pid.find('\n')))) return;
    // The next case's server needs the socket.
    for (int i = 0; i < 3000 && !log_mentions("Daemon terminated"); ++i) Sleep(10);
  }
  PulseServer(const PulseServer&) = delete;
  PulseServer& operator=(const PulseServer&) = delete;

  bool ready() const { return log_mentions("Daemon startup complete"); }

 private:
  bool log_mentions(const std::string& text) const {
    return file_text(folder_ + "/pulse-" + name_ + ".log").find(text) != std::string::npos;
  }
  std::filesystem::path windows_path(const std::string& name) const { return wide("Z:" + folder_ + name); }

  std::string folder_;
  std::string name_;
  bool started_ = false;
};

// The default capture endpoint's id as Core Audio gives it, read here on its own.
std::string default_endpoint_id() {
  std::string id_text;
  IMMDeviceEnumerator* enumerator = nullptr;
  if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                              reinterpret_cast<void**>(&enumerator)))) {
    return id_text;
  }
  IMMDevice* device = nullptr;
  if (SUCCEEDED(enumerator->GetDefaultAudioEndpoint(eCapture, eConsole, &device))) {
    LPWSTR id = nullptr;
    if (SUCCEEDED(device->GetId(&id))) {
      id_text = utf16::to_utf8(std::u16string(id, id + wcslen(id))).value_or("");
      CoTaskMemFree(id);
    }
    device->Release();
  }
  enumerator->Release();
  return id_text;
}

// What COM says of this thread: S_OK when it was not initialised (and now
// is not again), S_FALSE when it already was in that apartment.
HRESULT probe_com(DWORD apartment) {
  const HRESULT result = CoInitializeEx(nullptr, apartment);
  if (SUCCEEDED(result)) CoUninitialize();
  return result;
}

class CaptureEndpointsOnWindows : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = pulse_folder();
    if (!folder_) GTEST_SKIP() << "PULSE_SERVER names no private socket (the build sets it for each case)";
  }
  std::optional<std::string> folder_;
};

std::vector<std::string> names_of(const std::vector<InputDevice>& devices) {
  std::vector<std::string> names;
  for (const auto& device : devices) names.push_back(device.name);
  return names;
}

TEST_F(CaptureEndpointsOnWindows, ListsTheServersMicrophonesWithTheDefaultFirst) {
  PulseServer server(*folder_, {{"mic_a", "Mic A"}, {"mic_b", "Mic B"}, {"mic_c", "Caf\xC3\xA9 Mic"}},
                     "mic_b", true);
  ASSERT_TRUE(server.ready());
  const auto devices = list_input_devices();
  ASSERT_FALSE(devices.empty());
  EXPECT_THAT(names_of(devices), ::testing::IsSupersetOf({"Mic A", "Mic B", "Caf\xC3\xA9 Mic"}));
  for (const auto& device : devices) {
    EXPECT_FALSE(device.id.empty()) << device.name;
    EXPECT_EQ(std::count_if(devices.begin(), devices.end(),
                            [&](const InputDevice& other) { return other.id == device.id; }),
              1)
        << device.id;
  }
  // The system's default capture endpoint stands first; on this thread COM
  // has been undone again.
  EXPECT_EQ(probe_com(COINIT_MULTITHREADED), S_OK);
  ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
  EXPECT_EQ(devices.front().id, default_endpoint_id());
  CoUninitialize();
  EXPECT_EQ(list_input_devices(), devices);
}

TEST_F(CaptureEndpointsOnWindows, OnASingleThreadedApartmentTheListIsTheSameAndTheApartmentStays) {
  PulseServer server(*folder_, {{"mic_a", "Mic A"}, {"mic_b", "Mic B"}}, "mic_a", false);
  ASSERT_TRUE(server.ready());
  const auto fresh = list_input_devices();
  EXPECT_THAT(names_of(fresh), ::testing::IsSupersetOf({"Mic A", "Mic B"}));
  // A thread set up as the webview's is.
  std::thread webview_thread([&] {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    for (int call = 0; call < 3; ++call) EXPECT_EQ(list_input_devices(), fresh) << call;
    EXPECT_EQ(probe_com(COINIT_APARTMENTTHREADED), S_FALSE);  // still the same apartment
    CoUninitialize();
    EXPECT_EQ(probe_com(COINIT_APARTMENTTHREADED), S_OK);  // and only our own start-up held it
  });
  webview_thread.join();
}

TEST_F(CaptureEndpointsOnWindows, NoServerNoMicrophones) {
  EXPECT_THAT(list_input_devices(), ::testing::IsEmpty());
  EXPECT_EQ(probe_com(COINIT_MULTITHREADED), S_OK);
}

}  // namespace
}  // namespace services
