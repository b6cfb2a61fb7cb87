#include "quenix/fmt.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "quenix/print.h"
#include "quenix/syntax/buffer.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"
#include "support.h"

namespace quenix {
namespace {

using syntax::ParseStream;
using syntax::TokenBuffer;

struct Case {
  int line;
  std::string_view source;
  std::string_view expected;
};

std::string joined(const std::set<std::string>& names) {
  std::string out;
  for (const std::string& name : names) out += " " + name;
  return out;
}

// Which strategy answered ("precise", "coarse" or "none") and the names
// found, e.g. "precise: a b".
std::string named_args(const TokenStream& tokens) {
  TokenBuffer buffer(tokens);
  ParseStream input(buffer.begin(), Span::call_site());
  ParseStream precise = input.fork();
  ParseStream coarse = input.fork();
  std::string strategy = fmt::try_explicit_named_args(precise).ok()       ? "precise:"
                         : fmt::fallback_explicit_named_args(coarse).ok() ? "coarse:"
                                                                          : "none:";
  fmt::FmtArguments found = fmt::explicit_named_args(input);
  EXPECT_TRUE(input.is_empty()) << "left tokens behind";
  return strategy + joined(found.named);
}

std::string named_args(std::string_view source) { return named_args(test::tokens_or_die(source)); }

TEST(ExplicitNamedArgsTest, FindsTopLevelNames) {
  const Case cases[] = {
      {__LINE__, "", "precise:"},
      {__LINE__, ", a = 1, b = f(x, y = 2)", "precise: a b"},
      {__LINE__, ", |a, b| a + b, c = 1", "precise: c"},
      {__LINE__, ", match x { A => 1, B => 2 }, b = 3", "precise: b"},
      {__LINE__, ", x == y", "precise:"},
      {__LINE__, ", r#type = 1", "precise: r#type"},
      {__LINE__, ", if = 1", "precise: if"},
      {__LINE__, ", a = 1,", "precise: a"},
      {__LINE__, ", a = 1, a = 2", "precise: a"},
      {__LINE__, ", x, y = x + 1", "precise: y"},
      // The precise walk fails: the coarse walk still finds every top-level
      // `, X =`, and never looks inside groups.
      {__LINE__, ", a = 1 b, c = (d, e = 2)", "coarse: a c"},
      {__LINE__, ", x => y", "coarse: x"},
      {__LINE__, ", a = x.match, b = 1", "coarse: a b"},
      {__LINE__, "a = 1, b = 2", "coarse: b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(named_args(c.source), c.expected);
  }
}

// Neither walk gets through. The coarse walk's lookahead steps over the
// invisible group as one token tree and sees `, y =`; taking those tokens
// enters the group, finds `x` and then no `=`.
TEST(ExplicitNamedArgsTest, GivesUpWhenBothWalksFail) {
  TokenStream tokens{
      Group(Delimiter::None, TokenStream{Punct(',', Spacing::Alone), Ident("x", Span())}),
      Ident("y", Span()),
      Punct('=', Spacing::Alone),
      Literal("1", Span()),
  };
  EXPECT_EQ(named_args(tokens), "none:");
}

TEST(ExplicitNamedArgsTest, ThisSyntaxLayerHasNoFullExpressionGrammar) {
  EXPECT_FALSE(fmt::is_full_grammar());
}

TEST(TakeTest, TakesDigitsAndIdentifiers) {
  struct TakeCase {
    int line;
    std::string_view text;
    std::string_view expected;  // what was taken, then `|` and the rest
  };
  const TakeCase ints[] = {
      {__LINE__, "123:x}", "123|:x}"},
      {__LINE__, "0", "0|"},
      {__LINE__, "x1", "|x1"},
      {__LINE__, "", "|"},
  };
  for (const TakeCase& c : ints) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::string_view read = c.text;
    std::string taken(fmt::take_int(read));
    EXPECT_EQ(taken + "|" + std::string(read), c.expected);
  }
  const TakeCase idents[] = {
      {__LINE__, "abc_1:?}", "abc_1|:?}"},
      {__LINE__, "self}", "self|}"},
      {__LINE__, "_", "_|"},
      {__LINE__, "r#type}", "r#type|}"},
      {__LINE__, "r}", "r|}"},
      {__LINE__, "x-y", "x|-y"},
      {__LINE__, "r#}", "none"},
      {__LINE__, "r#1}", "none"},
      {__LINE__, "r#self}", "none"},
      {__LINE__, "r#_}", "none"},
  };
  for (const TakeCase& c : idents) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    std::string_view read = c.text;
    std::optional<Ident> ident = fmt::take_format_ident(read, Span(7));
    if (!ident) {
      EXPECT_EQ("none", c.expected);
      continue;
    }
    EXPECT_EQ(ident->span(), Span(7));
    EXPECT_EQ(ident->to_string() + "|" + std::string(read), c.expected);
  }
}

// A struct with one display attribute, and its fields as the model records
// them. The attribute's tokens after the format string become the arguments
// as the attribute reader keeps them (a lone trailing comma dropped).
class Item {
 public:
  explicit Item(std::string_view source) {
    tokens_ = test::tokens_or_die(source);
    auto input = syntax::parse_derive_input(tokens_);
    if (!input) {
      ADD_FAILURE() << input.error().message();
      return;
    }
    input_ = std::move(*input);
    const syntax::Attribute& attribute = input_.attrs.at(0);
    const TokenStream& content = attribute.list->stream();
    auto format_string = syntax::lit_str(*content.front().literal());
    TokenStream arguments(content.begin() + 1, content.end());
    if (arguments.size() == 1 && arguments.front().is_punct(',')) arguments = TokenStream();
    bool needs_formatting = !arguments.empty();
    display_ = attr::Display{&attribute, *format_string, std::move(arguments), needs_formatting};

    const std::vector<syntax::Field>& nodes = input_.fields.fields;
    for (std::size_t i = 0; i < nodes.size(); ++i) {
      ast::Field field{
          &nodes[i], {}, ast::Index{static_cast<std::uint32_t>(i), Span()}, &nodes[i].ty};
      if (nodes[i].ident) field.member = *nodes[i].ident;
      fields_.push_back(std::move(field));
    }
  }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  const std::vector<ast::Field>& fields() const { return fields_; }
  attr::Display& display() { return *display_; }
  bool ok() const { return display_.has_value(); }

 private:
  TokenStream tokens_;
  syntax::DeriveInput input_;
  std::optional<attr::Display> display_;
  std::vector<ast::Field> fields_;
};

// `<format string> <arguments> | <position:Trait>… | <flags>`.
std::string summary(const attr::Display& display) {
  static constexpr const char* kTraitNames[] = {
#define QUENIX_FORMAT_TRAIT(name, type_char) #name,
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
  };
  std::string out = source_text(display.format_string.token);
  if (!display.arguments.empty()) out += " " + to_text(display.arguments);
  out += " |";
  for (const auto& [position, trait] : display.field_traits) {
    out += " " + std::to_string(position) + ":" + kTraitNames[static_cast<int>(trait)];
  }
  out += " |";
  if (display.needs_formatting) out += " formatting";
  if (display.uses_display_adapter) out += " adapter";
  return out;
}

std::string expand(std::string_view source) {
  Item item(source);
  if (!item.ok()) return "no item";
  fmt::expand_shorthand(item.display(), item.fields());
  return summary(item.display());
}

TEST(ExpandShorthandTest, RewritesFieldPlaceholders) {
  const Case cases[] = {
      {__LINE__, R"(#[error("plain")] struct S;)", R"("plain" | |)"},
      {__LINE__, R"(#[error("a}}b")] struct S;)", R"("a}}b" | | formatting)"},
      {__LINE__, R"(#[error("{}")] struct S(u8);)", R"("{}" | | formatting)"},
      {__LINE__, R"(#[error("{:?}")] struct S(u8);)", R"("{:?}" | | formatting)"},
      {__LINE__, R"(#[error("{{literal}}")] struct S(u8);)", R"("{{literal}}" | | formatting)"},
      {__LINE__, R"(#[error("{é}")] struct S(u8);)", R"("{é}" | | formatting)"},
      {__LINE__, R"(#[error("{0} and {1:?}")] struct S(A, B);)",
       R"("{_0} and {_1:?}" , _0 = _0.as_display(), _1 = _1 | 0:Display 1:Debug | formatting adapter)"},
      {__LINE__, R"(#[error("{0}{0}{00}")] struct S(A);)",
       R"("{_0}{_0}{_0}" , _0 = _0.as_display() | 0:Display | formatting adapter)"},
      {__LINE__, R"(#[error("{0:x}")] struct S(A);)",
       R"("{_0:x}" , _0 = _0 | 0:LowerHex | formatting)"},
      // No field 0 here: the placeholder stays positional.
      {__LINE__, R"(#[error("{0}")] struct S { a: A })", R"("{0}" | | formatting)"},
      {__LINE__, R"(#[error("{1} {4294967295}", x)] struct S(A);)",
       R"("{1} {4294967295}" , x | | formatting)"},
      {__LINE__, R"(#[error("{x} {x:?}")] struct S { y: Y, x: X })",
       R"("{x} {x:?}" , x = x.as_display() | 1:Debug 1:Display | formatting adapter)"},
      {__LINE__, R"(#[error("{x:?} {x}")] struct S { y: Y, x: X })",
       R"("{x:?} {x}" , x = x | 1:Debug 1:Display | formatting)"},
      {__LINE__, R"(#[error("{x}", x = 5)] struct S { x: X })",
       R"("{x}" , x = 5 | 0:Display | formatting)"},
      {__LINE__, R"(#[error("{r#type}")] struct S { r#type: T })",
       R"("{r_type}" , r_type = r#type.as_display() | 0:Display | formatting adapter)"},
      {__LINE__, R"(#[error("{a:?}{b}{c:o}{d:x}{e:X}{f:p}{g:b}{h:e}{i:E}")]
                    struct S { a: A, b: B, c: C, d: D, e: E, f: F, g: G, h: H, i: I })",
       R"("{a:?}{b}{c:o}{d:x}{e:X}{f:p}{g:b}{h:e}{i:E}" , a = a, b = b.as_display(), c = c, d = d, e = e, f = f, g = g, h = h, i = i | 0:Debug 1:Display 2:Octal 3:LowerHex 4:UpperHex 5:Pointer 6:Binary 7:LowerExp 8:UpperExp | formatting adapter)"},
      {__LINE__, R"(#[error("{code:#010x} {v:>8}")] struct S { code: u32, v: V })",
       R"("{code:#010x} {v:>8}" , code = code, v = v | 0:LowerHex 1:Display | formatting)"},
      // Other identifiers are passed on, with no trait and no adapter.
      {__LINE__, R"(#[error("{width} {x}")] struct S { x: X })",
       R"("{width} {x}" , width = width, x = x.as_display() | 0:Display | formatting adapter)"},
      // No comma is added right after the user's trailing comma.
      {__LINE__, R"(#[error("{x} {}", a,)] struct S { x: X })",
       R"("{x} {}" , a, x = x.as_display() | 0:Display | formatting adapter)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(expand(c.source), c.expected);
  }
}

// An unfollowable placeholder leaves the display as written (earlier
// placeholders included); only `needs_formatting` is raised.
TEST(ExpandShorthandTest, StopsEarlyOnUnfollowablePlaceholders) {
  const Case cases[] = {
      {__LINE__, R"(#[error("{x} {")] struct S { x: X })", R"("{x} {" | | formatting)"},
      {__LINE__, R"(#[error("{x} {4294967296}")] struct S { x: X })",
       R"("{x} {4294967296}" | | formatting)"},
      {__LINE__, R"(#[error("{x} {y", a)] struct S { x: X, y: Y })",
       R"("{x} {y" , a | | formatting)"},
      {__LINE__, R"(#[error("{x} {r#}")] struct S { x: X })", R"("{x} {r#}" | | formatting)"},
      {__LINE__, R"(#[error("{x} {r#1}")] struct S { x: X })", R"("{x} {r#1}" | | formatting)"},
      {__LINE__, R"(#[error("{x} {r#self}")] struct S { x: X })",
       R"("{x} {r#self}" | | formatting)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(expand(c.source), c.expected);
  }
}

TEST(ExpandShorthandTest, NewTokensCarryTheFormatStringsSpan) {
  Item item(R"(#[error("{0} {w}", a)] struct S(A);)");
  ASSERT_TRUE(item.ok());
  const TokenStream user_arguments = item.display().arguments;
  const Span span = item.display().format_string.token.span();
  ASSERT_FALSE(span.is_call_site());
  fmt::expand_shorthand(item.display(), item.fields());

  const attr::Display& display = item.display();
  EXPECT_EQ(display.format_string.token.span(), span);
  EXPECT_EQ(display.format_string.value, "{_0} {w}");
  ASSERT_GT(display.arguments.size(), user_arguments.size());
  for (std::size_t i = 0; i < display.arguments.size(); ++i) {
    SCOPED_TRACE(testing::Message() << "token " << i << ": " << to_text(display.arguments[i]));
    Span expected = i < user_arguments.size() ? user_arguments[i].span() : span;
    EXPECT_EQ(display.arguments[i].span(), expected);
  }
}

}  // namespace
}  // namespace quenix
