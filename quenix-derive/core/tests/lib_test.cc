// The C ABI: tokens through it and back, and every failure as a compile
// error rather than a crash: a buffer the bridge never writes, input nested
// too deeply, and whatever the derive throws.
#include "quenix/lib.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "quenix/error.h"
#include "quenix/wire.h"
#include "testing/codec.h"
#include "testing/print.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Gives the output buffer back exactly once, as the bridge's guard does.
struct Answer {
  QuenixBuffer buffer{nullptr, 0};
  ~Answer() { quenix_v2_free(buffer); }
  // The tokens as the bridge reads them for `input`.
  TokenStream tokens(const test::EncodedInput& input = test::encode_input({})) const {
    auto tokens = test::decode_output(buffer.data, buffer.len, input);
    if (!tokens) throw std::logic_error("the bridge refuses the answer: " + tokens.error());
    return std::move(*tokens);
  }
};

std::string internal_error(const std::string& detail) {
  return "::core::compile_error! { \"internal error in the Error derive: " + detail + "\" }";
}

void echo(Call&, TokenBuffer input, wire::Tokens& out) {
  out.range(Range{input.tokens, input.tokens + input.size - 1});
}
void throws_internal_error(Call&, TokenBuffer, wire::Tokens&) {
  throw InternalError{"a token template names a hole that is not given"};
}
void throws_runtime_error(Call&, TokenBuffer, wire::Tokens&) { throw std::runtime_error("boom"); }
void throws_bad_alloc(Call&, TokenBuffer, wire::Tokens&) { throw std::bad_alloc(); }
void throws_int(Call&, TokenBuffer, wire::Tokens&) { throw 42; }
// What was written before the throw is not part of the answer.
void writes_then_throws(Call& call, TokenBuffer input, wire::Tokens& out) {
  echo(call, input, out);
  throw InternalError{"half done"};
}

TEST(Lib, CarriesTokensThroughTheAbi) {
  Lexed lexed = test::lex_or_die("r#type \"s\" __none(#[x] 'a) ::y 1.5 {z}");
  TokenStream input = test::invisible(lexed.stream);
  test::EncodedInput encoded = test::encode_input(input);
  Answer answer;
  ASSERT_EQ(
      detail::run_guarded(encoded.bytes.data(), encoded.bytes.size(), 0, &answer.buffer, echo), 0);
  TokenStream output = answer.tokens(encoded);
  EXPECT_TRUE(test::same_tokens(output, input)) << to_text(output);
  EXPECT_EQ(test::text_with_positions(output, lexed), test::text_with_positions(input, lexed));
}

TEST(Lib, TheDeriveAnswersWithItems) {
  test::EncodedInput encoded = test::encode_input(test::tokens_or_die("struct S;"));
  Answer answer;
  ASSERT_EQ(quenix_v2_derive_error(encoded.bytes.data(), encoded.bytes.size(), 0, &answer.buffer),
            0);
  EXPECT_TRUE(test::read_item_skeletons(answer.tokens(encoded)));
}

// A buffer the bridge never writes is a fault of ours: an internal error at
// the call site, with the decoder's reason.
TEST(Lib, MalformedInputIsAnInternalError) {
  struct Row {
    int line;
    Bytes input;
    std::string detail;
  };
  const Row rows[] = {
      {__LINE__, {}, "truncated buffer"},
      {__LINE__, {'g', 'a', 'r', 'b', 'a', 'g', 'e', '!', '!'}, "bad magic (not a token buffer)"},
      {__LINE__, {'Q', 'N', 'X', 2, 0, 0, 0, 0, 6, 0xff}, "trailing bytes after the token stream"},
      {__LINE__, {'Q', 'N', 'X', 2, 0, 0, 0, 0, 9, 0, 0, 0, 0, 6}, "bad token tag 9"},
      {__LINE__, {'Q', 'N', 'X', 1, 0, 0, 0, 0, 6}, "unsupported wire version 1"},
      {__LINE__,
       {'Q', 'N', 'X', 2, 0, 0, 0, 0, 2, 1, 0, 0, 0, 'a', 0, 6},
       "bad punctuation character 97"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    Answer answer;
    ASSERT_EQ(quenix_v2_derive_error(row.input.data(), row.input.size(), 0, &answer.buffer), 0);
    EXPECT_EQ(to_text(answer.tokens()), internal_error(row.detail));
  }
}

// Every span of an internal error is the call site, the brace group's three
// included.
TEST(Lib, InternalErrorIsACompileErrorAtTheCallSite) {
  Bytes garbage{'?'};
  Answer answer;
  ASSERT_EQ(quenix_v2_derive_error(garbage.data(), garbage.size(), 0, &answer.buffer), 0);
  EXPECT_EQ(test::dump(test::read_output(answer.buffer.data, answer.buffer.len)),
            "punct(:,joint)@0 punct(:)@0 ident(core)@0 punct(:,joint)@0 punct(:)@0 "
            "ident(compile_error)@0 punct(!)@0 "
            "group(brace@0/0/0)[string(\"internal error in the Error derive: bad magic "
            "(not a token buffer)\")@0]");
}

// An option the core does not know is a fault of the bridge's.
TEST(Lib, UnknownOptionsAreAnInternalError) {
  test::EncodedInput encoded = test::encode_input(test::tokens_or_die("struct S;"));
  for (std::uint32_t options : {2u, 3u, 1u << 31}) {
    SCOPED_TRACE(options);
    Answer answer;
    ASSERT_EQ(
        quenix_v2_derive_error(encoded.bytes.data(), encoded.bytes.size(), options, &answer.buffer),
        0);
    EXPECT_EQ(to_text(answer.tokens(encoded)), internal_error("unknown options"));
  }
}

TEST(Lib, ThrownFaultsBecomeAnInternalError) {
  struct Row {
    int line;
    detail::Derive derive;
    std::string detail;
  };
  const Row rows[] = {
      {__LINE__, throws_internal_error, "a token template names a hole that is not given"},
      {__LINE__, throws_runtime_error, "boom"},
      {__LINE__, throws_bad_alloc, std::bad_alloc().what()},
      {__LINE__, throws_int, "unknown exception"},
      {__LINE__, writes_then_throws, "half done"},
  };
  Bytes input = test::encode_input(test::tokens_or_die("struct S;")).bytes;
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    Answer answer;
    ASSERT_EQ(detail::run_guarded(input.data(), input.size(), 0, &answer.buffer, row.derive), 0);
    EXPECT_EQ(to_text(answer.tokens()), internal_error(row.detail));
  }
}

// Nesting past the limit is the user's input, not a fault of ours: the same
// error as the syntax layer gives, at the group that is one too deep.
TEST(Lib, TooDeepInputIsTheNestingLimitsError) {
  TokenStream tokens{Ident("x", Span(1000))};
  for (std::uint32_t depth = kMaxNesting + 1; depth >= 1; --depth) {
    tokens = TokenStream{Group(Delimiter::Parenthesis, std::move(tokens), Span(depth))};
  }
  test::EncodedInput encoded = test::encode_input(tokens);
  Answer answer;
  ASSERT_EQ(quenix_v2_derive_error(encoded.bytes.data(), encoded.bytes.size(), 0, &answer.buffer),
            0);
  TokenStream output = answer.tokens(encoded);
  EXPECT_EQ(to_text(output), "::core::compile_error! { \"" + test::std_string(kTooDeep) + "\" }");
  for (const TokenTree& tree : output) EXPECT_EQ(tree.span(), Span(kMaxNesting + 1));
}

// An output past kMaxOutput is refused over the whole item, wherever
// generation meets the bound: here a where clause of 10,000 bounds, which
// each of 1000 From impls repeats (150 MB). The error comes alone, from the
// item's first token to its last (the closing brace).
TEST(Lib, OutputPastTheBoundIsAnErrorOverTheItem) {
  std::string item = "#[error(\"x\")]\npub enum E<T> where T: A";
  for (int b = 0; b < 10000; ++b) item += " + A";
  item += " {";
  for (int v = 0; v < 1000; ++v)
    item += " V" + std::to_string(v) + "(#[from] E" + std::to_string(v) + "),";
  item += " }";
  Lexed lexed = test::lex_or_die(item);
  const std::string end = "@2:" + std::to_string(item.size() - item.find('\n') - 1);
  EXPECT_EQ(test::text_with_positions(test::derive(lexed.stream), lexed),
            ":@1:1:@1:1core@1:1:@1:1:@1:1compile_error@1:1!@1:1 { \"" +
                test::std_string(kOutputTooLarge) + "\"" + end + " }" + end);
}

// `tokens` as a host gives them that answers a group's own span with its
// closing delimiter alone (rust-analyzer's server in its span-id mode).
TokenStream close_spans_for_groups(const TokenStream& tokens) {
  TokenStream out;
  for (const TokenTree& tree : tokens) {
    const Group* group = tree.group();
    if (group == nullptr) {
      out.push(tree);
      continue;
    }
    out.push(Group(group->delimiter(), close_spans_for_groups(group->stream()), group->span_close(),
                   group->span_open(), group->span_close()));
  }
  return out;
}

// An error over a group runs from its opening delimiter to its closing one
// on every host: the same answer whatever span the host gives for the
// group itself, and for rustc the range of the group's own span.
TEST(Lib, ErrorsOverGroupsAreTheSameOnEveryHost) {
  const std::string_view items[] = {
      "union U(u8);",                                  // a parse error at a group
      "#[error(\"a\")] #[error(\"b\")] struct S;",     // over an attribute
      "enum E { #[error(\"a\")] A, B { x: u8 } }",     // over a variant
      "#[error(\"x\")] struct S(#[from] A, (B, C));",  // over fields
  };
  for (std::string_view item : items) {
    SCOPED_TRACE(item);
    Lexed lexed = test::lex_or_die(item);
    std::string whole = test::text_with_positions(test::derive(lexed.stream), lexed);
    std::string close =
        test::text_with_positions(test::derive(close_spans_for_groups(lexed.stream)), lexed);
    EXPECT_EQ(whole, close);
    EXPECT_NE(whole.find("compile_error"), std::string::npos) << whole;
  }
  // The decoder's limit, over groups whose three spans all differ.
  TokenStream deep{Ident("x", Span(1))};
  for (std::uint32_t depth = kMaxNesting + 1; depth >= 1; --depth) {
    deep = TokenStream{Group(Delimiter::Parenthesis, std::move(deep), Span(3 * depth),
                             Span(3 * depth + 1), Span(3 * depth + 2))};
  }
  TokenStream output = test::derive(deep);
  EXPECT_EQ(test::dump(output), test::dump(test::derive(close_spans_for_groups(deep))));
  EXPECT_EQ(output.front().span(), Span(3 * (kMaxNesting + 1) + 1));
  EXPECT_EQ(output.back().span(), Span(3 * (kMaxNesting + 1) + 2));
}

TEST(Lib, NoPlaceForTheOutputIsRefused) {
  Bytes input = test::encode_input({}).bytes;
  EXPECT_NE(quenix_v2_derive_error(input.data(), input.size(), 0, nullptr), 0);
  quenix_v2_free(QuenixBuffer{nullptr, 0});  // giving back an empty buffer is harmless
}

}  // namespace
}  // namespace quenix
