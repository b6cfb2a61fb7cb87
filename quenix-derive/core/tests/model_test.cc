// The input model, field roles and validation, on items written as Rust
// source: which error (message and span range) validation gives, which field
// plays which role, and which span a tuple member carries.
#include "quenix/ast.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "quenix/syntax/tree.h"
#include "quenix/valid.h"
#include "testing/print.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

struct Case {
  int line;
  std::string_view source;
  std::string_view expected;
};

// Runs `summarize` on the model of `text`, or gives the parse or model
// error as `message @ start-end`.
template <class Summarize>
std::string with_model(std::string_view text, Summarize summarize) {
  test::Source source(text);
  syntax::DeriveInput item;
  if (!syntax::parse_derive_input(source.tree, &item)) {
    return "parse error: " + source.error_range();
  }
  ast::Input model;
  if (!ast::Input::from_syn(source.tree, item, &model)) {
    return "model error: " + source.error_range();
  }
  return summarize(source, model);
}

// "ok", or the first validation error with its span range.
std::string validate(std::string_view text) {
  return with_model(text, [](test::Source& source, const ast::Input& model) {
    return model.validate(source.tree) ? std::string("ok") : source.error_range();
  });
}

TEST(ValidateTest, ReportsTheFirstFaultAtItsSpan) {
  const Case cases[] = {
      // Attribute spans run from `#` to the bracket group; the checks of an
      // item's own attributes go from, source, backtrace.
      {__LINE__, "#[error(\"x\")] #[from] struct S(#[from] A, B);",
       "not expected here; the #[from] attribute belongs on a specific field @ 1:15-1:21"},
      {__LINE__, "enum E { #[error(\"a\")] #[backtrace] #[source] A }",
       "not expected here; the #[source] attribute belongs on a specific field @ 1:37-1:45"},
      {__LINE__, "#[error(transparent)] #[error(\"x\")] struct S(A);",
       "cannot have both #[error(transparent)] and a display attribute @ 1:23-1:35"},
      // An inherited display meets the variant's own transparent.
      {__LINE__, "#[error(\"x\")] enum E { #[error(transparent)] A(B) }",
       "cannot have both #[error(transparent)] and a display attribute @ 1:1-1:13"},
      {__LINE__, "#[error(transparent)] struct S(#[source] A, #[source] B);",
       "#[error(transparent)] requires exactly one field @ 1:1-1:21"},
      // A variant is covered from its first attribute to its last token.
      {__LINE__, "#[error(transparent)] enum E { A(B), #[doc = \"d\"] C(D, F) }",
       "#[error(transparent)] requires exactly one field @ 1:38-1:57"},
      {__LINE__, "#[error(transparent)] struct S { #[source] e: E }",
       "transparent error struct can't contain #[source] @ 1:34-1:42"},
      {__LINE__, "#[error(transparent)] enum E { A(#[source] E) }",
       "transparent variant can't contain #[source] @ 1:34-1:42"},
      {__LINE__, "#[error(\"x\")] struct S(#[source] A, #[source] B);",
       "duplicate #[source] attribute @ 1:37-1:45"},
      {__LINE__, "#[error(\"x\")] struct S(#[from] A, #[source] B);",
       "#[from] is only supported on the source field, not any other field @ 1:24-1:30"},
      {__LINE__, "#[error(\"x\")] struct S(#[from] A, B);",
       "deriving From requires no fields other than source and backtrace @ 1:24-1:30"},
      {__LINE__, "#[error(\"x\")] struct S(#[from] #[backtrace] A, Backtrace);",
       "deriving From requires no fields other than source and backtrace @ 1:24-1:30"},
      {__LINE__, "#[error(\"x\")] struct S(#[from] A, #[backtrace] B, Backtrace);",
       "deriving From requires no fields other than source and backtrace @ 1:24-1:30"},
      // The type of the source is underlined, first token to last.
      {__LINE__, "#[error(\"x\")] struct S<'a>(#[source] &'a dyn Error);",
       "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
       "requires the source is dyn Error + 'static @ 1:38-1:46"},
      {__LINE__, "#[error(\"x\")] struct S(#[source] Cow<'_, str>);",
       "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
       "requires the source is dyn Error + 'static @ 1:34-1:45"},
      {__LINE__, "#[error(\"x\")] struct S<'a>(#[from] Option<Vec<&'a E>>);",
       "non-static lifetimes are not allowed in the source of an error, because std::error::Error "
       "requires the source is dyn Error + 'static @ 1:36-1:53"},
      {__LINE__, "#[error(\"x\")] struct S(#[error(transparent)] #[error(\"y\")] A);",
       "#[error(transparent)] needs to go outside the enum or struct, not on an individual field "
       "@ 1:24-1:44"},
      {__LINE__, "#[error(\"x\")] struct S { #[error(\"y\")] a: A }",
       "not expected here; the #[error(...)] attribute belongs on top of a struct or an enum "
       "variant @ 1:26-1:38"},
      {__LINE__, "enum E { #[error(\"a\")] A, B = 3 }",
       "missing #[error(\"...\")] display attribute @ 1:27-1:31"},
      // The whole later from field, attributes included.
      {__LINE__,
       "enum E { #[error(\"a\")] A(#[from] io::Error), "
       "#[error(\"b\")] B { #[from] s: io::Error } }",
       "cannot derive From because another variant has the same source type @ 1:64-1:79"},
      // Across fields, each field meets the rules on one field before the
      // next does; the rules comparing the fields come after them, in turn.
      {__LINE__, "#[error(\"x\")] struct S(#[error(transparent)] A, #[from] B, #[from] C);",
       "#[error(transparent)] needs to go outside the enum or struct, not on an individual field "
       "@ 1:24-1:44"},
      {__LINE__, "#[error(\"x\")] struct S(#[source] A, #[source] B, #[error(transparent)] C);",
       "duplicate #[source] attribute @ 1:37-1:45"},
      {__LINE__, "#[error(\"x\")] struct S(#[from] #[source] A, #[from] #[source] B);",
       "duplicate #[from] attribute @ 1:45-1:51"},
      {__LINE__, "#[error(\"x\")] struct S(#[from] A, #[source] B, C);",
       "#[from] is only supported on the source field, not any other field @ 1:24-1:30"},
      {__LINE__, "#[error(\"x\")] struct S<'a>(#[from] &'a E, B);",
       "deriving From requires no fields other than source and backtrace @ 1:28-1:34"},
      // Variants are all checked before the from types are compared.
      {__LINE__, "enum E { #[error(\"a\")] A(#[from] X), #[error(\"b\")] B(#[from] X), C }",
       "missing #[error(\"...\")] display attribute @ 1:66-1:66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(validate(c.source), c.expected);
  }
}

// A message that the variants inherit is written out once per variant: past
// the output's bound in all, it is refused over the whole item before the
// variants copy it.
TEST(ModelTest, InheritedMessagesPastTheOutputBound) {
  const std::string message(std::size_t{1} << 20, 'm');
  auto item = [&](int variants) {
    std::string text = "#[error(\"" + message + "\")] enum E {";
    for (int v = 0; v < variants; ++v) text += " V" + std::to_string(v) + ",";
    return text + " }";
  };
  // From the `#` to the closing brace, the last character.
  const std::string too_large = item(129);
  EXPECT_EQ(validate(too_large), "model error: " + test::std_string(kOutputTooLarge) +
                                     " @ 1:1-1:" + std::to_string(too_large.size()));
  EXPECT_EQ(validate(item(100)), "ok");
}

TEST(ValidateTest, AcceptsWhatTheGeneratorsCanHonour) {
  const std::string_view accepted[] = {
      // A backtrace by type raises the limit of a from variant to two fields.
      "#[error(\"x\")] struct S { #[from] a: A, backtrace: Backtrace }",
      "#[error(\"x\")] struct S(#[from] A, #[backtrace] Option<Backtrace>);",
      "#[error(\"x\")] struct S(#[from] #[source] A);",
      "#[error(\"x\")] struct S(#[source] &'static dyn Error);",
      "#[error(\"x\")] struct S<'a>(#[source] Box<dyn Error + 'a>);",
      "#[error(\"x\")] struct S<'a>(#[source] <X<'a> as Y>::Z);",
      // Only marked sources are examined for lifetimes.
      "#[error(\"x\")] struct S<'a> { source: &'a E }",
      // Nothing displays, so no variant needs a message.
      "enum E { A(#[from] A), B }",
      "#[error(transparent)] enum E { A(A), #[error(\"b\")] B }",
      // From types are compared as written.
      "enum E { #[error(\"a\")] A(#[from] io::Error), #[error(\"b\")] B(#[from] std::io::Error) }",
      "enum E {}",
      // An unrecognised from form is no from field.
      "#[error(\"x\")] struct S(#[from(x)] A, B, C);",
  };
  for (std::string_view source : accepted) {
    SCOPED_TRACE(source);
    EXPECT_EQ(validate(source), "ok");
  }
}

std::string member_text(const ast::Member& member) {
  if (ast::is_named(member)) return test::std_string(member.text_view());
  return std::to_string(member.integer_value());
}

std::string role(const ast::Field* field) { return field ? member_text(field->member) : "-"; }

// Per variant (or for the struct): source, from, backtrace and distinct
// backtrace fields, e.g. "source=0 from=0 backtrace=1 distinct=1".
std::string roles(std::string_view text) {
  return with_model(text, [](test::Source&, const ast::Input& model) {
    auto line = [](const auto& owner) {
      return "source=" + role(owner.source_field()) + " from=" + role(owner.from_field()) +
             " backtrace=" + role(owner.backtrace_field()) +
             " distinct=" + role(owner.distinct_backtrace_field());
    };
    if (model.kind == ast::Input::Kind::Struct) return line(model.struct_);
    std::string out;
    for (std::uint32_t v = 0; v < model.enum_.variant_count; ++v) {
      if (!out.empty()) out += " | ";
      out += line(model.enum_.variants[v]);
    }
    return out;
  });
}

TEST(FieldRolesTest, FindsSourceFromAndBacktrace) {
  const Case cases[] = {
      {__LINE__, "struct S { source: A }", "source=source from=- backtrace=- distinct=-"},
      {__LINE__, "struct S(A);", "source=- from=- backtrace=- distinct=-"},
      {__LINE__, "struct S { source: A, #[source] cause: B }",
       "source=cause from=- backtrace=- distinct=-"},
      {__LINE__, "struct S { #[source] a: A, #[from] b: B }",
       "source=a from=b backtrace=- distinct=-"},
      {__LINE__, "struct S { source: A, backtrace: std::backtrace::Backtrace }",
       "source=source from=- backtrace=backtrace distinct=backtrace"},
      {__LINE__, "struct S { b: Backtrace<>, backtrace: Backtrace }",
       "source=- from=- backtrace=b distinct=b"},
      {__LINE__, "struct S(Option<Backtrace>, Backtrace<u8>, Backtrace(), &Backtrace);",
       "source=- from=- backtrace=- distinct=-"},
      {__LINE__, "struct S(Backtrace, #[backtrace] Option<Backtrace>);",
       "source=- from=- backtrace=1 distinct=1"},
      {__LINE__, "struct S(#[from] #[backtrace] A);", "source=0 from=0 backtrace=0 distinct=-"},
      {__LINE__, "enum E { A { #[from] source: A, bt: other::Backtrace }, B(#[source] B), C }",
       "source=source from=source backtrace=bt distinct=bt | "
       "source=0 from=- backtrace=- distinct=- | source=- from=- backtrace=- distinct=-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(roles(c.source), c.expected);
  }
}

// The `E` of `Option<E>` that the generators unwrap (a source's bound, a
// From impl's type), as its token text, or `-` for a type that is no
// Option.
TEST(FieldTypeQueriesTest, OptionArgument) {
  const Case cases[] = {
      {__LINE__, "Option<E>", "E"},
      {__LINE__, "std::option::Option<Box<dyn Error>>", "Box < dyn Error >"},
      {__LINE__, "Option::<E>", "E"},
      {__LINE__, "<T as X>::Option<E>", "E"},
      {__LINE__, "Option<'a>", "-"},
      {__LINE__, "Option<A, B>", "-"},
      {__LINE__, "Option<>", "-"},
      {__LINE__, "Option", "-"},
      {__LINE__, "Option(E)", "-"},
      {__LINE__, "&Option<E>", "-"},
      {__LINE__, "Option<E>::Some", "-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    test::Source source(c.source);
    syntax::ParseStream input = source.tree.stream();
    std::uint32_t type;
    ASSERT_TRUE(syntax::parse_type(input, &type)) << source.error();
    const syntax::Type& ty = source.tree.types[type];
    const syntax::Type* argument = ast::option_argument(source.tree, ty);
    EXPECT_EQ(argument ? source.summary(source.tree.range(argument->tokens)) : "-", c.expected);
    EXPECT_EQ(&ast::unoptional(source.tree, ty), argument ? argument : &ty);
  }
}

// has_display, has_source, has_backtrace of an enum, as three letters
// (`d`, `s`, `b`, or `-`).
std::string enum_queries(std::string_view text) {
  return with_model(text, [](test::Source&, const ast::Input& model) {
    const ast::Enum& e = model.enum_;
    return std::string(e.has_display() ? "d" : "-") + (e.has_source() ? "s" : "-") +
           (e.has_backtrace() ? "b" : "-");
  });
}

TEST(FieldRolesTest, EnumQueries) {
  const Case cases[] = {
      {__LINE__, "enum E {}", "d--"},
      {__LINE__, "#[error(transparent)] enum E {}", "d--"},
      {__LINE__, "#[error(transparent)] enum E { A(A) }", "ds-"},
      {__LINE__, "enum E { #[error(transparent)] A(A), #[error(transparent)] B(B) }", "ds-"},
      {__LINE__, "enum E { #[error(transparent)] A(A), B(B) }", "-s-"},
      {__LINE__, "enum E { A(A), #[error(\"b\")] B { backtrace: Backtrace } }", "d-b"},
      {__LINE__, "#[error(\"x\")] enum E { A { source: A } }", "ds-"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(enum_queries(c.source), c.expected);
  }
}

// The span of every tuple member, variant by variant: "0@1:9 1@1:9 | 0@call_site".
std::string member_spans(std::string_view text) {
  return with_model(text, [](test::Source& source, const ast::Input& model) {
    auto fields = [&](const ast::Fields& list) {
      std::string out;
      for (const ast::Field& field : list) {
        if (!out.empty()) out += ' ';
        out += member_text(field.member) + "@" + source.label(ast::member_span(field.member));
      }
      return out;
    };
    if (model.kind == ast::Input::Kind::Struct) return fields(model.struct_.fields);
    std::string out;
    for (std::uint32_t v = 0; v < model.enum_.variant_count; ++v) {
      if (!out.empty()) out += " | ";
      out += fields(model.enum_.variants[v].fields);
    }
    return out;
  });
}

TEST(InputModelTest, TupleMembersTakeTheGoverningAttributeSpan) {
  const Case cases[] = {
      {__LINE__, "#[error(\"failed\")] struct S(#[source] A, u8);", "0@1:9 1@1:9"},
      {__LINE__, "struct S(A, u8);", "0@call_site 1@call_site"},
      {__LINE__, "#[error(transparent)] struct S(A);", "0@1:9"},
      {__LINE__, "struct S { a: A }", "a@1:12"},
      // Own display, own transparent, enum display, call site.
      {__LINE__,
       "#[error(\"e\")] enum E { #[error(\"v\")] A(u8), #[error(transparent)] B(u8), C(u8, u8) }",
       "0@1:32 | 0@1:53 | 0@1:9 1@1:9"},
      {__LINE__, "#[error(transparent)] enum E { A(u8) }", "0@1:9"},
      {__LINE__, "enum E { A(u8), #[error(\"v\")] B(u8) }", "0@call_site | 0@1:25"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(member_spans(c.source), c.expected);
  }
}

// What each variant ends up with after inheritance: `display "…"` with the
// expanded format string, `transparent`, or `-`.
std::string inherited(std::string_view text) {
  return with_model(text, [](test::Source&, const ast::Input& model) {
    std::string out;
    for (std::uint32_t v = 0; v < model.enum_.variant_count; ++v) {
      if (!out.empty()) out += " | ";
      const attr::Attrs& attrs = model.enum_.variants[v].attrs;
      const Token& format = attrs.display.format_string;
      if (attrs.display) out += "display " + to_text(test::to_stream(Range{&format, &format + 1}));
      if (attrs.display && attrs.transparent) out += " + ";
      if (attrs.transparent) out += "transparent";
      if (!attrs.display && !attrs.transparent) out += "-";
    }
    return out;
  });
}

TEST(InputModelTest, VariantsInheritTheEnumAttributes) {
  const Case cases[] = {
      {__LINE__, "#[error(\"x {0}\")] enum E { A(u8), B { x: u8 }, #[error(\"{x}\")] C { x: u8 } }",
       "display \"x {_0}\" | display \"x {0}\" | display \"{x}\""},
      {__LINE__, "#[error(transparent)] enum E { A(u8), #[error(\"b\")] B }",
       "transparent | display \"b\""},
      {__LINE__, "#[error(\"x\")] enum E { #[error(transparent)] A(u8) }",
       "display \"x\" + transparent"},
      {__LINE__, "enum E { A(u8), #[error(transparent)] B(u8) }", "- | transparent"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.source);
    EXPECT_EQ(inherited(c.source), c.expected);
  }
}

TEST(InputModelTest, RejectsUnionsOverTheWholeItem) {
  EXPECT_EQ(validate("/// d\n#[error(\"x\")] union U { a: u8 }"),
            "model error: union as errors are not supported @ 1:1-2:31");
  // The first attribute error ends model building: the third field is never read.
  EXPECT_EQ(validate("struct S(A, #[source(x)] B, #[error] C);"),
            "model error: unexpected token in attribute @ 1:21-1:21");
}

}  // namespace
}  // namespace quenix
