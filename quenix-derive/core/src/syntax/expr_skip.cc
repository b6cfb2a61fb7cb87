// Stepping over an expression of the derive input (an enum discriminant, a
// field's default) without parsing it: the expression ends at the next `,`
// that is not inside a group or inside generic arguments. Generic arguments
// outside groups come after `::` (`Foo::<A, B>::X`), in the type of an `as`
// cast, in a qualified path (`<T as Trait<A, B>>::X`) and in the parameter
// and return types of a closure; those are parsed, everything else is taken
// a token tree at a time. Nothing that rustc accepts is rejected. (Why this
// beside the expression scanner: the core's README.)
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr Peek kOr = Peek::punct("|");
inline constexpr Peek kOrOr = Peek::punct("||");

// Rust's operators (operators.def), longest first. One of several characters
// arrives as joined puncts and is stepped over as one; a single character is
// stepped over as the token tree it is.
constexpr TextView kOperators[] = {
#define QUENIX_OPERATOR(spelling) spelling,
#include "quenix/operators.def"
};

// Whether an operand may begin after `tree`: after an operator or a keyword
// such as `return` or `if`, but not after an operand.
bool operand_may_follow(const Token& tree) {
  if (tree.kind == TokenKind::Punct) return tree.ch != '?';
  if (tree.kind == TokenKind::Ident) {
    if (!tree.is_reserved()) return false;
    TextView word = tree.text_view();
    return word != "self" && word != "Self" && word != "super" && word != "crate" &&
           word != "true" && word != "false" && word != "_";
  }
  return false;
}

// ClosureExpression up to its body: async? move? ( || | | ClosureParameters? | )
// ( -> TypeNoBounds )?, once the caller has taken what comes before the
// bars: `|a: A, b| -> R`, `|| -> R`. The parameters' types are parsed, the
// patterns taken a token tree at a time.
bool skip_closure_head(ParseStream& input) {
  if (input.peek(kOrOr)) {
    input.take_punct();
    input.take_punct();
  } else {
    input.take_punct();
    while (!input.peek(kOr)) {
      if (input.is_empty()) {
        Lookahead1 lookahead(input);
        lookahead.peek(kOr);
        return lookahead.error();
      }
      if (peek_turbofish(input)) {
        if (!parse_turbofish(input)) return false;
      } else if (peek_lone_colon(input)) {
        input.take_punct();
        if (!parse_type(input)) return false;
      } else if (!input.parse_token_tree()) {
        return false;
      }
    }
    input.take_punct();
  }
  if (!input.peek(kArrow)) return true;
  input.take_punct();
  input.take_punct();
  return parse_type_without_plus(input);
}

// One step: a token tree, or a construct with generic arguments. `operand`
// says whether an operand may begin here, and is updated.
bool skip_step(ParseStream& input, bool& operand) {
  if (peek_turbofish(input)) {
    operand = false;
    return parse_turbofish(input);
  }
  if (input.peek(kAs)) {
    operand = false;
    input.take_ident();
    return parse_type_without_plus(input);
  }
  if (operand && input.peek(kFor) && input.peek2(kLt)) {
    // A closure's binder: `for<'a> |x: &'a u8| …`.
    input.take_ident();
    Generics binder;
    return parse_generics(input, &binder);
  }
  if (operand && input.peek(kLt)) {
    operand = false;
    return parse_expr_path(input);
  }
  if (operand && input.peek(kOr)) return skip_closure_head(input);
  for (TextView op : kOperators) {
    if (op.size() == 1) continue;
    Cursor rest;
    if (match_punct(input.cursor(), op, &rest)) {
      input.advance_to(rest);
      operand = true;
      return true;
    }
  }
  if (input.peek(kPound) && input.peek2(kBracket)) {
    // An attribute on the operand that follows.
    input.take_punct();
    return input.parse_token_tree();
  }
  Step tree = input.cursor().token_tree();
  if (!input.parse_token_tree()) return false;
  operand = operand_may_follow(*tree.token);
  return true;
}

}  // namespace

// Expression (grammar.h): steps of skip_step up to a `,` or the end.
bool skip_expression(ParseStream& input) {
  if (input.is_empty() || input.peek(kComma)) return input.error(kExpectedExpression);
  bool operand = true;
  while (!input.is_empty() && !input.peek(kComma)) {
    if (!skip_step(input, operand)) return false;
  }
  return true;
}

}  // namespace quenix::syntax
