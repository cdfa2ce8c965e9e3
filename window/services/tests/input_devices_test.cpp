/*
 * Tests how input_devices_from orders and filters capture endpoints, and how is_active_microphone
 * tells microphones from monitors and unplugged sources. It also tests list_input_devices against
 * a private PulseAudio server reached through PULSE_SERVER. The server tests set that variable for
 * each test, and the fixture clears it in TearDown.
 */
#include "window/services/input_devices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>

#include "testing/eventually.h"
#include "testing/temp_folder.h"
#include "window/services/capture_endpoints_pulse.h"
#include "window/services/tests/pulse_server.h"

namespace services {
namespace {

// Shorthand for an endpoint whose id and name are both present; the struct also allows either to
// be missing, as shown below.
CaptureEndpoint endpoint(std::string id, std::string name) {
  return {std::move(id), std::move(name)};
}

// Endpoints whose id equals the default exactly move to the front; all others keep their input
// order. With no default, or one that no endpoint has, the order is unchanged.
TEST(InputDevices, DefaultStandsFirstAndTheRestKeepTheirOrder) {
  const std::vector<CaptureEndpoint> abc = {endpoint("a", "A"), endpoint("b", "B"), endpoint("c", "C")};
  const std::vector<InputDevice> a_b_c = {{"a", "A"}, {"b", "B"}, {"c", "C"}};
  EXPECT_EQ(input_devices_from({"b", abc}), (std::vector<InputDevice>{{"b", "B"}, {"a", "A"}, {"c", "C"}}));
  EXPECT_EQ(input_devices_from({"c", abc}), (std::vector<InputDevice>{{"c", "C"}, {"a", "A"}, {"b", "B"}}));
  EXPECT_EQ(input_devices_from({"a", abc}), a_b_c);
  EXPECT_EQ(input_devices_from({std::nullopt, abc}), a_b_c);
  EXPECT_EQ(input_devices_from({"elsewhere", abc}), a_b_c);
  EXPECT_EQ(input_devices_from({"B", abc}), a_b_c);  // ids compare exactly

  // Two devices with the default's id both move, in their order.
  const std::vector<CaptureEndpoint> twice = {endpoint("a", "1"), endpoint("d", "2"), endpoint("b", "3"),
                                              endpoint("d", "4")};
  // Trace: "d" matches the second and fourth endpoints, giving d/2, d/4, then a/1 and b/3.
  EXPECT_EQ(input_devices_from({"d", twice}),
            (std::vector<InputDevice>{{"d", "2"}, {"d", "4"}, {"a", "1"}, {"b", "3"}}));
}

// An empty reading or a missing endpoint list gives an empty list; an unknown default leaves a
// single endpoint as it is.
TEST(InputDevices, WhatCannotBeReadIsLeftOutOrEmpty) {
  EXPECT_TRUE(input_devices_from({}).empty());
  EXPECT_TRUE(input_devices_from({"a", std::nullopt}).empty());
  EXPECT_TRUE(input_devices_from({"a", std::vector<CaptureEndpoint>{}}).empty());
  EXPECT_EQ(input_devices_from({"x", std::vector<CaptureEndpoint>{endpoint("a", "A")}}),
            (std::vector<InputDevice>{{"a", "A"}}));

  const std::vector<CaptureEndpoint> endpoints = {{std::nullopt, "no id"},
                                                  {"a", std::nullopt},
                                                  {"b\xff", "bad id"},
                                                  {"c", "bad\xed\xa0\x80 name"},
                                                  {"d", "D"}};
  // The endpoint with no id is left out; a missing or bad name becomes empty; the bad id becomes
  // empty while its name is kept; "d" still moves first.
  EXPECT_EQ(input_devices_from({"d", endpoints}),
            (std::vector<InputDevice>{{"d", "D"}, {"a", ""}, {"", "bad id"}, {"c", ""}}));
}

// Only a source that is no sink's monitor (monitor_of_sink is PA_INVALID_INDEX) counts, and then
// only if its active port, when there is one, is not marked unavailable. Unknown availability
// counts as plugged in.
TEST(InputDevices, MonitorsAndUnpluggedSourcesAreNoMicrophones) {
  pa_source_port_info port{};
  pa_source_info source{};
  source.monitor_of_sink = PA_INVALID_INDEX;
  EXPECT_TRUE(is_active_microphone(source));  // no ports at all, like a virtual source
  source.active_port = &port;
  for (const auto& [available, active] :
       {std::pair{PA_PORT_AVAILABLE_UNKNOWN, true}, std::pair{PA_PORT_AVAILABLE_YES, true},
        std::pair{PA_PORT_AVAILABLE_NO, false}}) {
    port.available = available;
    EXPECT_EQ(is_active_microphone(source), active) << available;
  }
  port.available = PA_PORT_AVAILABLE_YES;
  // Any sink index, even 0, marks the source as a monitor.
  source.monitor_of_sink = 0;
  EXPECT_FALSE(is_active_microphone(source));
}

class InputDevicesWithPulseAudio : public ::testing::Test {
 protected:
  void TearDown() override { unsetenv("PULSE_SERVER"); }

  // The list from a reading the server answered in time. On a loaded machine it
  // may answer after the reader's own time-out, which then rightly gives an
  // empty list; such readings are tried again for tens of seconds.
  static std::vector<InputDevice> answered_list() {
    return test_support::last_read_until(
        list_input_devices, [](const std::vector<InputDevice>& devices) { return !devices.empty(); },
        std::chrono::milliseconds(100));
  }

  test_support::TempFolder folder;
};

TEST_F(InputDevicesWithPulseAudio, ListsMicrophonesDefaultFirstWithoutMonitors) {
  // Three microphones plus one null sink, whose monitor does not appear. mic_b is the default, so
  // it comes first.
  testing::PulseServer server(folder.path(),
                              {{"mic_a", "Mic A"}, {"mic_b", "Mic B"}, {"mic_c", "Caf\xc3\xa9 Mic"}}, "mic_b",
                              {"speakers"});
  ASSERT_TRUE(server.running());
  // The last argument 1 replaces any value already set.
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  EXPECT_EQ(answered_list(),
            (std::vector<InputDevice>{{"mic_b", "Mic B"}, {"mic_a", "Mic A"}, {"mic_c", "Caf\xc3\xa9 Mic"}}));
  // Read fresh every time.
  EXPECT_EQ(answered_list().size(), 3u);
}

TEST_F(InputDevicesWithPulseAudio, OnlyAMonitorMeansNoMicrophones) {
  // Only the sink's monitor exists. list_input_devices is called once because an empty list is the
  // expected answer, which answered_list would keep retrying.
  testing::PulseServer server(folder.path(), {}, "", {"speakers"});
  ASSERT_TRUE(server.running());
  setenv("PULSE_SERVER", server.address().c_str(), 1);
  EXPECT_TRUE(list_input_devices().empty());
}

TEST_F(InputDevicesWithPulseAudio, NoServerIsAnEmptyListQuickly) {
  // A socket path in the empty test folder, where no server listens.
  setenv("PULSE_SERVER", ("unix:" + (folder.path() / "nobody").native()).c_str(), 1);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(list_input_devices().empty());
  // No wait for a server to appear (the library's own time-outs are far longer);
  // the margin is for a loaded machine.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

}  // namespace
}  // namespace services
