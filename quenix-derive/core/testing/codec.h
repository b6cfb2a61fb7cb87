// The wire encoding (quenix/wire.h) of the test model, as the Rust bridge
// (quenix-derive/src/bridge.rs) speaks it: the input buffer exactly as the
// bridge writes it, the core's output read and checked exactly as the bridge
// reads it, and the rule of which input buffers the bridge can write at all,
// which any core behind the C ABI applies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "testing/expected.h"
#include "testing/tokens.h"

namespace quenix::test {

// An input buffer and what the bridge keeps of the input for the call.
struct EncodedInput {
  std::vector<std::uint8_t> bytes;
  // By span id: the span of the encoded stream that the id stands for. Id 0
  // is the call site; then one id per token and three per group (whole,
  // open, close), in the order the records are written.
  std::vector<Span> spans;
  // By input index: the input's identifiers and literals, each with its
  // index (a literal the test made keeps its kind instead).
  std::vector<Ident> idents;
  std::vector<Literal> literals;
};

// `input` as the bridge encodes the compiler's tokens: version 2, an empty
// identifier table, then the trees depth first; every identifier as input
// identifier #k (tag 7) with its raw flag and its text without `r#`, every
// literal as input literal #k (tag 3) with its source text (a made string or
// integer as the compiler prints it), span ids fresh from 1.
EncodedInput encode_input(const TokenStream& input);

// The core's output for `input`, as the bridge builds the compiler's tokens
// from it: made identifiers from the output's table, input identifiers and
// literals copied from `input` (text, rawness and kind; the span the
// output's), made strings and unsuffixed integers from their values, and
// every span id through input.spans (a group takes its whole span for all
// three). Checked as the bridge checks it; the error is the bridge's
// message ("span id 9 out of range", …), which it reports as an internal
// error of the derive.
Expected<TokenStream> decode_output(const std::uint8_t* data, std::size_t size,
                                    const EncodedInput& input);
inline Expected<TokenStream> decode_output(const std::vector<std::uint8_t>& bytes,
                                           const EncodedInput& input) {
  return decode_output(bytes.data(), bytes.size(), input);
}

// What a core makes of an input buffer. It refuses every buffer that the
// bridge's encoder never writes, with an internal error at the call site:
// a wrong magic or version, an identifier table that is not empty, tags 1,
// 4 and 5 (output records) and unknown tags, span ids that are not the
// fresh sequence, identifier or literal indexes out of sequence, empty or
// non-UTF-8 texts, identifier text that is no identifier (an ASCII byte
// other than a letter, digit or `_`, or a leading digit; `$crate` is one),
// a raw flag above 1, a raw `_`, `self`, `super`, `crate`, `Self` or
// `$crate`, a punct character outside `=<>!~+-*/%^&|@.,;:#$?'`, spacing
// above 1, a delimiter above 3, a truncated buffer and trailing bytes. The
// core reads up to the first group nested deeper than kMaxNesting and
// answers with kTooDeep from that group's opening delimiter to its closing
// one, whatever follows it.
struct InputVerdict {
  enum class Kind : std::uint8_t { Accepted, TooDeep, Refused };
  Kind kind = Kind::Refused;
  // Accepted, TooDeep: the buffer and what the bridge keeps of it for the
  // call, as encode_input gives them (each span id stands for itself).
  EncodedInput input;
  // Accepted: the input the buffer holds. Identifiers and literals carry
  // their input index, every token the span of its id: encoding these
  // tokens gives the buffer back.
  TokenStream tokens;
  // TooDeep: the spans of the first group too deep, opening and closing.
  Span too_deep_open;
  Span too_deep_close;
  std::string reason;  // Refused: what is wrong ("bad input tag 1", …)
};
InputVerdict check_input(const std::uint8_t* data, std::size_t size);
inline InputVerdict check_input(const std::vector<std::uint8_t>& bytes) {
  return check_input(bytes.data(), bytes.size());
}

}  // namespace quenix::test
