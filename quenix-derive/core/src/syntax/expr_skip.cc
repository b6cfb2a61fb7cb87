// Stepping over an expression (an enum discriminant, a field's default)
// without parsing it: the expression ends at the next `,` that is not inside
// a group or inside generic arguments. Generic arguments outside groups come
// after `::` (`Foo::<A, B>::X`), in the type of an `as` cast, in a qualified
// path (`<T as Trait<A, B>>::X`) and in the parameter and return types of a
// closure; those are parsed, everything else is taken a token tree at a time.
//
// Rustc has parsed the item before the derive sees it, so the expression is
// valid Rust and only its end is wanted: nothing that rustc accepts is
// rejected. The display arguments, which rustc has not checked, go through
// the expression scanner instead (scan_expr.cc); syntax/expr.cc holds the
// entry of a full expression grammar, which this layer does not have.
#include <iterator>
#include <string_view>

#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr TokenKind kOr = TokenKind::punct("|");
inline constexpr TokenKind kOrOr = TokenKind::punct("||");

// Rust's operators (operators.def), longest first. One of several characters
// arrives as joined puncts and is stepped over as one; a single character is
// stepped over as the token tree it is.
constexpr std::string_view kOperators[] = {
#define QUENIX_OPERATOR(spelling) spelling,
#include "quenix/operators.def"
};
static_assert(std::size(kOperators) == 34);

// Whether an operand may begin after `tree`: after an operator or a keyword
// such as `return` or `if`, but not after an operand.
bool operand_may_follow(const TokenTree& tree) {
  if (const Punct* punct = tree.punct()) return punct->as_char() != '?';
  if (const Ident* ident = tree.ident()) {
    if (ident->is_raw() || !is_reserved_word(ident->text())) return false;
    std::string_view word = ident->text();
    return word != "self" && word != "Self" && word != "super" && word != "crate" &&
           word != "true" && word != "false" && word != "_";
  }
  return false;
}

Status skip_type(ParseStream& input, bool allow_plus) {
  auto ty = allow_plus ? parse_type(input) : parse_type_without_plus(input);
  if (!ty) return ty.take_error();
  return {};
}

// `|a: A, b| -> R` or `|| -> R`, up to the body.
Status skip_closure_head(ParseStream& input) {
  if (input.peek(kOrOr)) {
    take_punct(input);
    take_punct(input);
  } else {
    take_punct(input);
    while (!input.peek(kOr)) {
      if (input.is_empty()) {
        Lookahead1 lookahead(input);
        lookahead.peek(kOr);
        return lookahead.error();
      }
      if (peek_turbofish(input)) {
        if (auto args = parse_turbofish(input); !args) return args.take_error();
      } else if (peek_lone_colon(input)) {
        take_punct(input);
        if (Status ty = skip_type(input, true); !ty) return ty;
      } else if (auto tree = input.parse_token_tree(); !tree) {
        return tree.take_error();
      }
    }
    take_punct(input);
  }
  if (!input.peek(kArrow)) return {};
  take_punct(input);
  take_punct(input);
  return skip_type(input, false);
}

// One step: a token tree, or a construct with generic arguments. `operand`
// says whether an operand may begin here, and is updated.
Status skip_step(ParseStream& input, bool& operand) {
  if (peek_turbofish(input)) {
    operand = false;
    auto args = parse_turbofish(input);
    if (!args) return args.take_error();
    return {};
  }
  if (input.peek(kAs)) {
    operand = false;
    take_ident(input);
    return skip_type(input, false);
  }
  if (operand && input.peek(kFor) && input.peek2(kLt)) {
    // A closure's binder: `for<'a> |x: &'a u8| …`.
    take_ident(input);
    auto binder = parse_generics(input);
    if (!binder) return binder.take_error();
    return {};
  }
  if (operand && input.peek(kLt)) {
    operand = false;
    auto path = parse_expr_path(input);
    if (!path) return path.take_error();
    return {};
  }
  if (operand && input.peek(kOr)) return skip_closure_head(input);
  for (std::string_view op : kOperators) {
    if (op.size() == 1) continue;
    if (auto rest = match_punct(input.cursor(), op)) {
      input.advance_to(*rest);
      operand = true;
      return {};
    }
  }
  if (input.peek(kPound) && input.peek2(kBracket)) {
    // An attribute on the operand that follows.
    take_punct(input);
    auto attr = input.parse_token_tree();
    if (!attr) return attr.take_error();
    return {};
  }
  auto tree = input.parse_token_tree();
  if (!tree) return tree.take_error();
  operand = operand_may_follow(*tree);
  return {};
}

}  // namespace

Status skip_expression(ParseStream& input) {
  if (input.is_empty() || input.peek(kComma)) return input.error(kExpectedExpression);
  bool operand = true;
  while (!input.is_empty() && !input.peek(kComma)) {
    if (Status step = skip_step(input, operand); !step) return step;
  }
  return {};
}

}  // namespace quenix::syntax
