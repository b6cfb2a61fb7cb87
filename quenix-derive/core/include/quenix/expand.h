// The driver and code generation: from the parsed derive input to the
// generated implementations, or to compile errors and placeholders.
#pragma once

#include <vector>

#include "quenix/ast.h"
#include "quenix/error.h"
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
