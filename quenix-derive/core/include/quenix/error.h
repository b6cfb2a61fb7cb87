// Error values and results. Every fallible step returns a Result: its value or
// one Error, passed up unchanged. The Error becomes `compile_error!` tokens.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quenix/token.h"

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

// A value or an error (by default an Error value) that must be looked at.
template <class T, class E = Error>
class [[nodiscard]] Result {
 public:
  using value_type = T;

  Result(T value) : v_(std::in_place_index<0>, std::move(value)) {}
  Result(E error) : v_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return v_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& operator*() & { return std::get<0>(v_); }
  const T& operator*() const& { return std::get<0>(v_); }
  T&& operator*() && { return std::get<0>(std::move(v_)); }
  T* operator->() { return &std::get<0>(v_); }
  const T* operator->() const { return &std::get<0>(v_); }

  const E& error() const& { return std::get<1>(v_); }
  // The error, moved out: how a caller passes it up (`return r.take_error();`).
  E take_error() { return std::get<1>(std::move(v_)); }

 private:
  std::variant<T, E> v_;
};

template <class E>
class [[nodiscard]] Result<void, E> {
 public:
  Result() = default;
  Result(E error) : error_(std::move(error)) {}

  bool ok() const { return !error_.has_value(); }
  explicit operator bool() const { return ok(); }

  const E& error() const& { return *error_; }
  E take_error() { return std::move(*error_); }

 private:
  std::optional<E> error_;
};

using Status = Result<void>;

}  // namespace quenix
