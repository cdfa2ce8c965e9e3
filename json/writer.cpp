/*
 * Produces JSON text. append_string quotes a string; it first scans the string in eight-byte words
 * and copies it whole when nothing needs escaping. Writer builds a document through chained calls,
 * and each call goes through before_value, which adds the separating comma and, in the pretty
 * layout, a newline and indentation. filled_ holds one character per open container: '0' until the
 * container's first value and '1' after it. after_key_ makes a key's value follow its colon
 * directly, and the asserts check nesting in debug builds.
 */
#include <cassert>
#include <charconv>
#include <cstdint>
#include <cstring>

#include "json/json.h"

namespace json {

namespace {

// True when some byte of `text` must be escaped: a control character, the
// quotation mark or the backslash. Eight bytes at a time (the classic "has a
// byte less than n / equal to n" word tests, exact as a whole), since this
// scan is most of the cost of writing a long answer such as the history's.
bool needs_escaping(std::string_view text) {
  constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  std::uint64_t found = 0;
  std::size_t at = 0;
  for (; at + 8 <= text.size(); at += 8) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t quote = word ^ (kOnes * '"');
    const std::uint64_t backslash = word ^ (kOnes * '\\');
    // In each byte, subtracting 0x20 borrows into the high bit when the byte is below 0x20, and
    // the & ~word step drops bytes whose own high bit is set. The xor turns quote and backslash
    // bytes into zero, so the other two terms flag them the same way. Borrows can set false high
    // bits only above a true match, so found is nonzero exactly when some byte must be escaped.
    found |=
        ((word - kOnes * 0x20) & ~word) | ((quote - kOnes) & ~quote) | ((backslash - kOnes) & ~backslash);
  }
  // A single check after the loop covers all full words at once.
  if (found & kHighBits) return true;
  for (; at < text.size(); ++at) {
    const auto c = static_cast<unsigned char>(text[at]);
    if (c < 0x20 || c == '"' || c == '\\') return true;
  }
  return false;
}

}  // namespace

void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  // Most texts need no escaping and are copied whole.
  if (!needs_escaping(text)) {
    out += text;
    out += '"';
    return;
  }
  std::size_t run = 0;  // start of the bytes not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text, run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xF];
    }
  }
  out.append(text, run, text.size() - run);
  out += '"';
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  if (filled_.empty()) return;
  // A container's second and later values get a comma before them; the first value only flips the
  // mark to '1'.
  if (filled_.back() == '1') out_ += ',';
  filled_.back() = '1';
  if (pretty_) {
    out_ += '\n';
    // Depth sets the indent: a value inside one container gets 2 spaces, and one inside two
    // containers gets 4.
    out_.append(2 * filled_.size(), ' ');
  }
}

void Writer::close(char bracket) {
  assert(!filled_.empty() && "a container to close");
  assert(!after_key_ && "a value after every key");
  const bool had_content = filled_.back() == '1';
  filled_.pop_back();
  // An empty container gets no newline, so it closes as {} or []. Otherwise the bracket goes on
  // its own line at the parent's indent.
  if (pretty_ && had_content) {
    out_ += '\n';
    out_.append(2 * filled_.size(), ' ');
  }
  out_ += bracket;
}

Writer& Writer::begin_object() {
  before_value();
  out_ += '{';
  filled_ += '0';
  return *this;
}

Writer& Writer::end_object() {
  close('}');
  return *this;
}

Writer& Writer::begin_array() {
  before_value();
  out_ += '[';
  filled_ += '0';
  return *this;
}

Writer& Writer::end_array() {
  close(']');
  return *this;
}

Writer& Writer::key(std::string_view name) {
  assert(!filled_.empty() && !after_key_ && "a key inside an object, before a value");
  before_value();
  append_string(out_, name);
  out_ += pretty_ ? ": " : ":";
  after_key_ = true;
  return *this;
}

Writer& Writer::string(std::string_view text) {
  before_value();
  append_string(out_, text);
  return *this;
}

Writer& Writer::string_or_null(const std::optional<std::string>& text) {
  return text ? string(*text) : null();
}

Writer& Writer::boolean(bool value) {
  before_value();
  out_ += value ? "true" : "false";
  return *this;
}

Writer& Writer::null() {
  before_value();
  out_ += "null";
  return *this;
}

namespace {
template <typename T>
void append_number(std::string& out, T value) {
  // 24 bytes hold the longest 64-bit forms, which are 20 characters for both the int64 minimum and
  // the uint64 maximum.
  char buffer[24];
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  assert(ec == std::errc() && "any 64-bit integer fits the buffer");
  out.append(buffer, end);
}
}  // namespace

Writer& Writer::number(std::int64_t value) {
  before_value();
  append_number(out_, value);
  return *this;
}

Writer& Writer::number(std::uint64_t value) {
  before_value();
  append_number(out_, value);
  return *this;
}

}  // namespace json
