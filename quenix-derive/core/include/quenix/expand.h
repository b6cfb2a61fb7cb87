// The driver and code generation: from the parsed derive input to the
// generated implementations, or to compile errors and placeholders.
#pragma once

#include <vector>

#include "quenix/ast.h"
#include "quenix/error.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"

namespace quenix::expand {

// The generated items, or the fallback output when the item is rejected.
TokenStream derive(const syntax::DeriveInput& input);
Result<TokenStream> try_expand(const syntax::DeriveInput& input);
// The error's compile errors, then placeholder `Error` and `Display`
// implementations so the compiler adds no follow-on errors.
TokenStream fallback(const syntax::DeriveInput& input, const Error& error);

TokenStream impl_struct(ast::Struct input);
TokenStream impl_enum(ast::Enum input);

// Generation helpers shared by both.

// A member as generated code writes it, with the member's span: the name, or
// the position as an unsuffixed integer (valid after `self.`, in brace
// patterns and in struct expressions).
TokenTree member_tokens(const ast::Member& member);
const syntax::Type* type_parameter_of_option(const syntax::Type& ty);
bool type_is_option(const syntax::Type& ty);
// The `E` of `Option<E>`, else the type itself.
TokenStream unoptional_type(const syntax::Type& ty);
// `{}`, `{ a, b }` or `(_0, _1)`.
TokenStream fields_pat(const std::vector<ast::Field>& fields);
// `use quenix::__private::AsDisplay as _;` when `needed`.
TokenStream use_as_display(bool needed);
// `{ member: source, backtrace: …, }` for a From conversion.
TokenStream from_initializer(const ast::Field& from_field, const ast::Field* backtrace_field);

}  // namespace quenix::expand
