// Error values and results. Every fallible step returns a Result: its value or
// one Error, passed up unchanged. The Error becomes `compile_error!` tokens.
#pragma once

#include <cstdint>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quenix/token_tree.h"

namespace quenix {

// How deeply the derive follows nested input, groups and generic argument
// lists alike: past this it answers kTooDeep instead of going deeper, so no
// input can exhaust the stack.
inline constexpr std::uint32_t kMaxNesting = 256;
inline constexpr std::string_view kTooDeep =
    "too deeply nested: the Error derive reads at most 256 levels of nesting";

class Error {
 public:
  struct Message {
    std::string text;
    Span start;
    Span end;
  };

  // An error at one span.
  Error(std::string_view message, Span span) : Error(message, span, span) {}
  // An error from `start` to `end`: the compiler underlines the range.
  Error(std::string_view message, Span start, Span end);
  // An error over a piece of syntax: from its first token to its last; the
  // call site when it has no tokens.
  static Error spanned(const TokenStream& tokens, std::string_view message);

  const std::vector<Message>& messages() const { return messages_; }
  const std::string& message() const { return messages_.front().text; }
  Span start() const { return messages_.front().start; }
  Span end() const { return messages_.front().end; }

  // One `::core::compile_error! { "…" }` per message, in order. The path and
  // `!` carry the start span; the literal and the braces the end span, so the
  // compiler reports the whole range.
  TokenStream to_compile_error() const;

 private:
  std::vector<Message> messages_;
};

// The first and last span of a token sequence, for errors over syntax.
Span first_span(const TokenStream& tokens);
Span last_span(const TokenStream& tokens);

// Reading the value of a failed Result, or the error of a good one, is a bug
// in the core: it throws std::logic_error, which the entry point turns into
// an internal-error compile error.
[[noreturn]] void result_misuse(bool wanted_value);

// A value or an error (by default an Error value) that must be looked at.
// A tagged union rather than std::variant: the core instantiates it for
// every node type it parses, and the variant's machinery dominated the
// core's compile time.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(T value) : ok_(true) { new (&value_) T(std::move(value)); }
  Result(E error) : ok_(false) { new (&error_) E(std::move(error)); }
  Result(Result&& other) noexcept : ok_(other.ok_) { take(std::move(other)); }
  Result(const Result& other) : ok_(other.ok_) {
    if (ok_) {
      new (&value_) T(other.value_);
    } else {
      new (&error_) E(other.error_);
    }
  }
  Result& operator=(Result other) noexcept {
    destroy();
    ok_ = other.ok_;
    take(std::move(other));
    return *this;
  }
  ~Result() { destroy(); }

  bool ok() const { return ok_; }
  explicit operator bool() const { return ok_; }

  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }
  T&& operator*() && { return std::move(value()); }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }

  const E& error() const& {
    if (ok_) result_misuse(false);
    return error_;
  }
  // The error, moved out: how a caller passes it up (`return r.take_error();`).
  E take_error() {
    if (ok_) result_misuse(false);
    return std::move(error_);
  }

 private:
  T& value() {
    if (!ok_) result_misuse(true);
    return value_;
  }
  const T& value() const {
    if (!ok_) result_misuse(true);
    return value_;
  }
  void take(Result&& other) noexcept {
    if (ok_) {
      new (&value_) T(std::move(other.value_));
    } else {
      new (&error_) E(std::move(other.error_));
    }
  }
  void destroy() noexcept {
    if (ok_) {
      value_.~T();
    } else {
      error_.~E();
    }
  }

  union {
    T value_;
    E error_;
  };
  bool ok_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const E& error() const& {
    if (!error_) result_misuse(false);
    return *error_;
  }
  E take_error() {
    if (!error_) result_misuse(false);
    return std::move(*error_);
  }

 private:
  std::optional<E> error_;
};

using Status = Result<void>;

}  // namespace quenix
