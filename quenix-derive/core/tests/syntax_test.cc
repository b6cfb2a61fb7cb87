// The syntax layer's grammar: derive inputs, types, paths, generics and
// where clauses parse, print back to the tokens they came from, and reject
// what rustc rejects with the error at the right token.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quenix/print.h"
#include "quenix/syntax/tree.h"
#include "support.h"

namespace quenix::syntax {
namespace {

using test::lex_or_die;
using test::same_tokens;
using test::span_label;

// ---------------------------------------------------------------------------
// Summaries: one line that shows the structure a parse found.

std::string describe(const Type& ty);

std::string describe_arguments(const PathArguments& args) {
  std::string out;
  switch (args.kind) {
    case PathArguments::Kind::None: return out;
    case PathArguments::Kind::AngleBracketed: {
      out += args.turbofish ? "::<" : "<";
      bool first = true;
      for (const auto& pair : args.args.pairs) {
        if (!first) out += ", ";
        first = false;
        const GenericArgument& arg = pair.value;
        switch (arg.kind) {
          case GenericArgument::Kind::Lifetime: out += to_text(arg.tokens); break;
          case GenericArgument::Kind::Type: out += describe(**arg.type); break;
          case GenericArgument::Kind::Const: out += "const " + to_text(arg.tokens); break;
          case GenericArgument::Kind::AssocType:
            out += arg.ident.to_string() + " = " + describe(**arg.type);
            break;
          case GenericArgument::Kind::AssocConst: out += "const " + to_text(arg.tokens); break;
          case GenericArgument::Kind::Constraint:
            out += arg.ident.to_string() + " bound " + to_text(arg.tokens);
            break;
        }
      }
      return out + ">";
    }
    case PathArguments::Kind::Parenthesized: {
      out += "(";
      for (std::size_t i = 0; i < args.inputs.size(); ++i) {
        if (i > 0) out += ", ";
        out += describe(args.inputs[i]);
      }
      out += ")";
      if (args.output) out += " -> " + describe(**args.output);
      return out;
    }
  }
  return out;
}

std::string describe_segments(const Path& path, std::size_t from) {
  std::string out;
  for (std::size_t i = from; i < path.segments.size(); ++i) {
    if (i > from) out += "::";
    const PathSegment& segment = path.segments.pairs[i].value;
    out += segment.ident.to_string() + describe_arguments(segment.arguments);
  }
  return out;
}

std::string describe_path(const std::optional<QSelf>& qself, const Path& path) {
  if (qself) {
    std::string out = "<" + describe(*qself->ty);
    if (qself->position > 0) {
      Path trait = path;
      trait.segments.pairs.resize(qself->position);
      out += " as " + std::string(path.leading_colon ? "::" : "") + describe_segments(trait, 0);
    }
    return out + ">::" + describe_segments(path, qself->position);
  }
  return (path.leading_colon ? "::" : "") + describe_segments(path, 0);
}

std::string describe_bounds(const Punctuated<TypeParamBound>& bounds) {
  std::string out;
  for (const auto& pair : bounds.pairs) {
    if (!out.empty()) out += " + ";
    const TypeParamBound& bound = pair.value;
    switch (bound.kind) {
      case TypeParamBound::Kind::Trait:
        out += "trait " + describe_path(std::nullopt, *bound.path);
        break;
      case TypeParamBound::Kind::Lifetime: out += to_text(bound.tokens); break;
      case TypeParamBound::Kind::PreciseCapture: out += "capture"; break;
      case TypeParamBound::Kind::Verbatim:
        out += "verbatim " + describe_path(std::nullopt, *bound.path);
        break;
    }
  }
  if (bounds.trailing_punct()) out += " +";
  return out;
}

std::string describe_elems(const Type& ty) {
  std::string out;
  for (std::size_t i = 0; i < ty.elems.size(); ++i) {
    if (i > 0) out += ", ";
    out += describe(ty.elems[i]);
  }
  return out;
}

std::string describe(const Type& ty) {
  switch (ty.kind) {
    case Type::Kind::Array: return "Array(" + describe_elems(ty) + ")";
    case Type::Kind::BareFn: return "BareFn";
    case Type::Kind::Group: return "Group(" + describe_elems(ty) + ")";
    case Type::Kind::ImplTrait: return "Impl(" + describe_bounds(ty.bounds) + ")";
    case Type::Kind::Infer: return "Infer";
    case Type::Kind::Macro: return "Macro(" + describe_path(std::nullopt, ty.path) + ")";
    case Type::Kind::Never: return "Never";
    case Type::Kind::Paren: return "Paren(" + describe_elems(ty) + ")";
    case Type::Kind::Path: return describe_path(ty.qself, ty.path);
    case Type::Kind::Ptr: return "Ptr(" + describe_elems(ty) + ")";
    case Type::Kind::Reference: {
      std::string lifetime = ty.lifetime ? to_text(ty.lifetime->tokens()) + " " : "";
      return "Ref(" + lifetime + describe_elems(ty) + ")";
    }
    case Type::Kind::Slice: return "Slice(" + describe_elems(ty) + ")";
    case Type::Kind::TraitObject: return "Object(" + describe_bounds(ty.bounds) + ")";
    case Type::Kind::Tuple: return "Tuple(" + describe_elems(ty) + ")";
    case Type::Kind::Verbatim: return "Verbatim";
  }
  return "?";
}

std::string describe_fields(const Fields& fields) {
  switch (fields.kind) {
    case Fields::Kind::Unit: return "";
    case Fields::Kind::Unnamed: return "(" + std::to_string(fields.fields.size()) + ")";
    case Fields::Kind::Named: {
      std::string out = "{";
      for (std::size_t i = 0; i < fields.fields.size(); ++i) {
        out += (i > 0 ? ", " : "") + fields.fields[i].ident->to_string();
      }
      return out + "}";
    }
  }
  return "?";
}

// `struct S{a, b}`, `struct S(2)`, `enum E{A, B(1) = 3}`, plus ` where N`
// (`N,` with a trailing comma) when the item has a where clause.
// Discriminants show as test::summary writes tokens.
std::string describe(const DeriveInput& item) {
  static constexpr const char* kKinds[] = {"struct", "enum", "union"};
  std::string out = kKinds[static_cast<int>(item.kind)];
  out += " " + item.ident.to_string();
  if (item.kind == DeriveInput::Kind::Enum) {
    out += "{";
    for (std::size_t i = 0; i < item.variants.size(); ++i) {
      const Variant& variant = item.variants[i];
      out += (i > 0 ? ", " : "") + variant.ident.to_string() + describe_fields(variant.fields);
      if (!variant.discriminant.empty()) out += " " + test::summary(variant.discriminant);
    }
    out += "}";
  } else {
    out += describe_fields(item.fields);
  }
  if (const auto& clause = item.generics.where_clause) {
    out += " where " + std::to_string(clause->predicates.size());
    if (clause->predicates.trailing_punct()) out += ",";
  }
  return out;
}

// Each token with its position: `<@1:9 '@1:13 a@1:14 ,@call_site`.
std::string spans(const TokenStream& tokens, const Lexed& lexed) {
  std::string out;
  for (const TokenTree& tree : tokens) {
    if (!out.empty()) out += ' ';
    out += test::summary(TokenStream{tree}) + "@" + span_label(lexed, tree.span());
  }
  return out;
}

std::string describe(const Lexed& lexed, const Error& error) {
  std::string out = error.message() + " @ " + span_label(lexed, error.start());
  if (error.end() != error.start()) out += ".." + span_label(lexed, error.end());
  return out;
}

struct Row {
  int line;
  std::string_view source;
  std::string_view expected;
};

// ---------------------------------------------------------------------------
// Items.

// Parses `source` as a derive input: its summary, after checking that the
// item's tokens are exactly the input's; or the error.
std::string parse_item(std::string_view source) {
  Lexed lexed = lex_or_die(source);
  auto item = parse_derive_input(lexed.stream);
  if (!item) return describe(lexed, item.error());
  EXPECT_TRUE(same_tokens(item->tokens, lexed.stream)) << to_text(item->tokens);
  for (const Field& field : item->fields.fields) {
    EXPECT_FALSE(field.tokens.empty());
  }
  return describe(*item);
}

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
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(parse_item(row.source), row.expected);
  }
}

TEST(SyntaxItem, MembersAndDiscriminantTokens) {
  Lexed lexed =
      lex_or_die("enum E { A { #[source] x: Vec<u8> = vec![], pub y: u8 }, B = X::<1, 2> }");
  auto item = parse_derive_input(lexed.stream);
  ASSERT_TRUE(item) << item.error().message();
  const Variant& a = item->variants[0];
  ASSERT_EQ(a.fields.fields.size(), 2u);
  const Field& x = a.fields.fields[0];
  EXPECT_EQ(x.attrs.size(), 1u);
  EXPECT_EQ(x.vis.kind, Visibility::Kind::Inherited);
  EXPECT_EQ(to_text(x.ty.tokens), "Vec<u8>");
  EXPECT_TRUE(same_tokens(x.tokens, test::tokens_or_die("#[source] x: Vec<u8> = vec![]")));
  EXPECT_EQ(span_label(lexed, x.ident->span()), "1:24");
  EXPECT_EQ(a.fields.fields[1].vis.kind, Visibility::Kind::Public);
  const Variant& b = item->variants[1];
  EXPECT_TRUE(same_tokens(b.discriminant, test::tokens_or_die("= X::<1, 2>")));
  EXPECT_EQ(span_label(lexed, first_span(b.discriminant)), "1:60");
  EXPECT_TRUE(same_tokens(b.tokens, test::tokens_or_die("B = X::<1, 2>")));
}

TEST(SyntaxItem, Errors) {
  // 300 references in a row: the parentheses are the first level, so the
  // 256th `&` is the 257th, one too deep.
  const std::string deep = "struct S(" + std::string(300, '&') + "u8);";
  const std::string too_deep = std::string(kTooDeep) + " @ 1:265";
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
      {__LINE__, "union U(u8);", "expected curly braces @ 1:8"},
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
std::string parse_field_type(std::string_view source) {
  std::string item = "struct S(" + std::string(source) + ");";
  Lexed lexed = lex_or_die(item);
  auto parsed = parse_derive_input(lexed.stream);
  if (!parsed) return describe(lexed, parsed.error());
  if (parsed->fields.fields.size() != 1) return "not one field";
  const Type& ty = parsed->fields.fields[0].ty;
  Lexed alone = lex_or_die(source);
  EXPECT_TRUE(same_tokens(ty.tokens, alone.stream)) << to_text(ty.tokens);
  return describe(ty);
}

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
      {__LINE__, "fn(u8, ...) -> !", "BareFn"},
      {__LINE__, "unsafe extern \"C\" fn(x: u8, args: ...)", "BareFn"},
      {__LINE__, "for<'a> fn(&'a u8) -> &'a u8", "BareFn"},
      {__LINE__, "extern fn(_: u8, #[attr] mut y: u8, &z: &u8)", "BareFn"},
      {__LINE__, "safe fn()", "BareFn"},
      {__LINE__, "dyn Error + Send + Sync + 'static",
       "Object(trait Error + trait Send + trait Sync + 'static)"},
      {__LINE__, "Box<dyn for<'a> Fn(&'a u8) + Send>",
       "Box<Object(trait Fn(Ref('a u8)) + trait Send)>"},
      {__LINE__, "Box<dyn Fn() -> u8 + Send>", "Box<Object(trait Fn() -> u8 + trait Send)>"},
      {__LINE__, "Box<dyn ::std::error::Error>", "Box<Object(trait ::std::error::Error)>"},
      {__LINE__, "Box<dyn Error +>", "Box<Object(trait Error +)>"},
      // Bare trait objects (the 2015 spelling): the parser takes them.
      {__LINE__, "Trait + Send", "Object(trait Trait + trait Send)"},
      {__LINE__, "Box<Error + Send>", "Box<Object(trait Error + trait Send)>"},
      {__LINE__, "Box<(Trait) + Send>", "Box<Object(trait Trait + trait Send)>"},
      {__LINE__, "Box<'a + Trait>", "Box<Object('a + trait Trait)>"},
      {__LINE__, "&'a ('a + Trait)", "Ref('a Paren(Object('a + trait Trait)))"},
      {__LINE__, "Box<?Sized>", "Box<Object(trait Sized)>"},
      {__LINE__, "Box<for<'a> Fn(&'a u8)>", "Box<Object(trait Fn(Ref('a u8)))>"},
      {__LINE__, "impl Fn() -> u8", "Impl(trait Fn() -> u8)"},
      {__LINE__, "impl Clone + Send", "Impl(trait Clone + trait Send)"},
      {__LINE__, "impl Sized + use<'a, T, Self>", "Impl(trait Sized + capture)"},
      {__LINE__, "Box<dyn ~const Clone + async Fn() + !Send + [const] Copy>",
       "Box<Object(verbatim Clone + verbatim Fn() + verbatim Send + verbatim Copy)>"},
      {__LINE__, "Box<dyn (Trait) + (?Sized) + (for<'a> Fn(&'a u8)) + 'a>",
       "Box<Object(trait Trait + trait Sized + trait Fn(Ref('a u8)) + 'a)>"},
      {__LINE__, "m!(…)", "Macro(m)"},
      {__LINE__, "a::b![x, y]", "Macro(a::b)"},
      {__LINE__, "c! { z }", "Macro(c)"},
      {__LINE__, "typeof(1 + 2)", "Verbatim"},
      {__LINE__, "unsafe<'a> &'a u8", "Verbatim"},
      {__LINE__, "<T as Trait<'a>>::Assoc<U>", "<T as Trait<'a>>::Assoc<U>"},
      {__LINE__, "<T>::X", "<T>::X"},
      {__LINE__, "<[u8]>::X", "<Slice(u8)>::X"},
      {__LINE__, "<<A as B>::C as ::D>::E", "<<A as B>::C as ::D>::E"},
      {__LINE__, "Option<Box<dyn Error>>", "Option<Box<Object(trait Error)>>"},
      {__LINE__, "Foo<'static, T, 3, { N }, -1, 'c', true, Item = u8, Assoc<'a>: Bound>",
       "Foo<'static, T, const 3, const { N }, const -1, const 'c', const true, Item = u8, "
       "Assoc bound Assoc<'a>: Bound>"},
      {__LINE__, "Foo<N = 3, M = { 4 }, Item(u8): Send, X: , T = Vec<u8>>",
       "Foo<const N = 3, const M = { 4 }, Item bound Item(u8): Send, X bound X:, T = Vec<u8>>"},
      {__LINE__, "Foo<!, _, (), [u8; 3], &u8, impl A, Vec<Vec<u8>>>",
       "Foo<Never, Infer, Tuple(), Array(u8), Ref(u8), Impl(trait A), Vec<Vec<u8>>>"},
      {__LINE__, "Foo<>", "Foo<>"},
      {__LINE__, "Vec::<u8>", "Vec::<u8>"},
      {__LINE__, "Fn::(u8)", "Fn(u8)"},
      {__LINE__, "Box<Fn(u8,) -> u8 + Send>", "Box<Object(trait Fn(u8) -> u8 + trait Send)>"},
      {__LINE__, "Vec<<T as Trait>::Item>", "Vec<<T as Trait>::Item>"},
      {__LINE__, "dyn", "dyn"},
      {__LINE__, "Box<dyn>", "Box<dyn>"},
      {__LINE__, "dyn::Foo", "Object(trait ::Foo)"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(parse_field_type(row.source), row.expected);
  }
}

// Replaces each `__none(…)` by an invisible group around the tokens inside,
// as the fragments of a macro (`$t:ty`, `$vis`, `$lt`, `$e`) arrive.
TokenStream invisible(const TokenStream& tokens) {
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const Group* next = i + 1 < tokens.size() ? tokens[i + 1].group() : nullptr;
    if (tokens[i].is_ident("__none") && next && next->delimiter() == Delimiter::Parenthesis) {
      out.push(Group(Delimiter::None, invisible(next->stream())));
      ++i;
    } else if (const Group* group = tokens[i].group()) {
      out.push(Group(group->delimiter(), invisible(group->stream()), group->span(),
                     group->span_open(), group->span_close()));
    } else {
      out.push(tokens[i]);
    }
  }
  return out;
}

// Items with invisible groups: the item's summary and each field's type.
TEST(SyntaxItem, InvisibleGroups) {
  const Row rows[] = {
      {__LINE__, "__none() struct S(__none() u8, __none(pub) __none(Vec<u8>));",
       "struct S(2): u8; Group(Vec<u8>)"},
      {__LINE__,
       "__none(pub(crate)) struct S<__none('a)>(&__none('a) __none((u8))) where "
       "__none(Vec<u8>): __none('a);",
       "struct S(1) where 1: Ref('a Group(Paren(u8)))"},
      {__LINE__, "struct S<T: __none(std::clone::Clone) + Send>(Box<__none(dyn A + B)>, T);",
       "struct S(2): Box<Group(Object(trait A + trait B))>; T"},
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
    Lexed lexed = lex_or_die(row.source);
    TokenStream tokens = invisible(lexed.stream);
    auto item = parse_derive_input(tokens);
    std::string got;
    if (!item) {
      got = describe(lexed, item.error());
    } else {
      EXPECT_TRUE(same_tokens(item->tokens, tokens));
      got = describe(*item);
      for (std::size_t i = 0; i < item->fields.fields.size(); ++i) {
        got += (i == 0 ? ": " : "; ") + describe(item->fields.fields[i].ty);
      }
    }
    EXPECT_EQ(got, row.expected);
  }
}

// The queries that the expression scanner makes: each consumes a prefix and
// leaves the rest.
TEST(SyntaxType, ScannerQueries) {
  enum class Query { ExprPath, Turbofish, TypeWithoutPlus };
  struct QueryRow {
    int line;
    Query query;
    std::string_view source;
    std::string_view expected;  // consumed | left (as test::summary), or the error
  };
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
    Lexed lexed = lex_or_die(row.source);
    TokenBuffer buffer(lexed.stream);
    ParseStream input(buffer.begin(), Span::call_site());
    Status parsed;
    switch (row.query) {
      case Query::ExprPath:
        if (auto path = parse_expr_path(input); !path) parsed = path.error();
        break;
      case Query::Turbofish:
        if (auto args = parse_turbofish(input); !args) parsed = args.error();
        break;
      case Query::TypeWithoutPlus:
        if (auto ty = parse_type_without_plus(input); !ty) parsed = ty.error();
        break;
    }
    std::string got;
    if (!parsed) {
      got = describe(lexed, parsed.error());
    } else {
      Cursor end = input.cursor();
      TokenStream rest;
      while (auto tree = input.parse_token_tree()) rest.push(*tree);
      got = test::summary(buffer.begin().tokens_until(end)) + " |";
      if (!rest.empty()) got += " " + test::summary(rest);
    }
    EXPECT_EQ(got, row.expected);
  }
}

// ---------------------------------------------------------------------------
// Nesting.

// Past the nesting limit the answer is an error, whatever the construct.
TEST(SyntaxNesting, DeepInputsAreRejected) {
  struct DeepRow {
    int line;
    int depth;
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
  };
  for (const DeepRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.open);
    std::string source = "struct S(";
    for (int i = 0; i < row.depth; ++i) source += row.open;
    source += "u8";
    for (int i = 0; i < row.depth; ++i) source += row.close;
    source += ");";
    Lexed lexed = lex_or_die(source);
    auto parsed = parse_derive_input(lexed.stream);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message(), kTooDeep);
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
  const LevelRow rows[] = {
      {__LINE__, "Option<", ">"},     {__LINE__, "&", ""},
      {__LINE__, "[", "; 1]"},        {__LINE__, "(", ",)"},
      {__LINE__, "for<'a> fn(", ")"}, {__LINE__, "dyn Fn(", ")"},
      {__LINE__, "<", " as T>::X"},
  };
  for (const LevelRow& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.open);
    for (std::uint32_t levels : {kMaxNesting - 1, kMaxNesting}) {
      std::string source = "struct S(";
      for (std::uint32_t i = 0; i < levels; ++i) source += row.open;
      source += "u8";
      for (std::uint32_t i = 0; i < levels; ++i) source += row.close;
      source += ");";
      // Groups alone are refused by the lexer already.
      auto lexed = lex(source);
      if (!lexed) {
        EXPECT_EQ(levels, kMaxNesting);
        EXPECT_EQ(lexed.error().message, kTooDeep);
        continue;
      }
      auto parsed = parse_derive_input(lexed->stream);
      if (levels < kMaxNesting) {
        EXPECT_TRUE(parsed) << parsed.error().message();
      } else {
        ASSERT_FALSE(parsed);
        EXPECT_EQ(parsed.error().message(), kTooDeep);
      }
    }
  }
}

// Groups nest past what the lexer takes only when built by hand.
TEST(SyntaxNesting, DeepGroups) {
  for (Delimiter delimiter : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::None}) {
    TokenStream ty{Ident("u8", Span::call_site())};
    for (int i = 0; i < 1000; ++i) ty = TokenStream{Group(delimiter, ty)};
    TokenStream item = test::tokens_or_die("struct S();");
    item = TokenStream{item[0], item[1], Group(Delimiter::Parenthesis, ty), item[3]};
    auto parsed = parse_derive_input(item);
    ASSERT_FALSE(parsed);
    EXPECT_EQ(parsed.error().message(), kTooDeep);
  }
}

// Just inside the limit a deep type still parses, copies and prints.
TEST(SyntaxNesting, ModerateDepthParses) {
  std::string source = "struct S(";
  for (int i = 0; i < 60; ++i) source += "Box<";
  source += "u8";
  for (int i = 0; i < 60; ++i) source += ">";
  source += ");";
  Lexed lexed = lex_or_die(source);
  auto parsed = parse_derive_input(lexed.stream);
  ASSERT_TRUE(parsed) << parsed.error().message();
  DeriveInput copy = *parsed;
  EXPECT_TRUE(same_tokens(copy.tokens, lexed.stream));
}

// ---------------------------------------------------------------------------
// Generics.

// `impl_generics | ty_generics | where_clause` of an item.
std::string split(std::string_view source) {
  Lexed lexed = lex_or_die(source);
  auto item = parse_derive_input(lexed.stream);
  if (!item) return describe(lexed, item.error());
  Generics::Split pieces = item->generics.split_for_impl();
  return to_text(pieces.impl_generics) + " | " + to_text(pieces.ty_generics) + " | " +
         to_text(pieces.where_clause);
}

TEST(SyntaxGenerics, SplitForImpl) {
  const Row rows[] = {
      {__LINE__, "struct S;", " |  | "},
      {__LINE__, "struct S<>;", " |  | "},
      {__LINE__, "struct S<'a, T: Clone = u8> where T: Send;",
       "<'a, T: Clone> | <'a, T> | where T: Send"},
      {__LINE__, "struct S<T, 'a>(&'a T);", "<'a, T> | <'a, T> | "},
      {__LINE__, "struct S<T, 'a, const N: usize = 3, 'b: 'a,>(T);",
       "<'a, 'b: 'a, T, const N: usize> | <'a, 'b, T, N> | "},
      {__LINE__, "struct S<'a, 'b: 'a, T: ?Sized + 'a, const N: usize = 3>(T);",
       "<'a, 'b: 'a, T: ?Sized + 'a, const N: usize> | <'a, 'b, T, N> | "},
      {__LINE__, "struct S<#[cfg_attr(x, y)] T: Default = Vec<u8>>(T);",
       "< #[cfg_attr(x, y)] T: Default> | <T> | "},
      {__LINE__, "struct S<T> where { t: T }", "<T> | <T> | "},
      {__LINE__, "struct S<T> where T: X, { t: T }", "<T> | <T> | where T: X,"},
      {__LINE__, "struct S<T:>(T);", "<T:> | <T> | "},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    EXPECT_EQ(split(row.source), row.expected);
  }
}

// The pieces keep the user's spans: the brackets, the parameters, the comma
// after a parameter that keeps its place.
TEST(SyntaxGenerics, SplitKeepsSpans) {
  Lexed lexed = lex_or_die("struct S<T, 'a: 'b, 'b>(T) where T: 'a;");
  auto item = parse_derive_input(lexed.stream);
  ASSERT_TRUE(item);
  Generics::Split pieces = item->generics.split_for_impl();
  EXPECT_EQ(spans(pieces.impl_generics, lexed),
            "<@1:9 '@1:13 a@1:14 :@1:15 '@1:17 b@1:18 ,@1:19 '@1:21 b@1:22 ,@call_site T@1:10 "
            ">@1:23");
  EXPECT_EQ(spans(pieces.ty_generics, lexed),
            "<@1:9 '@1:13 a@1:14 ,@1:19 '@1:21 b@1:22 ,@call_site T@1:10 >@1:23");
  EXPECT_EQ(spans(pieces.where_clause, lexed), "where@1:28 T@1:34 :@1:35 '@1:37 a@1:38");
  const GenericParam& t = item->generics.params.pairs[0].value;
  EXPECT_EQ(to_text(t.as_argument()), "T");
  EXPECT_TRUE(item->generics.has_type_params());
}

TEST(SyntaxGenerics, Params) {
  Lexed lexed = lex_or_die("struct S<'a: 'b + 'c, T: Clone + 'a = u8, const N: usize = { 3 }>(T);");
  auto item = parse_derive_input(lexed.stream);
  ASSERT_TRUE(item) << item.error().message();
  const auto& params = item->generics.params.pairs;
  ASSERT_EQ(params.size(), 3u);
  EXPECT_EQ(params[0].value.kind, GenericParam::Kind::Lifetime);
  EXPECT_EQ(describe_bounds(params[0].value.bounds), "'b + 'c");
  EXPECT_EQ(params[1].value.kind, GenericParam::Kind::Type);
  EXPECT_EQ(describe_bounds(params[1].value.bounds), "trait Clone + 'a");
  EXPECT_EQ(to_text(params[1].value.default_value), "= u8");
  EXPECT_EQ(to_text(params[1].value.without_default()), "T: Clone + 'a");
  EXPECT_EQ(params[2].value.kind, GenericParam::Kind::Const);
  EXPECT_EQ(describe(*params[2].value.const_ty), "usize");
  EXPECT_EQ(to_text(params[2].value.without_default()), "const N: usize");
  EXPECT_EQ(to_text(item->generics.tokens()),
            "<'a: 'b + 'c, T: Clone + 'a = u8, const N: usize = { 3 }>");

  Lexed lifetimes = lex_or_die("struct S<'a, const N: u8>(&'a u8);");
  auto only_lifetimes = parse_derive_input(lifetimes.stream);
  ASSERT_TRUE(only_lifetimes);
  EXPECT_FALSE(only_lifetimes->generics.has_type_params());
}

// Predicates built by bound inference are parsed from tokens.
TEST(SyntaxGenerics, WherePredicateFromTokens) {
  const Row rows[] = {
      {__LINE__, "T: std::error::Error + 'static", "T: trait std::error::Error + 'static"},
      {__LINE__, "Self: ::core::fmt::Debug + ::core::fmt::Display",
       "Self: trait ::core::fmt::Debug + trait ::core::fmt::Display"},
      {__LINE__, "for<'a> &'a T: Clone", "Ref('a T): trait Clone"},
      {__LINE__, "'a: 'b + 'c", "'a: 'b + 'c"},
      {__LINE__, "Vec<T>:", "Vec<T>: "},
      {__LINE__, "T: Clone,", "unexpected token @ 1:9"},
      {__LINE__, "T", "unexpected end of input, expected `:` @ call_site"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    Lexed lexed = lex_or_die(row.source);
    auto predicate = parse_where_predicate(lexed.stream);
    std::string got;
    if (!predicate) {
      got = describe(lexed, predicate.error());
    } else {
      got = predicate->bounded_ty ? describe(*predicate->bounded_ty)
                                  : to_text(predicate->lifetime->tokens());
      got += ": " + describe_bounds(predicate->bounds);
      EXPECT_TRUE(same_tokens(predicate->tokens, lexed.stream));
    }
    EXPECT_EQ(got, row.expected);
  }
}

// ---------------------------------------------------------------------------
// Attributes.

TEST(SyntaxAttr, Forms) {
  const Row rows[] = {
      {__LINE__, "#[source]", "Path source | ok"},
      {__LINE__, "#[error(\"x\", a)]",
       "List error (\"x\", a) | unexpected token in attribute @ 1:8"},
      {__LINE__, "#[error[x]]", "List error [x] | unexpected token in attribute @ 1:8"},
      {__LINE__, "#[doc = r\"x\"]", "NameValue doc r\"x\" | unexpected token in attribute @ 1:7"},
      {__LINE__, "/// x", "NameValue doc r\" x\" | unexpected token in attribute @ 1:1"},
      {__LINE__, "#[a::b]", "Path a::b | ok"},
      {__LINE__, "#[::a]", "Path ::a | ok"},
      {__LINE__, "#[unsafe(no_mangle)]",
       "List unsafe (no_mangle) | unexpected token in attribute @ 1:9"},
      {__LINE__, "#[a b]", "Verbatim a b | unexpected token in attribute @ 1:5"},
      {__LINE__, "#[a = ]", "Verbatim a = | unexpected token in attribute @ 1:5"},
      {__LINE__, "#[a() x]", "Verbatim a () x | unexpected token in attribute @ 1:4"},
  };
  static constexpr const char* kForms[] = {"Path", "List", "NameValue", "Verbatim"};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.source);
    Lexed lexed = lex_or_die(row.source);
    TokenBuffer buffer(lexed.stream);
    ParseStream input(buffer.begin(), Span::call_site());
    auto attrs = parse_outer_attributes(input);
    ASSERT_TRUE(attrs) << attrs.error().message();
    ASSERT_EQ(attrs->size(), 1u);
    const Attribute& attr = attrs->front();
    EXPECT_TRUE(same_tokens(attr.tokens, lexed.stream));
    std::string got =
        std::string(kForms[static_cast<int>(attr.form)]) + " " + to_text(attr.path.tokens);
    if (attr.list) got += " " + to_text(TokenTree(*attr.list));
    if (!attr.value.empty()) got += " " + to_text(attr.value);
    Status bare = attr.require_path_only();
    got += " | " + (bare ? std::string("ok") : describe(lexed, bare.error()));
    EXPECT_EQ(got, row.expected);
  }
}

TEST(SyntaxAttr, PathIsIdent) {
  auto path_of = [](std::string_view source) {
    Lexed lexed = lex_or_die(source);
    TokenBuffer buffer(lexed.stream);
    ParseStream input(buffer.begin(), Span::call_site());
    return *parse_type_path(input);
  };
  EXPECT_TRUE(path_of("error").is_ident("error"));
  EXPECT_FALSE(path_of("error").is_ident("source"));
  EXPECT_FALSE(path_of("::error").is_ident("error"));
  EXPECT_FALSE(path_of("error::x").is_ident("error"));
  EXPECT_FALSE(path_of("error<>").is_ident("error"));
  EXPECT_FALSE(path_of("r#error").is_ident("error"));
  EXPECT_TRUE(path_of("r#error").is_ident("r#error"));
}

// ---------------------------------------------------------------------------
// The shapes file: every item parses and prints back.

// The items of a file in which each item starts with `#[derive(`.
std::vector<TokenStream> split_items(const TokenStream& file) {
  std::vector<TokenStream> items;
  for (std::size_t i = 0; i < file.size(); ++i) {
    const Group* attr = i + 1 < file.size() ? file[i + 1].group() : nullptr;
    bool derive = file[i].is_punct('#') && attr && attr->delimiter() == Delimiter::Bracket &&
                  !attr->stream().empty() && attr->stream().front().is_ident("derive");
    if (derive) {
      items.emplace_back();
      ++i;  // the derive attribute itself is not part of the derive's input
      continue;
    }
    if (!items.empty()) items.back().push(file[i]);
  }
  return items;
}

TEST(SyntaxShapes, EveryItemOfTheShapesFileParses) {
  std::ifstream file(QUENIX_SHAPES_RS);
  ASSERT_TRUE(file) << "missing " << QUENIX_SHAPES_RS;
  std::stringstream text;
  text << file.rdbuf();
  Lexed lexed = lex_or_die(text.str());
  std::vector<TokenStream> items = split_items(lexed.stream);
  EXPECT_GE(items.size(), 45u);
  for (const TokenStream& item : items) {
    auto parsed = parse_derive_input(item);
    std::string name = item.empty() ? "?" : span_label(lexed, first_span(item));
    ASSERT_TRUE(parsed) << "item at " << name << ": " << describe(lexed, parsed.error());
    EXPECT_TRUE(same_tokens(parsed->tokens, item)) << "item at " << name;
  }
}

}  // namespace
}  // namespace quenix::syntax
