// Format strings that name fields: `{field}`, `{0}`, `{field:options}` rewritten
// into named arguments of the write macro, and the discovery of the names the
// user already bound explicitly (`name = value`).
#pragma once

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/token_tree.h"

namespace quenix::fmt {

// Rewrites `display` against the fields of its struct or variant: every
// placeholder naming a field or another identifier gets a named argument,
// and the traits it implies are recorded. Never fails: a format string it
// cannot follow is left as written for the write macro to report.
void expand_shorthand(attr::Display& display, const std::vector<ast::Field>& fields);

// Removes the leading run of ASCII digits (possibly empty).
std::string_view take_int(std::string_view& read);
// From the text of a format string: removes an optional `r#` and the run of
// ASCII letters, digits and `_` after it, and reads it as an identifier (keywords included)
// carrying `span`; nothing when that is no valid identifier (`r#`, `r#1`, `r#self`).
std::optional<Ident> take_format_ident(std::string_view& read, Span span);

// The identifiers `X` of the top-level `X = …` arguments, by their written
// text (`r#type` stays `r#type`).
struct FmtArguments {
  std::set<std::string> named;
};

// Never fails; consumes all of `input`.
FmtArguments explicit_named_args(syntax::ParseStream& input);
Result<FmtArguments> try_explicit_named_args(syntax::ParseStream& input);
Result<FmtArguments> fallback_explicit_named_args(syntax::ParseStream& input);
// Whether the syntax layer parses the full expression grammar.
bool is_full_grammar();

}  // namespace quenix::fmt
