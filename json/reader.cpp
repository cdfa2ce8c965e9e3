#include <cassert>
#include <charconv>
#include <utility>

#include "json/json.h"
#include "text/utf16.h"
#include "text/utf8.h"

namespace json {
namespace {

// Opening this many nested containers is refused.
constexpr std::size_t kMaxDepth = 128;

bool is_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The character a one-letter escape (after the backslash) stands for, or 0 for
// 'u' and for letters that are no escape.
char simple_escape(char letter) {
  switch (letter) {
    case '"':
      return '"';
    case '\\':
      return '\\';
    case '/':
      return '/';
    case 'b':
      return '\b';
    case 'f':
      return '\f';
    case 'n':
      return '\n';
    case 'r':
      return '\r';
    case 't':
      return '\t';
    default:
      return 0;
  }
}

// The value of the four hex digits at `at`, or -1.
int hex4_at(std::string_view text, std::size_t at) {
  if (at + 4 > text.size()) return -1;
  int value = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const int digit = hex_value(text[at + i]);
    if (digit < 0) return -1;
    value = value * 16 + digit;
  }
  return value;
}

}  // namespace

void Reader::skip_space() {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
}

Error Reader::error(std::string_view what) const {
  return std::string(what) + " at byte " + std::to_string(pos_);
}

Kind Reader::peek() {
  skip_space();
  if (pos_ >= text_.size()) return Kind::Invalid;
  switch (text_[pos_]) {
    case '{':
      return Kind::Object;
    case '[':
      return Kind::Array;
    case '"':
      return Kind::String;
    case 't':
      return Kind::True;
    case 'f':
      return Kind::False;
    case 'n':
      return Kind::Null;
    default:
      return text_[pos_] == '-' || is_digit(text_[pos_]) ? Kind::Number : Kind::Invalid;
  }
}

Result<void> Reader::expect_literal(std::string_view word) {
  skip_space();
  if (text_.substr(pos_, word.size()) != word) return std::unexpected(error("expected " + std::string(word)));
  pos_ += word.size();
  return {};
}

Result<bool> Reader::boolean() {
  switch (peek()) {
    case Kind::True:
      if (auto r = expect_literal("true"); !r) return std::unexpected(r.error());
      return true;
    case Kind::False:
      if (auto r = expect_literal("false"); !r) return std::unexpected(r.error());
      return false;
    default:
      return std::unexpected(error("expected a boolean"));
  }
}

Result<void> Reader::null() {
  if (peek() != Kind::Null) return std::unexpected(error("expected null"));
  return expect_literal("null");
}

// Scans a string whose opening quotation mark is at pos_. With `out`, the
// unescaped text is appended to it and a lone surrogate is an error unless
// `lone_surrogates_ok`; without, the string is only checked.
Result<void> Reader::scan_string(std::string* out, bool lone_surrogates_ok) {
  assert(pos_ < text_.size() && text_[pos_] == '"' && "at an opening quotation mark");
  ++pos_;
  for (;;) {
    if (pos_ >= text_.size()) return std::unexpected(error("unterminated string"));
    const char c = text_[pos_];
    if (c == '"') {
      ++pos_;
      return {};
    }
    if (static_cast<unsigned char>(c) < 0x20) return std::unexpected(error("control character in string"));
    auto scanned = c == '\\' ? scan_escape(out, lone_surrogates_ok) : scan_plain_run(out);
    if (!scanned) return scanned;
  }
}

// Copies the longest run of plain bytes at pos_ at once.
Result<void> Reader::scan_plain_run(std::string* out) {
  std::size_t end = pos_;
  while (end < text_.size()) {
    const auto b = static_cast<unsigned char>(text_[end]);
    if (b == '"' || b == '\\' || b < 0x20) break;
    if (b < 0x80) {
      ++end;
      continue;
    }
    const std::size_t length = utf8::sequence_length(text_.substr(end));
    if (length == 0) {
      pos_ = end;
      return std::unexpected(error("invalid UTF-8 in string"));
    }
    end += length;
  }
  if (out) out->append(text_.substr(pos_, end - pos_));
  pos_ = end;
  return {};
}

// Scans the escape sequence whose backslash is at pos_.
Result<void> Reader::scan_escape(std::string* out, bool lone_surrogates_ok) {
  if (pos_ + 1 >= text_.size()) return std::unexpected(error("unterminated string"));
  const char letter = text_[pos_ + 1];
  if (const char plain = simple_escape(letter)) {
    pos_ += 2;
    if (out) *out += plain;
    return {};
  }
  if (letter != 'u') return std::unexpected(error("invalid escape"));
  pos_ += 2;
  const int unit = hex4_at(text_, pos_);
  if (unit < 0) return std::unexpected(error("invalid \\u escape"));
  pos_ += 4;
  auto cp = static_cast<char32_t>(unit);
  bool lone = utf16::is_low_surrogate(cp);
  if (utf16::is_high_surrogate(cp)) {
    // A high surrogate counts only with an escaped low surrogate right after it.
    const int low = pos_ + 1 < text_.size() && text_[pos_] == '\\' && text_[pos_ + 1] == 'u'
                        ? hex4_at(text_, pos_ + 2)
                        : -1;
    lone = low < 0 || !utf16::is_low_surrogate(static_cast<char32_t>(low));
    if (!lone) {
      cp = utf16::combine_surrogates(cp, static_cast<char32_t>(low));
      pos_ += 6;
    }
  }
  if (lone) {
    if (out && !lone_surrogates_ok) return std::unexpected(error("lone surrogate in string"));
    cp = 0xFFFD;
  }
  if (out) utf8::append(*out, cp);
  return {};
}

Result<std::string> Reader::string() {
  if (peek() != Kind::String) return std::unexpected(error("expected a string"));
  std::string out;
  if (auto r = scan_string(&out, false); !r) return std::unexpected(r.error());
  return out;
}

// Scans a number token at pos_ by the RFC 8259 grammar.
Result<std::string_view> Reader::number_token(bool& integral) {
  const std::size_t start = pos_;
  std::size_t p = pos_;
  const auto at = [&](std::size_t i) { return i < text_.size() ? text_[i] : '\0'; };
  if (at(p) == '-') ++p;
  if (at(p) == '0') {
    ++p;
  } else if (is_digit(at(p))) {
    while (is_digit(at(p))) ++p;
  } else {
    return std::unexpected(error("invalid number"));
  }
  integral = true;
  if (at(p) == '.') {
    integral = false;
    ++p;
    if (!is_digit(at(p))) return std::unexpected(error("invalid number"));
    while (is_digit(at(p))) ++p;
  }
  if (at(p) == 'e' || at(p) == 'E') {
    integral = false;
    ++p;
    if (at(p) == '+' || at(p) == '-') ++p;
    if (!is_digit(at(p))) return std::unexpected(error("invalid number"));
    while (is_digit(at(p))) ++p;
  }
  pos_ = p;
  return text_.substr(start, p - start);
}

Result<std::uint64_t> Reader::unsigned_integer(std::uint64_t max) {
  if (peek() != Kind::Number) return std::unexpected(error("expected a number"));
  const std::size_t start = pos_;
  bool integral = false;
  auto token = number_token(integral);
  if (!token) return std::unexpected(token.error());
  pos_ = start;  // errors point at the number
  if (!integral || token->front() == '-') return std::unexpected(error("expected an unsigned integer"));
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(token->data(), token->data() + token->size(), value);
  assert((ec != std::errc() || end == token->data() + token->size()) && "the whole token read");
  if (ec != std::errc() || value > max) return std::unexpected(error("integer out of range"));
  pos_ = start + token->size();
  return value;
}

Result<std::int64_t> Reader::signed_integer() {
  if (peek() != Kind::Number) return std::unexpected(error("expected a number"));
  const std::size_t start = pos_;
  bool integral = false;
  auto token = number_token(integral);
  if (!token) return std::unexpected(token.error());
  pos_ = start;
  if (!integral) return std::unexpected(error("expected an integer"));
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(token->data(), token->data() + token->size(), value);
  assert((ec != std::errc() || end == token->data() + token->size()) && "the whole token read");
  if (ec != std::errc()) return std::unexpected(error("integer out of range"));
  pos_ = start + token->size();
  return value;
}

Result<void> Reader::open(char bracket) {
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != bracket) {
    return std::unexpected(error(bracket == '{' ? "expected an object" : "expected an array"));
  }
  if (started_.size() + 1 >= kMaxDepth) return std::unexpected(error("nesting too deep"));
  ++pos_;
  started_ += '0';
  return {};
}

Result<void> Reader::begin_object() {
  return open('{');
}
Result<void> Reader::begin_array() {
  return open('[');
}

Result<std::optional<std::string>> Reader::next_key() {
  skip_space();
  if (started_.empty()) return std::unexpected(error("no object is open"));
  if (pos_ < text_.size() && text_[pos_] == '}') {
    ++pos_;
    started_.pop_back();
    return std::nullopt;
  }
  if (started_.back() == '1') {
    if (pos_ >= text_.size() || text_[pos_] != ',') return std::unexpected(error("expected ',' or '}'"));
    ++pos_;
    skip_space();
  }
  if (pos_ >= text_.size() || text_[pos_] != '"') return std::unexpected(error("expected a key"));
  std::string key;
  if (auto r = scan_string(&key, false); !r) return std::unexpected(r.error());
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != ':') return std::unexpected(error("expected ':'"));
  ++pos_;
  started_.back() = '1';
  return key;
}

Result<bool> Reader::has_element() {
  skip_space();
  if (started_.empty()) return std::unexpected(error("no array is open"));
  const bool at_close = pos_ < text_.size() && text_[pos_] == ']';
  if (at_close) {
    ++pos_;
    started_.pop_back();
    return false;
  }
  if (started_.back() == '1') {
    if (pos_ >= text_.size() || text_[pos_] != ',') return std::unexpected(error("expected ',' or ']'"));
    ++pos_;
    skip_space();
    if (pos_ < text_.size() && text_[pos_] == ']') return std::unexpected(error("trailing comma"));
  }
  started_.back() = '1';
  return true;
}

Result<void> Reader::skip() {
  // Containers opened inside the skipped value: '{' or '['. Kept on the heap so
  // that any depth is passed over without recursion.
  std::string open;
  for (;;) {
    // Here a value starts.
    auto opened = skip_value_start(open);
    if (!opened) return std::unexpected(std::move(opened.error()));
    // After a value (or right after an opening bracket): close what ends here,
    // then find where the next value starts.
    if (!*opened) {
      auto more = skip_closes(open);
      if (!more) return std::unexpected(std::move(more.error()));
      if (!*more) return {};
    }
    if (open.back() == '{') {
      if (auto key = skip_key(); !key) return key;
    }
  }
}

// Passes over a scalar value, or over the opening bracket of a container (and its
// closing one when it is empty). True when it leaves a container open, pushed onto `open`.
Result<bool> Reader::skip_value_start(std::string& open) {
  skip_space();
  if (pos_ >= text_.size()) return std::unexpected(error("expected a value"));
  const char c = text_[pos_];
  if (c == '{' || c == '[') {
    ++pos_;
    skip_space();
    const char close = c == '{' ? '}' : ']';
    if (pos_ < text_.size() && text_[pos_] == close) {
      ++pos_;
      return false;
    }
    open += c;
    return true;
  }
  if (auto scalar = skip_scalar(c); !scalar) return std::unexpected(std::move(scalar.error()));
  return false;
}

// Passes over the scalar value that starts with `c` at pos_.
Result<void> Reader::skip_scalar(char c) {
  if (c == '"') return scan_string(nullptr, true);
  if (c == 't') return expect_literal("true");
  if (c == 'f') return expect_literal("false");
  if (c == 'n') return expect_literal("null");
  if (c == '-' || is_digit(c)) {
    bool integral = false;
    if (auto r = number_token(integral); !r) return std::unexpected(std::move(r.error()));
    return {};
  }
  return std::unexpected(error("expected a value"));
}

// After a value: passes over the closing brackets of `open` that follow, popping them,
// then over the comma before the next value. False when every container is closed.
Result<bool> Reader::skip_closes(std::string& open) {
  while (!open.empty()) {
    skip_space();
    const char close = open.back() == '{' ? '}' : ']';
    if (pos_ < text_.size() && text_[pos_] == close) {
      ++pos_;
      open.pop_back();
      continue;
    }
    if (pos_ >= text_.size() || text_[pos_] != ',') return std::unexpected(error("expected ',' or a close"));
    ++pos_;
    return true;
  }
  return false;
}

// Passes over an object member's key and its colon.
Result<void> Reader::skip_key() {
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != '"') return std::unexpected(error("expected a key"));
  if (auto r = scan_string(nullptr, true); !r) return r;
  skip_space();
  if (pos_ >= text_.size() || text_[pos_] != ':') return std::unexpected(error("expected ':'"));
  ++pos_;
  return {};
}

Result<void> Reader::finish() {
  skip_space();
  if (pos_ != text_.size()) return std::unexpected(error("trailing characters"));
  return {};
}

}  // namespace json
