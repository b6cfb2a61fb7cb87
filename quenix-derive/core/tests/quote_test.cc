// The token builder: templates in Rust syntax with holes, their spans and
// spacing, holes filled in order or by name, and the templates that are
// bugs; and the compile error that reports an error.
#include "quenix/quote.h"

#include <gtest/gtest.h>

#include <string>

#include "quenix/error.h"
#include "quenix/expand.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using test::read_output;
using test::summary;

// Token text with every span id after its token: `x@3`; call-site tokens
// unmarked.
std::string with_ids(const TokenStream& tokens) {
  return to_text_with_spans(tokens, [](Span span) { return std::to_string(span.id()); });
}

// Every token, and each group's three spans, is at `span`.
void expect_all_at(const TokenStream& tokens, Span span) {
  for (const TokenTree& tree : tokens) {
    EXPECT_EQ(tree.span(), span) << to_text(tree);
    if (const Group* g = tree.group()) {
      EXPECT_EQ(g->span_open(), span);
      EXPECT_EQ(g->span_close(), span);
      expect_all_at(g->stream(), span);
    }
  }
}

// Writes into a fresh output of its own.
struct Out {
  Call call;
  wire::Output output{call.arena};
  wire::Tokens tokens{output};
  TokenStream read() const { return read_output(tokens); }
};

// The message of the InternalError that `write` throws, or "no throw".
template <class Write>
std::string thrown(Write write) {
  try {
    write();
  } catch (const InternalError& e) {
    return e.what;
  }
  return "no throw";
}

TEST(Quote, FixedTokensTakeTheTemplateSpan) {
  const Template tmpl("impl X { fn f(&self) -> &'static str { x } }");
  Out out;
  quote(out.tokens, Span(9), tmpl);
  EXPECT_EQ(summary(out.read()), "impl X {fn f (& self) -> & 'static str {x}}");
  expect_all_at(out.read(), Span(9));
}

TEST(Quote, HolesKeepTheirOwnSpans) {
  test::Source ty("Vec<T>");  // spans 1 to 4
  const Template tmpl("impl Trait for #name<#ty> { type A = (#ty, #name); }");
  Out out;
  Token name = make_ident("Name", Span(20));
  quote(out.tokens, Span(9), tmpl, {{"ty", ty.whole()}, {"name", name}});
  EXPECT_EQ(with_ids(out.read()),
            "impl@9 Trait@9 for@9 Name@20<@9Vec@1<@2T@3>@4 >@9 { type@9 A@9 =@9 (Vec@1<@2T@3>@4 "
            ",@9 Name@20)@9;@9 }@9");
  // The input's tokens go back as themselves.
  EXPECT_NE(test::dump(out.read()).find(" ident(Vec,#0)@1 "), std::string::npos);
}

// Generated tokens, one token (a group with all of it), a range, nothing.
TEST(Quote, HoleKinds) {
  test::Source source("(a, b) \"s\" +");
  ASSERT_TRUE(source.decoded());
  const Template tmpl("f #g #lit #tree #empty #made #g end");
  Out out;
  // Generated tokens of the same output: their identifiers are in its table.
  wire::Tokens inner(out.output);
  quote(inner, Span(9), Template("x::y"));
  quote(out.tokens, Span(), tmpl,
        {{"g", *source.at(0)},
         {"lit", *source.at(5)},
         {"tree", Range{source.at(6), source.at(7)}},
         {"empty", Range{}},
         {"made", inner}});
  EXPECT_EQ(summary(out.read()), "f (a , b) \"s\" + x :: y (a , b) end");
  EXPECT_EQ(test::dump(out.read()),
            "ident(f)@0 group(paren@1/2/3)[ident(a,#0)@4 punct(,)@5 ident(b,#1)@6] "
            "lit(\"s\",#0)@7 punct(+)@8 ident(x)@9 punct(:,joint)@9 punct(:)@9 ident(y)@9 "
            "group(paren@1/2/3)[ident(a,#0)@4 punct(,)@5 ident(b,#1)@6] ident(end)@0");
}

// Holes are filled by name, whatever order they are given in; one that is
// named twice takes the first.
TEST(Quote, HolesByName) {
  const Template tmpl("#b #a #b");
  Out out;
  quote(out.tokens, Span(), tmpl,
        {{"a", make_ident("A", Span())},
         {"b", make_ident("B", Span())},
         {"b", make_ident("C", Span())}});
  EXPECT_EQ(summary(out.read()), "B A B");
}

TEST(Quote, HoleByHole) {
  const Template tmpl("impl #generics Display for #ident {}");
  Out out;
  Quote impl(out.tokens, Span(3), tmpl);
  impl.at("generics");
  out.tokens.punct('<', Spacing::Alone, Span(4));
  out.tokens.punct('>', Spacing::Alone, Span(4));
  impl.at("ident");
  out.tokens.ident("S", false, Span(5));
  impl.end();
  EXPECT_EQ(with_ids(out.read()), "impl@3<@4 >@4 Display@3 for@3 S@5 {}@3");

  // Holes are taken in their order, each once, and none is left.
  EXPECT_EQ(thrown([&] {
              Quote q(out.tokens, Span(), tmpl);
              q.at("ident");
            }),
            "a token template is filled out of the order of its holes");
  EXPECT_EQ(thrown([&] {
              Quote q(out.tokens, Span(), tmpl);
              q.at("generics");
              q.end();
            }),
            "a token template's hole is left unfilled");
  EXPECT_EQ(thrown([&] {
              Quote q(out.tokens, Span(), tmpl);
              q.at("generics");
              q.at("ident");
              q.at("ident");
            }),
            "a token template is filled out of the order of its holes");
}

// A punct is Joint when a punct follows it in the template, except before a
// hole: `&#r` would read as `&&x`, and `::#p` or `<#t` would join the hole's
// first punct.
TEST(Quote, JointPunctBeforeAHoleStandsAlone) {
  test::Source amp("&x");
  test::Source path("::b");
  struct Row {
    int line;
    const char* tmpl;
    Range hole;
    const char* expected;
  };
  const Row rows[] = {
      {__LINE__, "&#r", amp.whole(), "& & x"},
      {__LINE__, "a::#r", path.whole(), "a :: :: b"},
      {__LINE__, "Vec<#r>", amp.whole(), "Vec < & x >"},
      {__LINE__, "a::b -> #r", amp.whole(), "a :: b -> & x"},
      {__LINE__, "a::b->c=>d..=e", Range{}, "a :: b -> c => d ..= e"},
      {__LINE__, "#r::c", path.whole(), ":: b :: c"},
      // A lifetime is a Joint `'` and an identifier.
      {__LINE__, "&'static '_request", Range{}, "& 'static '_request"},
      {__LINE__, "r#type #r r#match", Range{}, "r#type r#match"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.tmpl);
    Out out;
    quote(out.tokens, Span(), Template(row.tmpl), {{"r", row.hole}});
    EXPECT_EQ(summary(out.read()), row.expected);
  }
}

TEST(Quote, AttributesAreNotHoles) {
  Out out;
  quote(out.tokens, Span(3), Template("#[automatically_derived] #![x] impl #t {}"),
        {{"t", make_ident("T", Span(4))}});
  EXPECT_EQ(with_ids(out.read()), "#@3[automatically_derived@3]@3 #@3!@3[x@3]@3 impl@3 T@4 {}@3");
}

TEST(Quote, AppendsToWhatIsWritten) {
  Out out;
  out.tokens.ident("a", false, Span(1));
  const Template b_then_c("b #c");
  quote(out.tokens, Span(4), b_then_c, {{"c", make_ident("c", Span(2))}});
  quote(out.tokens, Span(5), Template("d"));
  EXPECT_EQ(with_ids(out.read()), "a@1 b@4 c@2 d@5");
}

// Into a token buffer, for tokens the derive reads again: a hole takes one
// token there.
TEST(Quote, IntoATokenBuffer) {
  test::Source group("(a b)");
  Arena arena;
  TokenWriter writer(arena);
  quote(writer, Span(6), Template("x: #g,"), {{"g", *group.at(0)}});
  TokenBuffer buffer = writer.finish();
  EXPECT_EQ(test::dump(test::to_stream(buffer)),
            "ident(x)@6 punct(:)@6 group(paren@1/2/3)[ident(a,#0)@4 ident(b,#1)@5] punct(,)@6");
  EXPECT_EQ(thrown([&] {
              quote(writer, Span(), Template("#r"), {{"r", group.whole()}});
            }),
            "only a token fills a hole of a token buffer");
}

// A template that is no template is a bug of the code that uses it: it
// throws when used, never for anything the input holds.
TEST(Quote, BadTemplatesAreBugs) {
  struct Row {
    int line;
    const char* tmpl;
    const char* fault;
  };
  const Row rows[] = {
      {__LINE__, "fn f() {", "unclosed delimiter in a token template"},
      {__LINE__, "fn f() }", "unbalanced delimiter in a token template"},
      {__LINE__, "f(]", "unbalanced delimiter in a token template"},
      {__LINE__, "\"text\"", "a token template holds only words, punctuation and groups"},
      {__LINE__, "1", "a token template holds only words, punctuation and groups"},
      {__LINE__, "a // comment", "a token template holds no comments"},
      {__LINE__, "/* comment */", "a token template holds no comments"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line << ": " << row.tmpl);
    const Template tmpl(row.tmpl);
    ASSERT_NE(tmpl.fault(), nullptr);
    EXPECT_STREQ(tmpl.fault(), row.fault);
    Out out;
    EXPECT_EQ(thrown([&] { quote(out.tokens, Span(), tmpl); }), row.fault);
    Arena arena;
    TokenWriter writer(arena);
    EXPECT_EQ(thrown([&] { quote(writer, Span(), tmpl); }), row.fault);
  }
  // Templates nest 16 groups deep, no deeper.
  const std::string deepest = std::string(16, '(') + "x" + std::string(16, ')');
  const std::string too_deep = std::string(17, '(') + "x" + std::string(17, ')');
  EXPECT_EQ(Template(test::view(deepest)).fault(), nullptr);
  EXPECT_STREQ(Template(test::view(too_deep)).fault(), "token template nests too deeply");
  Out out;
  EXPECT_EQ(thrown([&] {
              quote(out.tokens, Span(), Template("impl #missing {}"),
                    {{"other", make_ident("x", Span())}});
            }),
            "a token template names a hole that is not given");
  EXPECT_EQ(thrown([&] { quote(out.tokens, Span(), Template("fn f() { #body }")); }),
            "a token template names a hole that is not given");
}

// The path and `!` carry the error's start span, the literal and the braces
// its end span, so that the compiler underlines the whole range.
TEST(CompileError, TokensAndSpans) {
  Out out;
  expand::compile_error(out.tokens, Error{"expected `,`", Span(3), Span(7)});
  EXPECT_EQ(to_text(out.read()), "::core::compile_error! { \"expected `,`\" }");
  EXPECT_EQ(test::dump(out.read()),
            "punct(:,joint)@3 punct(:)@3 ident(core)@3 punct(:,joint)@3 punct(:)@3 "
            "ident(compile_error)@3 punct(!)@3 group(brace@7/7/7)[string(\"expected `,`\")@7]");
}

}  // namespace
}  // namespace quenix
