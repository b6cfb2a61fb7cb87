// What every fuzz target checks beyond "no crash": the invariants of the
// derive's output that the Rust bridge and the compiler rely on.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "quenix/token_tree.h"

namespace quenix::fuzz {

// Reports `what` with the offending `detail` and aborts, which the fuzzer
// records as a crash (and the corpus replay as a failed test).
void require(bool ok, std::string_view what, std::string_view detail = {});

// The tokens the compiler would hand the derive for `source`: lexed, through
// the wire codec (so nesting is bounded as the bridge bounds it) and with
// the input literals numbered in the bridge's order. Nothing when the text
// does not lex or nests too deeply.
std::optional<TokenStream> compiler_input(std::string_view source);

// The derive's output refers to the input only by what the input has: its
// span ids, and its literals by the index they came with.
void require_input_references(const TokenStream& input, const TokenStream& output);

// Beyond that, the output holds only what the bridge accepts when `input`
// is what the compiler hands over: made literals that read back as one
// literal token, identifiers that `Ident::new` accepts or that the input
// already had, and punctuation the compiler knows.
void require_acceptable_output(const TokenStream& input, const TokenStream& output);

// The canonical text of `tokens` lexes back to the same tokens (spacing
// compared as the compiler reads it). Not for invisible groups, which leave
// no text.
void require_relexes(const TokenStream& tokens, std::string_view what);

// The wire codec carries `tokens` unchanged.
void require_wire_round_trip(const TokenStream& tokens);

}  // namespace quenix::fuzz
