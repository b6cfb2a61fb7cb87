#include "quenix/syntax/tree.h"

namespace quenix::syntax {

Result<Expr> parse_expr(ParseStream& input) {
  return input.error(
      "expected an expression the syntax layer can parse; it has no expression grammar");
}

}  // namespace quenix::syntax
