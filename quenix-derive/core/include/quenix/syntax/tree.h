// The syntax tree of a derive input, and the parsers that build it.
//
// Every node keeps the tokens it was parsed from (`tokens`), with their
// spans, so printing a node gives back exactly what the user wrote. Nodes
// hold structure only where the derive asks about it (paths and their
// arguments, generics, fields); the rest is parsed for validity and kept as
// tokens. Nodes are values: copying one copies its tokens (groups share
// their content).
//
// The parsers accept every struct, enum and union that rustc hands to a
// derive, following the Rust Reference's grammar of items, generics, paths
// and types. Errors follow a Rust syntax library's conventions ("expected
// `,`", "expected identifier", "unexpected end of input, expected …",
// "unexpected token") at the offending token.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quenix/error.h"
#include "quenix/syntax/parse.h"
#include "quenix/token_tree.h"

namespace quenix::syntax {

// A heap-held value with value semantics, for recursive nodes.
template <class T>
class Box {
 public:
  Box(T value) : p_(std::make_unique<T>(std::move(value))) {}
  Box(const Box& other) : p_(std::make_unique<T>(*other.p_)) {}
  Box(Box&&) noexcept = default;
  Box& operator=(const Box& other) {
    p_ = std::make_unique<T>(*other.p_);
    return *this;
  }
  Box& operator=(Box&&) noexcept = default;

  T& operator*() { return *p_; }
  const T& operator*() const { return *p_; }
  T* operator->() { return p_.get(); }
  const T* operator->() const { return p_.get(); }

 private:
  std::unique_ptr<T> p_;
};

// Items separated by punctuation (commas, or `+` between bounds); the last
// item may or may not be followed by one.
template <class T>
struct Punctuated {
  struct Pair {
    T value;
    std::optional<Punct> punct;
  };
  std::vector<Pair> pairs;

  bool empty() const { return pairs.empty(); }
  std::size_t size() const { return pairs.size(); }
  bool trailing_punct() const { return !pairs.empty() && pairs.back().punct.has_value(); }
  // Appends `value`, first giving the current last item a separator `sep`
  // (call-site span) when it has none.
  void push(T value, char sep = ',') {
    if (!pairs.empty() && !pairs.back().punct) pairs.back().punct = Punct(sep, Spacing::Alone);
    pairs.push_back(Pair{std::move(value), std::nullopt});
  }
  // The items without their separators.
  std::vector<T> into_values() && {
    std::vector<T> values;
    values.reserve(pairs.size());
    for (Pair& pair : pairs) values.push_back(std::move(pair.value));
    return values;
  }
  // The items and separators as written.
  TokenStream tokens() const {
    TokenStream out;
    for (const Pair& pair : pairs) {
      out.append(pair.value.tokens);
      if (pair.punct) out.push(*pair.punct);
    }
    return out;
  }
};

struct Type;

// One generic argument: `'a`, `T`, `3`, `{ N }`, `Item = T`, `N = 3`,
// `Item: Bound`, `Item<'a> = T`.
struct GenericArgument {
  enum class Kind : std::uint8_t { Lifetime, Type, Const, AssocType, AssocConst, Constraint };
  Kind kind = Kind::Type;
  // Kind::Type: the type. AssocType: the type after `=`.
  std::optional<Box<Type>> type;
  // Kind::Lifetime: the lifetime.
  std::optional<Lifetime> lifetime;
  // AssocType, AssocConst, Constraint: the associated item's name.
  Ident ident;
  TokenStream tokens;
};

struct PathArguments {
  enum class Kind : std::uint8_t { None, AngleBracketed, Parenthesized };
  Kind kind = Kind::None;
  // AngleBracketed: whether written with a leading `::` (turbofish).
  bool turbofish = false;
  // AngleBracketed: the arguments (possibly none: `<>`).
  Punctuated<GenericArgument> args;
  // Parenthesized (`Fn(A, B) -> C`): the inputs and the return type, if any.
  std::vector<Type> inputs;
  std::optional<Box<Type>> output;
  TokenStream tokens;

  bool empty() const { return kind == Kind::None; }
};

struct PathSegment {
  Ident ident;
  PathArguments arguments;
  TokenStream tokens;
};

struct Path {
  bool leading_colon = false;
  Punctuated<PathSegment> segments;  // separated by `::` (the second colon is kept)
  TokenStream tokens;                // with a qualified self, from its `<` on

  // Exactly one identifier equal to `ident` (as written: raw ones differ):
  // no leading `::`, one segment, no generic arguments.
  bool is_ident(std::string_view ident) const;
  // The last segment; a path always has at least one.
  const PathSegment& last() const { return segments.pairs.back().value; }
};

// The `<T as Trait>` of `<T as Trait>::Assoc` (or `<T>` of `<T>::Assoc`).
struct QSelf {
  Box<Type> ty;
  // How many leading segments of the path belong to the trait (0 without `as`).
  std::size_t position = 0;
};

// A bound: `Trait`, `?Sized`, `for<'a> Fn(&'a u8)`, `'a`, `use<'a, T>`,
// `(Trait)`, `~const Trait`, `async Fn()`.
struct TypeParamBound {
  enum class Kind : std::uint8_t { Trait, Lifetime, PreciseCapture, Verbatim };
  Kind kind = Kind::Trait;
  // Kind::Trait: the trait's path.
  std::optional<Path> path;
  TokenStream tokens;
};

struct Type {
  enum class Kind : std::uint8_t {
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
  Kind kind = Kind::Verbatim;
  // Kind::Path: the path and its qualified self, if any.
  std::optional<QSelf> qself;
  Path path;
  // Kind::Reference: the lifetime, if written.
  std::optional<Lifetime> lifetime;
  // Array, Group, Paren, Ptr, Reference, Slice: the element type (one).
  // Tuple: the element types.
  std::vector<Type> elems;
  // ImplTrait, TraitObject: the bounds.
  Punctuated<TypeParamBound> bounds;
  TokenStream tokens;
};

// `pub`, `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)`, or nothing.
struct Visibility {
  enum class Kind : std::uint8_t { Inherited, Public, Restricted };
  Kind kind = Kind::Inherited;
  TokenStream tokens;
};

// `#[path]`, `#[path(…)]` (any delimiter), `#[path = value]`. An attribute
// that fits none of these forms (rustc never passes one) is Verbatim.
struct Attribute {
  enum class Form : std::uint8_t { Path, List, NameValue, Verbatim };
  Form form = Form::Verbatim;
  Path path;
  // Form::List: the group after the path.
  std::optional<Group> list;
  // Form::NameValue: the `=` and the tokens after it. Form::Verbatim: the
  // tokens after the path.
  std::optional<Punct> eq;
  TokenStream value;
  // From `#` to the closing bracket.
  TokenStream tokens;

  bool path_is(std::string_view ident) const { return path.is_ident(ident); }
  // A bare path, or "unexpected token in attribute" on the list's opening
  // delimiter or on the `=`.
  Status require_path_only() const;
};

struct GenericParam {
  enum class Kind : std::uint8_t { Lifetime, Type, Const };
  Kind kind = Kind::Type;
  std::vector<Attribute> attrs;
  // Kind::Lifetime: the lifetime. Type and Const: the parameter's name.
  std::optional<Lifetime> lifetime;
  Ident ident;
  // Lifetime and Type: the `:` and the bounds, when written (`T: Clone`).
  std::optional<Punct> colon;
  Punctuated<TypeParamBound> bounds;
  // Kind::Const: the parameter's type.
  std::optional<Type> const_ty;
  // The `=` and the default (a type, or a const argument), when written.
  TokenStream default_value;
  TokenStream tokens;

  // As an impl header takes it: attributes and bounds, no default.
  TokenStream without_default() const;
  // As a generic argument: `'a`, `T`, `N`.
  TokenStream as_argument() const;
};

struct WherePredicate {
  enum class Kind : std::uint8_t { Lifetime, Type };
  Kind kind = Kind::Type;
  // Kind::Type: `for<…>` (if any) and the bounded type; Kind::Lifetime: the
  // lifetime. Then the bounds after the `:`.
  std::optional<Type> bounded_ty;
  std::optional<Lifetime> lifetime;
  Punctuated<TypeParamBound> bounds;
  TokenStream tokens;
};

struct WhereClause {
  Ident where_token;
  Punctuated<WherePredicate> predicates;  // trailing_punct(): ends in a comma

  // `where` and the predicates as written; nothing when there are none.
  TokenStream tokens() const;
};

struct Generics {
  std::optional<Punct> lt;
  Punctuated<GenericParam> params;
  std::optional<Punct> gt;
  std::optional<WhereClause> where_clause;

  bool has_type_params() const;
  // `<params>` as written, without the where clause.
  TokenStream tokens() const;

  // The three pieces of an impl header:
  //   impl_generics: `<'a, T: Clone>`: lifetimes first, then type and const
  //     parameters, each with attributes and bounds, defaults dropped;
  //   ty_generics: `<'a, T>`: the same as arguments;
  //   where_clause: the where clause as written, or nothing.
  // Each is empty when there is nothing to print.
  struct Split {
    TokenStream impl_generics;
    TokenStream ty_generics;
    TokenStream where_clause;
  };
  Split split_for_impl() const;
};

struct Field {
  std::vector<Attribute> attrs;
  Visibility vis;
  // Named fields: the name. Tuple fields: none.
  std::optional<Ident> ident;
  Type ty;
  TokenStream tokens;  // attributes to the end of the type (or of a default)
};

struct Fields {
  enum class Kind : std::uint8_t { Named, Unnamed, Unit };
  Kind kind = Kind::Unit;
  std::vector<Field> fields;
};

struct Variant {
  std::vector<Attribute> attrs;
  Ident ident;
  Fields fields;
  // The `=` and the discriminant expression, when written.
  TokenStream discriminant;
  TokenStream tokens;  // the first attribute to the end of the discriminant
};

struct DeriveInput {
  enum class Kind : std::uint8_t { Struct, Enum, Union };
  std::vector<Attribute> attrs;
  Visibility vis;
  Kind kind = Kind::Struct;
  Ident ident;
  Generics generics;
  // Struct and Union: the fields (a union's are named).
  Fields fields;
  // Enum: the variants.
  std::vector<Variant> variants;
  TokenStream tokens;
};

// ---------------------------------------------------------------------------
// Parsers. Each consumes one node from `input` or fails with the first error.

// The whole stream must be one struct, enum or union.
Result<DeriveInput> parse_derive_input(const TokenStream& tokens);

Result<std::vector<Attribute>> parse_outer_attributes(ParseStream& input);
Result<Visibility> parse_visibility(ParseStream& input);

// A type, `+` bounds of bare trait objects included where rustc allows them.
Result<Type> parse_type(ParseStream& input);
// A type with no `+` at its top level (`x as T`, `&dyn A` …).
Result<Type> parse_type_without_plus(ParseStream& input);

// A path in type position (`a::b<C>`, `Fn(A) -> B`).
Result<Path> parse_type_path(ParseStream& input);
// A path in expression position: generic arguments only after `::`
// (`a::b::<C>::d`), an optional qualified self in front (`<T as Trait>::x`).
struct ExprPath {
  std::optional<QSelf> qself;
  Path path;
  TokenStream tokens;
};
Result<ExprPath> parse_expr_path(ParseStream& input);
// `::<…>`: an angle-bracketed argument list introduced by `::`.
Result<PathArguments> parse_turbofish(ParseStream& input);

Result<Generics> parse_generics(ParseStream& input);  // the `<…>` part, if any
Result<std::optional<WhereClause>> parse_where_clause(ParseStream& input);
Result<WherePredicate> parse_where_predicate(ParseStream& input);
Result<TypeParamBound> parse_type_param_bound(ParseStream& input);

// Expressions. This syntax layer has no expression grammar: parse_expr never
// succeeds, and callers that need to step over an expression use the
// expression scanner. The entry exists so that code asking for a full
// expression parse keeps its shape if one is added.
struct Expr {
  enum class Kind : std::uint8_t { Block, Verbatim };
  Kind kind = Kind::Verbatim;
  TokenStream tokens;
};
Result<Expr> parse_expr(ParseStream& input);

// Parses `tokens` whole as a where predicate (for generated predicates).
Result<WherePredicate> parse_where_predicate(const TokenStream& tokens);

}  // namespace quenix::syntax
