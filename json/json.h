// Strict JSON (RFC 8259) reading and writing for every JSON text the program
// handles: the preferences file, the core link, the string tables, the page's
// command arguments and the page models it answers.
//
// Reading is a pull reader: the caller walks the text value by value and says
// what it expects, so each format keeps its own rules (which keys it knows,
// whether a key may repeat, what integers it takes) while the grammar lives
// here once. The reader never allocates a tree and never recurses, so a value
// that the caller skips may nest to any depth.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace json {

using Error = std::string;
template <typename T>
using Result = std::expected<T, Error>;

enum class Kind { Object, Array, String, Number, True, False, Null, Invalid };

// Reads one JSON text. Only space, tab, CR and LF count as white space; there is
// no byte-order mark, comment or trailing comma. Strings must be valid UTF-8.
//
// Nesting is counted over the objects and arrays that the caller opens with
// begin_object/begin_array: opening the 128th level is an error. skip() passes
// over a whole value at any depth.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  // The kind of the next value, judged by its first byte, after white space.
  // Invalid at the end of the text or at a byte that starts no value.
  Kind peek();

  // A string value. An escaped lone surrogate (\ud800 without its pair) is an
  // error here; skip() accepts it.
  Result<std::string> string();
  Result<bool> boolean();
  Result<void> null();
  // A number written as an integer: optional '-' (only when signed), digits
  // without leading zeros, no fraction and no exponent, within the range.
  Result<std::uint64_t> unsigned_integer(std::uint64_t max = UINT64_MAX);
  Result<std::int64_t> signed_integer();

  // Objects: begin_object() consumes '{'; next_key() then gives each member's
  // key (consuming the ':' after it, and the ',' before every member but the
  // first) or nothing at the closing '}', which it consumes. The caller reads or
  // skips each member's value between two next_key() calls.
  Result<void> begin_object();
  Result<std::optional<std::string>> next_key();

  // Arrays: begin_array() consumes '['; has_element() is true when another
  // element follows (consuming the ',' between elements) and false at the
  // closing ']', which it consumes.
  Result<void> begin_array();
  Result<bool> has_element();

  // Passes over one whole value of any kind and depth, checking its grammar.
  Result<void> skip();

  // Succeeds when nothing but white space is left.
  Result<void> finish();

  // Byte offset of the next unread byte.
  std::size_t offset() const { return pos_; }

 private:
  void skip_space();
  Error error(std::string_view what) const;
  Result<void> expect_literal(std::string_view word);
  Result<std::string_view> number_token(bool& integral);
  Result<void> scan_string(std::string* out, bool lone_surrogates_ok);
  Result<void> scan_plain_run(std::string* out);
  Result<void> scan_escape(std::string* out, bool lone_surrogates_ok);
  Result<bool> skip_value_start(std::string& open);
  Result<void> skip_scalar(char c);
  Result<bool> skip_closes(std::string& open);
  Result<void> skip_key();
  Result<void> open(char bracket);

  std::string_view text_;
  std::size_t pos_ = 0;
  // Per open container, whether its first member or element has been read;
  // its size is the nesting depth.
  std::string started_;
};

// Appends `text` as a JSON string: the quotation mark and the backslash are
// escaped, backspace, tab, line feed, form feed and carriage return as \b \t
// \n \f \r, other controls below U+0020 as \u00xx (lowercase hex); every other
// byte, DEL and non-ASCII UTF-8 included, is written as it is.
void append_string(std::string& out, std::string_view text);

// Writes JSON text in one of two layouts:
// - compact: no white space between tokens;
// - pretty: every member and element on a line of its own, indented two spaces
//   per level; an empty object or array is written "{}" / "[]".
// The caller writes well-formed sequences (key before each member value).
class Writer {
 public:
  enum class Layout { Compact, Pretty };
  explicit Writer(Layout layout = Layout::Compact) : pretty_(layout == Layout::Pretty) {}

  Writer& begin_object();
  Writer& end_object();
  Writer& begin_array();
  Writer& end_array();
  Writer& key(std::string_view name);
  Writer& string(std::string_view text);
  // An optional text: none is written as null.
  Writer& string_or_null(const std::optional<std::string>& text);
  Writer& boolean(bool value);
  Writer& null();
  Writer& number(std::int64_t value);
  Writer& number(std::uint64_t value);
  Writer& number(int value) { return number(static_cast<std::int64_t>(value)); }
  // The writer's text so far.
  const std::string& text() const { return out_; }
  std::string take() { return std::move(out_); }

 private:
  void before_value();
  void close(char bracket);

  std::string out_;
  bool pretty_;
  // Per open container, whether anything has been written inside it.
  std::string filled_;
  bool after_key_ = false;
};

}  // namespace json
