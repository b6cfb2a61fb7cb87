// The bytes that carry token streams between the Rust bridge and the core.
// Both directions use one encoding; integers are little-endian.
//
//   buffer  := "QNX" version:u8 stream
//   stream  := count:u32 tree{count}
//   tree    := 0:u8 delimiter:u8 span:u32 open:u32 close:u32 stream   group
//            | 1:u8 span:u32 raw:u8 len:u32 byte{len}                 ident
//            | 2:u8 span:u32 char:u8 spacing:u8                       punct
//            | 3:u8 span:u32 index:u32 len:u32 byte{len}              literal
//   delimiter: 0 parenthesis, 1 brace, 2 bracket, 3 none (invisible)
//   spacing:   0 alone, 1 joint
//
// A span is an index into the span table that the Rust side keeps for one
// call: 0 is the call site; each input token has one, each input group three
// (whole, open, close). The Rust side only reads `span` of an output group.
// A literal's index is its place among the input literals (u32 max for one
// made by the core): an output literal with an input index goes back as that
// very token, any other is rebuilt from its text.
//
// Decoding is defensive: every length and tag is checked, nesting is bounded,
// and nothing is read past the end. A bad buffer is an error, never UB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quenix/error.h"
#include "quenix/token.h"

namespace quenix::wire {

inline constexpr std::uint8_t kVersion = 1;
// Deeper nesting of groups than this is refused (the decoder and every later
// walk over the tokens stay far from the end of the stack).
inline constexpr std::size_t kMaxGroupDepth = 256;

std::vector<std::uint8_t> encode(const TokenStream& tokens);

// The message says what is wrong ("truncated buffer", "bad token tag 7", …);
// "group nesting too deep" carries the span of the group that is too deep.
Result<TokenStream> decode(const std::uint8_t* data, std::size_t size);

}  // namespace quenix::wire
