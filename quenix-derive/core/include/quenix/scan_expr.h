// A table-driven scanner that steps over one Rust expression without
// building a syntax tree, stopping before the `,` that ends a format
// argument or at the end of the input.
#pragma once

#include "quenix/syntax/parse.h"

namespace quenix::scan_expr {

// On success `input` stands just after the expression. On failure (the
// call's error set) it has moved by an unspecified amount: scan a fork.
[[nodiscard]] bool scan_expr(syntax::ParseStream& input);

}  // namespace quenix::scan_expr
