// Pieces of the grammar that several parsers of the syntax layer share:
// token tests, names, bound lists and nesting guards. Private to src/syntax/.
#pragma once

#include <string_view>

#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"

namespace quenix::syntax {

inline constexpr TokenKind kComma = TokenKind::punct(",");
inline constexpr TokenKind kColon = TokenKind::punct(":");
inline constexpr TokenKind kColon2 = TokenKind::punct("::");
inline constexpr TokenKind kEq = TokenKind::punct("=");
inline constexpr TokenKind kLt = TokenKind::punct("<");
inline constexpr TokenKind kGt = TokenKind::punct(">");
inline constexpr TokenKind kPlus = TokenKind::punct("+");
inline constexpr TokenKind kSemi = TokenKind::punct(";");
inline constexpr TokenKind kPound = TokenKind::punct("#");
inline constexpr TokenKind kBang = TokenKind::punct("!");
inline constexpr TokenKind kArrow = TokenKind::punct("->");
inline constexpr TokenKind kAs = TokenKind::keyword("as");
inline constexpr TokenKind kConst = TokenKind::keyword("const");
inline constexpr TokenKind kFor = TokenKind::keyword("for");
inline constexpr TokenKind kUnsafe = TokenKind::keyword("unsafe");
inline constexpr TokenKind kWhere = TokenKind::keyword("where");

inline constexpr std::string_view kExpectedType = "expected type";
inline constexpr std::string_view kExpectedExpression = "expected expression";

// A `:` that is not the start of `::`.
bool peek_lone_colon(const ParseStream& input);
// A `=` that is not the start of `==` or `=>`.
bool peek_lone_eq(const ParseStream& input);
// An invisible group (a macro fragment) right at the cursor.
bool peek_none_group(const ParseStream& input);
bool peek_empty_none_group(const ParseStream& input);

// Consumes the next Punct (the `<` of `<<`, the `&` of `&&`), which the
// caller has peeked.
Punct take_punct(ParseStream& input);
// Consumes the next identifier, which the caller has peeked.
Ident take_ident(ParseStream& input);

// A name where rustc wants an identifier: a plain or raw identifier, or one
// of the words that only editions after 2015 reserve (`async`, `await`,
// `dyn`, `try`), which a 2015 crate may use as names.
bool peek_name(const ParseStream& input);
Result<Ident> parse_name(ParseStream& input);  // "expected identifier"

// The identifier of a path segment: a name, or `self`, `Self`, `super`,
// `crate`, `$crate`.
bool peek_segment_ident(Cursor cursor);
Result<Ident> parse_segment_ident(ParseStream& input);

// `::` followed by `<` (generic arguments in expression position).
bool peek_turbofish(const ParseStream& input);

// Generic arguments in angle brackets. `start` is where the arguments began:
// at the `<`, or at the `::` before it (which the caller consumed and
// records in `turbofish`).
Result<PathArguments> parse_angle_bracketed(ParseStream& input, bool turbofish, Cursor start);

// Whether the token at `cursor` can begin a bound (`Trait`, `'a`, `?Sized`).
bool peek_bound_start(Cursor cursor);
// Bounds separated by `+`, possibly none, a trailing `+` allowed; at most
// one bound unless `allow_plus`.
Result<Punctuated<TypeParamBound>> parse_bounds(ParseStream& input, bool allow_plus);
// Continues `bounds` (whose last bound was just parsed) with `+ bound …`.
Status parse_more_bounds(ParseStream& input, Punctuated<TypeParamBound>& bounds);
// Lifetimes separated by `+`, possibly none, a trailing `+` allowed.
Result<Punctuated<TypeParamBound>> parse_lifetime_bounds(ParseStream& input);

// A const generic argument that is not a path: a literal, `-` and a
// literal, a block, `true` or `false`.
bool peek_const_argument(const ParseStream& input);
Status parse_const_argument(ParseStream& input);

// `<T as Trait>::rest` or `<T>::rest`: the qualified self and the whole
// path (the trait's segments, then the rest). The rest is written as in a
// type (`::Assoc<U>`) or, with `expr_style`, as in an expression (`::f::<U>`).
struct QualifiedPath {
  QSelf qself;
  Path path;
};
Result<QualifiedPath> parse_qualified_path(ParseStream& input, bool expr_style);

// Consumes one expression: everything up to the next `,` outside of groups
// and generic arguments, or to the end of the input.
Status skip_expression(ParseStream& input);

// Runs `parse(input)` one nesting level deeper, or fails with kTooDeep.
template <class Parse>
auto nested(ParseStream& input, Parse&& parse) -> decltype(parse(input)) {
  if (Status entered = input.enter(); !entered) return entered.take_error();
  auto result = parse(input);
  input.leave();
  return result;
}

}  // namespace quenix::syntax
