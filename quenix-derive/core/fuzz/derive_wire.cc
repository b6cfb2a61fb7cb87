// The whole derive on arbitrary bytes through the C ABI, as the bridge calls
// it: malformed buffers must come back as an internal-error compile error,
// well-formed ones as the derive's own output.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "quenix/error.h"
#include "quenix/lib.h"
#include "quenix/print.h"
#include "quenix/wire.h"
#include "support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenix;

  QuenixBuffer buffer{};
  fuzz::require(quenix_v1_derive_error(data, size, &buffer) == 0, "the C ABI answers");
  std::vector<std::uint8_t> answer(buffer.data, buffer.data + buffer.len);
  quenix_v1_free(buffer);
  auto output = wire::decode(answer.data(), answer.size());
  fuzz::require(output.ok(), "the C ABI's answer decodes");

  auto input = wire::decode(data, size);
  if (!input) {
    // Too deep is the user's input (the compiler sends what it parsed); any
    // other refusal is a broken buffer, a bug of the bridge.
    const bool too_deep = input.error().message() == kTooDeep;
    const std::string_view expected =
        too_deep ? kTooDeep : std::string_view("internal error in the Error derive: ");
    fuzz::require(to_text(*output).find(expected) != std::string::npos,
                  too_deep ? "a buffer nested too deeply is answered with the limit's message"
                           : "a refused buffer is answered with an internal error",
                  to_text(*output));
    return 0;
  }
  // Decoding checks every byte: what it gives encodes to a buffer that
  // decodes to the same again.
  fuzz::require_wire_round_trip(*input);
  // Called directly, an exception would escape here: the ABI's guard is for
  // bugs, and the fuzzer must see them.
  TokenStream direct = test::derive(*input);
  fuzz::require(wire::encode(direct) == wire::encode(*output),
                "the C ABI answers with the derive's output", to_text(*output));
  // Arbitrary bytes need not hold the texts the compiler sends (UTF-8,
  // identifiers), so only the references are checked here; derive_text
  // checks the rest on compiler-like input.
  fuzz::require_input_references(*input, direct);
  return 0;
}
