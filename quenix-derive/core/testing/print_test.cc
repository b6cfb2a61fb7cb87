#include "testing/print.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "testing/lex.h"
#include "testing/support.h"

namespace quenix {
namespace {

using test::summary;
using test::tokens_or_die;

// The printed text lexes back to the very same tokens.
void expect_round_trip(const TokenStream& tokens) {
  std::string text = to_text(tokens);
  auto relexed = lex(text);
  ASSERT_TRUE(relexed.ok()) << text << "\n" << relexed.error().to_string();
  EXPECT_TRUE(test::same_tokens(relexed->stream, tokens))
      << "printed: " << text << "\nwas:     " << summary(tokens)
      << "\nrelexed: " << summary(relexed->stream);
}

struct TextCase {
  int line;
  std::string_view source;
  std::string_view text;  // to_text of the lexed source
};

constexpr TextCase kTextCases[] = {
    // The shapes of generated code.
    {__LINE__,
     "impl<'a, T: Clone> std::error::Error for S<'a, T> where T: Send,\n"
     "    for<'workaround> S<'a, T>: ::core::fmt::Debug, {}",
     "impl<'a, T: Clone> std::error::Error for S<'a, T> where T: Send, for<'workaround> S<'a, "
     "T>: ::core::fmt::Debug, {}"},
    {__LINE__,
     "fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {\n"
     "    None\n}",
     "fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> { None }"},
    {__LINE__, "#[allow(unused_qualifications)]", "#[allow(unused_qualifications)]"},
    {__LINE__, "::core::write!(__formatter, \"x {a}\", a = a.as_display())",
     "::core::write!(__formatter, \"x {a}\", a = a.as_display())"},
    {__LINE__, "let Self(_0, _1) = self;", "let Self(_0, _1) = self;"},
    {__LINE__, "::core::compile_error! { \"msg\" }", "::core::compile_error! { \"msg\" }"},
    {__LINE__,
     "fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {}",
     "fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {}"},
    {__LINE__, "use quenix::__private::AsDisplay as _;", "use quenix::__private::AsDisplay as _;"},
    {__LINE__, "match self { E::A { x } => 1, E::B(_0) => 2, }",
     "match self { E::A { x } => 1, E::B(_0) => 2, }"},
    // Source whitespace plays no part.
    {__LINE__, "f ( a ,b )  [ 0 ]\n{\n}", "f(a, b)[0] {}"},
    // Jointness shows: an Alone punct before another punct keeps a space.
    {__LINE__, "&&x & &x a && b a & b &mut *x", "&&x & &x a && b a & b &mut *x"},
    {__LINE__, "x: ::a S<T>: X S<T> : X", "x: ::a S<T>: X S<T> : X"},
    {__LINE__, "a = -1; x - 1; !x a != b if !x {}", "a = -1; x - 1; !x a != b if !x {}"},
    {__LINE__, "x? ; x?; x?.y T: ?Sized", "x? ; x?; x?.y T: ?Sized"},
    // Generics versus comparisons.
    {__LINE__, "Vec<T> Option<Box<T>> a < b a > b", "Vec<T> Option<Box<T>> a < b a > b"},
    {__LINE__, "Vec::<T>::new(); x = <T as Trait>::f()", "Vec::<T>::new(); x = <T as Trait>::f()"},
    {__LINE__, "fn f<T>(x: T) -> T {} struct S<T>(T); Box<dyn Fn(A) -> B>",
     "fn f<T>(x: T) -> T {} struct S<T>(T); Box<dyn Fn(A) -> B>"},
    // Lifetimes.
    {__LINE__, "T: 'static 'a: 'b dyn A + 'static &'a mut T break 'outer;",
     "T: 'static 'a: 'b dyn A + 'static &'a mut T break 'outer;"},
    // Fields, tuple indices, numbers that a `.` could change.
    {__LINE__, "x.0.1 self.0 .1 1.foo() 1..2 1. .5", "x.0.1 self.0 .1 1.foo() 1..2 1. .5"},
    {__LINE__, "1 .0 1 .(x) 1 .", "1 .0 1 .(x) 1 ."},
    // Macro calls, attributes, doc comments.
    {__LINE__, "vec![1, 2] m!{} m! (x) macro_rules! m { () => {} }",
     "vec![1, 2] m! {} m!(x) macro_rules! m { () => {} }"},
    {__LINE__, "#![allow(x)] #[inline] /// doc\n//! inner",
     "#![allow(x)] #[inline] #[doc = r\" doc\"] # ![doc = r\" inner\"]"},
    // Words that must stay apart from what follows.
    {__LINE__, "r #x r \"x\" b 'a' a 'b \"a\" b 1 u8 r#type::r#fn $x",
     "r #x r \"x\" b 'a' a 'b \"a\" b 1 u8 r#type::r#fn $x"},
    {__LINE__, "impl ::a::B for X {} mut (a, b) if (a) {}",
     "impl ::a::B for X {} mut (a, b) if (a) {}"},
    {__LINE__, "", ""},
};

TEST(Print, Text) {
  for (const TextCase& c : kTextCases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    TokenStream tokens = tokens_or_die(c.source);
    EXPECT_EQ(to_text(tokens), c.text);
    expect_round_trip(tokens);
  }
}

// Inputs whose text must not fuse or split tokens.
// clang-format off
constexpr std::string_view kRoundTrips[] = {
    "a& &b", "a &&b", "/ / / * * /", "a/ /b", "1 . e5", "1.0 . e", "0.1 . 2", "x . 0 . 1",
    "1 .. 2", "1. .. 2", "1 ... 2", "1 ..= 2", "r # x", "r#a #b", "br #\"x\"", "c 'x'",
    "'a 'b", "'a'suffix", "\"a\"suffix x", "0x1f .0", "1e5 .0", "1_ .0", "1u8 .x",
    "a : : b", ": : :", "<< <", "- >", "= >", "# ! [x]", "# [x]", "$ x", "-1 - 1 --1",
    "'a: loop {}", "&'a T & 'a T", "for <'a> fn(& 'a T)", "(a, b,) [a;] {a;}",
    "a < b > c", "a<b<c>>d", "x as u8 < 3", "Foo<3> Foo < 3",
    "/** x */", "/// \"#\"##", "é.0 名前::x",
};
// clang-format on

TEST(Print, RoundTrip) {
  for (std::string_view source : kRoundTrips) {
    SCOPED_TRACE(source);
    TokenStream tokens = tokens_or_die(source);
    expect_round_trip(tokens);
    std::string text = to_text(tokens);
    EXPECT_EQ(to_text(tokens_or_die(text)), text) << "printing is not idempotent";
  }
}

// A run of one operator takes the role of its first punct step by step, so
// long runs print in linear time (a walk back per punct made them quadratic:
// minutes for this test) and keep their spacing.
TEST(Print, LongOperatorRuns) {
  for (char op : {'-', '&', '*', '!'}) {
    SCOPED_TRACE(testing::Message() << "operator " << op);
    const std::string run(100000, op);
    const std::string source = "x = " + run + "y; a " + run + " b";
    EXPECT_EQ(to_text(tokens_or_die(source)), source);
  }
}

// Random sequences of tokens, glued or spaced at random: every sequence that
// lexes must print to text that lexes back to the same tokens.
TEST(Print, RoundTripOfRandomTokens) {
  static constexpr std::string_view kPieces[] = {
      "a",    "r",  "b",   "c",   "e5",  "_",     "impl", "self", "Vec",      "r#type", "1",
      "0x1f", "1.", "1.5", "1e5", "1u8", "\"s\"", "'c'",  "b'x'", "r#\"x\"#", "'a",     "'r#fn",
      ".",    ":",  "&",   "*",   "/",   "#",     "!",    "<",    ">",        "-",      "=",
      "?",    "$",  ",",   ";",   "(",   ")",     "[",    "]",    "{",        "}"};
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> piece(0, std::size(kPieces) - 1);
  std::uniform_int_distribution<int> length(1, 12);
  std::bernoulli_distribution spaced(0.4);
  int lexed_count = 0;
  for (int round = 0; round < 20000; ++round) {
    std::string source;
    for (int n = length(rng); n > 0; --n) {
      source += kPieces[piece(rng)];
      if (spaced(rng)) source += ' ';
    }
    auto lexed = lex(source);
    if (!lexed) continue;
    ++lexed_count;
    SCOPED_TRACE(source);
    expect_round_trip(lexed->stream);
    if (testing::Test::HasFailure()) return;
  }
  EXPECT_GT(lexed_count, 2000);  // the generator still produces lexable text
}

Punct alone(char ch) { return Punct(ch, Spacing::Alone); }
Punct joint(char ch) { return Punct(ch, Spacing::Joint); }
Literal lit(std::string_view repr) { return Literal(Text(repr), Span()); }
Ident id(std::string_view text) { return Ident(Text(text), Span()); }

// Streams that no lexer produced: built by code, with invisible groups.
TEST(Print, BuiltStreams) {
  struct Built {
    int line;
    TokenStream tokens;
    std::string_view text;
  };
  const Built cases[] = {
      // Invisible groups print their content, spaced as if inline.
      {__LINE__, {id("a"), Group(Delimiter::None, {id("b")})}, "a b"},
      {__LINE__, {alone('&'), Group(Delimiter::None, {alone('&'), id("x")})}, "& &x"},
      {__LINE__, {Group(Delimiter::None, {Group(Delimiter::None, {})}), id("x")}, "x"},
      {__LINE__,
       {id("Vec"), joint('<'), Group(Delimiter::None, {alone('&'), id("T")}), alone('>')},
       "Vec<&T>"},
      // Gluing that would change the tokens is avoided.
      {__LINE__, {lit("1"), alone('.'), lit("0")}, "1 .0"},
      {__LINE__, {lit("1"), alone('.'), id("foo")}, "1.foo"},
      {__LINE__, {lit("1"), alone('.')}, "1 ."},
      {__LINE__, {lit("1."), alone('.'), id("x")}, "1. .x"},
      {__LINE__, {id("r"), alone('#'), id("x")}, "r #x"},
      {__LINE__, {id("a"), joint('\''), id("b")}, "a 'b"},
      {__LINE__, {alone('-'), lit("1")}, "-1"},
  };
  for (const Built& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(to_text(c.tokens), c.text);
    EXPECT_EQ(summary(tokens_or_die(to_text(c.tokens))), summary(tokens_or_die(c.text)));
  }
  // `//` or `/*` would start a comment: a Joint `/` cannot stay Joint there.
  EXPECT_EQ(to_text(TokenStream{joint('/'), alone('/')}), "/ /");
  EXPECT_EQ(to_text(TokenStream{joint('/'), alone('*')}), "/ *");
  EXPECT_EQ(to_text(TokenStream{joint('*'), alone('/')}), "*/");
  EXPECT_EQ(to_text(TokenTree(Group(Delimiter::Bracket, {id("x")}))), "[x]");
}

// A copy of `tokens` with every span at the call site.
TokenStream at_call_site(const TokenStream& tokens) {
  TokenStream out;
  for (const TokenTree& tree : tokens) {
    if (const Group* g = tree.group()) {
      out.push(Group(g->delimiter(), at_call_site(g->stream())));
    } else {
      TokenTree copy = tree;
      copy.set_span(Span::call_site());
      out.push(copy);
    }
  }
  return out;
}

TEST(Print, SpansPlayNoPartInText) {
  Lexed lexed = test::lex_or_die("S<'a> { x: (T) }");
  EXPECT_EQ(to_text(lexed.stream), to_text(at_call_site(lexed.stream)));
}

TEST(Print, WithSpans) {
  Lexed lexed = test::lex_or_die("a (b)\n  'c 1");
  TokenStream tokens = lexed.stream;
  tokens.push(Ident("made", Span::call_site()));
  tokens.push(Group(Delimiter::None, {Ident("inner", Span(1))}, Span(2)));
  tokens.push(Group(Delimiter::Brace, {}, Span::call_site()));
  // A label follows its token; a group's follows its closing delimiter, with
  // the group's whole span; call-site tokens and invisible groups get none.
  EXPECT_EQ(test::text_with_positions(tokens, lexed),
            "a@1:1(b@1:4)@1:3 '@2:3c@2:4 1@2:6 made inner@1:1 {}");
}

}  // namespace
}  // namespace quenix
