// Format strings that name fields: the shorthand rewritten into named
// arguments with the traits it implies, and the discovery of the names the
// user bound explicitly.
#include "quenix/fmt.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/ast.h"
#include "quenix/attr.h"
#include "quenix/generics.h"
#include "quenix/syntax/tree.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using syntax::ParseStream;
using test::Source;

// Rows of the table-driven tests here. `line` is filled with `__LINE__` inside the table, so a
// failure trace names the row itself rather than the shared loop that checks it.
struct Case {
  int line;
  std::string_view source;
  std::string_view expected;
};

// The identifiers of `tokens` as written, each once, in order.
void collect_idents(const TokenStream& tokens, std::set<std::string>& out) {
  // Groups are entered too, so a name bound inside one, such as `y` in `f(x, y = 2)`, becomes a
  // candidate. If the code under test reported it by mistake, it would show up in the result
  // instead of being overlooked. The set sorts the names by their text, not by their place in the
  // source.
  for (const TokenTree& tree : tokens) {
    if (const Group* group = tree.group()) collect_idents(group->stream(), out);
    if (const Ident* ident = tree.ident()) out.insert(ident->to_string());
  }
}

// The names in `found`, each an identifier of `source`: " a b".
std::string names(const Source& source, const fmt::FmtArguments& found) {
  std::set<std::string> idents;
  collect_idents(source.stream(source.whole()), idents);
  std::string out;
  std::uint32_t count = 0;
  for (const std::string& ident : idents) {
    if (found.named.find(test::view(ident)) == kNone) continue;
    out += " " + ident;
    ++count;
  }
  EXPECT_EQ(count, found.named.size()) << "a name that is no identifier of the input";
  return out;
}

// Which strategy answered ("precise", "coarse" or "none") and the names
// found, e.g. "precise: a b".
std::string named_args(Source& source) {
  // Both walks run on forks, so `input` still stands at the start when `explicit_named_args` reads
  // it below. Each walk also fills its own result, keeping names found before a failure out of the
  // others.
  ParseStream input = source.tree.stream();
  ParseStream precise = input.fork();
  ParseStream coarse = input.fork();
  Arena& arena = source.call.arena;
  fmt::FmtArguments tried(arena);
  fmt::FmtArguments fallback(arena);
  // The coarse walk runs only if the precise one returns false. The label comes from these direct
  // calls while the names come from `explicit_named_args`, so a row such as `coarse: x` checks the
  // individual walks and the combined entry point together.
  std::string strategy = fmt::try_explicit_named_args(precise, &tried)          ? "precise:"
                         : fmt::fallback_explicit_named_args(coarse, &fallback) ? "coarse:"
                                                                                : "none:";
  fmt::FmtArguments found(arena);
  fmt::explicit_named_args(input, &found);
  // The input must be used up whichever walk answered, and also when neither did, since the test
  // for that case comes through here as well.
  EXPECT_TRUE(input.is_empty()) << "left tokens behind";
  return strategy + names(source, found);
}

std::string named_args(std::string_view text) {
  Source source(text);
  return named_args(source);
}

// The texts are what follows the format string in the attribute, hence the leading comma. A name
// counts only between a top-level comma and a single `=`: the comma in `|a, b|` belongs to the
// closure and `x == y` is a comparison. The last row lacks the leading comma, so the precise walk
// fails, and the coarse walk misses `a`, which no comma precedes, but finds `b`.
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
  // The stream reads `, x y = 1` with `, x` wrapped in the invisible group.
  TokenStream tokens{
      Group(Delimiter::None, TokenStream{Punct(',', Spacing::Alone), Ident("x", Span())}),
      Ident("y", Span()),
      Punct('=', Spacing::Alone),
      Literal("1", Span()),
  };
  Source source(tokens);
  // Nothing may follow the label: `x` and `y` are both probed, so a name kept from a failed walk
  // would be printed here.
  EXPECT_EQ(named_args(source), "none:");
}

// The constant says what parse_expr does: a block that holds an item, which
// only a full expression grammar reads, does not parse.
TEST(ExplicitNamedArgsTest, ThisSyntaxLayerHasNoFullExpressionGrammar) {
  EXPECT_FALSE(fmt::is_full_grammar());
  Source source("{ trait Trait {} }");
  ParseStream input = source.tree.stream();
  EXPECT_FALSE(syntax::parse_expr(input) && input.is_empty());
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
    TextView read = test::view(c.text);
    std::string taken = test::std_string(fmt::take_int(read));
    EXPECT_EQ(taken + "|" + test::std_string(read), c.expected);
  }
  const TakeCase idents[] = {
      {__LINE__, "abc_1:?}", "abc_1|:?}"},
      {__LINE__, "self}", "self|}"},
      {__LINE__, "_", "_|"},
      {__LINE__, "r#type}", "r#type|}"},
      {__LINE__, "r}", "r|}"},
      {__LINE__, "x-y", "x|-y"},
      // Identifier characters of every script, as rustc reads them.
      {__LINE__, "größe}", "größe|}"},
      {__LINE__, "имя:?}", "имя|:?}"},
      {__LINE__, "λόγος_2}", "λόγος_2|}"},
      {__LINE__, "名前}", "名前|}"},
      {__LINE__, "r#größe}", "r#größe|}"},
      {__LINE__, "a\u0308b}", "a\u0308b|}"},
      {__LINE__, "x€}", "x|€}"},
      {__LINE__, "é\u00A0}", "é|\u00A0}"},
      {__LINE__, "r#}", "none"},
      {__LINE__, "r#1}", "none"},
      {__LINE__, "r#self}", "none"},
      {__LINE__, "r#_}", "none"},
  };
  for (const TakeCase& c : idents) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    TextView read = test::view(c.text);
    Token ident;
    if (!fmt::take_format_ident(read, Span(7), &ident)) {
      EXPECT_EQ("none", c.expected);
      continue;
    }
    EXPECT_EQ(ident.span, Span(7));
    Arena arena;
    EXPECT_EQ(test::std_string(written_ident(ident, arena)) + "|" + test::std_string(read),
              c.expected);
  }
}

// A struct with one display attribute, read by the attribute reader, and its
// fields as the model records them, before the shorthand is expanded.
class Item {
 public:
  // Failures are recorded with ADD_FAILURE because a constructor cannot use the fatal assertions.
  // `ok_` then stays false, and callers must check `ok()` before they use the display.
  explicit Item(std::string_view text) : source_(text) {
    syntax::Tree& tree = source_.tree;
    if (!syntax::parse_derive_input(tree, &input_) || !attr::get(tree, input_.attrs, &attrs_)) {
      ADD_FAILURE() << source_.error();
      return;
    }
    generics::ParamsInScope scope(tree, input_.generics);
    Span span;
    // `span` is set by the first call and used by the second, so the order matters; without a
    // display attribute the fields are not built at all.
    ok_ = attrs_.span(&span) && ast::Fields::from_syn(tree, input_.fields, scope, span, &fields_);
    if (!ok_) ADD_FAILURE() << "no display, or " << source_.error();
  }
  Item(const Item&) = delete;
  Item& operator=(const Item&) = delete;

  bool ok() const { return ok_; }
  attr::Display& display() { return attrs_.display; }
  // Changes the display in place, so anything to be compared with the original has to be read
  // beforehand.
  void expand() { fmt::expand_shorthand(source_.call, attrs_.display, fields_); }
  const Source& source() const { return source_; }

 private:
  // Declared first, so that it is constructed before the members parsed from it and destroyed
  // after them.
  Source source_;
  syntax::DeriveInput input_;
  attr::Attrs attrs_;
  ast::Fields fields_;
  bool ok_ = false;
};

// `<format string> <arguments> | <position:Trait>… | <flags>`.
std::string summary(const attr::Display& display) {
  // Indexed by the numeric value of `attr::Trait`, so the order of the list in the .def file must
  // match that enum.
  static constexpr const char* kTraitNames[] = {
#define QUENIX_FORMAT_TRAIT(name, type_char) #name,
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
  };
  const Token& format = display.format_string;
  std::string out = to_text(test::to_stream(Range{&format, &format + 1}));
  TokenStream arguments = test::to_stream(display.arguments);
  // No separator is put in: the added arguments bring their own leading comma, or none when the
  // user's list already ends with one.
  arguments.append(test::to_stream(display.added_arguments));
  if (!arguments.empty()) out += " " + to_text(arguments);
  out += " |";
  // Positions follow the declaration order of the fields, so `x` in `S { y: Y, x: X }` prints as
  // 1. Traits come out in enum order, not in the order of the placeholders, which is why `{x}
  // {x:?}` gives `1:Debug 1:Display`.
  for (std::uint32_t position = 0; position < display.field_count; ++position) {
    for (std::uint32_t trait = 0; trait < attr::kTraitCount; ++trait) {
      if (display.requires(position, static_cast<attr::Trait>(trait))) {
        out += " " + std::to_string(position) + ":" + kTraitNames[trait];
      }
    }
  }
  out += " |";
  if (display.needs_formatting) out += " formatting";
  if (display.uses_display_adapter) out += " adapter";
  return out;
}

// The constructor of `Item` has already reported the failure when "no item" is returned.
std::string expand(std::string_view source) {
  Item item(source);
  if (!item.ok()) return "no item";
  item.expand();
  return summary(item.display());
}

// The first placeholder that names a field decides its argument: `{x} {x:?}` adds `x =
// x.as_display()`, while `{x:?} {x}` adds `x = x`. Both traits are recorded either way. The
// adapter is used only for a bare placeholder, so `{v:>8}` requires Display but passes `v` itself.
TEST(ExpandShorthandTest, RewritesFieldPlaceholders) {
  // Numbers are compared by value, so `{00}` is field 0 and becomes `{_0}`. With an explicit `x =
  // 5` no argument is added, yet Display is still recorded for the field. 4294967295, the largest
  // 32-bit value, is still read as an index and stays positional because no such field exists.
  const Case cases[] = {
      {__LINE__, R"(#[error("plain")] struct S;)", R"("plain" | |)"},
      {__LINE__, R"(#[error("a}}b")] struct S;)", R"("a}}b" | | formatting)"},
      {__LINE__, R"(#[error("{}")] struct S(u8);)", R"("{}" | | formatting)"},
      {__LINE__, R"(#[error("{:?}")] struct S(u8);)", R"("{:?}" | | formatting)"},
      {__LINE__, R"(#[error("{{literal}}")] struct S(u8);)", R"("{{literal}}" | | formatting)"},
      // A name of any script that no field has is left for the write macro
      // to capture, its `r#` too: see NamesBeyondAscii.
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

// Names of fields in any script, or mixing scripts, and beside ASCII ones.
TEST(ExpandShorthandTest, NamesBeyondAscii) {
  const Case cases[] = {
      {__LINE__, R"(#[error("größe {größe}")] struct S { größe: u64 })",
       R"("größe {größe}" , größe = größe.as_display() | 0:Display | formatting adapter)"},
      {__LINE__, R"(#[error("{имя:?} {λ:x} {名前}")] struct S { λ: u8, имя: String, 名前: N })",
       R"("{имя:?} {λ:x} {名前}" , имя = имя, λ = λ, 名前 = 名前.as_display() | 0:LowerHex 1:Debug 2:Display | formatting adapter)"},
      {__LINE__, R"(#[error("{straße_2} {0x} {name}")] struct S { name: A, straße_2: B })",
       R"("{straße_2} {0x} {name}" , straße_2 = straße_2.as_display(), name = name.as_display() | 0:Display 1:Display | formatting adapter)"},
      // Not a field: left for the write macro to capture, with no argument.
      {__LINE__, R"(#[error("{größe} {x}")] struct S { x: X })",
       R"("{größe} {x}" , x = x.as_display() | 0:Display | formatting adapter)"},
      {__LINE__, R"(#[error("{größe}")] struct S(u8);)", R"("{größe}" | | formatting)"},
      // A raw one would be passed as `r_größe`, which the bridge cannot make.
      {__LINE__, R"(#[error("{r#größe} {x}")] struct S { r#größe: A, x: X })",
       R"("{r#größe} {x}" , x = x.as_display() | 1:Display | formatting adapter)"},
      // The name ends where rustc's does: `€` and `-` are no identifier's.
      {__LINE__, R"(#[error("{größe€}")] struct S { größe: u8 })",
       R"("{größe€}" , größe = größe | 0:Display | formatting)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(expand(c.source), c.expected);
  }
  // Such a name is the field's own identifier (an input one, which the
  // bridge copies), at the format string's span.
  Item item(R"(#[error("{größe}")] struct S { größe: u64 })");
  ASSERT_TRUE(item.ok());
  const Span span = item.display().format_string.span;
  item.expand();
  TokenStream added = test::to_stream(item.display().added_arguments);
  const std::string at = "@" + std::to_string(span.id());
  EXPECT_EQ(test::dump(added), "punct(,)" + at + " ident(größe,#3)" + at + " punct(=)" + at +
                                   " ident(größe,#3)" + at + " punct(.)" + at +
                                   " ident(as_display)" + at + " group(paren" + at + "/" +
                                   at.substr(1) + "/" + at.substr(1) + ")[]");
}

// An unfollowable placeholder leaves the display as written (earlier
// placeholders included); only `needs_formatting` is raised.
TEST(ExpandShorthandTest, StopsEarlyOnUnfollowablePlaceholders) {
  // In each row `{x}` alone would add an argument and a trait. Their absence shows that nothing is
  // stored until the whole string has been read. 4294967296 is one more than 32 bits can hold, so
  // it stops the expansion where 4294967295 does not.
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

// Every token that the shorthand adds, groups included, carries the format
// string's span; the user's own arguments stay as they were.
void expect_all_at(const TokenStream& tokens, Span span) {
  for (const TokenTree& tree : tokens) {
    EXPECT_EQ(tree.span(), span) << to_text(tree);
    // A group has separate spans for its two delimiters, so these are checked besides the overall
    // one; the `()` of `as_display()` is such a group.
    if (const Group* g = tree.group()) {
      EXPECT_EQ(g->span_open(), span);
      EXPECT_EQ(g->span_close(), span);
      expect_all_at(g->stream(), span);
    }
  }
}

TEST(ExpandShorthandTest, NewTokensCarryTheFormatStringsSpan) {
  Item item(R"(#[error("{0} {w}", a)] struct S(A);)");
  ASSERT_TRUE(item.ok());
  // Taken before the expansion, to be compared with the display afterwards.
  const Range user_arguments = item.display().arguments;
  const std::string user_text = test::dump(test::to_stream(user_arguments));
  const Span span = item.display().format_string.span;
  // If the format string were at the call site, tokens made with the call-site span would pass the
  // checks below unnoticed.
  ASSERT_FALSE(span.is_call_site());
  item.expand();

  const attr::Display& display = item.display();
  EXPECT_EQ(display.format_string.span, span);
  // The decoded value and the token's text are stored separately, and both must hold the rewritten
  // string.
  EXPECT_EQ(display.value, "{_0} {w}");
  EXPECT_EQ(display.format_string.text_view(), "{_0} {w}");
  // The range must still be the same tokens, not an equal copy; the text comparison then shows
  // that they were not altered in place.
  EXPECT_EQ(display.arguments.first, user_arguments.first);
  EXPECT_EQ(display.arguments.end, user_arguments.end);
  EXPECT_EQ(test::dump(test::to_stream(display.arguments)), user_text);
  TokenStream added = test::to_stream(display.added_arguments);
  // `w` is no field of `S`, so it is passed on without an adapter.
  EXPECT_EQ(to_text(added), ", _0 = _0.as_display(), w = w");
  expect_all_at(added, span);
}

}  // namespace
}  // namespace quenix
