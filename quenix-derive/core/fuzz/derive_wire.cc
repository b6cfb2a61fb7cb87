// The whole derive on arbitrary bytes through the C ABI, as the bridge calls
// it: malformed buffers must come back as an internal-error compile error,
// well-formed ones as the derive's own output.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "checks.h"
#include "quenix/lib.h"
#include "quenix/print.h"
#include "quenix/wire.h"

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
    fuzz::require(
        to_text(*output).find("internal error in the Error derive: ") != std::string::npos,
        "a refused buffer is answered with an internal error", to_text(*output));
    return 0;
  }
  // Decoding checks every byte, so it is exact: nothing is dropped or fixed up.
  fuzz::require(wire::encode(*input) == std::vector<std::uint8_t>(data, data + size),
                "a decoded buffer encodes to the same bytes");
  // Called directly, an exception would escape here: the ABI's guard is for
  // bugs, and the fuzzer must see them.
  TokenStream direct = derive_error(*input);
  fuzz::require(wire::encode(direct) == answer, "the C ABI answers with the derive's output",
                to_text(*output));
  // Arbitrary bytes need not hold the texts the compiler sends (UTF-8,
  // identifiers), so only the references are checked here; derive_text
  // checks the rest on compiler-like input.
  fuzz::require_input_references(*input, direct);
  return 0;
}
