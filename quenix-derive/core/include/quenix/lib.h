// The C ABI that the Rust bridge calls: all that crosses between the
// bridge (or a test) and the core.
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

// Bytes owned by the core; give them back with quenix_v1_free.
struct QuenixBuffer {
  std::uint8_t* data;
  std::size_t len;
};

// Decodes `input` (wire encoding), runs the derive, encodes the result into
// `*output`. Nothing is thrown: an internal failure becomes the compile error
// "internal error in the Error derive: …" at the call site. Returns 0, or
// non-zero when not even that output could be made (out of memory); `*output`
// is then empty.
QUENIX_EXPORT int quenix_v1_derive_error(const std::uint8_t* input, std::size_t input_len,
                                         QuenixBuffer* output) noexcept;

QUENIX_EXPORT void quenix_v1_free(QuenixBuffer buffer) noexcept;

}  // extern "C"
