/*
 * Tests the history page commands. It covers age_label and seconds_since_epoch, checks the items
 * JSON against json::append_string, and runs history and copy_history against real database files
 * in the fixture's data folder. Each test writes entries through a history_test connection inside
 * a block, so the connection is closed before the command opens the file. The fixture's scripted
 * services record calls and the clipboard, and its `now` drives the age labels.
 */
#include "window/src/page/history_commands.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/tests/history_fixture.h"
#include "json/json.h"
#include "window/src/page/age_label.h"
#include "window/src/page/page_command_bodies.h"
#include "window/src/page/tests/page_fixture.h"

namespace window {
namespace {

using ::testing::ElementsAre;
using testing::PageFixture;

// Each label rounds down at the unit boundaries: 59.9 s reads "now", 60 s "1m", 3599 s "59m" and
// 86399 s "23h". Negative ages, from entries dated ahead of the clock, read "now".
TEST(AgeLabel, RoundsDownToTheLargestUnit) {
  const double now = 1'800'000'000.25;
  const std::pair<double, std::string> cases[] = {
      {0, "now"},     {59.9, "now"}, {60, "1m"},
      {119.99, "1m"}, {3599, "59m"}, {3600, "1h"},
      {86399, "23h"}, {86400, "1d"}, {86400 * 365.0 + 5, "365d"},
      {-0.5, "now"},  // from the future
      {-1e9, "now"},
  };
  // The streamed age names the failing case.
  for (const auto& [age, label] : cases) EXPECT_EQ(age_label(now, now - age), label) << age;

  // NaN as either argument reads "now".
  EXPECT_EQ(age_label(now, std::nan("")), "now");
  EXPECT_EQ(age_label(std::nan(""), now), "now");
  // Beyond the unsigned 64-bit range: the largest value, in days.
  EXPECT_EQ(age_label(1e30, 0), std::to_string(std::numeric_limits<std::uint64_t>::max() / 86400) + "d");
  // Infinity takes the same clamp as 1e30 and does not overflow.
  EXPECT_EQ(age_label(std::numeric_limits<double>::infinity(), 0),
            std::to_string(std::numeric_limits<std::uint64_t>::max() / 86400) + "d");
}

// Fractions are kept (1500 ms gives 1.5). Any point before the epoch, even one nanosecond before,
// reads 0.
TEST(AgeLabel, ReadsTheClockAsSecondsSince1970) {
  using namespace std::chrono;
  const system_clock::time_point epoch{};
  EXPECT_EQ(seconds_since_epoch(epoch), 0);
  EXPECT_EQ(seconds_since_epoch(epoch + milliseconds(1500)), 1.5);
  EXPECT_EQ(seconds_since_epoch(epoch - nanoseconds(1)), 0) << "before 1970";
  EXPECT_EQ(seconds_since_epoch(epoch - hours(24 * 365)), 0);
}

TEST(HistoryItemsJson, EscapesTextsExactlyAsTheJsonWriter) {
  // Every byte that needs escaping, and a few that do not, at every place in
  // texts around the eight-byte steps of the scan.
  std::vector<char> bytes = {'"', '\\', '/', '\x7f', 'a', ' ', '\x1f', '\x20', '\xc3', '\x80', '\xff'};
  // The 11 listed bytes plus the 32 control bytes make 43 bytes. With 190 places over lengths 1 to
  // 19, that gives 8170 texts.
  for (int c = 0; c < 0x20; ++c) bytes.push_back(static_cast<char>(c));
  for (std::size_t length = 1; length <= 19; ++length) {
    for (std::size_t place = 0; place < length; ++place) {
      for (const char byte : bytes) {
        std::string text(length, 'x');
        text[place] = byte;
        std::string expected = R"([{"id":1,"text":)";
        json::append_string(expected, text);
        expected += R"(,"app":)";
        json::append_string(expected, text);
        expected += R"(,"when":"now"}])";
        // The same text fills both text and app. Time 0 against now 0 makes "when" read "now".
        // ASSERT stops at the first mismatch, and the stream names its length, place and byte.
        ASSERT_EQ(history_items_json({{1, text, 0, text}}, 0), expected)
            << length << " " << place << " " << int(byte);
      }
    }
  }
}

class HistoryCommands : public PageFixture {
 protected:
  // This is the same file the commands reach through state(), so tests write exactly what the
  // commands read.
  std::filesystem::path database() const { return data() / "History.sqlite"; }
  // Entries are dated relative to the fixture's clock, so their age labels are predictable.
  double now_seconds() const { return seconds_since_epoch(now); }

  // Ids of a history answer, in order.
  std::vector<std::int64_t> ids_in(const Answer& answer) {
    std::vector<std::int64_t> ids;
    // An error answer records a failure and yields no ids, so the caller's comparison fails as
    // well.
    if (!answer) {
      ADD_FAILURE() << answer.error();
      return ids;
    }
    json::Reader reader(*answer);
    EXPECT_TRUE(reader.begin_array());
    while (reader.has_element().value_or(false)) {
      EXPECT_TRUE(reader.begin_object());
      while (auto key = reader.next_key()) {
        // Keys other than id are skipped whole so the reader stays in step. An id that is not an
        // integer becomes -1.
        if (!*key) break;
        if (**key == "id") {
          ids.push_back(reader.signed_integer().value_or(-1));
        } else {
          EXPECT_TRUE(reader.skip());
        }
      }
    }
    return ids;
  }

  // Counts down inclusively: range(300, 6, 6) gives 300, 294, ..., 6, which is 50 ids.
  std::vector<std::int64_t> range(std::int64_t from, std::int64_t down_to, std::int64_t step = 1) {
    std::vector<std::int64_t> ids;
    for (std::int64_t id = from; id >= down_to; id -= step) ids.push_back(id);
    return ids;
  }
};

// Entry 9 is dated 30 s ahead, comes first and reads "now". Entry 5 is 125 s old and reads "2m".
// The quote and newline come back escaped, and a missing app is null.
TEST_F(HistoryCommands, AnswersEntriesAsItems) {
  {
    auto core = history_test::core_connection(database());
    history_test::insert_entry(core.get(), "say \"hi\"\n", now_seconds() - 125, "Mail", 5);
    history_test::insert_entry(core.get(), "", now_seconds() + 30, std::nullopt, 9);
  }
  EXPECT_EQ(history(state(), "", scripted()),
            Answer(R"([{"id":9,"text":"","app":null,"when":"now"},)"
                   R"({"id":5,"text":"say \"hi\"\n","app":"Mail","when":"2m"}])"));
}

// One transaction holds all 150 inserts. Each blank query, including ones made of other space
// characters, gives ids 150 down to 51.
TEST_F(HistoryCommands, BlankQueriesListTheNewestHundred) {
  {
    auto core = history_test::core_connection(database());
    history_test::exec(core.get(), "BEGIN");
    for (int i = 1; i <= 150; ++i) history_test::insert_entry(core.get(), "entry " + std::to_string(i));
    history_test::exec(core.get(), "COMMIT");
  }
  const PageCommands commands = page_command_bodies(scripted(), no_first_showing);
  for (const std::string query : {"", " \t\n", "\u3000 \u3000"}) {
    std::string args;
    json::append_string(args, query);
    EXPECT_EQ(ids_in(invoke(commands, "history", R"({"query":)" + args + "}")), range(150, 51)) << query;
  }
}

// i % 6 == 0 makes 50 banana entries and 250 apple ones.
TEST_F(HistoryCommands, SearchAnswersTheHundredNewestMatches) {
  {
    auto core = history_test::core_connection(database());
    history_test::exec(core.get(), "BEGIN");
    for (int i = 1; i <= 300; ++i) {
      // 250 matches, with five entries between every pair that do not.
      history_test::insert_entry(core.get(),
                                 i % 6 == 0 ? "banana split" : "Apple pie number " + std::to_string(i));
    }
    history_test::exec(core.get(), "COMMIT");
  }
  std::vector<std::int64_t> expected;
  // The hundred newest non-multiples of 6 run from 299 down to 181; 300 is skipped.
  for (std::int64_t id = 300; expected.size() < 100; --id) {
    if (id % 6 != 0) expected.push_back(id);
  }
  // Mixed case and surrounding spaces still match "Apple pie". Banana has only 50 entries, so all
  // of them come back.
  EXPECT_EQ(ids_in(history(state(), "  apple pie ", scripted())), expected);
  EXPECT_EQ(ids_in(history(state(), "banana", scripted())), range(300, 6, 6));
  // The page's text as it comes, with a zero byte: searched up to it.
  const PageCommands commands = page_command_bodies(scripted(), no_first_showing);
  EXPECT_EQ(ids_in(invoke(commands, "history", R"({"query":"banana\u0000 pie"})")), range(300, 6, 6));
  // A query that leaves no terms gives an empty list, not every entry.
  EXPECT_EQ(history(state(), "\"\"", scripted()), Answer("[]")) << "no terms left";
  EXPECT_EQ(history(state(), "cherry", scripted()), Answer("[]"));
}

// An hour before the epoch, seconds_since_epoch reads 0. The entry at 1000 s is then in the future
// and reads "now".
TEST_F(HistoryCommands, ClockBefore1970ReadsNow) {
  {
    auto core = history_test::core_connection(database());
    history_test::insert_entry(core.get(), "old", 1000);
  }
  now = std::chrono::system_clock::time_point{} - std::chrono::hours(1);
  EXPECT_EQ(history(state(), "", scripted()), Answer(R"([{"id":1,"text":"old","app":null,"when":"now"}])"));
}

// Without a file, every id, including negative ones, gets "no history", and the data folder stays
// empty.
TEST_F(HistoryCommands, MissingDatabaseGivesNothingAndCreatesNothing) {
  EXPECT_EQ(history(state(), "", scripted()), Answer("[]"));
  EXPECT_EQ(history(state(), "apple", scripted()), Answer("[]"));
  EXPECT_EQ(copy_history(state(), 1, scripted()), Answer(std::unexpected("no history")));
  EXPECT_EQ(copy_history(state(), -3, scripted()), Answer(std::unexpected("no history")));
  EXPECT_FALSE(std::filesystem::exists(database()));
  EXPECT_TRUE(std::filesystem::is_empty(data()));
}

// The read error is passed through and differs from both fixed texts; the clipboard is not
// touched.
TEST_F(HistoryCommands, UnreadableDatabaseGivesAnEmptyListAndAnErrorToCopy) {
  testing::write_text(database(), "this is not a database, and it is long enough to have a header");
  EXPECT_EQ(history(state(), "", scripted()), Answer("[]"));
  EXPECT_EQ(history(state(), "apple", scripted()), Answer("[]"));
  const Answer copied = copy_history(state(), 1, scripted());
  ASSERT_FALSE(copied);
  EXPECT_NE(copied.error(), "no history");
  EXPECT_NE(copied.error(), "entry not found");
  EXPECT_FALSE(clipboard);
}

// A table that lacks the app column lists nothing, and copy names the missing column.
TEST_F(HistoryCommands, DatabaseOfAnotherLayoutGivesAnEmptyListAndIsLeftAlone) {
  {
    auto old = history_test::plain_connection(database());
    history_test::exec(old.get(),
                       "CREATE TABLE dictations(id INTEGER PRIMARY KEY, at REAL NOT NULL, text TEXT)");
    history_test::exec(old.get(), "INSERT INTO dictations(at, text) VALUES (1, 'apple')");
  }
  EXPECT_EQ(history(state(), "", scripted()), Answer("[]"));
  EXPECT_EQ(history(state(), "apple", scripted()), Answer("[]"));
  EXPECT_EQ(
      copy_history(state(), 1, scripted()),
      Answer(std::unexpected("the history database has another layout: table dictations has no column app")));
  // The older core's table got no trigger, so its inserts go on working.
  auto old = history_test::plain_connection(database());
  history_test::exec(old.get(), "INSERT INTO dictations(at, text) VALUES (2, 'pear')");
}

// Three clipboard calls are expected: ids 4, 7 and the failing one below. The ids that are not
// found never reach the clipboard. Id 7 sets it to the empty text.
TEST_F(HistoryCommands, CopiesOneEntryToTheClipboard) {
  {
    auto core = history_test::core_connection(database());
    history_test::insert_entry(core.get(), "line one\nline two", 1.7e9, "Notes", 4);
    history_test::insert_entry(core.get(), "", 1.7e9, std::nullopt, 7);
  }
  const PageCommands commands = page_command_bodies(scripted(), no_first_showing);
  EXPECT_EQ(invoke(commands, "copy_history", R"({"id":4})"), null_answer());
  EXPECT_EQ(clipboard, "line one\nline two");
  EXPECT_EQ(invoke(commands, "copy_history", R"({"id":7})"), null_answer());
  EXPECT_EQ(clipboard, "");
  EXPECT_EQ(invoke(commands, "copy_history", R"({"id":5})"), Answer(std::unexpected("entry not found")));
  EXPECT_EQ(invoke(commands, "copy_history", R"({"id":-3})"), Answer(std::unexpected("entry not found")));

  // The scripted clipboard fails, and copy_history answers its text unchanged.
  clipboard_error = "Clipboard is held by another program (os error 5)";
  EXPECT_EQ(copy_history(state(), 4, scripted()), Answer(std::unexpected(clipboard_error)));
  EXPECT_THAT(calls, ElementsAre("clipboard", "clipboard", "clipboard"));
}

}  // namespace
}  // namespace window
