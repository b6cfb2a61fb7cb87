// Pieces of the grammar that several parsers of the syntax layer share:
// token tests, names, bound lists, list helpers. Private to src/syntax/.
#pragma once

#include <cstdint>

#include "quenix/base.h"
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

inline constexpr TextView kExpectedType = "expected type";
inline constexpr TextView kExpectedExpression = "expected expression";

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

// IDENTIFIER, where rustc wants a name: a plain or raw identifier, or one of
// the words that only editions after 2015 reserve (`async`, `await`, `dyn`,
// `try`), which a 2015 crate may use as names.
bool peek_name(const ParseStream& input);
[[nodiscard]] bool parse_name(ParseStream& input, const Token** out);  // "expected identifier"

// PathIdentSegment → IDENTIFIER | super | self | Self | crate | $crate
// The identifier of a path segment.
bool peek_segment_ident(Cursor cursor);
[[nodiscard]] bool parse_segment_ident(ParseStream& input, const Token** out);

// `::` followed by `<` (generic arguments in expression position).
bool peek_turbofish(const ParseStream& input);

// GenericArgs → < > | < ( GenericArg , )* GenericArg ,? >
// From the `<` (the caller took a `::` before it), into `segment`.
[[nodiscard]] bool parse_angle_bracketed(ParseStream& input, Segment* segment);

// Whether the token at `cursor` can begin a bound (`Trait`, `'a`, `?Sized`).
bool peek_bound_start(Cursor cursor);
// TypeParamBound, where peek_bound_start has said that one begins.
[[nodiscard]] bool parse_bound_at_start(ParseStream& input, std::uint32_t* out);
// TypeParamBounds? (TypeParamBounds → TypeParamBound ( + TypeParamBound )* +?)
// Linked: `*first` gets the first (kNone for none).
[[nodiscard]] bool parse_bounds(ParseStream& input, std::uint32_t* first);
// BareFunctionReturnType? (BareFunctionReturnType → -> TypeNoBounds), as
// also a TypePathFn ends. One level of nesting deeper, into `*out`; kNone
// without `->`.
[[nodiscard]] bool parse_return_type(ParseStream& input, std::uint32_t* out);
// ( + TypeParamBound )* +?, the rest of TypeParamBounds after the bound
// `last` (just parsed), each linked after the one before it.
[[nodiscard]] bool parse_more_bounds(ParseStream& input, std::uint32_t last);
// LifetimeBounds → ( Lifetime + )* Lifetime?
// Bounds of kind Lifetime, linked from `*first`.
[[nodiscard]] bool parse_lifetime_bounds(ParseStream& input, std::uint32_t* first);

// GenericArgsConst → BlockExpression | LiteralExpression | - LiteralExpression
//     | SimplePathSegment
// But for the path, which reads as a type: a block, a literal, `-` and a
// literal, `true` or `false`.
bool peek_const_argument(const ParseStream& input);
[[nodiscard]] bool parse_const_argument(ParseStream& input);

// QualifiedPathInType → QualifiedPathType ( :: TypePathSegment )+
// QualifiedPathInExpression → QualifiedPathType ( :: PathExprSegment )+
// QualifiedPathType → < Type ( as TypePath )? >
// Into `path`: the `T`, the trait's segments, then the rest, written as in a
// type (`::Assoc<U>`) or, with `expr_style`, as in an expression
// (`::f::<U>`).
[[nodiscard]] bool parse_qualified_path(ParseStream& input, bool expr_style, Path* path);

// ForLifetimes → for GenericParams
// The binder of a higher-ranked bound, fn pointer or where predicate;
// `*params` gets its first parameter.
[[nodiscard]] bool parse_for_binder(ParseStream& input, std::uint32_t* params);

// Expression, stepped over: everything up to the next `,` outside of groups
// and generic arguments, or to the end of the input.
[[nodiscard]] bool skip_expression(ParseStream& input);

// ---------------------------------------------------------------------------
// Lists.
//
// A closed list is items separated by `,` up to a `>` (left for the caller)
// or up to the end of a group's content, a trailing comma allowed; each is
// read as a loop over a CommaList:
//
//   CommaList list(input, &kGt);
//   while (list.more()) {
//     if (!parse_item(input) || !list.comma()) return false;
//   }
//
// An open list (bounds after `+`, where predicates) has no closing token:
// it ends after an item that no separator follows, or after a separator that
// no item follows; each is a plain loop at its parser.
class CommaList {
 public:
  // `close`: the token that ends the list; without one, the end of input.
  explicit CommaList(ParseStream& input, const Peek* close = nullptr)
      : input_(input), close_(close) {}

  // Whether an item comes next: the list has not reached its end.
  bool more() const { return close_ ? !close_->matches(input_.cursor()) : !input_.is_empty(); }
  // After each item, which it counts: the list's end, or a `,`, which it
  // takes (`*taken` gets it; null at the end). Anything else fails, naming
  // both.
  [[nodiscard]] bool comma(const Token** taken = nullptr);

  std::uint32_t count() const { return count_; }
  // Whether a comma came last.
  bool trailing() const { return trailing_; }

 private:
  // "expected `,`" (or "expected `,` or `>`") at what follows an item.
  [[nodiscard]] bool fail_after_item() const;

  ParseStream& input_;
  const Peek* close_;
  std::uint32_t count_ = 0;
  bool trailing_ = false;
};

// TypePathFnInputs → Type ( , Type )* ,?, and the elements of a TupleType
// or ParenthesizedType; with `fn_params`, FunctionParametersMaybeNamedVariadic
// (a C variadic's `...` has no type). A group's content, read with `list`
// (which counts them), the types linked from `*first`.
[[nodiscard]] bool parse_type_list(ParseStream& content, bool fn_params, CommaList& list,
                                   std::uint32_t* first);

// Links node `index` after `*last` in a list whose head is `*first`.
template <class Node>
QUENIX_INLINE void link(Array<Node>& nodes, std::uint32_t index, std::uint32_t* first,
                        std::uint32_t* last) {
  if (*first == kNone) {
    *first = index;
  } else {
    nodes[*last].next = index;
  }
  *last = index;
}

}  // namespace quenix::syntax
