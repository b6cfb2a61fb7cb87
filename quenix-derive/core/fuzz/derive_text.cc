// The whole derive on Rust source text, through the C ABI as the bridge
// calls it: lexed as the compiler would hand it over, encoded as the bridge
// encodes it. The input must be one that the core accepts, the output what
// the bridge accepts, and both must read back from their printed text as the
// same tokens.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "checks.h"
#include "testing/codec.h"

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

  const test::EncodedInput encoded = test::encode_input(*input);
  // The lexer nests no deeper than the core reads: the rule accepts it all.
  test::InputVerdict verdict = test::check_input(encoded.bytes);
  fuzz::require(verdict.kind == test::InputVerdict::Kind::Accepted,
                "the bridge's encoding of compiler input is accepted", verdict.reason);
  fuzz::require(test::encode_input(verdict.tokens).bytes == encoded.bytes,
                "an accepted input reads back as the tokens it encodes");

  const std::vector<std::uint8_t> answer = fuzz::answer(encoded.bytes.data(), encoded.bytes.size());
  TokenStream output = fuzz::read_answer(answer, encoded, "the output passes the bridge's checks");
  if (reads_once) {
    fuzz::require_relexes(output, "the derive's output prints back to the same tokens");
  }
  return 0;
}
