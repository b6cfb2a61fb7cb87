// The syntax tree of a derive input, and the parsers that build it.
//
// Nodes are small records in the tree's arrays, over token ranges of its
// buffer: every index below is a place in the buffer (a token) or in one of
// the arrays (a node), kNone for an absent one. A node keeps the range of
// tokens it was parsed from, so emitting a node gives back exactly what the
// user wrote, spans and all, and it holds the indices of the nodes it is
// made of, its children: a rule looks inside a node by following them,
// never by parsing again. What is no node (an expression, a visibility, a
// fn pointer parameter's name) is parsed for validity and kept as part of
// its parent's range.
//
// A node's list of children is one of two shapes:
// - A run, `first` and `count` (attributes, fields, variants, where
//   predicates): items that cannot hold an item of their kind are pushed one
//   right after the other as their list is read, so they lie side by side.
// - Linked, `first` and each item's `next` (types, segments, generic
//   arguments, generic parameters, bounds): an item that holds items of its
//   kind (a type in a type, a path in a segment's arguments, a parameter in
//   the binder of a parameter's bound) is pushed once it is finished, after
//   those, so the items of one list lie among the items of the lists inside
//   them.
// Every node can be reached so from the DeriveInput but those the parsers
// make while stepping over what stays tokens: the types and paths in an
// expression (a discriminant, a field's default) and the attributes of a fn
// pointer's parameters.
//
// The parsers accept every struct, enum and union that rustc hands to a
// derive, following the Rust Reference's grammar of items, generics, paths
// and types: each parser's first comment line is the production it parses.
// Errors follow a Rust syntax library's conventions ("expected `,`",
// "expected identifier", "unexpected end of input, expected …", "unexpected
// token") at the offending token.
#pragma once

#include <cstdint>

#include "quenix/base.h"
#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/token.h"

namespace quenix::syntax {

// Tokens [first, end) of the tree's buffer.
struct Extent {
  std::uint32_t first = 0;
  std::uint32_t end = 0;
  bool empty() const { return first == end; }
};

enum class TypeKind : std::uint8_t {
  Array,        // [T; N]
  BareFn,       // for<'a> unsafe extern "C" fn(A) -> B
  Group,        // an invisible group around a type (a macro's $t:ty)
  ImplTrait,    // impl A + B
  Infer,        // _
  Macro,        // m!(…)
  Never,        // !
  Paren,        // (T)
  Path,         // a::b<C>, <T as Trait>::Assoc, Self
  Ptr,          // *const T, *mut T
  Reference,    // &'a mut T
  Slice,        // [T]
  TraitObject,  // dyn A + B, or a bare `A + 'a`
  Tuple,        // (), (A,), (A, B)
  Verbatim,     // anything else rustc's parser accepts as a type
};

struct Type {
  TypeKind kind = TypeKind::Verbatim;
  Extent tokens;
  // The nodes it is made of, by kind (kNone where there is none):
  //   Path, Macro: `path`.
  //   Reference (with its `lifetime`, when written), Ptr, Paren, Group,
  //     Slice: `inner`, the type inside; Array: `inner`, the element type
  //     (the length, an expression, stays tokens).
  //   Tuple: `inner`, the first element, the others linked by `next`.
  //   BareFn: `inner`, the first parameter's type, the others linked by
  //     `next` (a C variadic's `...` has none); `output`, the return type;
  //     `binder`, the parameters of its `for<…>`.
  //   TraitObject, ImplTrait: `bounds`.
  //   Verbatim: an unsafe binder `unsafe<'a> T` has `binder` and `inner`.
  std::uint32_t path = kNone;    // Paths
  std::uint32_t inner = kNone;   // Types
  std::uint32_t output = kNone;  // Types
  std::uint32_t bounds = kNone;  // Bounds, linked by `next`
  std::uint32_t binder = kNone;  // GenericParams, linked by `next`
  Lifetime lifetime;
  // The type after this one in its list (a tuple's elements, the inputs of
  // a fn pointer or of a segment's `(A, B) -> C`).
  std::uint32_t next = kNone;
};

// `a::b<C>`, `::a`, and the path of `<T as Trait>::Assoc` (the trait's
// segments, then the rest).
struct Path {
  bool leading_colon = false;
  bool qualified = false;       // written after a qualified self `<T as Trait>` or `<T>`
  std::uint32_t qself = kNone;  // qualified: the `T` (Types)
  // Qualified: how many of the segments, from the first, are the trait's
  // (`<T as a::Trait>::X`: 2; `<T>::X`: 0).
  std::uint32_t trait_segments = 0;
  std::uint32_t segment_count = 0;
  std::uint32_t first_segment = kNone;  // Segments, linked by `next`
  std::uint32_t last_segment = kNone;
};

enum class ArgumentsKind : std::uint8_t { None, AngleBracketed, Parenthesized };

struct Segment {
  std::uint32_t ident = kNone;  // token
  ArgumentsKind arguments = ArgumentsKind::None;
  std::uint32_t argument_count = 0;      // AngleBracketed
  std::uint32_t first_argument = kNone;  // AngleBracketed: GenericArguments, linked by `next`
  // Parenthesized `(A, B) -> C`: the first input (Types, linked by `next`;
  // none for the `(..)` of return type notation), and the output.
  std::uint32_t inputs = kNone;
  std::uint32_t output = kNone;
  std::uint32_t next = kNone;
};

// One generic argument: `'a`, `T`, `3`, `{ N }`, `Item = T`, `N = 3`,
// `Item: Bound`, `Item<'a> = T`. A const argument is an expression, kept as
// tokens.
struct GenericArgument {
  enum class Kind : std::uint8_t { Lifetime, Type, Const, AssocType, AssocConst, Constraint };
  Kind kind = Kind::Type;
  Extent tokens;
  // AssocType, AssocConst, Constraint: the associated item's name with its
  // own arguments (`Item`, `Item<'a>`), a one-segment path type (Types).
  std::uint32_t name = kNone;
  std::uint32_t type = kNone;    // Type: the type; AssocType: the type after `=` (Types)
  std::uint32_t bounds = kNone;  // Constraint: Bounds, linked by `next`
  Lifetime lifetime;             // Lifetime
  std::uint32_t next = kNone;
};

// One bound: `Trait`, `?Sized`, `for<'a> Fn(&'a u8)`, `~const Clone`,
// `'a`, `use<'a, T>`. Parentheses around a bound are not part of it.
struct Bound {
  enum class Kind : std::uint8_t { Trait, Lifetime, PreciseCapture };
  Kind kind = Kind::Trait;
  Extent tokens;                 // its modifiers and binder included
  std::uint32_t path = kNone;    // Trait: the trait (Paths)
  std::uint32_t binder = kNone;  // Trait: the parameters of its `for<…>`
  Lifetime lifetime;             // Lifetime
  std::uint32_t next = kNone;
};

// `#[path]`, `#[path(…)]` (any delimiter), `#[path = value]`. An attribute
// that fits none of these forms (rustc never passes one) is Verbatim.
struct Attribute {
  enum class Form : std::uint8_t { Path, List, NameValue, Verbatim };
  Form form = Form::Verbatim;
  Extent tokens;  // from `#` to the closing bracket
  Extent path;
  // The path's identifier when the path is exactly one (no leading `::`),
  // else kNone.
  std::uint32_t name = kNone;
  // List: the group after the path. NameValue: the `=`. Verbatim: the first
  // token after the path.
  std::uint32_t value = kNone;
};

// A run of attributes in Attributes.
struct AttributeList {
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct GenericParam {
  enum class Kind : std::uint8_t { Lifetime, Type, Const };
  Kind kind = Kind::Type;
  Extent tokens;  // attributes, name, bounds and default
  AttributeList attrs;
  // Where the `=` of the default begins; tokens.end without a default.
  std::uint32_t default_start = 0;
  Lifetime lifetime;             // Lifetime: the parameter
  std::uint32_t ident = kNone;   // Type and Const: the name
  std::uint32_t bounds = kNone;  // Lifetime and Type: Bounds, linked by `next`
  std::uint32_t type = kNone;    // Const: its type (Types)
  // Type: the default; Const: the default when it is a path (`= N`), not a
  // literal or a block (Types).
  std::uint32_t default_type = kNone;
  std::uint32_t comma = kNone;  // the `,` written after it, if any
  std::uint32_t next = kNone;
};

// `T: Bound`, `for<'a> &'a T: Bound`, `'a: 'b + 'c`, or `T::Item = U` (which
// the parser takes and the compiler rejects later).
struct WherePredicate {
  Extent tokens;
  std::uint32_t binder = kNone;  // the parameters of `for<…>` (GenericParams)
  std::uint32_t type = kNone;    // the bounded type (Types); none for a lifetime
  Lifetime lifetime;             // the bounded lifetime
  std::uint32_t bounds = kNone;  // Bounds, linked by `next`
  std::uint32_t equals = kNone;  // `T::Item = U`: the `U` (Types)
  std::uint32_t comma = kNone;   // the `,` written after it, if any
};

struct WhereClause {
  std::uint32_t where_token = kNone;  // kNone: no clause
  // From `where` to the end of the last predicate and its comma.
  Extent tokens;
  std::uint32_t first_predicate = 0;  // a run in WherePredicates
  std::uint32_t predicate_count = 0;
  bool trailing_comma = false;
};

struct Generics {
  std::uint32_t lt = kNone;  // the `<` and `>`, when written
  std::uint32_t gt = kNone;
  std::uint32_t param_count = 0;
  std::uint32_t first_param = kNone;  // GenericParams, linked by `next`
  WhereClause where_clause;

  bool has_type_params(const Tree& tree) const;
};

enum class FieldsKind : std::uint8_t { Named, Unnamed, Unit };

struct Field {
  Extent tokens;  // attributes to the end of the type (or of a default)
  AttributeList attrs;
  std::uint32_t ident = kNone;  // named fields: the name
  std::uint32_t type = 0;       // Types
};

// A run of fields in Fields.
struct FieldList {
  FieldsKind kind = FieldsKind::Unit;
  std::uint32_t first = 0;
  std::uint32_t count = 0;
};

struct Variant {
  Extent tokens;  // the first attribute to the end of the discriminant
  AttributeList attrs;
  std::uint32_t ident = kNone;
  FieldList fields;
};

struct DeriveInput {
  enum class Kind : std::uint8_t { Struct, Enum, Union };
  Kind kind = Kind::Struct;
  Extent tokens;
  AttributeList attrs;
  std::uint32_t ident = kNone;
  Generics generics;
  FieldList fields;  // Struct and Union (a union's are named)
  // Enum: the variants, a run in Variants.
  std::uint32_t first_variant = 0;
  std::uint32_t variant_count = 0;
};

// The nodes parsed from one buffer, and the call they belong to.
struct Tree {
  Tree(Call& of_call, TokenBuffer tokens);
  Tree(const Tree&) = delete;
  Tree& operator=(const Tree&) = delete;

  Call& call;
  TokenBuffer buffer;
  Array<Type> types;
  Array<Path> paths;
  Array<Segment> segments;
  Array<GenericArgument> arguments;
  Array<Bound> bounds;
  Array<Attribute> attributes;
  Array<GenericParam> params;
  Array<WherePredicate> predicates;
  Array<Field> fields;
  Array<Variant> variants;

  const Token& token(std::uint32_t index) const { return buffer.tokens[index]; }
  std::uint32_t index(const Token* token) const {
    return static_cast<std::uint32_t>(token - buffer.tokens);
  }
  Range range(Extent extent) const {
    return Range{buffer.tokens + extent.first, buffer.tokens + extent.end};
  }
  // The whole buffer, as a stream to parse.
  ParseStream stream() { return ParseStream(*this, Cursor::begin(buffer), Span::call_site()); }

  // A path that is exactly the identifier `ident` (as written: raw ones
  // differ): no leading `::`, one segment, no generic arguments.
  bool path_is_ident(const Path& path, TextView ident) const;
  const Segment& last_segment(const Path& path) const { return segments[path.last_segment]; }
};

// ---------------------------------------------------------------------------
// Parsers. Each consumes one node from `input` or fails with the first error;
// `*out` gets the node's index (or the node).

// Struct | Enumeration | Union, with the Item's attributes and visibility:
// the whole buffer must be one.
[[nodiscard]] bool parse_derive_input(Tree& tree, DeriveInput* out);

// OuterAttribute*
[[nodiscard]] bool parse_outer_attributes(ParseStream& input, AttributeList* out);
// Visibility?
[[nodiscard]] bool parse_visibility(ParseStream& input);

// Type → TypeNoBounds | ImplTraitType | TraitObjectType
// The `+` bounds of bare trait objects included where rustc allows them,
// and beyond the Reference what rustc's parser takes as a type (an unsafe
// binder `unsafe<'a> T`, `typeof(…)`).
[[nodiscard]] bool parse_type(ParseStream& input, std::uint32_t* out = nullptr);
// TypeNoBounds: a type with no `+` at its top level (`x as T`, `&dyn A` …).
[[nodiscard]] bool parse_type_without_plus(ParseStream& input, std::uint32_t* out = nullptr);

// TypePath → ::? TypePathSegment ( :: TypePathSegment )*
// A path in type position (`a::b<C>`, `Fn(A) -> B`).
[[nodiscard]] bool parse_type_path(ParseStream& input, std::uint32_t* out = nullptr);
// PathInExpression | QualifiedPathInExpression
// A path in expression position: generic arguments only after `::`
// (`a::b::<C>::d`), an optional qualified self in front (`<T as Trait>::x`).
[[nodiscard]] bool parse_expr_path(ParseStream& input);
// :: GenericArgs, the turbofish of PathExprSegment.
[[nodiscard]] bool parse_turbofish(ParseStream& input);

// GenericParams?
[[nodiscard]] bool parse_generics(ParseStream& input, Generics* out);
// WhereClause? (WhereClause → where ( WhereClauseItem , )* WhereClauseItem?)
[[nodiscard]] bool parse_where_clause(ParseStream& input, WhereClause* out);
// WhereClauseItem → LifetimeWhereClauseItem | TypeBoundWhereClauseItem
// LifetimeWhereClauseItem → Lifetime : LifetimeBounds
// TypeBoundWhereClauseItem → ForLifetimes? Type : TypeParamBounds?
// And `Type = Type`, which rustc's parser takes and the compiler rejects.
[[nodiscard]] bool parse_where_predicate(ParseStream& input, WherePredicate* out);
// TypeParamBound → Lifetime | TraitBound | UseBound
// TraitBound → ( ? | ForLifetimes )? TypePath | ( ( ? | ForLifetimes )? TypePath )
// UseBound → use UseBoundGenericArgs
// Beyond the Reference, the modifiers rustc's parser takes: `~const`,
// `const`, `[const]`, `async`, `!`.
[[nodiscard]] bool parse_type_param_bound(ParseStream& input, std::uint32_t* out);

// Expression. This syntax layer has no expression grammar: parse_expr never
// succeeds, and callers that need to step over an expression use the
// expression scanner. The entry exists so that code asking for a full
// expression parse keeps its shape if one is added, which sets this.
inline constexpr bool kHasExpressionGrammar = false;
[[nodiscard]] bool parse_expr(ParseStream& input);

}  // namespace quenix::syntax
