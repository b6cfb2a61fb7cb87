#include "quenix/lib.h"

#include <cstddef>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "quenix/error.h"
#include "quenix/expand.h"
#include "quenix/syntax/tree.h"
#include "quenix/wire.h"

namespace quenix {
namespace {

wire::Tokens compile_errors(const Error& error) {
  wire::Tokens out;
  out.append(error.to_compile_error());
  return out;
}

}  // namespace

wire::Tokens derive_error(const TokenStream& input) {
  // A parse failure is reported alone; anything later in the road also gets
  // placeholder implementations (see expand::derive).
  auto parsed = syntax::parse_derive_input(input);
  if (!parsed) return compile_errors(parsed.error());
  return expand::derive(*parsed);
}

}  // namespace quenix

// The C ABI. Everything below keeps the compiler safe from the core: the
// input is decoded defensively, and every exception is caught here (the only
// try/catch of the core) and answered with a compile error.

static_assert(std::is_standard_layout_v<QuenixBuffer> && std::is_trivial_v<QuenixBuffer>,
              "QuenixBuffer crosses the C ABI: it must stay a plain struct");
static_assert(sizeof(QuenixBuffer) == 2 * sizeof(void*) && offsetof(QuenixBuffer, data) == 0 &&
                  offsetof(QuenixBuffer, len) == sizeof(void*),
              "QuenixBuffer must match the Rust declaration: { *mut u8, usize }");

namespace quenix::detail {
namespace {

constexpr std::string_view kInternalError = "internal error in the Error derive: ";

// The tokens of `::core::compile_error!` with the internal-error message, at
// the call site.
wire::Tokens internal_error(std::string_view detail) {
  std::string message(kInternalError);
  message += detail;
  return compile_errors(Error(message, Span::call_site()));
}

wire::Tokens run(const std::uint8_t* input, std::size_t input_len, Derive derive) {
  auto tokens = wire::decode(input, input_len);
  if (!tokens) {
    // Input nested past the limit is the user's, and reported like the
    // syntax layer reports it; anything else wrong with the buffer is ours.
    if (tokens.error().message() == kTooDeep) return compile_errors(tokens.error());
    return internal_error(tokens.error().message());
  }
  return derive(*tokens);
}

// The buffer for `tokens`, in the malloc memory that quenix_v1_free releases.
int emit(const wire::Tokens& tokens, QuenixBuffer* output) {
  wire::MallocBytes bytes = wire::finish(tokens);
  *output = QuenixBuffer{bytes.data, bytes.size};
  return 0;
}

// The fallback output; non-zero (and no buffer) when even it cannot be made.
int emit_internal_error(const char* detail, QuenixBuffer* output) noexcept {
  try {
    return emit(internal_error(detail), output);
  } catch (...) {
    *output = QuenixBuffer{nullptr, 0};
    return 1;
  }
}

}  // namespace

int run_guarded(const std::uint8_t* input, std::size_t input_len, QuenixBuffer* output,
                Derive derive) noexcept {
  if (output == nullptr) return 1;
  *output = QuenixBuffer{nullptr, 0};
  try {
    return emit(run(input, input_len, derive), output);
  } catch (const std::exception& e) {
    return emit_internal_error(e.what(), output);
  } catch (...) {
    return emit_internal_error("unknown exception", output);
  }
}

}  // namespace quenix::detail

extern "C" {

int quenix_v1_derive_error(const std::uint8_t* input, std::size_t input_len,
                           QuenixBuffer* output) noexcept {
  return quenix::detail::run_guarded(input, input_len, output, quenix::derive_error);
}

void quenix_v1_free(QuenixBuffer buffer) noexcept { std::free(buffer.data); }

}  // extern "C"
