// Golden expansions: each `data/expand/<case>.rs` holds one derive input (the
// item as rustc hands it over, without its `#[derive]`), and
// `<case>.expanded` the output of the derive, one statement or item header a
// line, with `@line:col` after every token whose span is not the call site.
// The derive runs through the C ABI as the bridge calls it (test::derive);
// with the `core-error` option when the file's first line begins
// `// core-error:`. QUENIX_BLESS=1 rewrites the expected files; read every
// blessed diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/lib.h"
#include "testing/lex.h"
#include "testing/print.h"
#include "testing/support.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

namespace fs = std::filesystem;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Lays out generated tokens for reading: a line ends after `;`, after a `,`
// in a brace group and after an attribute; a non-empty brace group opens an
// indented block.
class Layout {
 public:
  explicit Layout(const Lexed& lexed) : lexed_(lexed) {}

  std::string run(const TokenStream& tokens) {
    block(tokens, 0);
    return out_;
  }

 private:
  void block(const TokenStream& tokens, int depth) {
    TokenStream line;
    std::string prefix;  // a closing brace that the next line starts with
    int angles = 0;      // open generic brackets on the current line
    auto flush = [&](bool always) {
      if (line.empty() && prefix.empty()) return;
      if (line.empty() && !always) return;
      std::string text = test::text_with_positions(line, lexed_);
      out_ += std::string(static_cast<std::size_t>(depth) * 4, ' ') + prefix;
      if (!prefix.empty() && !text.empty() && text[0] != ',' && text[0] != ';') out_ += ' ';
      out_ += text + '\n';
      line = TokenStream();
      prefix.clear();
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
      const TokenTree& tree = tokens[i];
      const Group* group = tree.group();
      // After a brace group, `} else`, `} = self;`, `} => …` and `},` go on;
      // anything else (the next item, statement or arm) starts a new line.
      bool goes_on =
          i + 1 < tokens.size() && ((tokens[i + 1].punct() && !tokens[i + 1].is_punct('#')) ||
                                    tokens[i + 1].is_ident("else"));
      if (group && group->delimiter() == Delimiter::Brace && !group->stream().empty()) {
        std::string head = test::text_with_positions(line, lexed_);
        out_ += std::string(static_cast<std::size_t>(depth) * 4, ' ') + prefix;
        if (!prefix.empty() && !head.empty()) out_ += ' ';
        out_ += head + (head.empty() && prefix.empty() ? "{" : " {") + '\n';
        line = TokenStream();
        block(group->stream(), depth + 1);
        prefix = "}";
        if (!group->span().is_call_site()) prefix += "@" + test::span_label(lexed_, group->span());
        if (!goes_on) flush(true);
        continue;
      }
      line.push(tree);
      bool attribute =
          group && group->delimiter() == Delimiter::Bracket && i > 0 && tokens[i - 1].is_punct('#');
      bool ends_block = group && group->delimiter() == Delimiter::Brace && !goes_on;
      if (const Punct* p = tree.punct()) {
        // Angle brackets that are generics, not `->` or `=>`.
        bool arrow = i > 0 && (tokens[i - 1].is_punct('-') || tokens[i - 1].is_punct('='));
        if (p->as_char() == '<') ++angles;
        if (p->as_char() == '>' && !arrow && angles > 0) --angles;
      }
      bool separates = tree.is_punct(',') && depth > 0 && angles == 0;
      if (tree.is_punct(';') || separates || attribute || ends_block) {
        flush(true);
        angles = 0;
      }
    }
    flush(true);
  }

  const Lexed& lexed_;
  std::string out_;
};

// The first line of a golden case derived with the `core-error` option.
constexpr std::string_view kCoreErrorHeader = "// core-error:";

std::vector<fs::path> cases() {
  std::vector<fs::path> found;
  for (const auto& entry : fs::directory_iterator(fs::path(QUENIX_TEST_DATA) / "expand")) {
    if (entry.path().extension() == ".rs") found.push_back(entry.path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

TEST(Expand, GoldenFiles) {
  bool bless = std::getenv("QUENIX_BLESS") != nullptr;
  auto all = cases();
  ASSERT_FALSE(all.empty());
  for (const fs::path& input : all) {
    SCOPED_TRACE(input.filename().string());
    std::string source = read_file(input);
    std::uint32_t options = source.rfind(kCoreErrorHeader, 0) == 0 ? kQuenixCoreError : 0u;
    Lexed lexed = test::lex_or_die(source);
    TokenStream output = test::derive(lexed.stream, options);

    // What is printed must lex back to the very same tokens.
    auto relexed = lex(to_text(output));
    ASSERT_TRUE(relexed.ok()) << relexed.error().to_string();
    EXPECT_TRUE(test::equivalent_tokens(relexed->stream, output)) << to_text(output);
    // And it must read as the items a derive gives, every token of it.
    test::SkeletonError error;
    EXPECT_TRUE(test::read_item_skeletons(output, &error))
        << error.message << " @ " << test::span_label(lexed, error.span) << "\n"
        << to_text(output);

    std::string actual = Layout(lexed).run(output);
    fs::path expected_path = input;
    expected_path.replace_extension(".expanded");
    if (bless) {
      std::ofstream(expected_path, std::ios::binary) << actual;
      continue;
    }
    ASSERT_TRUE(fs::exists(expected_path))
        << "no " << expected_path << " (bless with QUENIX_BLESS=1)";
    EXPECT_EQ(read_file(expected_path), actual);
  }
}

// The reference table: each line of data/reference/items.rs (written by
// make_items.py beside it) an item, the same line of items.expanded its
// output on one line, with `@line:col` after every token not at the call
// site and invisible groups written `__none(…)`. The table pins the output
// of many more shapes than the golden files, so that a change of the core
// shows every item it changes. QUENIX_BLESS=1 rewrites items.expanded.
TEST(Expand, ReferenceTable) {
  bool bless = std::getenv("QUENIX_BLESS") != nullptr;
  const fs::path dir = fs::path(QUENIX_TEST_DATA) / "reference";
  std::istringstream items(read_file(dir / "items.rs"));
  std::string actual;
  std::size_t count = 0;
  for (std::string item; std::getline(items, item); ++count) {
    Lexed lexed = test::lex_or_die(item);
    actual += test::text_with_positions(test::visible(test::derive(test::invisible(lexed.stream))),
                                        lexed) +
              "\n";
  }
  ASSERT_GT(count, 0u);
  if (bless) {
    std::ofstream(dir / "items.expanded", std::ios::binary) << actual;
    return;
  }
  std::istringstream expected_lines(read_file(dir / "items.expanded"));
  std::istringstream actual_lines(actual);
  items.clear();
  items.seekg(0);
  std::string item, expected, got;
  for (std::size_t line = 1; std::getline(items, item); ++line) {
    std::getline(actual_lines, got);
    if (!std::getline(expected_lines, expected)) expected = "(no expected output: bless)";
    EXPECT_EQ(expected, got) << "items.rs line " << line << ": " << item;
  }
  EXPECT_FALSE(std::getline(expected_lines, expected)) << "items.expanded has more lines";
}

// `tokens` with every `std::error` path that the derive made (not one of
// the input's) written as the `core-error` option writes it: `::core::error`,
// the new tokens at the span of the `std` they replace.
TokenStream with_core_error_paths(const TokenStream& tokens) {
  TokenStream out;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const TokenTree& tree = tokens[i];
    const Ident* ident = tree.ident();
    if (const Group* group = tree.group()) {
      out.push(Group(group->delimiter(), with_core_error_paths(group->stream()), group->span(),
                     group->span_open(), group->span_close()));
    } else if (ident && *ident == "std" && ident->input_index() == Ident::kNotInput &&
               i + 3 < tokens.size() && tokens[i + 1].is_punct(':') &&
               tokens[i + 2].is_punct(':') && tokens[i + 3].is_ident("error")) {
      out.push(Punct(':', Spacing::Joint, ident->span()));
      out.push(Punct(':', Spacing::Alone, ident->span()));
      out.push(Ident("core", ident->span()));
    } else {
      out.push(tree);
    }
  }
  return out;
}

// The `core-error` option changes the paths into the error module that the
// derive writes and nothing else, whatever the item: every item of the
// reference table gives the default output with those `std::error` paths
// written `::core::error`, spans and all. `std::backtrace`, the messages and
// the input's own tokens stay.
TEST(Expand, CoreErrorNamesOnlyTheErrorModuleAnew) {
  std::istringstream items(read_file(fs::path(QUENIX_TEST_DATA) / "reference" / "items.rs"));
  std::size_t changed = 0;
  for (std::string item; std::getline(items, item);) {
    SCOPED_TRACE(item);
    TokenStream input = test::invisible(test::tokens_or_die(item));
    std::string std_paths = test::dump(test::derive(input));
    std::string core_paths = test::dump(test::derive(input, kQuenixCoreError));
    EXPECT_EQ(test::dump(with_core_error_paths(test::derive(input))), core_paths);
    changed += std_paths != core_paths;
  }
  EXPECT_GT(changed, 250u);
}

// The reader that the golden files' output must pass: "ok", or its error
// with the position of the offending token (`call_site` at the end).
TEST(Expand, ItemSkeletonsAreReadWhole) {
  struct Case {
    int line;
    std::string_view output;
    std::string_view expected;
  };
  const Case cases[] = {
      {__LINE__,
       "::core::compile_error! { \"m\" } #[a] #[b(c)] impl<'a, T: X> ::a::B<T> for S<'a, T> "
       "where for<'w> T: C, { fn f() {} } impl X for Y {}",
       "ok"},
      {__LINE__, "", "ok"},
      {__LINE__, "impl X for Y {} {}", "expected identifier @ 1:17"},
      {__LINE__, "impl X for Y {} ;", "expected identifier @ 1:17"},
      {__LINE__, "impl X Y {}", "expected `for` @ 1:8"},
      {__LINE__, "impl X for Y", "unexpected end of input, expected curly braces @ call_site"},
      {__LINE__, "impl X for Y where T: Z;", "expected curly braces @ 1:24"},
      {__LINE__, "#[a] ::core::compile_error! { \"m\" }", "expected `impl` @ 1:6"},
      {__LINE__, "::std::compile_error! { \"m\" }",
       "expected `impl` or `::core::compile_error!` @ 1:1"},
      {__LINE__, "::core::compile_error! { 1 }", "expected string literal @ 1:26"},
      {__LINE__, "::core::compile_error! { \"m\" \"n\" }", "unexpected token @ 1:30"},
      {__LINE__, "::core::compile_error!(\"m\");", "expected curly braces @ 1:23"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.output);
    Lexed lexed = test::lex_or_die(c.output);
    test::SkeletonError error;
    std::string actual = test::read_item_skeletons(lexed.stream, &error)
                             ? "ok"
                             : error.message + " @ " + test::span_label(lexed, error.span);
    EXPECT_EQ(actual, c.expected);
  }
}

// `text` with each `%` replaced by `with`.
std::string substitute(std::string_view text, std::string_view with) {
  std::string out;
  for (char ch : text) {
    if (ch == '%') {
      out += with;
    } else {
      out += ch;
    }
  }
  return out;
}

// How often `needle` occurs in `haystack`.
std::size_t occurrences(std::string_view haystack, std::string_view needle) {
  std::size_t count = 0;
  for (std::size_t at = haystack.find(needle); at != std::string_view::npos;
       at = haystack.find(needle, at + needle.size())) {
    ++count;
  }
  return count;
}

// A field's type is the same type whatever token follows it (the compiler
// makes its last `>` Joint before `,` and Alone before `)` or `}`), and
// whether a macro passed it in an invisible group: two from fields of one
// type are refused, and two fields of one type under one trait give one
// bound.
TEST(Expand, ComparesTypesWhateverFollowsThem) {
  // Fields of type `%`, in every place a field's type can end.
  const std::string_view fields[] = {
      "(#[from] %)",       "(#[from] %,)",        "{ #[from] s: % }",
      "{ #[from] s: %, }", "(#[from] __none(%))", "{ #[from] s: __none(%), }",
      "(#[from] % = f())",
  };
  const std::string_view from_types[] = {
      "Box<std::io::Error>",
      "Option<Box<dyn std::error::Error + Send + Sync>>",
      "Arc<Mutex<E>>",
      "io::Error",
  };
  for (std::string_view ty : from_types) {
    for (std::string_view a : fields) {
      for (std::string_view b : fields) {
        std::string item = "enum E { #[error(\"a\")] A" + substitute(a, ty) +
                           ", #[error(\"b\")] B" + substitute(b, ty) + " }";
        SCOPED_TRACE(item);
        std::string output = to_text(test::derive(test::invisible(test::tokens_or_die(item))));
        EXPECT_EQ(occurrences(output, "another variant has the same source type"), 1u);
      }
    }
  }
  // Two fields of the type, the second last: `{ a: %, b: % }`, ….
  const std::string_view pairs[] = {
      "{ a: %, b: % }", "{ a: %, b: %, }",      "(%, %)", "(%, %,)", "(__none(%), %)",
      "(%, __none(%))", "{ a: % = x(), b: % }",
  };
  const std::string_view bound_types[] = {"Vec<T>", "Option<Box<T>>", "HashMap<T, Vec<T>>", "T"};
  for (std::string_view ty : bound_types) {
    for (std::string_view pair : pairs) {
      bool named = pair[0] == '{';
      std::string item = std::string("#[error(\"") + (named ? "{a:?} {b:?}" : "{0:?} {1:?}") +
                         "\")] struct S<T>" + substitute(pair, ty) + (named ? "" : ";");
      SCOPED_TRACE(item);
      std::string output = to_text(test::derive(test::invisible(test::tokens_or_die(item))));
      EXPECT_EQ(occurrences(output, "::core::fmt::Debug"), 2u) << output;  // Self's and the field's
    }
  }
}

// The header of the Display impl of `#[error("x")]` and the item on the
// next line: `impl_generics | ty_generics | where_clause`, or with `spans`
// each of their tokens with its position.
std::string impl_header(std::string_view item, bool spans = false) {
  Lexed lexed = test::lex_or_die("#[error(\"x\")]\n" + std::string(item));
  TokenStream output = test::derive(lexed.stream);
  std::size_t i = 0;
  for (int impls = 0; i < output.size() && impls < 2; ++i) impls += output[i].is_ident("impl");
  // `<…>` from `i`, if there is one, up to its matching `>`.
  auto generics = [&](TokenStream& piece) {
    int depth = 0;
    for (; i < output.size(); ++i) {
      bool arrow = i > 0 && output[i - 1].is_punct('-');
      if (output[i].is_punct('<')) ++depth;
      if (depth == 0) return;
      if (output[i].is_punct('>') && !arrow) --depth;
      piece.push(output[i]);
    }
  };
  std::vector<TokenStream> pieces(3);
  generics(pieces[0]);
  while (i < output.size() && !output[i].is_ident("for")) ++i;
  i += 2;  // `for S`
  generics(pieces[1]);
  for (; i < output.size() && !output[i].group(); ++i) pieces[2].push(output[i]);
  std::string out;
  for (const TokenStream& tokens : pieces) {
    if (&tokens != &pieces[0]) out += " | ";
    if (!spans) {
      out += to_text(tokens);
      continue;
    }
    for (const TokenTree& tree : tokens) {
      out += test::summary(TokenStream{tree}) + "@" + test::span_label(lexed, tree.span()) + " ";
    }
  }
  return out;
}

// What an impl repeats of the item's generics: the parameters without
// their defaults, lifetimes first; the same as arguments; the where clause.
TEST(Expand, ImplHeadersRepeatTheGenerics) {
  struct Case {
    int line;
    std::string_view item;
    std::string_view expected;
  };
  const Case cases[] = {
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
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line << ": " << c.item);
    EXPECT_EQ(impl_header(c.item), c.expected);
  }
}

// The pieces keep the user's spans: the brackets, the parameters, the comma
// after a parameter that keeps its place.
TEST(Expand, ImplHeadersKeepTheSpansOfTheGenerics) {
  EXPECT_EQ(impl_header("struct S<T, 'a: 'b, 'b>(T) where T: 'a;", true),
            "<@2:9 '@2:13 a@2:14 :@2:15 '@2:17 b@2:18 ,@2:19 '@2:21 b@2:22 ,@call_site T@2:10 "
            ">@2:23  | <@2:9 '@2:13 a@2:14 ,@2:19 '@2:21 b@2:22 ,@call_site T@2:10 >@2:23  | "
            "where@2:28 T@2:34 :@2:35 '@2:37 a@2:38 ");
}

}  // namespace
}  // namespace quenix
