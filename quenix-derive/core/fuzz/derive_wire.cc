// The whole derive on arbitrary bytes through the C ABI, held to the rule of
// which input buffers the core accepts (test::check_input): a buffer that
// the bridge never writes comes back as an internal-error compile error at
// the call site, one nested too deeply as the nesting limit's error at the
// group that is too deep, and any other as the derive's output for the
// tokens it holds, which the bridge accepts.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "checks.h"
#include "testing/codec.h"
#include "testing/print.h"
#include "testing/support.h"

namespace {

constexpr std::string_view kInternalError = "internal error in the Error derive: ";

// Today's core decodes leniently: it reads much of what the rule refuses.
#ifdef QUENIX_CORE_ACCEPTS_UNWRITTEN_INPUT
constexpr bool kRefusesUnwrittenInput = false;
#else
constexpr bool kRefusesUnwrittenInput = true;
#endif

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenix;
  using Kind = test::InputVerdict::Kind;

  const std::vector<std::uint8_t> answer = fuzz::answer(data, size);
  test::InputVerdict verdict = test::check_input(data, size);

  if (verdict.kind == Kind::Refused) {
    if (!kRefusesUnwrittenInput) return 0;
    // The bridge reads such an answer with nothing of the input to refer to.
    TokenStream output =
        fuzz::read_answer(answer, test::encode_input({}), "a refusal passes the bridge's checks");
    auto message = fuzz::compile_error_at(output, Span::call_site(), Span::call_site());
    fuzz::require(message && message->rfind(kInternalError, 0) == 0,
                  "a buffer the bridge never writes is answered with an internal error",
                  verdict.reason + "\n" + to_text(output));
    return 0;
  }

  TokenStream output =
      fuzz::read_answer(answer, verdict.input, "the output passes the bridge's checks");
  if (verdict.kind == Kind::TooDeep) {
    auto message = fuzz::compile_error_at(output, verdict.too_deep_open, verdict.too_deep_close);
    fuzz::require(message && *message == test::kTooDeep,
                  "input nested too deeply is answered with the limit's error over its group",
                  "group spans " + std::to_string(verdict.too_deep_open.id()) + ".." +
                      std::to_string(verdict.too_deep_close.id()) + "\n" + to_text(output));
    return 0;
  }
  // The tokens the buffer holds encode to the very same bytes, and their
  // derive through the whole road is this answer.
  fuzz::require(test::encode_input(verdict.tokens).bytes == verdict.input.bytes,
                "an accepted input reads back as the tokens it encodes");
  TokenStream direct = test::derive(verdict.tokens);
  fuzz::require(test::dump(direct) == test::dump(output),
                "the C ABI answers an accepted buffer with the derive of its tokens",
                test::dump(output) + "\n" + test::dump(direct));
  return 0;
}
