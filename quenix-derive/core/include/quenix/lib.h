// The C ABI that the Rust bridge calls: all that crosses between the
// bridge (or a test) and the core; and the derive behind it.
#pragma once

#include <cstddef>
#include <cstdint>

// The core is compiled with hidden visibility; this keeps the C entry points
// visible to whatever links it.
#if defined(__GNUC__)
#define QUENIX_EXPORT __attribute__((visibility("default")))
#else
#define QUENIX_EXPORT
#endif

extern "C" {

// Bytes owned by the core; give them back with quenix_v2_free.
struct QuenixBuffer {
  std::uint8_t* data;
  std::size_t len;
};

// The bits of quenix_v2_derive_error's `options`.
enum QuenixOptions : std::uint32_t {
  // The generated code names `::core::error::Error` and `::core::error::Request`
  // where it would name `std::error::…`: the same items, reachable from
  // `#![no_std]` crates (the `core-error` feature).
  kQuenixCoreError = 1,
};

// Decodes `input` (wire encoding), runs the derive with `options`, encodes the
// result into `*output`. Nothing is thrown: an internal failure (an option
// bit that is not one of the above among them) becomes the compile error
// "internal error in the Error derive: …" at the call site. Returns 0, or
// non-zero when not even that output could be made (out of memory); `*output`
// is then empty.
QUENIX_EXPORT int quenix_v2_derive_error(const std::uint8_t* input, std::size_t input_len,
                                         std::uint32_t options, QuenixBuffer* output) noexcept;

QUENIX_EXPORT void quenix_v2_free(QuenixBuffer buffer) noexcept;

}  // extern "C"

// The C++ behind the entry points, declared with no more than its names so
// that this header stays as light as a C one (error.h, token.h and wire.h
// define them).
namespace quenix {

class Call;
struct TokenBuffer;
namespace wire {
class Tokens;
}

// The derive: the item's tokens in, the generated items (or compile errors and
// placeholder implementations) out, in the wire encoding. Never fails
// towards the compiler.
void derive_error(Call& call, TokenBuffer input, wire::Tokens& out);

}  // namespace quenix

namespace quenix::detail {

// quenix_v2_derive_error with the derive as a parameter, so that tests can
// hand it one that throws.
using Derive = void (*)(Call& call, TokenBuffer input, wire::Tokens& out);
int run_guarded(const std::uint8_t* input, std::size_t input_len, std::uint32_t options,
                QuenixBuffer* output, Derive derive) noexcept;

}  // namespace quenix::detail
