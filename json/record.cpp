/*
 * Reads a record in one of two forms, picked by peeking at the next value. An array goes to
 * read_array_form; anything else goes to read_object_form, whose begin_object gives the reader's
 * own error for a non-object. Both forms hand each known value to read_member by its key index and
 * set that index's bit in present.
 */
#include "json/record.h"

#include <cassert>
#include <string>

namespace json {

namespace {

Result<RecordRead> read_array_form(Reader& reader, std::span<const std::string_view> keys,
                                   const std::function<Result<void>(Reader&, std::size_t)>& read_member) {
  RecordRead read{.array_form = true};
  if (auto begun = reader.begin_array(); !begun) return std::unexpected(std::move(begun.error()));
  for (std::size_t index = 0;; ++index) {
    auto more = reader.has_element();
    if (!more) return std::unexpected(std::move(more.error()));
    if (!*more) return read;
    // A value after the last key is left unread and its array stays open. has_element has already
    // consumed the comma before it, so the caller can read on or fail.
    if (index == keys.size()) {
      read.more_values = true;
      return read;
    }
    if (auto member = read_member(reader, index); !member) return std::unexpected(std::move(member.error()));
    read.present |= std::uint64_t{1} << index;
  }
}

Result<RecordRead> read_object_form(Reader& reader, std::span<const std::string_view> keys,
                                    const std::function<Result<void>(Reader&, std::size_t)>& read_member) {
  RecordRead read;
  if (auto begun = reader.begin_object(); !begun) return std::unexpected(std::move(begun.error()));
  for (;;) {
    auto key = reader.next_key();
    if (!key) return std::unexpected(std::move(key.error()));
    if (!*key) return read;
    std::size_t index = 0;
    while (index < keys.size() && keys[index] != **key) ++index;
    if (index == keys.size()) {
      if (auto skipped = reader.skip(); !skipped) return std::unexpected(std::move(skipped.error()));
      continue;
    }
    // Checked before the value is read. Unlike the reader's errors, this text carries no byte
    // offset.
    if (read.has(index)) return std::unexpected("repeated key " + **key);
    read.present |= std::uint64_t{1} << index;
    if (auto member = read_member(reader, index); !member) return std::unexpected(std::move(member.error()));
  }
}

}  // namespace

Result<RecordRead> read_record(Reader& reader, std::span<const std::string_view> keys,
                               const std::function<Result<void>(Reader&, std::size_t)>& read_member) {
  assert(keys.size() <= kMaxRecordKeys && "members fit the bit set");
  if (reader.peek() == Kind::Array) return read_array_form(reader, keys, read_member);
  return read_object_form(reader, keys, read_member);
}

}  // namespace json
