// The driver and code generation: from the parsed derive input to the
// generated implementations, or to compile errors and placeholders.
#pragma once

#include <cstddef>
#include <cstdint>

#include "quenix/ast.h"
#include "quenix/error.h"
#include "quenix/lib.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"
#include "quenix/wire.h"

namespace quenix {

// The derive: the item's tokens in, the generated items (or compile errors and
// placeholder implementations) out, in the wire encoding. Never fails
// towards the compiler.
void derive_error(Call& call, TokenBuffer input, wire::Tokens& out);

}  // namespace quenix

namespace quenix::detail {

// quenix_v1_derive_error with the derive as a parameter, so that tests can
// hand it one that throws.
using Derive = void (*)(Call& call, TokenBuffer input, wire::Tokens& out);
int run_guarded(const std::uint8_t* input, std::size_t input_len, QuenixBuffer* output,
                Derive derive) noexcept;

}  // namespace quenix::detail

namespace quenix::expand {

// The generated items, or the fallback output when the item is rejected.
void derive(syntax::Tree& tree, const syntax::DeriveInput& input, wire::Tokens& out);

// `::core::compile_error! { "…" }` for `error`: the path and `!` carry its
// start span, the literal and the braces its end span, so that the compiler
// reports the whole range.
void compile_error(wire::Tokens& out, const Error& error);

}  // namespace quenix::expand
