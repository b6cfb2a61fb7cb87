// The canonical token printer: Rust-like text that depends only on the
// tokens, never on spans or source whitespace, and that re-lexes to the same
// tokens. Golden files and test tables are written in it.
#pragma once

#include <functional>
#include <string>

#include "testing/tokens.h"

namespace quenix {

std::string to_text(const TokenStream& tokens);
// A literal as Rust source: its own text, or a made string quoted and escaped
// as the compiler's `Literal::string` escapes it.
std::string source_text(const Literal& literal);
std::string to_text(const TokenTree& tree);

// The same text, with `@label` after every token whose span is not the call
// site (after the closing delimiter for a group). For golden files.
using SpanLabeler = std::function<std::string(Span)>;
std::string to_text_with_spans(const TokenStream& tokens, const SpanLabeler& label);

}  // namespace quenix
