// The state one derive call shares across its steps, and its one error.
//
// The first error ends the call: the step that meets it records it with
// fail(), which returns false, and every caller passes the false up unchanged
// (`[[nodiscard]] bool` all the way). Generation cannot fail, so its
// functions return nothing to check.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quenix/base.h"
#include "quenix/token.h"

namespace quenix {

// How deeply the derive follows nested input, groups and generic argument
// lists alike: past this it answers kTooDeep instead of going deeper, so no
// input can exhaust the stack.
inline constexpr std::uint32_t kMaxNesting = 256;
inline constexpr TextView kTooDeep =
    "too deeply nested: the Error derive reads at most 256 levels of nesting";

// How many bytes of output one derive call may write: far more than any real
// item needs (ten thousand variants with long messages take under 10 MB),
// and a bound on what a message inherited by many variants, or generics
// repeated by many From impls, can make. Past it the call ends with
// kOutputTooLarge over the whole item instead.
inline constexpr std::size_t kMaxOutput = std::size_t{128} << 20;
inline constexpr TextView kOutputTooLarge =
    "the code derived for this item is too large: the Error derive writes at most 128 MB of "
    "tokens";
static_assert(kMaxOutput == 128 * 1024 * 1024, "kOutputTooLarge names the limit");

// Thrown when the output would grow past kMaxOutput, wherever generation
// stands (it cannot fail otherwise): the C ABI catches it and answers with
// kOutputTooLarge.
struct OutputTooLarge {};

// Thrown only for a bug of the core, never for anything the input holds: the
// C ABI catches it and answers with an internal-error compile error.
struct InternalError {
  const char* what;
};

// A message from `start` to `end`: the compiler underlines the range.
struct Error {
  TextView message;
  Span start;
  Span end;
};

class Call {
 public:
  Call() = default;
  Call(const Call&) = delete;
  Call& operator=(const Call&) = delete;

  Arena arena;
  Error error;

  // Records the error; false, for `return call.fail(…);`. The message must
  // live as long as the call (a constant, or text in the arena).
  [[nodiscard]] bool fail(TextView message, Span span) { return fail(message, span, span); }
  [[nodiscard]] bool fail(TextView message, Span start, Span end) {
    error = Error{message, start, end};
    return false;
  }
  // An error over a piece of syntax: from its first tree to its last (the
  // call site when it has none).
  [[nodiscard]] bool fail_over(Range syntax, TextView message) {
    return fail(message, first_span(syntax), last_span(syntax));
  }
  // An error at one tree, a whole group from delimiter to delimiter.
  [[nodiscard]] bool fail_at(const Token& tree, TextView message) {
    return fail(message, start_span(tree), end_span(tree));
  }
};

}  // namespace quenix
