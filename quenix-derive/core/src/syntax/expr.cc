// The entry of a full expression grammar, which this syntax layer does not
// have: parse_expr always fails (kHasExpressionGrammar). What steps over
// expressions instead, and why in three places: the core's README.
#include "quenix/syntax/tree.h"

namespace quenix::syntax {

// Expression: not parsed (tree.h).
bool parse_expr(ParseStream& input) {
  return input.error(
      "expected an expression the syntax layer can parse; it has no expression grammar");
}

}  // namespace quenix::syntax
