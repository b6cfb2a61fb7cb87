// The driver and code generation: from the parsed derive input to the
// generated implementations, or to compile errors and placeholders.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "quenix/ast.h"
#include "quenix/error.h"
#include "quenix/lib.h"
#include "quenix/syntax/tree.h"
#include "quenix/token_tree.h"
#include "quenix/wire.h"

namespace quenix::expand {

// The generated items, or the fallback output when the item is rejected.
wire::Tokens derive(const syntax::DeriveInput& input);
Result<wire::Tokens> try_expand(const syntax::DeriveInput& input);
// The error's compile errors, then placeholder `Error` and `Display`
// implementations so the compiler adds no follow-on errors.
wire::Tokens fallback(const syntax::DeriveInput& input, const Error& error);

wire::Tokens impl_struct(ast::Struct input);
wire::Tokens impl_enum(ast::Enum input);

}  // namespace quenix::expand

namespace quenix {

// The derive: the item's tokens in, the generated items (or compile errors and
// placeholder implementations) out, in the wire encoding. Never fails
// towards the compiler. The C ABI (quenix/lib.h) runs it.
wire::Tokens derive_error(const TokenStream& input);

}  // namespace quenix

namespace quenix::detail {

// quenix_v1_derive_error with the derive as a parameter, so that tests can
// hand it one that throws.
using Derive = wire::Tokens (*)(const TokenStream&);
int run_guarded(const std::uint8_t* input, std::size_t input_len, QuenixBuffer* output,
                Derive derive) noexcept;

}  // namespace quenix::detail
