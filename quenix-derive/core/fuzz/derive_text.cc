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

  auto input = fuzz::compiler_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!input) return 0;
  fuzz::require_relexes(*input, "lexed text prints back to the same tokens");

  TokenStream output = test::derive(*input);
  fuzz::require_acceptable_output(*input, output);
  fuzz::require_relexes(output, "the derive's output prints back to the same tokens");
  fuzz::require_wire_round_trip(output);
  return 0;
}
