// Pieces of the grammar that several parsers of the syntax layer share:
// token tests, names, bound lists, list helpers. Private to src/syntax/.
#pragma once

#include <cstdint>
#include <string_view>

#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "quenix/token.h"

namespace quenix::syntax {

inline constexpr Peek kComma = Peek::punct(",");
inline constexpr Peek kColon = Peek::punct(":");
inline constexpr Peek kColon2 = Peek::punct("::");
inline constexpr Peek kEq = Peek::punct("=");
inline constexpr Peek kLt = Peek::punct("<");
inline constexpr Peek kGt = Peek::punct(">");
inline constexpr Peek kPlus = Peek::punct("+");
inline constexpr Peek kSemi = Peek::punct(";");
inline constexpr Peek kPound = Peek::punct("#");
inline constexpr Peek kBang = Peek::punct("!");
inline constexpr Peek kArrow = Peek::punct("->");
inline constexpr Peek kAs = Peek::keyword("as");
inline constexpr Peek kConst = Peek::keyword("const");
inline constexpr Peek kFor = Peek::keyword("for");
inline constexpr Peek kUnsafe = Peek::keyword("unsafe");
inline constexpr Peek kWhere = Peek::keyword("where");

inline constexpr std::string_view kExpectedType = "expected type";
inline constexpr std::string_view kExpectedExpression = "expected expression";

// The tokens from `start` to where `input` stands, as an extent.
inline Extent extent_since(const ParseStream& input, Cursor start) {
  Tree& tree = input.tree();
  return Extent{tree.index(start.ptr()), tree.index(input.cursor().ptr())};
}

// A `:` that is not the start of `::`.
bool peek_lone_colon(const ParseStream& input);
// A `=` that is not the start of `==` or `=>`.
bool peek_lone_eq(const ParseStream& input);
// An invisible group (a macro fragment) right at the cursor.
bool peek_none_group(const ParseStream& input);
bool peek_empty_none_group(const ParseStream& input);

// A name where rustc wants an identifier: a plain or raw identifier, or one
// of the words that only editions after 2015 reserve (`async`, `await`,
// `dyn`, `try`), which a 2015 crate may use as names.
bool peek_name(const ParseStream& input);
[[nodiscard]] bool parse_name(ParseStream& input, const Token** out);  // "expected identifier"

// The identifier of a path segment: a name, or `self`, `Self`, `super`,
// `crate`, `$crate`.
bool peek_segment_ident(Cursor cursor);
[[nodiscard]] bool parse_segment_ident(ParseStream& input, const Token** out);

// `::` followed by `<` (generic arguments in expression position).
bool peek_turbofish(const ParseStream& input);

// Generic arguments in angle brackets, from the `<` (the caller consumed a
// `::` before it), into `segment`.
[[nodiscard]] bool parse_angle_bracketed(ParseStream& input, Segment* segment);

// Whether the token at `cursor` can begin a bound (`Trait`, `'a`, `?Sized`).
bool peek_bound_start(Cursor cursor);
// Bounds separated by `+`, possibly none, a trailing `+` allowed.
[[nodiscard]] bool parse_bounds(ParseStream& input);
// `-> Type` (one level of nesting deeper), or nothing without `->`.
[[nodiscard]] bool parse_return_type(ParseStream& input);
// Continues a list of bounds (whose last bound was just parsed) with
// `+ bound …`.
[[nodiscard]] bool parse_more_bounds(ParseStream& input);
// Lifetimes separated by `+`, possibly none, a trailing `+` allowed.
[[nodiscard]] bool parse_lifetime_bounds(ParseStream& input);

// A const generic argument that is not a path: a literal, `-` and a
// literal, a block, `true` or `false`.
bool peek_const_argument(const ParseStream& input);
[[nodiscard]] bool parse_const_argument(ParseStream& input);

// `<T as Trait>::rest` or `<T>::rest` into `path`: the trait's segments,
// then the rest. The rest is written as in a type (`::Assoc<U>`) or, with
// `expr_style`, as in an expression (`::f::<U>`).
[[nodiscard]] bool parse_qualified_path(ParseStream& input, bool expr_style, Path* path);

// `for<'a, …>`: the binder of a higher-ranked bound, fn pointer or where
// predicate.
[[nodiscard]] bool parse_for_binder(ParseStream& input);

// Consumes one expression: everything up to the next `,` outside of groups
// and generic arguments, or to the end of the input.
[[nodiscard]] bool skip_expression(ParseStream& input);

// ---------------------------------------------------------------------------
// Lists: items and separators, a trailing separator allowed.

// Reads one item of a list; `separator`, when set, is told the separator
// that follows each item (it is called after the item's parse).
struct ItemParser {
  bool (*parse)(ParseStream& input, void* context);
  void* context = nullptr;
  void (*separator)(void* context, const Token* separator) = nullptr;
};

// What a list held: how many items, and whether a separator came last.
struct ListEnd {
  std::uint32_t count = 0;
  bool trailing = false;
};

// A closed list: items up to `close` (a `>`, left for the caller) or, with
// none, up to the end of the input (a group's content). After each item
// comes a `,` or the end; anything else fails, naming both.
[[nodiscard]] bool parse_terminated(ParseStream& input, const ItemParser& item,
                                    const Peek* close = nullptr, ListEnd* out = nullptr);

// An open list (bounds, where predicates) after its first item: while `sep`
// follows, takes it, and one more item if `begins(input)` says one begins
// there.
[[nodiscard]] bool continue_separated(ParseStream& input, const Peek& sep,
                                      bool (*begins)(const ParseStream& input),
                                      const ItemParser& item, ListEnd* out);

// An open list from its start: empty unless `begins(input)`; it ends after an
// item without a `sep`, or a `sep` that no item follows.
[[nodiscard]] bool parse_separated(ParseStream& input, const Peek& sep,
                                   bool (*begins)(const ParseStream& input), const ItemParser& item,
                                   ListEnd* out = nullptr);

// Links node `index` after `*last` in a list whose head is `*first`.
template <class Node>
void link(Array<Node>& nodes, std::uint32_t index, std::uint32_t* first, std::uint32_t* last) {
  if (*first == kNone) {
    *first = index;
  } else {
    nodes[*last].next = index;
  }
  *last = index;
}

}  // namespace quenix::syntax
