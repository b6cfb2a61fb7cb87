// Golden expansions: each `data/expand/<case>.rs` holds one derive input (the
// item as rustc hands it over, without its `#[derive]`), and
// `<case>.expanded` the output of the derive, one statement or item header a
// line, with `@line:col` after every token whose span is not the call site.
// The derive runs through the C ABI as the bridge calls it (test::derive).
// QUENIX_BLESS=1 rewrites the expected files; read every blessed diff.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "testing/lex.h"
#include "testing/print.h"
#include "testing/support.h"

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
    Lexed lexed = test::lex_or_die(read_file(input));
    TokenStream output = test::derive(lexed.stream);

    // What is printed must lex back to the very same tokens.
    auto relexed = lex(to_text(output));
    ASSERT_TRUE(relexed.ok()) << relexed.error().to_string();
    EXPECT_TRUE(test::equivalent_tokens(relexed->stream, output)) << to_text(output);
    // TODO(core): read_item_skeletons: once ported to the new syntax layer,
    // require again that the output reads whole as the items a derive gives
    // (with its own table test, Expand.ItemSkeletonsAreReadWhole).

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

}  // namespace
}  // namespace quenix
