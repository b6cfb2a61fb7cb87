// Pieces of the grammar that several parsers of the syntax layer share:
// token tests, names, bound lists and nesting guards. Private to src/syntax/.
#pragma once

#include <optional>
#include <string_view>
#include <type_traits>

#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "quenix/token_tree.h"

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
// Bounds separated by `+`, possibly none, a trailing `+` allowed.
Result<Punctuated<TypeParamBound>> parse_bounds(ParseStream& input);
// `-> Type` (one level of nesting deeper), or nothing without `->`.
Result<std::optional<Type>> parse_return_type(ParseStream& input);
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

// ---------------------------------------------------------------------------
// Lists: items and separators, a trailing separator allowed. `parse(input)`
// reads one item and returns a Result of it.

template <class Parse>
using ItemOf = typename std::invoke_result_t<Parse&, ParseStream&>::value_type;

// A closed list: items up to `close` (a `>`, left for the caller) or, with
// none, up to the end of the input (a group's content). After each item
// comes a `,` or the end; anything else fails, naming both.
template <class Parse>
Result<Punctuated<ItemOf<Parse>>> parse_terminated(ParseStream& input, Parse&& parse,
                                                   std::optional<TokenKind> close = std::nullopt) {
  Punctuated<ItemOf<Parse>> list;
  auto at_end = [&] { return close ? close->matches(input.cursor()) : input.is_empty(); };
  while (!at_end()) {
    auto item = parse(input);
    if (!item) return item.take_error();
    std::optional<Punct> comma;
    if (!at_end()) {
      Lookahead1 lookahead(input);
      if (!lookahead.peek(kComma)) {
        if (close) lookahead.peek(*close);
        return lookahead.error();
      }
      comma = take_punct(input);
    }
    list.pairs.push_back({std::move(*item), std::move(comma)});
  }
  return list;
}

// An open list (bounds, where predicates) after its last item so far: while
// a `sep` follows, takes it, and one more item if `more(input)` says one
// begins there.
template <class T, class More, class Parse>
Status continue_separated(ParseStream& input, Punctuated<T>& list, const TokenKind& sep,
                          More&& more, Parse&& parse) {
  while (sep.matches(input.cursor())) {
    list.pairs.back().punct = take_punct(input);
    if (!more(input)) break;
    auto item = parse(input);
    if (!item) return item.take_error();
    list.pairs.push_back({std::move(*item), std::nullopt});
  }
  return {};
}

// An open list from its start: empty unless `more(input)`; it ends after an
// item without a `sep`, or a `sep` that no item follows.
template <class More, class Parse>
Result<Punctuated<ItemOf<Parse>>> parse_separated(ParseStream& input, const TokenKind& sep,
                                                  More&& more, Parse&& parse) {
  Punctuated<ItemOf<Parse>> list;
  if (!more(input)) return list;
  auto first = parse(input);
  if (!first) return first.take_error();
  list.pairs.push_back({std::move(*first), std::nullopt});
  if (Status rest = continue_separated(input, list, sep, more, parse); !rest) {
    return rest.take_error();
  }
  return list;
}

// Runs `parse(input)` one nesting level deeper, or fails with kTooDeep.
template <class Parse>
auto nested(ParseStream& input, Parse&& parse) -> decltype(parse(input)) {
  if (Status entered = input.enter(); !entered) return entered.take_error();
  auto result = parse(input);
  input.leave();
  return result;
}

}  // namespace quenix::syntax
