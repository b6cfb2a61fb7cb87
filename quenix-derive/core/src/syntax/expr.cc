// Parsing an expression into a tree: the entry of a full expression grammar,
// which this syntax layer does not have, so parse_expr always fails.
//
// One of three places that deal with expressions, each for its own need:
// - here, a syntax tree: none is built (kHasExpressionGrammar is false), so
//   fmt scans the display arguments instead;
// - syntax/expr_skip.cc, the end of an expression inside the derive input (a
//   discriminant, a field default), which rustc has already checked;
// - scan_expr.cc, the end of each expression among the display arguments,
//   tokens that rustc has not checked, with a failure where the scanner
//   cannot follow them.
#include "quenix/syntax/tree.h"

namespace quenix::syntax {

bool parse_expr(ParseStream& input) {
  return input.error(
      "expected an expression the syntax layer can parse; it has no expression grammar");
}

}  // namespace quenix::syntax
