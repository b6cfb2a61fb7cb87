#include "quenix/lib.h"

#include <cstddef>
#include <cstdlib>
#include <exception>

#include "quenix/expand.h"
#include "quenix/syntax/tree.h"

namespace quenix {

void derive_error(Call& call, TokenBuffer input, wire::Tokens& out) {
  // A parse failure is reported alone; anything later in the road also gets
  // placeholder implementations (see expand::derive).
  syntax::Tree tree(call, input);
  syntax::DeriveInput item;
  if (!syntax::parse_derive_input(tree, &item)) {
    expand::compile_error(out, call.error);
    return;
  }
  expand::derive(tree, item, out);
}

}  // namespace quenix

// The C ABI. Everything below keeps the compiler safe from the core: the
// input is decoded defensively, and every exception is caught here (the only
// try/catch of the core) and answered with a compile error.

static_assert(sizeof(QuenixBuffer) == 2 * sizeof(void*) && offsetof(QuenixBuffer, data) == 0 &&
                  offsetof(QuenixBuffer, len) == sizeof(void*),
              "QuenixBuffer must match the Rust declaration: { *mut u8, usize }");

namespace quenix::detail {
namespace {

constexpr TextView kInternalError = "internal error in the Error derive: ";

// The buffer for `tokens`, in the malloc memory that quenix_v2_free releases.
int emit(const wire::Tokens& tokens, QuenixBuffer* output) {
  wire::MallocBytes bytes = wire::finish(tokens);
  *output = QuenixBuffer{bytes.data, bytes.size};
  return 0;
}

// `error` alone, in a call of its own; the message must outlive it.
int emit_error(const Error& error, QuenixBuffer* output) noexcept {
  try {
    Call call;
    wire::Output made(call.arena);
    wire::Tokens out(made);
    expand::compile_error(out, error);
    return emit(out, output);
  } catch (...) {
    *output = QuenixBuffer{nullptr, 0};
    return 1;
  }
}

// The compile error "internal error in the Error derive: `detail`" at the
// call site.
int emit_internal_error(TextView detail, QuenixBuffer* output) noexcept {
  try {
    Arena arena;
    Error error{arena.concat(kInternalError, detail), Span::call_site(), Span::call_site()};
    return emit_error(error, output);
  } catch (...) {
    *output = QuenixBuffer{nullptr, 0};
    return 1;
  }
}

// `*item` gets the spans of the input's first and last tree, for an error
// over the whole item once the call's memory is gone.
int run(const std::uint8_t* input, std::size_t input_len, std::uint32_t options,
        QuenixBuffer* output, Derive derive, Error* item) {
  if ((options & ~std::uint32_t{kQuenixCoreError}) != 0) {
    return emit_internal_error("unknown options", output);
  }
  Call call;
  wire::Output made(call.arena);
  made.set_core_error((options & kQuenixCoreError) != 0);
  wire::Tokens out(made);
  TokenBuffer tokens;
  if (!wire::decode_input(call, input, input_len, &tokens)) {
    // Input nested past the limit is the user's, and reported like the
    // syntax layer reports it; anything else wrong with the buffer is ours.
    if (call.error.message != kTooDeep) return emit_internal_error(call.error.message, output);
    expand::compile_error(out, call.error);
    return emit(out, output);
  }
  Range whole{tokens.tokens, tokens.tokens + tokens.size - 1};
  item->start = first_span(whole);
  item->end = last_span(whole);
  // The output is mostly a few times the input: room for that at once, up
  // to 32 MB; a larger one grows as it goes.
  constexpr std::size_t kMostReserved = std::size_t{32} << 20;
  out.reserve(input_len < kMostReserved / 4 ? 4 * input_len + 4096 : kMostReserved);
  derive(call, tokens, out);
  return emit(out, output);
}

}  // namespace

int run_guarded(const std::uint8_t* input, std::size_t input_len, std::uint32_t options,
                QuenixBuffer* output, Derive derive) noexcept {
  if (output == nullptr) return 1;
  *output = QuenixBuffer{nullptr, 0};
  Error too_large{kOutputTooLarge, Span::call_site(), Span::call_site()};
  try {
    return run(input, input_len, options, output, derive, &too_large);
  } catch (const OutputTooLarge&) {
    return emit_error(too_large, output);
  } catch (const InternalError& e) {
    return emit_internal_error(e.what, output);
  } catch (const std::exception& e) {
    return emit_internal_error(e.what(), output);
  } catch (...) {
    return emit_internal_error("unknown exception", output);
  }
}

}  // namespace quenix::detail

extern "C" {

int quenix_v2_derive_error(const std::uint8_t* input, std::size_t input_len, std::uint32_t options,
                           QuenixBuffer* output) noexcept {
  return quenix::detail::run_guarded(input, input_len, options, output, quenix::derive_error);
}

void quenix_v2_free(QuenixBuffer buffer) noexcept { std::free(buffer.data); }

}  // extern "C"
