// The driver and code generation: from the parsed derive input to the
// generated implementations, or to compile errors and placeholders.
#pragma once

#include "quenix/error.h"
#include "quenix/syntax/tree.h"
#include "quenix/wire.h"

namespace quenix::expand {

// The generated items, or the fallback output when the item is rejected.
void derive(syntax::Tree& tree, const syntax::DeriveInput& input, wire::Tokens& out);

// `::core::compile_error! { "…" }` for `error`: the path and `!` carry its
// start span, the literal and the braces its end span, so that the compiler
// reports the whole range.
void compile_error(wire::Tokens& out, const Error& error);

}  // namespace quenix::expand
