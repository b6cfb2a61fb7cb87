// Format strings that name fields: `{field}`, `{0}`, `{field:options}` rewritten
// into named arguments of the write macro, and the discovery of the names the
// user already bound explicitly (`name = value`).
#pragma once

#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/base.h"
#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"

namespace quenix::fmt {

// Rewrites `display` against the fields of its struct or variant: every
// placeholder naming a field or another identifier gets a named argument,
// and the traits it implies are recorded. Never fails: a format string it
// cannot follow is left as written for the write macro to report.
void expand_shorthand(Call& call, attr::Display& display, const ast::Fields& fields);

// Removes the leading run of ASCII digits (possibly empty).
TextView take_int(TextView& read);
// From the text of a format string: removes an optional `r#` and the run of
// identifier characters after it (chars::is_ident_continue: letters of any
// script, digits, `_`), and reads it as an identifier (keywords included)
// carrying `span`; false when that is no valid identifier (`r#`, `r#1`,
// `r#self`). The identifier's text is a view of `read`'s.
[[nodiscard]] bool take_format_ident(TextView& read, Span span, Token* out);

// The identifiers `X` of the top-level `X = …` arguments, by their written
// text (`r#type` stays `r#type`).
struct FmtArguments {
  explicit FmtArguments(Arena& arena) : named(arena) {}
  TextMap named;
};

// Never fails; consumes all of `input`.
void explicit_named_args(syntax::ParseStream& input, FmtArguments* out);
[[nodiscard]] bool try_explicit_named_args(syntax::ParseStream& input, FmtArguments* out);
[[nodiscard]] bool fallback_explicit_named_args(syntax::ParseStream& input, FmtArguments* out);
// Whether the syntax layer parses the full expression grammar: when it does,
// try_explicit_named_args steps over each argument with parse_expr.
constexpr bool is_full_grammar() { return syntax::kHasExpressionGrammar; }

}  // namespace quenix::fmt
