// What the fuzz targets check beyond "no crash": the contract between the
// bridge and the core behind the C ABI, on the test library's model.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "testing/codec.h"
#include "testing/tokens.h"

namespace quenix::fuzz {

// Reports `what` with the offending `detail` and aborts, which the fuzzer
// records as a crash (and the corpus replay as a failed test).
void require(bool ok, std::string_view what, std::string_view detail = {});

// The tokens the compiler would hand the derive for `source`; nothing when
// the text does not lex (or nests deeper than the lexer reads).
std::optional<TokenStream> compiler_input(std::string_view source);

// The core's answer to `bytes` through the C ABI, which must answer.
std::vector<std::uint8_t> answer(const std::uint8_t* data, std::size_t size);

// The answer as the bridge reads it for `input`; it must pass the bridge's
// checks.
TokenStream read_answer(const std::vector<std::uint8_t>& answer, const test::EncodedInput& input,
                        std::string_view what);

// The message of `output` when it is exactly one `::core::compile_error!
// { "…" }` from `start` to `end`: the path and `!` at `start`, the braces and
// the literal at `end`; nothing otherwise.
std::optional<std::string> compile_error_at(const TokenStream& output, Span start, Span end);

// The canonical text of `tokens` lexes back to the same tokens (spacing
// compared as the compiler reads it). Not for invisible groups, which leave
// no text.
void require_relexes(const TokenStream& tokens, std::string_view what);

}  // namespace quenix::fuzz
