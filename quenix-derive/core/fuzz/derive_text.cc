// The whole derive on Rust source text: lexed as the compiler would hand it
// over, then derived. The output must be what the bridge accepts, and read
// back from its printed text as the same tokens.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "checks.h"
#include "quenix/lib.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenix;

  const std::string_view source(reinterpret_cast<const char*>(data), size);
  auto input = fuzz::compiler_input(source);
  if (!input) return 0;
  // The lexer, as rustc, reads each CR LF of the source as LF, once: CR CR LF
  // leaves a CR LF (in a string's line continuation, say), which a second
  // reading turns into LF. Such text cannot print back to the same tokens.
  const bool reads_once = source.find("\r\r\n") == std::string_view::npos;
  if (reads_once) fuzz::require_relexes(*input, "lexed text prints back to the same tokens");

  TokenStream output = test::derive(*input);
  fuzz::require_acceptable_output(*input, output);
  if (reads_once) {
    fuzz::require_relexes(output, "the derive's output prints back to the same tokens");
  }
  fuzz::require_wire_round_trip(output);
  return 0;
}
