// The syntax layer's grammar: derive inputs, types, paths, generics, where
// clauses and attributes parse into the nodes the derive reads, over the
// tokens they came from, and what rustc rejects is rejected with the error
// at the right token.
#include "quenix/syntax/tree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "testing/lex.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix::syntax {
namespace {

using test::Source;

// ---------------------------------------------------------------------------
// Summaries: one line that shows the structure a parse found, read off the
// nodes by the indices of their children alone; what is no node shows as
// the canonical text of its tokens.

class Describe {
 public:
  // Keeps references to the source and to the tree inside it, so the Source must outlive the
  // Describe. The strings its methods return own their text and may outlive both.
  explicit Describe(const Source& source) : source_(source), tree_(source.tree) {}

  // Describes the type node at `index` and recurses through the indices of its children. Paths,
  // bounds and generic arguments call back into it, so a whole nested type comes out as one
  // string.
  std::string type(std::uint32_t index) const;
  std::string item(const DeriveInput& item) const;
  // The canonical text of the tokens [first, end).
  std::string text(std::uint32_t first, std::uint32_t end) const {
    // Token indices are offsets from the start of the tree's buffer, and the range is half open.
    // Equal ends give an empty text, which callers use for a missing part such as a parameter
    // without a default.
    return to_text(source_.stream(Range{tree_.buffer.tokens + first, tree_.buffer.tokens + end}));
  }
  std::string text(Extent extent) const { return text(extent.first, extent.end); }
  // A list of bounds linked from `first`, ` +` for a trailing `+` when
  // `trailing_plus`.
  std::string bounds(std::uint32_t first, bool trailing_plus = false) const;
  // `for<'a> Type: Bounds`, `'a: Bounds`, `Type = Type`.
  std::string predicate(const WherePredicate& predicate) const;

 private:
  // Does no range check of its own, so the index must come from a node or have been compared with
  // the buffer's size first, as is_punct does.
  const Token& token(std::uint32_t index) const { return tree_.token(index); }
  bool is_punct(std::uint32_t index, char ch) const {
    // The size check lets callers ask about a neighbouring token without knowing that it exists,
    // such as the one after a path's last identifier. Callers also pass `end - 1`: for an end of 0
    // the unsigned subtraction wraps to a huge index, which the same check turns into false.
    return index < tree_.buffer.size && token(index).is_punct(ch);
  }
  // The index after the tree at `index` (a group with its content).
  std::uint32_t after(std::uint32_t index) const {
    const Token& t = token(index);
    // A group lies in the buffer as an opening token, its content and its last token, to which
    // group_end points. One past that is the next sibling: for `B(u8) = 3`, calling this on the
    // parenthesis lands on `=`.
    return t.kind == TokenKind::Group ? tree_.index(t.group_end()) + 1 : index + 1;
  }
  std::string ident(std::uint32_t index) const {
    const Token& t = token(index);
    // The token's text comes without its raw prefix, so the prefix is put back here. Otherwise
    // `r#type` and `type` would look alike in a summary.
    return (t.is_raw() ? "r#" : "") + test::std_string(t.text_view());
  }
  // A lifetime is held as the index of the identifier after its quote, so the quote is added back
  // here.
  std::string lifetime(Lifetime lt) const { return "'" + ident(lt.ident); }

  // The types linked from `first`.
  std::string types(std::uint32_t first) const {
    std::string out;
    // Sibling types are chained through `next` and end at kNone. Starting at kNone therefore
    // yields an empty string, as for the inputs of `fn()`.
    for (std::uint32_t t = first; t != kNone; t = tree_.types[t].next) {
      out += (out.empty() ? "" : ", ") + type(t);
    }
    return out;
  }
  // `for<'a, T> ` (or `unsafe<…> `) for the parameters linked from `first`,
  // or nothing.
  std::string binder(std::uint32_t first, const char* keyword = "for") const {
    if (first == kNone) return "";
    std::string out;
    // Parameters are shown by their source text and not by their nodes, so a binder's own bounds
    // would appear as written.
    for (std::uint32_t p = first; p != kNone; p = tree_.params[p].next) {
      out += (out.empty() ? "" : ", ") + text(tree_.params[p].tokens);
    }
    // The parentheses make the first addition one with a std::string. Without them `keyword + "<"`
    // would add two character pointers, which does not compile.
    return keyword + ("<" + out + "> ");
  }
  std::string path(const Path& path) const;
  std::string segment(const Segment& segment) const;
  std::string bound(const Bound& bound) const;
  std::string argument(const GenericArgument& arg) const;

  // Both members are references. `tree_` names the tree inside `source_`, so nodes and token text
  // come from the same parse.
  const Source& source_;
  const Tree& tree_;
};

// Shows which kind the parser chose for an argument: `const ` marks a constant, `bound ` a
// constraint, ` = ` an associated type, and a plain type or lifetime stands unmarked.
std::string Describe::argument(const GenericArgument& arg) const {
  switch (arg.kind) {
    case GenericArgument::Kind::Lifetime: return lifetime(arg.lifetime);
    case GenericArgument::Kind::Type: return type(arg.type);
    // Both constant kinds print all their tokens, so a plain `3` becomes `const 3` and `N = 3`
    // becomes `const N = 3`.
    case GenericArgument::Kind::Const:
    case GenericArgument::Kind::AssocConst: return "const " + text(arg.tokens);
    // The name left of `=` is itself a type node, so a name with arguments of its own is described
    // like any other path.
    case GenericArgument::Kind::AssocType: return type(arg.name) + " = " + type(arg.type);
    case GenericArgument::Kind::Constraint: {
      // The local string hides the method of the same name, hence `this->`. A trailing `+` is not
      // in the bound nodes, so it is looked up as the last token of the argument.
      std::string bounds = this->bounds(arg.bounds, is_punct(arg.tokens.end - 1, '+'));
      // An empty list still prints the colon, so `X: ` gives `bound X:` with no space after it.
      return "bound " + type(arg.name) + ":" + (bounds.empty() ? "" : " " + bounds);
    }
  }
  // The switch has no default case; this return covers a value outside the enumerators.
  return "?";
}

// Writes the identifier and then its arguments in the style the parser recorded. A segment with
// empty angle brackets still prints `<>`, which keeps `Foo<>` apart from `Foo`.
std::string Describe::segment(const Segment& segment) const {
  std::string out = ident(segment.ident);
  switch (segment.arguments) {
    case ArgumentsKind::None: return out;
    case ArgumentsKind::AngleBracketed: {
      // `Vec<u8>` and `Vec::<u8>` have the same arguments kind, so the token after the identifier
      // decides: a `:` there means the turbofish spelling.
      out += is_punct(segment.ident + 1, ':') ? "::<" : "<";
      std::string arguments;
      for (std::uint32_t a = segment.first_argument; a != kNone; a = tree_.arguments[a].next) {
        arguments += (arguments.empty() ? "" : ", ") + argument(tree_.arguments[a]);
      }
      return out + arguments + ">";
    }
    case ArgumentsKind::Parenthesized:
      // Rebuilt from the input types alone, so separators are normalized: `Fn(u8,)` and `Fn::(u8)`
      // both print `Fn(u8)`.
      out += "(" + types(segment.inputs) + ")";
      if (segment.output != kNone) out += " -> " + type(segment.output);
      return out;
  }
  return out;
}

// `a::b<C>`, `::a`, `<T as Trait>::Rest`, `<T>::Rest`.
std::string Describe::path(const Path& path) const {
  std::string trait, rest;
  std::uint32_t i = 0;
  for (std::uint32_t s = path.first_segment; s != kNone; s = tree_.segments[s].next, ++i) {
    // In a qualified path the first `trait_segments` segments name the trait and the others follow
    // the `>`. For `<T as a::b::Tr<U>>::X::Y<V>` that number is 3: `a`, `b` and `Tr<U>` go to
    // `trait`, `X` and `Y<V>` to `rest`. An unqualified path puts everything in `rest`.
    std::string& part = path.qualified && i < path.trait_segments ? trait : rest;
    part += (part.empty() ? "" : "::") + segment(tree_.segments[s]);
  }
  // The leading `::` belongs in front of the first segment. That is the start of an unqualified
  // path, but the place after `as` in a qualified one, as in `<<A as B>::C as ::D>::E`.
  std::string colon = path.leading_colon ? "::" : "";
  if (!path.qualified) return colon + rest;
  std::string out = "<" + type(path.qself);
  // `<T>::X` has no trait segments, so the `as` is left out along with them.
  if (!trait.empty()) out += " as " + colon + trait;
  return out + ">::" + rest;
}

// A lifetime, a precise capture as its text, or a trait bound: its
// modifiers and binder (`?`, `~const`, `for<'a>`), then its path.
std::string Describe::bound(const Bound& bound) const {
  switch (bound.kind) {
    case Bound::Kind::Lifetime: return lifetime(bound.lifetime);
    case Bound::Kind::PreciseCapture: return text(bound.tokens);
    // Trait bounds leave the switch and are handled below, since they need several steps.
    case Bound::Kind::Trait: break;
  }
  const Path& trait = tree_.paths[bound.path];
  // The modifiers are not read from fields of the node. They are the tokens between the start of
  // the bound and the first identifier of its path.
  std::uint32_t first = tree_.segments[trait.first_segment].ident;
  // A leading `::` is two punctuation tokens that path() prints itself, so the range stops two
  // tokens earlier. Without the `- 2`, `dyn ::std::error::Error` would show the colons twice.
  std::string modifiers = text(bound.tokens.first, trait.leading_colon ? first - 2 : first);
  // `?Sized`, `!Send`, `~const Clone`, `for<'a> Fn()`, `[const] Copy`.
  if (!modifiers.empty() && std::string_view("?!").find(modifiers.back()) == std::string::npos) {
    modifiers += ' ';
  }
  // A bound without modifiers has an empty range in front of its path, so this returns the bare
  // path, as for `Send`.
  return modifiers + path(trait);
}

// Joins the chained bounds with ` + `. The caller must find out about a trailing `+` by looking at
// the last token, since the chain of nodes is the same with and without it.
std::string Describe::bounds(std::uint32_t first, bool trailing_plus) const {
  std::string out;
  for (std::uint32_t b = first; b != kNone; b = tree_.bounds[b].next) {
    out += (out.empty() ? "" : " + ") + bound(tree_.bounds[b]);
  }
  return trailing_plus ? out + " +" : out;
}

// Puts the binder first, then the bounded side, then either `=` with a type or `:` with the
// bounds.
std::string Describe::predicate(const WherePredicate& predicate) const {
  std::string out = binder(predicate.binder);
  // One of the two sides is set: a missing type means that the predicate constrains a lifetime, as
  // in `'a: 'b + 'c`.
  out += predicate.type == kNone ? lifetime(predicate.lifetime) : type(predicate.type);
  // An equality such as `T::Item = u8` returns here, because it has no colon and no bounds to
  // print.
  if (predicate.equals != kNone) return out + " = " + type(predicate.equals);
  // An empty list is kept visible: `Vec<T>:` prints with its colon, and `T: ?Sized +` keeps its
  // last `+`.
  std::string bounds = this->bounds(predicate.bounds, is_punct(predicate.tokens.end - 1, '+'));
  return out + ":" + (bounds.empty() ? "" : " " + bounds);
}

std::string Describe::type(std::uint32_t index) const {
  // A child that the parser left unset shows as `?`, so a wrong tree makes a row fail on its text
  // and does not index the table with kNone.
  if (index == kNone) return "?";
  const Type& ty = tree_.types[index];
  // Used for `impl` and `dyn` types below, where `Box<dyn Error +>` must print as `Object(Error
  // +)`.
  bool trailing_plus = is_punct(ty.tokens.end - 1, '+');
  switch (ty.kind) {
    // The length expression is not part of the summary, so `[u8; 1 << 4]` and `[u8; { N + 1 }]`
    // both give `Array(u8)`.
    case TypeKind::Array: return "Array(" + type(ty.inner) + ")";
    // Here `inner` starts a chain of parameter types, where for arrays, pointers and references it
    // is a single type. Parameter names, the ABI, `unsafe` and a variadic `...` are not shown:
    // `fn(u8, ...) -> !` gives `BareFn(u8 -> Never)`.
    case TypeKind::BareFn: {
      std::string output = ty.output != kNone ? " -> " + type(ty.output) : "";
      return "BareFn(" + binder(ty.binder) + types(ty.inner) + output + ")";
    }
    case TypeKind::Group: return "Group(" + type(ty.inner) + ")";
    case TypeKind::ImplTrait: return "Impl(" + bounds(ty.bounds, trailing_plus) + ")";
    case TypeKind::Infer: return "Infer";
    // A macro shows its path without its arguments, so all three bracket styles print alike.
    case TypeKind::Macro: return "Macro(" + path(tree_.paths[ty.path]) + ")";
    case TypeKind::Never: return "Never";
    case TypeKind::Paren: return "Paren(" + type(ty.inner) + ")";
    case TypeKind::Path: return path(tree_.paths[ty.path]);
    // `*const T` and `*mut T` give the same text; the rows do not tell these two apart.
    case TypeKind::Ptr: return "Ptr(" + type(ty.inner) + ")";
    // The lifetime is optional, and kNone as its identifier means that none was written. `mut` is
    // not shown, so `&'a mut [u8]` prints `Ref('a Slice(u8))`.
    case TypeKind::Reference: {
      std::string lt = ty.lifetime.ident != kNone ? lifetime(ty.lifetime) + " " : "";
      return "Ref(" + lt + type(ty.inner) + ")";
    }
    case TypeKind::Slice: return "Slice(" + type(ty.inner) + ")";
    case TypeKind::TraitObject: return "Object(" + bounds(ty.bounds, trailing_plus) + ")";
    // As for bare functions, `inner` starts a chain. `(T,)` is a tuple of one, while `(u8)` is a
    // Paren node.
    case TypeKind::Tuple: return "Tuple(" + types(ty.inner) + ")";
    // Two spellings end up here: `typeof(1 + 2)`, which has no inner type, and an unsafe binder,
    // which keeps its parameters and the type behind them.
    case TypeKind::Verbatim:
      if (ty.inner == kNone) return "Verbatim";
      return "Verbatim(" + binder(ty.binder, "unsafe") + type(ty.inner) + ")";
  }
  return "?";
}

// `struct S{a, b}`, `struct S(2)`, `enum E{A, B(1) = 3}`, plus ` where N`
// (`N,` with a trailing comma) when the item has a where clause.
// Discriminants show as test::summary writes tokens.
std::string Describe::item(const DeriveInput& item) const {
  // Indexed with the numeric value of the kind, so the order must match the enumerators of
  // DeriveInput::Kind.
  static constexpr const char* kKinds[] = {"struct", "enum", "union"};
  // Tuple fields have no names, so just their count is shown; named fields list their names. Types
  // are left to parse_item, which adds them on request.
  auto fields = [&](FieldList list) -> std::string {
    switch (list.kind) {
      case FieldsKind::Unit: return "";
      case FieldsKind::Unnamed: return "(" + std::to_string(list.count) + ")";
      case FieldsKind::Named: {
        std::string out = "{";
        for (std::uint32_t i = 0; i < list.count; ++i) {
          // The fields of one list lie next to each other in the tree's table and are reached by
          // `first + i`, unlike types, bounds and parameters, which are chained through `next`.
          out += (i > 0 ? ", " : "") + ident(tree_.fields[list.first + i].ident);
        }
        return out + "}";
      }
    }
    return "?";
  };
  std::string out = kKinds[static_cast<int>(item.kind)];
  out += " " + ident(item.ident);
  if (item.kind == DeriveInput::Kind::Enum) {
    out += "{";
    for (std::uint32_t v = 0; v < item.variant_count; ++v) {
      const Variant& variant = tree_.variants[item.first_variant + v];
      out += (v > 0 ? ", " : "") + ident(variant.ident) + fields(variant.fields);
      // Whatever follows the name and the field group is the discriminant. In `A(u8) = 3` the
      // first step moves from `A` to the parenthesis, the second past the whole group to `=`, and
      // the rest prints as ` = 3`.
      std::uint32_t rest = after(variant.ident);
      if (variant.fields.kind != FieldsKind::Unit) rest = after(rest);
      // A variant without a discriminant ends right after its name or its group, so nothing is
      // added. The comma that separates variants is not among its tokens.
      if (rest < variant.tokens.end) {
        out += " " + source_.summary(tree_.range(Extent{rest, variant.tokens.end}));
      }
    }
    out += "}";
  } else {
    out += fields(item.fields);
  }
  const WhereClause& clause = item.generics.where_clause;
  // The token decides whether there is a clause, not the number of predicates: `struct S<T> where
  // { a: T }` has an empty clause and prints ` where 0`.
  if (clause.where_token != kNone) {
    out += " where " + std::to_string(clause.predicate_count);
    if (clause.trailing_comma) out += ",";
  }
  return out;
}

// A row of a table: `line` lets a failure point at its own row. The texts are owned strings
// because some are put together at run time, such as the deeply nested source in the error table.
struct Row {
  int line;
  std::string source;
  std::string expected;
};

// ---------------------------------------------------------------------------
// Items.

// Parses `source` as a derive input: its summary, after checking that the
// item's tokens are exactly the input's; or the error. With `types`, each
// field's type follows (`: A; B`).
std::string parse_item(Source& source, bool types = false) {
  // Turning the source into a token buffer can fail by itself. Its error is returned in the same
  // form, so a row can expect either failure.
  if (!source.decoded()) return source.error();
  DeriveInput item;
  if (!parse_derive_input(source.tree, &item)) return source.error();
  const Tree& tree = source.tree;
  // Compares token by token and ignores spans. This catches an item whose recorded range misses
  // its attributes at the front or its `;` at the end.
  EXPECT_TRUE(
      test::same_tokens(source.stream(tree.range(item.tokens)), source.stream(source.whole())));
  // Goes over the whole field table, so the fields of enum variants are checked too and not just
  // those of the item.
  for (std::uint32_t i = 0; i < tree.fields.size(); ++i)
    EXPECT_FALSE(tree.fields[i].tokens.empty());
  Describe describe(source);
  std::string out = describe.item(item);
  if (types) {
    // Covers the item's own fields. An enum adds nothing here, which is why its row in the
    // invisible group table expects no types.
    for (std::uint32_t i = 0; i < item.fields.count; ++i) {
      out += (i == 0 ? ": " : "; ") + describe.type(tree.fields[item.fields.first + i].type);
    }
  }
  return out;
}

// The source lives just for this call. That is enough, since the result is a string of its own.
std::string parse_item(std::string_view text, bool types = false) {
  Source source(text);
  return parse_item(source, types);
}

// Expected texts show structure and not every token: visibility, attributes and default field
// values must parse but do not appear. Discriminants do appear in full, because the parser has to
// find their end: in `D = Foo::<A, B>::X, F = ...` the first comma belongs to the generic
// arguments and the second ends the variant.
TEST(SyntaxItem, Shapes) {
  const Row rows[] = {
      {__LINE__, "struct S;", "struct S"},
      {__LINE__, "struct S {}", "struct S{}"},
      {__LINE__, "struct S();", "struct S(0)"},
      {__LINE__, "enum E {}", "enum E{}"},
      {__LINE__, "pub struct Error { pub code: u16, message: String, }",
       "struct Error{code, message}"},
      {__LINE__, "pub(crate) struct E(pub io::Error, pub(crate) u8, pub(in crate::a) u8);",
       "struct E(3)"},
      // `pub (…)` that is no restriction: the parentheses are the field's type.
      {__LINE__, "struct S(pub (crate::A), pub (u8, u16), pub(self) u8, pub(super) u8);",
       "struct S(4)"},
      {__LINE__, "struct S { r#type: u8, r#match: r#u8, union: u8, default: u8, raw: u8 }",
       "struct S{r#type, r#match, union, default, raw}"},
      {__LINE__, "struct r#enum;", "struct r#enum"},
      {__LINE__, "union U { a: u8, b: f32 }", "union U{a, b}"},
      {__LINE__, "union U<T: Copy> where T: Clone { a: T }", "union U{a} where 1"},
      // Where clauses in each position a struct takes one.
      {__LINE__, "struct S<T>(T) where T: X;", "struct S(1) where 1"},
      {__LINE__, "struct S<T> where T: X;", "struct S where 1"},
      {__LINE__, "struct S<T> where T: X, { a: T }", "struct S{a} where 1,"},
      {__LINE__, "struct S<T> where { a: T }", "struct S{a} where 0"},
      {__LINE__, "enum E<T> where T: X, T: Y { A(T) }", "enum E{A(1)} where 2"},
      {__LINE__,
       "struct S<'a, F> where for<'b> F: Fn(&'b u8) -> &'b u8, 'a: 'static + , F: 'a { f: &'a F }",
       "struct S{f} where 3"},
      {__LINE__,
       "struct S<T, const N: usize>(T) where T::Assoc: Clone, <T as Iterator>::Item: Debug, "
       "Vec<T>: Clone, [T; N]: Sized, T: ?Sized + ,;",
       "struct S(1) where 5,"},
      // Predicates the parser takes and the compiler rejects after expansion.
      {__LINE__, "struct S<T> where T::Item = u8, T::method(..): Send { a: T }",
       "struct S{a} where 2"},
      // Enum variants: fields, discriminants, visibility, attributes.
      {__LINE__, "enum E { A, B(u8,), C { x: u8, y: u8, }, }", "enum E{A, B(1), C{x, y}}"},
      {__LINE__, "enum E { A = 1, B = 1 << 3, C = size_of::<(u8, u16)>() as isize, D = -1 }",
       "enum E{A = 1, B = 1 << 3, C = size_of ::< (u8 , u16) > () as isize, D = - 1}"},
      // Commas outside groups inside a discriminant: generic arguments.
      {__LINE__, "enum E { D = Foo::<A, B>::X, F = x as Foo<A, B>, G }",
       "enum E{D = Foo ::< A , B >:: X, F = x as Foo < A , B >, G}"},
      {__LINE__, "enum E { A = <T as Tr<A, B>>::X, B = a < b, C = a > b, D = 1 < 2 }",
       "enum E{A = < T as Tr < A , B >>:: X, B = a < b, C = a > b, D = 1 < 2}"},
      {__LINE__, "enum E { A = |x: Foo<A, B>| 3, B = || -> Foo<A, B> { 1 }, C = move |a, b| a }",
       "enum E{A = | x : Foo < A , B >| 3, B = || -> Foo < A , B > {1}, C = move | a , b | a}"},
      {__LINE__, "enum E { A = if a < b { 1 } else { 2 }, B = for<'a> |x: &'a Foo<A, B>| 1 }",
       "enum E{A = if a < b {1} else {2}, B = for < 'a > | x : & 'a Foo < A , B >| 1}"},
      {__LINE__, "enum E { A = x.f::<A, B>(), B = -x as u8 as Foo<A, B>, C = m!(a, b) }",
       "enum E{A = x . f ::< A , B > (), B = - x as u8 as Foo < A , B >, C = m ! (a , b)}"},
      {__LINE__, "enum E { A(u8) = 3, B { x: u8 } = 4 }", "enum E{A(1) = 3, B{x} = 4}"},
      {__LINE__, "enum E { pub A, pub(crate) B(u8) }", "enum E{A, B(1)}"},
      {__LINE__, "enum E { #[error(\"a\")] #[doc = \"x\"] A, /// doc\n B }", "enum E{A, B}"},
      // Default field values, also with commas in generic arguments.
      {__LINE__, "struct S { a: u8 = 5, b: Vec<u8> = Vec::<u8, A>::new(), c: u8 }",
       "struct S{a, b, c}"},
      {__LINE__, "struct S(u8 = 5, u16);", "struct S(2)"},
      {__LINE__, "struct S { pub unsafe a: u8, unsafe b: u8 }", "struct S{a, b}"},
      // Attributes everywhere, doc comments included.
      {__LINE__,
       "/// The error.\n#[error(\"x {0}\")] #[cfg_attr(x, y)] #[a::b(c)] #[d = 1 + 2] #[e{}] "
       "#[f[x]] #[unsafe(no_mangle)] #[r#type]\nstruct S<#[cfg_attr(x, y)] 'a, #[doc = \"t\"] T, "
       "#[a] const N: usize>(/** doc */ #[source] &'a T);",
       "struct S(1)"},
      // Identifiers that only later editions reserve.
      {__LINE__, "struct async<dyn>(dyn, try::X, async::Y);", "struct async(3)"},
      {__LINE__, "struct S { async: u8, try: u8, await: u8 }", "struct S{async, try, await}"},
  };
  for (const Row& row : rows) {
    // Names the row in any failure inside the loop, including those raised by the checks within
    // parse_item.
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(parse_item(row.source), row.expected);
  }
}

// The records of fields and variants: their tokens, attributes, names and
// types.
TEST(SyntaxItem, FieldAndVariantRecords) {
  // One input with the hard cases side by side: an attribute, a default value that ends before the
  // comma, and a discriminant with a comma inside its angle brackets.
  Source source("enum E { A { #[source] x: Vec<u8> = vec![], pub y: u8 }, B = X::<1, 2> }");
  DeriveInput item;
  ASSERT_TRUE(parse_derive_input(source.tree, &item)) << source.error();
  const Tree& tree = source.tree;
  // Fatal on purpose, since the lines below index the variant and field tables by these counts.
  ASSERT_EQ(item.variant_count, 2u);
  const Variant& a = tree.variants[item.first_variant];
  ASSERT_EQ(a.fields.count, 2u);
  const Field& x = tree.fields[a.fields.first];
  EXPECT_EQ(x.attrs.count, 1u);
  // A field's range begins with its first attribute and not with its visibility or name.
  EXPECT_EQ(tree.attributes[x.attrs.first].tokens.first, x.tokens.first);
  // The type's range stops before ` = vec![]`, while the field's range in the next check includes
  // the default value.
  EXPECT_EQ(to_text(source.stream(tree.range(tree.types[x.type].tokens))), "Vec<u8>");
  EXPECT_EQ(to_text(source.stream(tree.range(x.tokens))), "#[source] x: Vec<u8> = vec![]");
  // Columns start at 1. The field starts at the `#` in column 14, and its name follows `#[source]
  // ` at column 24.
  EXPECT_EQ(source.label(tree.token(x.ident).span), "1:24");
  const Field& y = tree.fields[a.fields.first + 1];
  EXPECT_EQ(to_text(source.stream(tree.range(y.tokens))), "pub y: u8");
  EXPECT_EQ(y.attrs.count, 0u);
  const Variant& b = tree.variants[item.first_variant + 1];
  EXPECT_EQ(b.fields.kind, FieldsKind::Unit);
  EXPECT_EQ(b.fields.count, 0u);
  // The comma in `X::<1, 2>` must not end the variant. A parser that split there would leave `B =
  // X::<1` and a stray `2>`.
  EXPECT_EQ(to_text(source.stream(tree.range(b.tokens))), "B = X::<1, 2>");
  EXPECT_EQ(source.label(first_span(tree.range(b.tokens))), "1:58");
}

// Errors read as a message, `@` and a position. Input that ends inside a group is reported at the
// closing delimiter: in `struct S { a: }` the type is missing at the brace in column 15. Input
// that ends at the top level has no such token and is reported at the call site.
TEST(SyntaxItem, Errors) {
  // 300 references in a row: the parentheses are the first level, so the
  // 256th `&` is the 257th, one too deep.
  const std::string deep = "struct S(" + std::string(300, '&') + "u8);";
  // `struct S(` takes nine columns, so the first `&` is in column 10 and the 256th in column 10 +
  // 255 = 265.
  const std::string too_deep = test::std_string(kTooDeep) + " @ 1:265";
  const Row rows[] = {
      {__LINE__, deep, too_deep},
      {__LINE__, "",
       "unexpected end of input, expected one of: `struct`, `enum`, `union` @ call_site"},
      {__LINE__, "fn f() {}", "expected one of: `struct`, `enum`, `union` @ 1:1"},
      {__LINE__, "struct", "unexpected end of input, expected identifier @ call_site"},
      {__LINE__, "struct match;", "expected identifier @ 1:8"},
      {__LINE__, "struct S",
       "unexpected end of input, expected one of: `where`, parentheses, curly braces, `;` @ "
       "call_site"},
      {__LINE__, "struct S(u8)", "unexpected end of input, expected `;` @ call_site"},
      {__LINE__, "struct S(u8); x", "unexpected token @ 1:15"},
      {__LINE__, "struct S { a u8 }", "expected `:` @ 1:14"},
      {__LINE__, "struct S { a: u8 b: u8 }", "expected `,` @ 1:18"},
      {__LINE__, "struct S { a: }", "unexpected end of input, expected type @ 1:15"},
      {__LINE__, "struct S(,);", "expected type @ 1:10"},
      {__LINE__, "struct S<T> where T: X = 3;", "expected curly braces or `;` @ 1:24"},
      {__LINE__, "struct S<T U>;", "expected `,` or `>` @ 1:12"},
      {__LINE__, "struct S<,>;", "expected one of: lifetime, `const`, identifier @ 1:10"},
      {__LINE__, "struct S<const N>;", "expected `:` @ 1:17"},
      {__LINE__, "struct S<T> where T Clone;", "expected `:` @ 1:21"},
      {__LINE__, "struct S<T: 3>;", "expected `,` or `>` @ 1:13"},
      {__LINE__, "struct S(Vec<u8);", "unexpected end of input, expected `,` or `>` @ 1:16"},
      {__LINE__, "struct S(Vec<u8 u8>);", "expected `,` or `>` @ 1:17"},
      {__LINE__, "struct S(*u8);", "expected `const` or `mut` @ 1:11"},
      {__LINE__, "struct S([u8; ]);", "unexpected end of input, expected expression @ 1:15"},
      {__LINE__, "struct S([u8 3]);", "expected `;` @ 1:14"},
      {__LINE__, "struct S(<T as Trait>);", "unexpected end of input, expected `::` @ 1:22"},
      {__LINE__, "struct S(dyn 'a + 3);", "expected `,` @ 1:19"},
      {__LINE__, "struct S(impl);",
       "unexpected end of input, expected trait or lifetime bound @ 1:14"},
      {__LINE__, "struct S(extern \"C\" u8);", "expected `fn` @ 1:21"},
      {__LINE__, "enum E { A B }", "expected `,` @ 1:12"},
      {__LINE__, "enum E { A = }", "unexpected end of input, expected expression @ 1:14"},
      {__LINE__, "enum E { A = , B }", "expected expression @ 1:14"},
      {__LINE__, "enum E { A = Foo::<u8 }", "unexpected end of input, expected `,` or `>` @ 1:23"},
      {__LINE__, "enum E { A = x as }", "unexpected end of input, expected type @ 1:19"},
      {__LINE__, "enum E { A = |x: u8 }", "unexpected end of input, expected `|` @ 1:21"},
      {__LINE__, "union U(u8);", "expected curly braces @ 1:8..1:11"},
      {__LINE__, "#[] struct S;", "unexpected end of input, expected identifier @ 1:3"},
      {__LINE__, "# struct S;", "expected square brackets @ 1:3"},
      {__LINE__, "struct S(pub(in) u8);", "unexpected end of input, expected identifier @ 1:16"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(parse_item(row.source), row.expected);
  }
}

// ---------------------------------------------------------------------------
// Types.

// Parses a whole type from `source` (a tuple struct's only field, so that
// rustc's own view of it is easy to check): its description.
std::string parse_field_type(const std::string& type) {
  Source source("struct S(" + type + ");");
  DeriveInput item;
  if (!parse_derive_input(source.tree, &item)) return source.error();
  // A text with a comma outside any brackets would become several fields. Saying so keeps a badly
  // written row from passing on its first field.
  if (item.fields.count != 1) return "not one field";
  // Two lookups: the field table gives the index of the type, and the type table gives the node.
  const Type& ty = source.tree.types[source.tree.fields[item.fields.first].type];
  // The text is lexed a second time on its own and compared with the node's range, so a type that
  // drops or swallows a token fails even when its description looks right.
  EXPECT_TRUE(
      test::same_tokens(source.stream(source.tree.range(ty.tokens)), test::tokens_or_die(type)));
  return Describe(source).type(source.tree.fields[item.fields.first].type);
}

// In the expected texts a bare word or path is a Path node, and other kinds carry their name.
// `Trait + Send` without `dyn` is an Object too. A lone `dyn` is a path, while `dyn::Foo` is a
// trait object whose bound starts with `::`.
TEST(SyntaxType, Kinds) {
  const Row rows[] = {
      {__LINE__, "u8", "u8"},
      {__LINE__, "::std::io::Error", "::std::io::Error"},
      {__LINE__, "Self", "Self"},
      {__LINE__, "crate::a::B<self::C, super::D>", "crate::a::B<self::C, super::D>"},
      {__LINE__, "&'a mut [u8]", "Ref('a Slice(u8))"},
      {__LINE__, "&&'static str", "Ref(Ref('static str))"},
      {__LINE__, "*const T", "Ptr(T)"},
      {__LINE__, "*mut *const u8", "Ptr(Ptr(u8))"},
      {__LINE__, "[u8; 1 << 4]", "Array(u8)"},
      {__LINE__, "[u8; { N + 1 }]", "Array(u8)"},
      {__LINE__, "[[u8; 2]; N]", "Array(Array(u8))"},
      {__LINE__, "()", "Tuple()"},
      {__LINE__, "(T,)", "Tuple(T)"},
      {__LINE__, "(u8)", "Paren(u8)"},
      {__LINE__, "(u8, (u16, u32), )", "Tuple(u8, Tuple(u16, u32))"},
      {__LINE__, "!", "Never"},
      {__LINE__, "_", "Infer"},
      {__LINE__, "fn(u8, ...) -> !", "BareFn(u8 -> Never)"},
      {__LINE__, "unsafe extern \"C\" fn(x: u8, args: ...)", "BareFn(u8)"},
      {__LINE__, "for<'a> fn(&'a u8) -> &'a u8", "BareFn(for<'a> Ref('a u8) -> Ref('a u8))"},
      {__LINE__, "extern fn(_: u8, #[attr] mut y: u8, &z: &u8)", "BareFn(u8, u8, Ref(u8))"},
      {__LINE__, "safe fn()", "BareFn()"},
      {__LINE__, "fn(fn(u8) -> u8) -> fn()", "BareFn(BareFn(u8 -> u8) -> BareFn())"},
      {__LINE__, "dyn Error + Send + Sync + 'static", "Object(Error + Send + Sync + 'static)"},
      {__LINE__, "Box<dyn for<'a> Fn(&'a u8) + Send>",
       "Box<Object(for<'a> Fn(Ref('a u8)) + Send)>"},
      {__LINE__, "Box<dyn Fn() -> u8 + Send>", "Box<Object(Fn() -> u8 + Send)>"},
      {__LINE__, "Box<dyn ::std::error::Error>", "Box<Object(::std::error::Error)>"},
      {__LINE__, "Box<dyn Error +>", "Box<Object(Error +)>"},
      // Bare trait objects (the 2015 spelling): the parser takes them.
      {__LINE__, "Trait + Send", "Object(Trait + Send)"},
      {__LINE__, "Box<Error + Send>", "Box<Object(Error + Send)>"},
      {__LINE__, "Box<(Trait) + Send>", "Box<Object(Trait + Send)>"},
      {__LINE__, "Box<'a + Trait>", "Box<Object('a + Trait)>"},
      {__LINE__, "&'a ('a + Trait)", "Ref('a Paren(Object('a + Trait)))"},
      {__LINE__, "Box<?Sized>", "Box<Object(?Sized)>"},
      {__LINE__, "Box<for<'a> Fn(&'a u8)>", "Box<Object(for<'a> Fn(Ref('a u8)))>"},
      {__LINE__, "impl Fn() -> u8", "Impl(Fn() -> u8)"},
      {__LINE__, "impl Clone + Send", "Impl(Clone + Send)"},
      {__LINE__, "impl Sized + use<'a, T, Self>", "Impl(Sized + use < 'a, T, Self >)"},
      {__LINE__, "Box<dyn ~const Clone + async Fn() + !Send + [const] Copy>",
       "Box<Object(~const Clone + async Fn() + !Send + [const] Copy)>"},
      {__LINE__, "Box<dyn (Trait) + (?Sized) + (for<'a> Fn(&'a u8)) + 'a>",
       "Box<Object(Trait + ?Sized + for<'a> Fn(Ref('a u8)) + 'a)>"},
      {__LINE__, "m!(…)", "Macro(m)"},
      {__LINE__, "a::b![x, y]", "Macro(a::b)"},
      {__LINE__, "c! { z }", "Macro(c)"},
      {__LINE__, "typeof(1 + 2)", "Verbatim"},
      {__LINE__, "unsafe<'a> &'a u8", "Verbatim(unsafe<'a> Ref('a u8))"},
      {__LINE__, "<T as Trait<'a>>::Assoc<U>", "<T as Trait<'a>>::Assoc<U>"},
      {__LINE__, "<T>::X", "<T>::X"},
      {__LINE__, "<[u8]>::X", "<Slice(u8)>::X"},
      {__LINE__, "<<A as B>::C as ::D>::E", "<<A as B>::C as ::D>::E"},
      {__LINE__, "<T as a::b::Tr<U>>::X::Y<V>", "<T as a::b::Tr<U>>::X::Y<V>"},
      {__LINE__, "Option<Box<dyn Error>>", "Option<Box<Object(Error)>>"},
      {__LINE__, "Foo<'static, T, 3, { N }, -1, 'c', true, Item = u8, Assoc<'a>: Bound>",
       "Foo<'static, T, const 3, const { N }, const -1, const 'c', const true, Item = u8, "
       "bound Assoc<'a>: Bound>"},
      {__LINE__, "Foo<N = 3, M = { 4 }, Item(u8): Send, X: , T = Vec<u8>>",
       "Foo<const N = 3, const M = { 4 }, bound Item(u8): Send, bound X:, T = Vec<u8>>"},
      {__LINE__, "Foo<!, _, (), [u8; 3], &u8, impl A, Vec<Vec<u8>>>",
       "Foo<Never, Infer, Tuple(), Array(u8), Ref(u8), Impl(A), Vec<Vec<u8>>>"},
      {__LINE__, "Foo<>", "Foo<>"},
      {__LINE__, "Vec::<u8>", "Vec::<u8>"},
      {__LINE__, "Fn::(u8)", "Fn(u8)"},
      {__LINE__, "Box<Fn(u8,) -> u8 + Send>", "Box<Object(Fn(u8) -> u8 + Send)>"},
      {__LINE__, "Vec<<T as Trait>::Item>", "Vec<<T as Trait>::Item>"},
      {__LINE__, "dyn", "dyn"},
      {__LINE__, "Box<dyn>", "Box<dyn>"},
      {__LINE__, "dyn::Foo", "Object(::Foo)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(parse_field_type(row.source), row.expected);
  }
}

// Items with invisible groups (`__none(…)`): the item's summary and each
// field's type.
TEST(SyntaxItem, InvisibleGroups) {
  // A group around a type stays visible as `Group(...)`, whereas one around a visibility, a
  // lifetime, a bound, a constant argument or an attribute's content leaves no trace in the text.
  // `__none(Vec<u8>) + Send` is refused at the `+`: a grouped type does not become the first bound
  // of a trait object.
  const Row rows[] = {
      {__LINE__, "__none() struct S(__none() u8, __none(pub) __none(Vec<u8>));",
       "struct S(2): u8; Group(Vec<u8>)"},
      {__LINE__,
       "__none(pub(crate)) struct S<__none('a)>(&__none('a) __none((u8))) where "
       "__none(Vec<u8>): __none('a);",
       "struct S(1) where 1: Ref('a Group(Paren(u8)))"},
      {__LINE__, "struct S<T: __none(std::clone::Clone) + Send>(Box<__none(dyn A + B)>, T);",
       "struct S(2): Box<Group(Object(A + B))>; T"},
      {__LINE__, "struct S(Foo<__none(3)>, Foo<__none({ 3 })>, [u8; __none(1 + 2)]);",
       "struct S(3): Foo<const 3>; Foo<const { 3 }>; Array(u8)"},
      {__LINE__, "#[__none(doc = \"x\")] #[__none(error(\"y\"))] struct S { a: u8 }",
       "struct S{a}: u8"},
      {__LINE__, "enum E { A = __none(1 + 2), B = __none(3) }", "enum E{A = «1 + 2», B = «3»}"},
      {__LINE__, "struct S(__none(Vec<u8>) + Send);", "expected `,` @ 1:26"},
      {__LINE__, "struct S(__none(1 + 2));", "expected type @ 1:17"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(parse_item(row.source, true), row.expected);
  }
}

// The queries that the expression scanner makes: each consumes a prefix and
// leaves the rest.
TEST(SyntaxType, ScannerQueries) {
  // One enumerator for each entry point of the parser that is under test, so that a single table
  // can drive all three.
  enum class Query { ExprPath, Turbofish, TypeWithoutPlus };
  struct QueryRow {
    int line;
    Query query;
    std::string_view source;
    std::string_view expected;  // consumed | left (as test::summary), or the error
  };
  // The bar marks where the parser stopped. `a::*` leaves `::*` untouched, so the colons are
  // consumed only together with a segment. `u8 + 1` leaves the `+` for the expression around it,
  // and `dyn A + B` stops after its first bound for the same reason.
  const QueryRow rows[] = {
      {__LINE__, Query::ExprPath, "a::b::<C, D>::d < x", "a :: b ::< C , D >:: d | < x"},
      {__LINE__, Query::ExprPath, "<T as Trait>::x.y", "< T as Trait >:: x | . y"},
      {__LINE__, Query::ExprPath, "<Vec<u8>>::new()", "< Vec < u8 >>:: new | ()"},
      {__LINE__, Query::ExprPath, "::std::f(x)", ":: std :: f | (x)"},
      {__LINE__, Query::ExprPath, "Self::X { a }", "Self :: X | {a}"},
      {__LINE__, Query::ExprPath, "x::<u8> :: y", "x ::< u8 > :: y |"},
      {__LINE__, Query::ExprPath, "a::*", "a | ::*"},
      {__LINE__, Query::ExprPath, ": u8", "expected identifier @ 1:1"},
      {__LINE__, Query::Turbofish, "::<Vec<T>, 3>()", "::< Vec < T >, 3 > | ()"},
      {__LINE__, Query::Turbofish, "<T>", "expected `::` @ 1:1"},
      {__LINE__, Query::Turbofish, ":: x", "expected `<` @ 1:4"},
      {__LINE__, Query::TypeWithoutPlus, "u8 + 1", "u8 | + 1"},
      {__LINE__, Query::TypeWithoutPlus, "dyn A + B", "dyn A | + B"},
      {__LINE__, Query::TypeWithoutPlus, "Vec<u8> as", "Vec < u8 > | as"},
      {__LINE__, Query::TypeWithoutPlus, "&'a T, b", "& 'a T | , b"},
      {__LINE__, Query::TypeWithoutPlus, "", "unexpected end of input, expected type @ call_site"},
  };
  for (const QueryRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    Source source(row.source);
    ParseStream input = source.tree.stream();
    // Taken before the parse, because the consumed part is measured from here to wherever the
    // stream stands afterwards.
    Cursor start = input.cursor();
    bool parsed = false;
    switch (row.query) {
      case Query::ExprPath: parsed = parse_expr_path(input); break;
      case Query::Turbofish: parsed = parse_turbofish(input); break;
      case Query::TypeWithoutPlus: parsed = parse_type_without_plus(input); break;
    }
    std::string got;
    if (!parsed) {
      got = source.error();
    } else {
      // Runs from the stream's position to the end of the source, so consumed and remaining tokens
      // together make up the whole input.
      Range rest{input.cursor().ptr(), source.whole().end};
      got = source.summary(input.since(start)) + " |";
      // Avoids a space after the bar when nothing is left, as in `x ::< u8 > :: y |`.
      if (!rest.empty()) got += " " + source.summary(rest);
    }
    EXPECT_EQ(got, row.expected);
  }
}

// ---------------------------------------------------------------------------
// Nesting.

// `struct S(` + `open` × depth + `u8` + `close` × depth + `);`.
std::string nested_field(const std::string& open, const std::string& close, std::uint32_t depth) {
  std::string source = "struct S(";
  for (std::uint32_t i = 0; i < depth; ++i) source += open;
  source += "u8";
  for (std::uint32_t i = 0; i < depth; ++i) source += close;
  return source + ");";
}

// Past the nesting limit the answer is an error, whatever the construct.
TEST(SyntaxNesting, DeepInputsAreRejected) {
  struct DeepRow {
    int line;
    std::uint32_t depth;
    std::string open;
    std::string close;
  };
  const DeepRow rows[] = {
      {__LINE__, 100000, "Box<", ">"},
      {__LINE__, 5000, "&", ""},
      {__LINE__, 5000, "*const ", ""},
      {__LINE__, 5000, "fn() -> ", ""},
      {__LINE__, 5000, "<", " as T>::X"},
      {__LINE__, 5000, "impl Fn() -> ", ""},
      {__LINE__, 5000, "Foo<Item = ", ">"},
      {__LINE__, 5000, "Foo<X: Bar<", ">>"},
      {__LINE__, 5000, "dyn for<'a> Fn() -> ", ""},
      {__LINE__, 5000, "<T as Foo<", ">>::X"},
      {__LINE__, 5000, "for<T: A<", ">> fn()"},
      {__LINE__, 5000, "unsafe<'a> &'a ", ""},
  };
  for (const DeepRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.open);
    Source source(nested_field(row.open, row.close, row.depth));
    DeriveInput item;
    // Fatal, because the message compared next means nothing when the parse succeeded.
    ASSERT_FALSE(parse_derive_input(source.tree, &item));
    EXPECT_EQ(source.call.error.message, kTooDeep);
  }
}

// Each level counts once, whatever the construct: the field list and 255
// levels inside it are read, one more is refused.
TEST(SyntaxNesting, TheLimitCountsLevels) {
  struct LevelRow {
    int line;
    std::string open;
    std::string close;
  };
  // Mixes constructs that nest by token groups, such as `[` and `(`, with those that nest by
  // grammar alone, such as `Option<` and `&`. Both must reach the limit at the same count.
  const LevelRow rows[] = {
      {__LINE__, "Option<", ">"},     {__LINE__, "&", ""},
      {__LINE__, "[", "; 1]"},        {__LINE__, "(", ",)"},
      {__LINE__, "for<'a> fn(", ")"}, {__LINE__, "dyn Fn(", ")"},
      {__LINE__, "<", " as T>::X"},   {__LINE__, "fn() -> ", ""},
      {__LINE__, "*mut ", ""},
  };
  for (const LevelRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.open);
    // The parentheses of the tuple struct are a level of their own. With 255 levels inside them
    // the total is 256 and is read; with 256 inside, the total is 257 and is refused.
    for (std::uint32_t levels : {kMaxNesting - 1, kMaxNesting}) {
      SCOPED_TRACE(testing::Message() << levels << " levels");
      // Groups alone are refused by the lexer already, and by the decoder.
      auto lexed = lex(nested_field(row.open, row.close, levels));
      // A source that nests by groups may fail before the parser sees it. That is right only for
      // the larger count, and the message must be the one the parser gives.
      if (!lexed) {
        EXPECT_EQ(levels, kMaxNesting);
        EXPECT_EQ(lexed.error().message, test::std_view(kTooDeep));
        // There are no tokens to parse, so the checks below do not apply to this count.
        continue;
      }
      // Copied out first, because the next line moves from `*lexed`. Reading the stream in that
      // same call would depend on the order in which the arguments are evaluated.
      TokenStream tokens = lexed->stream;
      Source source(tokens, std::move(*lexed));
      DeriveInput item;
      // The decoder may refuse the tokens before the parser runs. Either way `parsed` is false and
      // the error is read from the same place below.
      bool parsed = source.decoded() && parse_derive_input(source.tree, &item);
      if (levels < kMaxNesting) {
        EXPECT_TRUE(parsed) << source.error();
      } else {
        ASSERT_FALSE(parsed);
        EXPECT_EQ(source.call.error.message, kTooDeep);
      }
    }
  }
}

// Just inside the limit a deep type parses, and its node covers it all.
TEST(SyntaxNesting, ModerateDepthParses) {
  std::string box;
  for (int i = 0; i < 60; ++i) box += "Box<";
  box += "u8";
  for (int i = 0; i < 60; ++i) box += ">";
  // Describe writes a path type as it was spelled, so the expected text is the input itself. A
  // level lost anywhere in the chain would shorten it.
  std::string expected = box;
  EXPECT_EQ(parse_field_type(box), expected);
}

// ---------------------------------------------------------------------------
// Generics and where clauses.

// The children of a parameter: how many attributes, its bounds, a const's
// type, the default when it is a type.
std::string param_children(const Tree& tree, const Describe& describe, const GenericParam& param) {
  // Lists just the parts that are present, so a bare `U` gives `{}`.
  std::string out;
  auto add = [&out](const std::string& part) { out += (out.empty() ? "" : ", ") + part; };
  if (param.attrs.count != 0) {
    add("attrs " + std::to_string(param.attrs.count));
    // The parameter's range starts at its first attribute, as it does for fields.
    EXPECT_EQ(tree.attributes[param.attrs.first].tokens.first, param.tokens.first);
  }
  if (param.bounds != kNone) add("bounds " + describe.bounds(param.bounds));
  if (param.type != kNone) add("type " + describe.type(param.type));
  // Set when the default reads as a type. `= M` gives `default M` even for a const parameter, as
  // one identifier is also a type, while `= { 3 }` gives nothing here and is visible in the
  // parameter's tokens alone.
  if (param.default_type != kNone) add("default " + describe.type(param.default_type));
  return "{" + out + "}";
}

// Each parameter: its kind, its tokens without the default, the default,
// whether a comma followed it, and its children.
TEST(SyntaxGenerics, Params) {
  Source source(
      "struct S<'a: 'b + 'c, #[cfg(x)] T: Clone + 'a = u8, const N: usize = { 3 }, U,>(T);");
  DeriveInput item;
  ASSERT_TRUE(parse_derive_input(source.tree, &item)) << source.error();
  const Tree& tree = source.tree;
  Describe describe(source);
  static constexpr const char* kKinds[] = {"lifetime", "type", "const"};
  std::string got;
  // Followed by links and not by counting up, since the parameters of `for<...>` binders are kept
  // in the same table.
  for (std::uint32_t p = item.generics.first_param; p != kNone; p = tree.params[p].next) {
    const GenericParam& param = tree.params[p];
    // A lifetime parameter keeps its name in `lifetime`, type and const parameters in `ident`. The
    // kind has to be checked before either is used as an index.
    std::string name = param.kind == GenericParam::Kind::Lifetime
                           ? "'" + test::std_string(tree.token(param.lifetime.ident).text_view())
                           : test::std_string(tree.token(param.ident).text_view());
    // `default_start` splits the parameter's tokens in two. Without a default it equals the end,
    // so the second text is empty and two spaces remain after the bar in the expected lines. The
    // comma lies outside the range and is recorded apart.
    got += std::string(kKinds[static_cast<int>(param.kind)]) + " " + name + ": " +
           describe.text(param.tokens.first, param.default_start) + " | " +
           describe.text(param.default_start, param.tokens.end) +
           (param.comma != kNone ? " ," : "") + " " + param_children(tree, describe, param) + "\n";
  }
  EXPECT_EQ(got,
            "lifetime 'a: 'a: 'b + 'c |  , {bounds 'b + 'c}\n"
            "type T: #[cfg(x)] T: Clone + 'a | = u8 , {attrs 1, bounds Clone + 'a, default u8}\n"
            "const N: const N: usize | = { 3 } , {type usize}\n"
            "type U: U |  , {}\n");
  EXPECT_EQ(item.generics.param_count, 4u);
  EXPECT_EQ(source.label(tree.token(item.generics.lt).span), "1:9");
  EXPECT_EQ(source.label(tree.token(item.generics.gt).span), "1:79");
  // `T` and `U` are type parameters. The next source has a lifetime and a const parameter, and for
  // it the same query must answer false.
  EXPECT_TRUE(item.generics.has_type_params(tree));

  Source lifetimes("struct S<'a, const N: u8 = M>(&'a u8);");
  DeriveInput only_lifetimes;
  ASSERT_TRUE(parse_derive_input(lifetimes.tree, &only_lifetimes));
  EXPECT_FALSE(only_lifetimes.generics.has_type_params(lifetimes.tree));
  // The list head is entry 0 here, as this source has no other parameters in front of it. Its
  // `next` leads to `N`.
  const GenericParam& n = lifetimes.tree.params[lifetimes.tree.params[0].next];
  EXPECT_EQ(param_children(lifetimes.tree, Describe(lifetimes), n), "{type u8, default M}");
  Source none("struct S;");
  DeriveInput no_generics;
  ASSERT_TRUE(parse_derive_input(none.tree, &no_generics));
  // kNone for `lt` tells an item without generics apart from one with angle brackets.
  EXPECT_EQ(no_generics.generics.lt, kNone);
  EXPECT_EQ(no_generics.generics.first_param, kNone);
}

// A where clause: from `where` to its last predicate and comma.
TEST(SyntaxGenerics, WhereClauses) {
  // Expected texts hold the clause's tokens, the number of predicates with a comma when one
  // trails, and then each predicate in brackets. The clause's range includes that last comma.
  const Row rows[] = {
      {__LINE__, "struct S<T>(T) where T: X;", "where T: X | 1 [T: X]"},
      {__LINE__, "struct S<T>(T) where T: X,;", "where T: X, | 1, [T: X]"},
      {__LINE__, "struct S<T> where { a: T }", "where | 0"},
      {__LINE__, "struct S<'a, T> where 'a: 'static + , T: for<'b> Fn(&'b u8) -> &'b u8, { a: T }",
       "where 'a: 'static + , T: for<'b> Fn(&'b u8) -> &'b u8, | 2, ['a: 'static +] "
       "[T: for<'b> Fn(&'b u8) -> &'b u8]"},
      {__LINE__, "enum E<T> where Vec<T>: Clone, [T; 2]: Sized { A }",
       "where Vec<T>: Clone, [T; 2]: Sized | 2 [Vec<T>: Clone] [[T; 2]: Sized]"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    Source source(row.source);
    DeriveInput item;
    ASSERT_TRUE(parse_derive_input(source.tree, &item)) << source.error();
    const WhereClause& clause = item.generics.where_clause;
    Describe describe(source);
    std::string got = describe.text(clause.tokens.first, clause.tokens.end) + " | " +
                      std::to_string(clause.predicate_count) + (clause.trailing_comma ? "," : "");
    // Predicates are stored side by side, so they are reached by index. An empty clause has a
    // count of 0 and skips the loop.
    for (std::uint32_t p = 0; p < clause.predicate_count; ++p) {
      const WherePredicate& predicate = source.tree.predicates[clause.first_predicate + p];
      // A predicate's range keeps a trailing `+` but not the comma after it: `'a: 'static + ,`
      // gives `['a: 'static +]`.
      got += " [" + describe.text(predicate.tokens.first, predicate.tokens.end) + "]";
    }
    EXPECT_EQ(got, row.expected);
    EXPECT_EQ(source.tree.token(clause.where_token).is_ident("where"), true);
  }
}

// Predicates as bound inference writes them, and the others a where clause
// holds, parsed from tokens: what their nodes say, or the error.
TEST(SyntaxGenerics, WherePredicates) {
  // In `T::method(..): Send` the `..` adds no input type, so the path prints as `T::method()`. For
  // `'a: T` the bounds of a lifetime end before `T`, and the leftover token in column 5 is the
  // error.
  const Row rows[] = {
      {__LINE__, "T: std::error::Error + 'static", "T: std::error::Error + 'static"},
      {__LINE__, "Self: ::core::fmt::Debug + ::core::fmt::Display",
       "Self: ::core::fmt::Debug + ::core::fmt::Display"},
      {__LINE__, "for<'a> &'a T: Clone", "for<'a> Ref('a T): Clone"},
      {__LINE__, "'a: 'b + 'c", "'a: 'b + 'c"},
      {__LINE__, "Vec<T>:", "Vec<T>:"},
      {__LINE__, "T: ?Sized +", "T: ?Sized +"},
      {__LINE__, "T::Item = u8", "T::Item = u8"},
      {__LINE__, "T::method(..): Send", "T::method(): Send"},
      {__LINE__, "T: Clone,", "unexpected token @ 1:9"},
      {__LINE__, "T", "unexpected end of input, expected `:` @ call_site"},
      {__LINE__, "'a: T", "unexpected token @ 1:5"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    Source source(row.source);
    ParseStream input = source.tree.stream();
    WherePredicate predicate;
    // The parser stops after one predicate and does not mind what follows. The second call makes
    // leftovers an error, such as the comma in `T: Clone,` at column 9.
    bool ok = parse_where_predicate(input, &predicate) && input.expect_empty();
    EXPECT_EQ(ok ? Describe(source).predicate(predicate) : source.error(), row.expected);
  }
}

// ---------------------------------------------------------------------------
// Attributes.

TEST(SyntaxAttr, Forms) {
  // Expected texts give the form, the path, the name or `-`, and then the tokens after the path. A
  // name exists when the path is one plain identifier, so `a::b` and `::a` have none. `#[a = ]` is
  // Verbatim, as no value follows the `=`.
  const Row rows[] = {
      {__LINE__, "#[source]", "Path source source"},
      {__LINE__, "#[error(\"x\", a)]", "List error error (\"x\", a)"},
      {__LINE__, "#[error[x]]", "List error error [x]"},
      {__LINE__, "#[error{x}]", "List error error { x }"},
      {__LINE__, "#[doc = r\"x\"]", "NameValue doc doc = r\"x\""},
      {__LINE__, "/// x", "NameValue doc doc = r\" x\""},
      {__LINE__, "#[a::b]", "Path a::b -"},
      {__LINE__, "#[::a]", "Path ::a -"},
      {__LINE__, "#[r#type]", "Path r#type r#type"},
      {__LINE__, "#[unsafe(no_mangle)]", "List unsafe unsafe (no_mangle)"},
      {__LINE__, "#[a b]", "Verbatim a a b"},
      {__LINE__, "#[a = ]", "Verbatim a a ="},
      {__LINE__, "#[a() x]", "Verbatim a a () x"},
  };
  // Indexed with the numeric value of the form, so the order must match the enumerators.
  static constexpr const char* kForms[] = {"Path", "List", "NameValue", "Verbatim"};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    Source source(row.source);
    ParseStream input = source.tree.stream();
    AttributeList attrs;
    ASSERT_TRUE(parse_outer_attributes(input, &attrs)) << source.error();
    ASSERT_EQ(attrs.count, 1u);
    EXPECT_TRUE(input.is_empty());
    const Attribute& attr = source.tree.attributes[attrs.first];
    EXPECT_EQ(attr.tokens.first, 0u);
    // The buffer holds one more token after the attribute, so the attribute's end is the size less
    // one and not the size.
    EXPECT_EQ(attr.tokens.end, source.buffer.size - 1);
    Describe describe(source);
    // `name` is a token index, and the range of one token goes through text() so that `r#type`
    // keeps its prefix.
    std::string name = attr.name == kNone ? "-" : describe.text(attr.name, attr.name + 1);
    std::string got = std::string(kForms[static_cast<int>(attr.form)]) + " " +
                      describe.text(attr.path.first, attr.path.end) + " " + name;
    // `value` is the first token after the path: the `(` of a list, the `=` of a name and value,
    // or the stray `b` in `#[a b]`. A bare path has none.
    if (attr.value != kNone) {
      // From the value to the end of the attribute's brackets.
      got += " " + describe.text(attr.value, attr.tokens.end - 1);
    }
    EXPECT_EQ(got, row.expected);
  }
}

TEST(SyntaxAttr, PathIsIdent) {
  struct IdentRow {
    int line;
    std::string_view path;
    std::string_view ident;
    bool expected;
  };
  // The match needs one segment with no leading `::`, no qualifier and no arguments, not even an
  // empty `<>`. The raw prefix counts: `r#error` matches `r#error` but not `error`.
  const IdentRow rows[] = {
      {__LINE__, "error", "error", true},     {__LINE__, "error", "source", false},
      {__LINE__, "::error", "error", false},  {__LINE__, "error::x", "error", false},
      {__LINE__, "error<>", "error", false},  {__LINE__, "r#error", "error", false},
      {__LINE__, "r#error", "r#error", true}, {__LINE__, "<T>::error", "error", false},
  };
  for (const IdentRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.path);
    Source source(row.path);
    ParseStream input = source.tree.stream();
    // Filled in by parse_type. The assertion on the next line ends the test before an unset index
    // could be used.
    std::uint32_t type;
    // The path is read as a type because that grammar also takes `error<>` and `<T>::error`, which
    // the query must refuse.
    ASSERT_TRUE(parse_type(input, &type)) << source.error();
    const Type& ty = source.tree.types[type];
    ASSERT_EQ(ty.kind, TypeKind::Path);
    EXPECT_EQ(source.tree.path_is_ident(source.tree.paths[ty.path], test::view(row.ident)),
              row.expected);
  }
}

// ---------------------------------------------------------------------------
// The shapes file: every item parses whole.

// The items of a file in which each item starts with `#[derive(`.
std::vector<TokenStream> split_items(const TokenStream& file) {
  std::vector<TokenStream> items;
  for (std::size_t i = 0; i < file.size(); ++i) {
    // Looks one token ahead for the bracket group. At the last token there is nothing to look at,
    // and the null pointer makes the test below fail.
    const Group* attr = i + 1 < file.size() ? file[i + 1].group() : nullptr;
    bool derive = file[i].is_punct('#') && attr && attr->delimiter() == Delimiter::Bracket &&
                  !attr->stream().empty() && attr->stream().front().is_ident("derive");
    // Just the top level of the file is searched, so an attribute inside a body does not split an
    // item. An item must carry a single derive attribute, since a second one would start a new
    // item.
    if (derive) {
      items.emplace_back();
      // Skips the bracket group, and the loop's own increment then moves on from it, so neither
      // the `#` nor the group reaches the item.
      ++i;  // the derive attribute itself is not part of the derive's input
      continue;
    }
    // Tokens in front of the first derive attribute belong to no item and are dropped.
    if (!items.empty()) items.back().push(file[i]);
  }
  return items;
}

TEST(SyntaxShapes, EveryItemOfTheShapesFileParses) {
  // The path of the shapes file comes from a macro that has to be defined when the test is built.
  std::ifstream file(QUENIX_SHAPES_RS);
  ASSERT_TRUE(file) << "missing " << QUENIX_SHAPES_RS;
  std::stringstream text;
  text << file.rdbuf();
  Lexed lexed = test::lex_or_die(text.str());
  std::vector<TokenStream> items = split_items(lexed.stream);
  // Guards the loop below: if the file were split into nothing, the loop would check nothing and
  // the test would pass.
  EXPECT_GE(items.size(), 45u);
  for (const TokenStream& item : items) {
    // The tokens keep the span ids from lexing the whole file. Each source therefore gets a copy
    // of the file's positions with an empty stream, and its errors point into the file.
    Lexed positions{{}, lexed.positions};
    Source source(item, std::move(positions));
    std::string name = item.empty() ? "?" : test::span_label(lexed, item[0].span());
    DeriveInput parsed;
    // Fatal, so the test ends at the first item that does not parse. The comparison after it needs
    // a parsed item.
    ASSERT_TRUE(parse_derive_input(source.tree, &parsed))
        << "item at " << name << ": " << source.error();
    // An item's recorded range must cover all of its tokens, so a parser that stopped early
    // without an error is caught here.
    EXPECT_TRUE(test::same_tokens(source.stream(source.tree.range(parsed.tokens)), item))
        << "item at " << name;
  }
}

}  // namespace
}  // namespace quenix::syntax
