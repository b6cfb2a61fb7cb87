// The bytes that carry token streams between the Rust bridge and the core.
// Both directions use one encoding; integers are little-endian u32.
//
//   buffer := "QNX" version:u8 idents:u32 ident{idents} tree* end
//   ident  := raw:u8 len:u32 byte{len}
//   tree   := 0 delimiter:u8 span open close tree* end       a group and its content
//           | 1 span ident:u32                                an identifier of the table
//           | 7 span index:u32 raw:u8 len:u32 byte{len}       input identifier #index
//           | 2 span char:u8 spacing:u8                       a punct
//           | 3 span index:u32 len:u32 byte{len}              a literal as written (input #index)
//           | 4 span len:u32 byte{len}                        a string literal made here: its value
//           | 5 span value:u32                                an unsuffixed integer made here
//   end    := 6
//   span   := u32
//   delimiter: 0 parenthesis, 1 brace, 2 bracket, 3 none (invisible)
//   spacing:   0 alone, 1 joint
//
// Identifiers made by the core are written once in the table and referred to
// by their place: the side that builds compiler tokens validates and makes
// each distinct one once. An identifier of the input goes back as a copy of
// input identifier #index (its text is there for readers that lack it). A
// span is an index into the span table that the Rust side
// keeps for one call: 0 is the call site; each input token has one, each
// input group three (whole, open, close). The Rust side only reads `span` of
// an output group. A literal's index is its place among the input literals
// (u32 max when it has none): an output literal with an input index goes
// back as that very token; made literals are built by the compiler's own
// constructors from their values, which do the escaping.
//
// Decoding is defensive: every length, tag and table index is checked,
// nesting is bounded, and nothing is read past the end. A bad buffer is an
// error, never UB.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quenix/error.h"
#include "quenix/token.h"

namespace quenix::wire {

inline constexpr std::uint8_t kVersion = 2;

// Bytes in memory from std::malloc: the C ABI hands them on as they are.
struct MallocBytes {
  std::uint8_t* data;
  std::size_t size;
};

// Throws std::bad_alloc when memory runs out.
MallocBytes encode_malloc(const TokenStream& tokens);
// The same bytes in a vector, for tests and tools.
std::vector<std::uint8_t> encode(const TokenStream& tokens);

// The message says what is wrong ("truncated buffer", "bad token tag 7", …);
// groups nested deeper than kMaxNesting give the nesting limit's own error,
// at the span of the group that is too deep.
Result<TokenStream> decode(const std::uint8_t* data, std::size_t size);

}  // namespace quenix::wire
