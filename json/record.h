// One reading of a record, the shape several JSON formats share: an object of
// known keys, or an array of the same values in key order.
//
// The object form skips unknown keys and fails on a key given twice; the
// array form takes its values in key order. Which members must be present,
// and what a value beyond the last key means, each format decides from the
// outcome, so each keeps its own error texts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string_view>

#include "json/json.h"

namespace json {

// At most this many keys, so that the members read fit one bit set.
inline constexpr std::size_t kMaxRecordKeys = 64;

struct RecordRead {
  // The record was an array of values in key order.
  bool array_form = false;
  // Bit i is set when the value of keys[i] was read.
  std::uint64_t present = 0;
  // Array form only: a value follows that of the last key; it is not read,
  // so the caller fails or reads on as it sees fit.
  bool more_values = false;

  bool has(std::size_t index) const { return (present >> index & 1) != 0; }
};

// Reads a record at the reader: an array when the next value is one, else an
// object (the reader's error when it is not). `read_member` reads the value
// of keys[index] and stands on it; its error ends the reading. A key given
// twice fails with "repeated key <key>" before its value is read.
Result<RecordRead> read_record(Reader& reader, std::span<const std::string_view> keys,
                               const std::function<Result<void>(Reader&, std::size_t)>& read_member);

}  // namespace json
