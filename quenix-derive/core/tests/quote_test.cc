#include "quenix/quote.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "quenix/error.h"
#include "quenix/lex.h"
#include "quenix/print.h"
#include "support.h"

namespace quenix {
namespace {

using test::quote;
using test::summary;
using test::tokens_or_die;

// Token text with every span's id after its token: `x@3`; call-site tokens
// unmarked.
std::string with_ids(const TokenStream& tokens) {
  return to_text_with_spans(tokens, [](Span span) { return std::to_string(span.id()); });
}

// Every fixed token, groups included, takes the template's span.
void expect_all_spans(const TokenStream& tokens, Span span) {
  for (const TokenTree& tree : tokens) {
    EXPECT_EQ(tree.span(), span) << to_text(tree);
    if (const Group* g = tree.group()) {
      EXPECT_EQ(g->span_open(), span);
      EXPECT_EQ(g->span_close(), span);
      expect_all_spans(g->stream(), span);
    }
  }
}

TEST(Quote, FixedTokensTakeTheTemplateSpan) {
  TokenStream out = quote(Span(9), "impl X { fn f(&self) -> &'static str { x } }");
  EXPECT_EQ(summary(out), "impl X {fn f (& self) -> & 'static str {x}}");
  expect_all_spans(out, Span(9));
}

QUENIX_TEMPLATE(kBThenHole, "b #c");
QUENIX_TEMPLATE(kD, "d");

// Templates tokenized by the compiler give the same tokens as at run time.
QUENIX_TEMPLATE(kCompiled, "impl<#t> ::a::B for r#type<'x> { #[x] fn f(&self) -> !; }");
static_assert(quote_detail::tokenize("a::b<#t>", nullptr, false) == 7,
              "a : : b < #t >, holes count once");

TEST(Quote, CompiledTemplatesMatchRunTimeOnes) {
  Hole t("t", Ident("T", Span(4)));
  TokenStream compiled = quenix::quote_stream(Span(2), kCompiled, {t});
  EXPECT_EQ(summary(compiled),
            "impl < T > :: a :: B for r#type < 'x > {# [x] fn f (& self) -> !;}");
  EXPECT_TRUE(test::same_tokens(
      compiled, quote(Span(2), "impl<#t> ::a::B for r#type<'x> { #[x] fn f(&self) -> !; }", {t})));
}

// Generated tokens are the same trees with the same spans, whatever fills
// their holes: streams, trees or other generated tokens, moved or copied.
TEST(Quote, GeneratedTokensMatchStreams) {
  TokenStream ty = tokens_or_die("Vec<T>");
  wire::Tokens inner = quenix::quote(Span(3), kCompiled, {{"t", Ident("U", Span(5))}});
  wire::Tokens moved = quenix::quote(Span(3), kCompiled, {{"t", Ident("U", Span(5))}});
  wire::Tokens generated = quenix::quote(Span(2), kBThenHole, {{"c", inner}});
  quote_into(generated, Span(6), kBThenHole, {{"c", std::move(moved)}});
  quote_into(generated, Span(7), kBThenHole, {{"c", ty}});
  TokenStream expected = quenix::quote_stream(
      Span(2), kBThenHole,
      {{"c", quenix::quote_stream(Span(3), kCompiled, {{"t", Ident("U", Span(5))}})}});
  quote_into(expected, Span(6), kBThenHole,
             {{"c", quenix::quote_stream(Span(3), kCompiled, {{"t", Ident("U", Span(5))}})}});
  quote_into(expected, Span(7), kBThenHole, {{"c", ty}});
  EXPECT_EQ(with_ids(test::to_stream(generated)), with_ids(expected));
  EXPECT_TRUE(test::same_tokens(test::to_stream(generated), expected));
  // A token stream sink takes no generated tokens: that would be a bug.
  EXPECT_THROW(quenix::quote_stream(Span(), kBThenHole, {{"c", inner}}), std::logic_error);
}

TEST(Quote, HolesKeepTheirOwnSpans) {
  Lexed ty = test::lex_or_die("Vec<T>");  // spans 1..4
  Ident name("Name", Span(20));
  TokenStream out = quote(Span(9), "impl Trait for #name<#ty> { type A = (#ty, #name); }",
                          {{"ty", ty.stream}, {"name", name}});
  EXPECT_EQ(with_ids(out),
            "impl@9 Trait@9 for@9 Name@20<@9Vec@1<@2T@3>@4 >@9 { type@9 A@9 =@9 (Vec@1<@2T@3>@4 "
            ",@9 Name@20)@9;@9 }@9");
}

TEST(Quote, HoleKinds) {
  Group group(Delimiter::Parenthesis, tokens_or_die("a, b"), Span(5));
  Literal literal("\"s\"", Span(6));
  TokenTree tree = Punct('+', Spacing::Alone, Span(7));
  TokenStream out =
      quote(Span(), "f #g #lit #tree #empty #g end",
            {{"g", group}, {"lit", literal}, {"tree", tree}, {"empty", TokenStream{}}});
  EXPECT_EQ(summary(out), "f (a , b) \"s\" + (a , b) end");
  EXPECT_EQ(out[1].span(), Span(5));
  EXPECT_EQ(out[2].span(), Span(6));
  EXPECT_EQ(out[3].span(), Span(7));
}

TEST(Quote, AttributesAreNotHoles) {
  TokenStream out =
      quote(Span(3), "#[automatically_derived] #![x] impl #t {}", {{"t", Ident("T", Span(4))}});
  EXPECT_EQ(summary(out), "# [automatically_derived] #! [x] impl T {}");
  EXPECT_EQ(out[1].span(), Span(3));
}

TEST(Quote, JointPunctBeforeAHoleStandsAlone) {
  TokenStream amp = tokens_or_die("&x");
  // `&#r` would otherwise read as `&&x`, and `::#p` or `<#t` would join the
  // hole's first punct.
  EXPECT_EQ(summary(quote(Span(), "&#r", {{"r", amp}})), "& & x");
  EXPECT_EQ(summary(quote(Span(), "a::#p", {{"p", tokens_or_die("::b")}})), "a :: :: b");
  EXPECT_EQ(summary(quote(Span(), "Vec<#t>", {{"t", amp}})), "Vec < & x >");
  EXPECT_EQ(to_text(quote(Span(), "&#r", {{"r", amp}})), "& &x");
  // Jointness inside the template is kept.
  EXPECT_EQ(summary(quote(Span(), "a::b -> #t", {{"t", amp}})), "a :: b -> & x");
}

TEST(Quote, LifetimesAreJointQuoteAndIdent) {
  TokenStream out = quote(Span(2), "'static '_request");
  ASSERT_EQ(out.size(), 4u);
  for (std::size_t i : {0u, 2u}) {
    ASSERT_TRUE(out[i].is_punct('\''));
    EXPECT_TRUE(out[i].punct()->is_joint());
  }
  EXPECT_TRUE(out[1].is_ident("static"));
  EXPECT_TRUE(out[3].is_ident("_request"));
  EXPECT_EQ(out[1].span(), Span(2));
}

TEST(Quote, RawIdentifiersStayRaw) {
  TokenStream out = quote(Span(), "r#type #x", {{"x", Ident("match", Span(), true)}});
  EXPECT_EQ(summary(out), "r#type r#match");
}

TEST(Quote, QuoteIntoAppends) {
  TokenStream out = tokens_or_die("a");
  quote_into(out, Span(4), kBThenHole, {{"c", tokens_or_die("c")}});
  quote_into(out, Span(5), kD);
  EXPECT_EQ(with_ids(out), "a@1 b@4 c@1 d@5");
}

TEST(Quote, BadTemplatesAreBugs) {
  EXPECT_THROW(quote(Span(), "impl #missing {}", {{"other", tokens_or_die("x")}}),
               std::logic_error);
  EXPECT_THROW(quote(Span(), "fn f() { #body }"), std::logic_error);
  EXPECT_THROW(quote(Span(), "fn f() {"), std::logic_error);
  EXPECT_THROW(quote(Span(), "fn f() }"), std::logic_error);
  EXPECT_THROW(quote(Span(), "f(]"), std::logic_error);
  // Literals and comments are no part of a template.
  EXPECT_THROW(quote(Span(), "\"text\""), std::logic_error);
  EXPECT_THROW(quote(Span(), "1"), std::logic_error);
  EXPECT_THROW(quote(Span(), "// comment"), std::logic_error);
}

TEST(CompileError, TokensAndSpans) {
  TokenStream out = Error("expected `,`", Span(3), Span(7)).to_compile_error();
  EXPECT_EQ(summary(out), ":: core :: compile_error ! {\"expected `,`\"}");
  // The path and `!` carry the start span; the literal and braces the end.
  EXPECT_EQ(with_ids(out), ":@3:@3core@3:@3:@3compile_error@3!@3 { \"expected `,`\"@7 }@7");
  const Group& braces = *out.back().group();
  EXPECT_EQ(braces.delimiter(), Delimiter::Brace);
  EXPECT_EQ(braces.span_open(), Span(7));
  EXPECT_EQ(braces.span_close(), Span(7));
  EXPECT_EQ(to_text(out), "::core::compile_error! { \"expected `,`\" }");
}

TEST(CompileError, SpansOfSyntax) {
  Lexed lexed = test::lex_or_die("a (b) c");
  Error over = Error::spanned(lexed.stream, "bad");
  EXPECT_EQ(test::span_label(lexed, over.start()), "1:1");
  EXPECT_EQ(test::span_label(lexed, over.end()), "1:7");
  // A group at either end counts with its whole span.
  TokenStream group_last(lexed.stream.begin(), lexed.stream.begin() + 2);
  EXPECT_EQ(Error::spanned(group_last, "bad").end(), lexed.stream[1].span());

  Error empty = Error::spanned(TokenStream{}, "bad");
  EXPECT_TRUE(empty.start().is_call_site());
  EXPECT_TRUE(empty.end().is_call_site());
  Error at_one = Error("bad", Span(4));
  EXPECT_EQ(at_one.start(), Span(4));
  EXPECT_EQ(at_one.end(), Span(4));
  ASSERT_EQ(at_one.messages().size(), 1u);
  EXPECT_EQ(at_one.to_compile_error().size(), 8u);  // : : core : : compile_error ! {…}
}

// A made string keeps its value; printed, it is escaped as Rust's
// Literal::string escapes it, a literal the lexer accepts unchanged.
TEST(MadeLiterals, KeepTheirValues) {
  struct Case {
    int line;
    std::string_view value;
    std::string_view repr;
  };
  constexpr Case kCases[] = {
      {__LINE__, "plain text", R"("plain text")"},
      {__LINE__, "", R"("")"},
      {__LINE__, "say \"hi\"", R"("say \"hi\"")"},
      {__LINE__, "a\\b", R"("a\\b")"},
      {__LINE__, "line\nnext\r\ttab", R"("line\nnext\r\ttab")"},
      {__LINE__, std::string_view("nul\0end", 7), R"("nul\0end")"},
      {__LINE__, "\x01\x1f\x7f", R"("\u{1}\u{1f}\u{7f}")"},
      {__LINE__, "it's {x} #", R"("it's {x} #")"},
      {__LINE__, "é 名前 🦀", R"("é 名前 🦀")"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    Literal literal = Literal::string(c.value, Span(2));
    EXPECT_EQ(literal.kind(), Literal::Kind::String);
    EXPECT_EQ(literal.text(), c.value);
    EXPECT_EQ(literal.span(), Span(2));
    EXPECT_EQ(literal.input_index(), Literal::kNotInput);
    EXPECT_EQ(source_text(literal), c.repr);
    TokenStream relexed = tokens_or_die(source_text(literal));
    ASSERT_EQ(relexed.size(), 1u);
    ASSERT_TRUE(relexed[0].literal());
    EXPECT_EQ(relexed[0].literal()->text(), c.repr);
  }
  for (std::uint32_t value : {0u, 9u, 17u, UINT32_MAX}) {
    Literal literal = Literal::unsuffixed(value);
    EXPECT_EQ(literal.kind(), Literal::Kind::Integer);
    EXPECT_EQ(literal.text(), std::to_string(value));
  }
}

}  // namespace
}  // namespace quenix
