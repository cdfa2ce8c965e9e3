// The GUIDs of the Core Audio interfaces are defined here, once for the
// program.
#include <initguid.h>
// initguid.h first.
#include <windows.h>
//
#include <mmdeviceapi.h>
#include <propvarutil.h>

#include <string>

#include "text/utf16.h"
#include "window/services/capture_endpoints.h"

namespace services {
namespace {

// The device's friendly name ("Microphone (USB Audio)").
constexpr PROPERTYKEY kDeviceFriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// COM for this thread, undone when the scope ends if, and only if, it was
// started here. A thread that already is a single-threaded apartment (the
// webview's) refuses with RPC_E_CHANGED_MODE and keeps its apartment; the
// enumerator then works in that one.
class ComStartup {
 public:
  ComStartup() : started_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_MULTITHREADED))) {}
  ~ComStartup() {
    if (started_) CoUninitialize();
  }
  ComStartup(const ComStartup&) = delete;
  ComStartup& operator=(const ComStartup&) = delete;

 private:
  bool started_;
};

// One interface, released when the scope ends.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() { reset(); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }
  // Where a call puts the interface it gives; anything held before is released.
  Interface** out() {
    reset();
    return &pointer_;
  }
  void reset() {
    if (pointer_ != nullptr) pointer_->Release();
    pointer_ = nullptr;
  }

 private:
  Interface* pointer_ = nullptr;
};

// A string that COM allocated, freed when the scope ends.
class ComString {
 public:
  ComString() = default;
  ~ComString() { CoTaskMemFree(text_); }
  ComString(const ComString&) = delete;
  ComString& operator=(const ComString&) = delete;

  LPWSTR* out() { return &text_; }
  // The text; a string that is not valid UTF-16 gives the empty text.
  std::string text() const {
    if (text_ == nullptr) return {};
    const std::u16string_view units(reinterpret_cast<const char16_t*>(text_), wcslen(text_));
    return utf16::to_utf8(units).value_or(std::string());
  }

 private:
  LPWSTR text_ = nullptr;
};

// A property value, cleared when the scope ends (a failing clear is ignored).
class Property {
 public:
  Property() { PropVariantInit(&value_); }
  ~Property() { PropVariantClear(&value_); }
  Property(const Property&) = delete;
  Property& operator=(const Property&) = delete;

  PROPVARIANT* get() { return &value_; }

 private:
  PROPVARIANT value_;
};

std::optional<std::string> default_capture_id(IMMDeviceEnumerator& enumerator) {
  Held<IMMDevice> device;
  if (FAILED(enumerator.GetDefaultAudioEndpoint(eCapture, eConsole, device.out())) || !device) {
    return std::nullopt;
  }
  ComString id;
  if (FAILED(device->GetId(id.out()))) return std::nullopt;
  return id.text();
}

// The friendly name; empty when any step of reading it fails.
std::string friendly_name(IMMDevice& device) {
  Held<IPropertyStore> store;
  if (FAILED(device.OpenPropertyStore(STGM_READ, store.out())) || !store) return {};
  Property value;
  if (FAILED(store->GetValue(kDeviceFriendlyName, value.get()))) return {};
  ComString name;
  if (FAILED(PropVariantToStringAlloc(*value.get(), name.out()))) return {};
  return name.text();
}

}  // namespace

CaptureEndpoints read_capture_endpoints() {
  // Declared first, so that it is undone last, after every release.
  const ComStartup com;
  CaptureEndpoints result;

  Held<IMMDeviceEnumerator> enumerator;
  if (FAILED(CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_ALL, IID_IMMDeviceEnumerator,
                              reinterpret_cast<void**>(enumerator.out()))) ||
      !enumerator) {
    return result;
  }
  result.default_id = default_capture_id(*enumerator.get());

  Held<IMMDeviceCollection> collection;
  if (FAILED(enumerator->EnumAudioEndpoints(eCapture, DEVICE_STATE_ACTIVE, collection.out())) ||
      !collection) {
    result.default_id.reset();
    return result;
  }
  auto& endpoints = result.endpoints.emplace();
  UINT count = 0;
  if (FAILED(collection->GetCount(&count))) return result;
  for (UINT index = 0; index < count; ++index) {
    Held<IMMDevice> device;
    if (FAILED(collection->Item(index, device.out())) || !device) continue;
    ComString id;
    // A device without a readable id cannot be chosen: it is left out.
    if (FAILED(device->GetId(id.out()))) continue;
    endpoints.push_back({id.text(), friendly_name(*device.get())});
  }
  return result;
}

}  // namespace services
