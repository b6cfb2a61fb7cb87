// The wire encoding: the decoder of input buffers, which reads what the
// bridge writes and refuses everything else, and the writer of the output.
#include "quenix/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/error.h"
#include "testing/codec.h"
#include "testing/support.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace quenix {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Verdict = test::InputVerdict::Kind;

// Writes wire bytes by hand, for buffers that the bridge would never write.
class Builder {
 public:
  // "QNX", the version and an identifier table of `idents` entries (none
  // written).
  Builder& header(std::uint8_t version = wire::kVersion, std::uint32_t idents = 0) {
    return raw("QNX").u8(version).u32(idents);
  }
  Builder& u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  Builder& u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(v >> shift));
    return *this;
  }
  Builder& raw(std::string_view s) {
    bytes_.insert(bytes_.end(), s.begin(), s.end());
    return *this;
  }
  Builder& text(std::string_view s) { return u32(static_cast<std::uint32_t>(s.size())).raw(s); }
  // A group's head: its content and an end follow.
  Builder& group(std::uint8_t delimiter, std::uint32_t whole, std::uint32_t open,
                 std::uint32_t close) {
    return u8(wire::kGroupTag).u8(delimiter).u32(whole).u32(open).u32(close);
  }
  Builder& ident(std::uint32_t span, std::uint32_t index, std::string_view text,
                 std::uint8_t raw_flag = 0) {
    return u8(wire::kInputIdentTag).u32(span).u32(index).u8(raw_flag).text(text);
  }
  Builder& punct(std::uint32_t span, char ch = ',', std::uint8_t spacing = 0) {
    return u8(wire::kPunctTag).u32(span).u8(static_cast<std::uint8_t>(ch)).u8(spacing);
  }
  Builder& literal(std::uint32_t span, std::uint32_t index, std::string_view text) {
    return u8(wire::kSourceLiteralTag).u32(span).u32(index).text(text);
  }
  Builder& end() { return u8(wire::kEndTag); }
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// `start`'s id, and `..end`'s when it differs.
std::string spans(Span start, Span end) {
  std::string out = std::to_string(start.id());
  if (end != start) out += ".." + std::to_string(end.id());
  return out;
}

// The decoder's answer: the tokens (test::dump, span ids as they are), or
// the error and the id of its span.
std::string decode(const std::uint8_t* data, std::size_t size) {
  Call call;
  TokenBuffer buffer;
  if (!wire::decode_input(call, data, size, &buffer)) {
    return "error: " + test::std_string(call.error.message) + " @" +
           spans(call.error.start, call.error.end);
  }
  return test::dump(test::to_stream(buffer));
}
std::string decode(const Bytes& bytes) { return decode(bytes.data(), bytes.size()); }

// The rule of which buffers a core accepts, in the same words as decode():
// the core and the rule must agree on every buffer.
std::string rule(const Bytes& bytes) {
  test::InputVerdict verdict = test::check_input(bytes);
  switch (verdict.kind) {
    case Verdict::Accepted: return test::dump(verdict.tokens);
    case Verdict::TooDeep:
      return "error: " + test::std_string(kTooDeep) + " @" +
             spans(verdict.too_deep_open, verdict.too_deep_close);
    case Verdict::Refused: break;
  }
  return "refused: " + verdict.reason;
}

TEST(WireInput, ReadsWhatTheBridgeWrites) {
  const std::string_view sources[] = {
      "",
      "struct S;",
      "#[derive(Error)] #[error(\"bad {0:?}\", .x)] pub enum E<'a, T: Debug = u8> "
      "where T: 'a, { A(#[from] io::Error), B { r#type: &'a [u8; 4] } }",
      "/// doc\n//! inner\nstruct S { x: (), }",
      "x::<T>::y += 1.5e3f64; 'c' b'x' br#\"raw\"# c\"c\" 0x1f_u8 -1 größe",
      ".. ..= ... <<= >>= :: -> => # $ ? && || != <- ~ @",
      "__none(a __none() [b]) {}",
  };
  for (std::string_view source : sources) {
    SCOPED_TRACE(source);
    test::EncodedInput encoded = test::encode_input(test::invisible(test::tokens_or_die(source)));
    std::string decoded = decode(encoded.bytes);
    EXPECT_EQ(decoded.rfind("error", 0), std::string::npos) << decoded;
    EXPECT_EQ(decoded, rule(encoded.bytes));
  }
}

// What the decoder reads once for later: a reserved word is marked, a raw
// identifier never is; a group knows its three spans.
TEST(WireInput, MarksReservedWordsAndKeepsGroupSpans) {
  test::Source source("match r#match matches (x)");
  ASSERT_TRUE(source.decoded());
  const Token* t = source.buffer.tokens;
  EXPECT_TRUE(t[0].is_reserved());
  EXPECT_FALSE(t[1].is_reserved());
  EXPECT_TRUE(t[1].is_raw());
  EXPECT_FALSE(t[2].is_reserved());
  EXPECT_EQ(t[3].span, Span(4));
  EXPECT_EQ(t[3].open_span(), Span(5));
  EXPECT_EQ(t[3].group_end()->span, Span(6));
  EXPECT_EQ(t[4].span, Span(7));
}

// Whatever the bridge never writes is refused, with what is wrong, at the
// call site, and the rule refuses it too.
TEST(WireInput, RefusesWhatTheBridgeNeverWrites) {
  struct Row {
    int line;
    Bytes bytes;
    std::string_view message;
  };
  const Row rows[] = {
      {__LINE__, Builder().bytes(), "truncated buffer"},
      {__LINE__, Builder().raw("QNX").bytes(), "truncated buffer"},
      {__LINE__, Builder().raw("QNY").u8(2).u32(0).end().bytes(), "bad magic (not a token buffer)"},
      {__LINE__, Builder().header(1).end().bytes(), "unsupported wire version 1"},
      {__LINE__, Builder().header(3).end().bytes(), "unsupported wire version 3"},
      {__LINE__, Builder().header().bytes(), "truncated buffer"},
      {__LINE__, Builder().header().end().u8(6).bytes(), "trailing bytes after the token stream"},
      // Output records: an identifier table and made tokens.
      {__LINE__, Builder().header(2, 1).u8(0).text("x").end().bytes(),
       "an input has no identifier table, not 1"},
      {__LINE__, Builder().header().u8(wire::kIdentTag).u32(1).u32(0).end().bytes(),
       "bad token tag 1"},
      {__LINE__, Builder().header().u8(wire::kStringLiteralTag).u32(1).text("s").end().bytes(),
       "bad token tag 4"},
      {__LINE__, Builder().header().u8(wire::kIntegerLiteralTag).u32(1).u32(3).end().bytes(),
       "bad token tag 5"},
      {__LINE__, Builder().header().u8(8).end().bytes(), "bad token tag 8"},
      {__LINE__, Builder().header().u8(255).end().bytes(), "bad token tag 255"},
      // Span ids are handed out from 1, in record order.
      {__LINE__, Builder().header().punct(0).end().bytes(), "span out of sequence: 0"},
      {__LINE__, Builder().header().punct(2).end().bytes(), "span out of sequence: 2"},
      {__LINE__, Builder().header().punct(1).punct(1).end().bytes(), "span out of sequence: 1"},
      {__LINE__, Builder().header().group(0, 1, 1, 2).end().end().bytes(),
       "span out of sequence: 1"},
      // Identifiers: numbered in order, valid text, a raw flag the bridge
      // sets.
      {__LINE__, Builder().header().ident(1, 1, "x").end().bytes(),
       "identifier index out of sequence: 1"},
      {__LINE__, Builder().header().ident(1, 0, "x").ident(2, 0, "y").end().bytes(),
       "identifier index out of sequence: 0"},
      {__LINE__, Builder().header().ident(1, 0, "x", 2).end().bytes(), "bad raw flag 2"},
      {__LINE__, Builder().header().ident(1, 0, "").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "1x").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "a-b").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "a b").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "\xff").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "a\xc3").end().bytes(), "not an identifier"},
      // Overlong, and a surrogate.
      {__LINE__, Builder().header().ident(1, 0, "\xc1\x81").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "\xed\xa0\x80").end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "self", 1).end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "_", 1).end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "$crate", 1).end().bytes(), "not an identifier"},
      {__LINE__, Builder().header().ident(1, 0, "$x").end().bytes(), "not an identifier"},
      // Puncts: the compiler's characters and spacings.
      {__LINE__, Builder().header().punct(1, 'a').end().bytes(), "bad punctuation character 97"},
      {__LINE__, Builder().header().punct(1, '\0').end().bytes(), "bad punctuation character 0"},
      {__LINE__, Builder().header().punct(1, '"').end().bytes(), "bad punctuation character 34"},
      {__LINE__, Builder().header().punct(1, '(').end().bytes(), "bad punctuation character 40"},
      {__LINE__, Builder().header().punct(1, ',', 2).end().bytes(), "bad spacing 2"},
      // Literals: numbered in order, text that is there and UTF-8.
      {__LINE__, Builder().header().literal(1, 0xffffffff, "1").end().bytes(),
       "literal index out of sequence: 4294967295"},
      {__LINE__, Builder().header().literal(1, 0, "").end().bytes(), "not a literal"},
      {__LINE__, Builder().header().literal(1, 0, "\"\xff\"").end().bytes(), "not a literal"},
      {__LINE__,
       Builder().header().u8(wire::kSourceLiteralTag).u32(1).u32(0).u32(8).raw("1234567").bytes(),
       "truncated buffer"},
      // Groups.
      {__LINE__, Builder().header().group(4, 1, 2, 3).end().end().bytes(), "bad delimiter 4"},
      {__LINE__, Builder().header().group(0, 1, 2, 3).end().bytes(), "truncated buffer"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "line " << row.line);
    EXPECT_EQ(decode(row.bytes), "error: " + std::string(row.message) + " @0");
    EXPECT_EQ(rule(row.bytes).rfind("refused", 0), 0u) << rule(row.bytes);
  }
  EXPECT_EQ(decode(nullptr, 5), "error: null buffer @0");
  EXPECT_EQ(decode(nullptr, 0), "error: truncated buffer @0");
}

TEST(WireInput, RefusesEveryTruncation) {
  Bytes valid = test::encode_input(test::tokens_or_die("#[a(\"x\")] r#b ::c 'd {e}")).bytes;
  ASSERT_EQ(decode(valid).rfind("error", 0), std::string::npos);
  for (std::size_t size = 0; size < valid.size(); ++size) {
    SCOPED_TRACE(testing::Message() << "the first " << size << " of " << valid.size() << " bytes");
    Bytes prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_EQ(decode(prefix), "error: truncated buffer @0");
    EXPECT_EQ(rule(prefix).rfind("refused", 0), 0u);
  }
}

// `depth` parentheses, each the only tree of its parent, then `after` as the
// innermost content.
Bytes nested(std::uint32_t depth, Builder after = Builder()) {
  Builder b;
  b.header();
  for (std::uint32_t i = 1; i <= depth; ++i) b.group(0, 3 * i - 2, 3 * i - 1, 3 * i);
  for (std::uint8_t byte : after.bytes()) b.u8(byte);
  for (std::uint32_t i = 0; i <= depth; ++i) b.end();
  return b.bytes();
}

// The decoder stops at the first group nested past the limit, with the
// limit's error at the group's whole span: nothing after it is read.
TEST(WireInput, StopsAtTheGroupTooDeep) {
  Call call;
  TokenBuffer buffer;
  Bytes deepest = nested(kMaxNesting);
  ASSERT_TRUE(wire::decode_input(call, deepest.data(), deepest.size(), &buffer));
  ASSERT_EQ(buffer.size, 2 * kMaxNesting + 1);
  for (std::uint32_t i = 0; i < kMaxNesting; ++i) {
    ASSERT_EQ(buffer.tokens[i].kind, TokenKind::Group);
    ASSERT_EQ(buffer.tokens[i].span, Span(3 * i + 1));
    ASSERT_EQ(buffer.tokens[i].group_end(), buffer.tokens + 2 * kMaxNesting - 1 - i);
  }
  EXPECT_EQ(decode(deepest), rule(deepest));

  // From the opening delimiter of the group too deep to its closing one
  // (its spans are 769 to 771: whole, open, close).
  const std::string too_deep = "error: " + test::std_string(kTooDeep) + " @770..771";
  const Bytes deep[] = {
      nested(kMaxNesting + 1),
      nested(100000),
      nested(kMaxNesting + 1, Builder().u8(200)),
      nested(kMaxNesting + 1, Builder().punct(7)),
  };
  for (const Bytes& bytes : deep) {
    EXPECT_EQ(decode(bytes), too_deep);
    EXPECT_EQ(rule(bytes), too_deep);
  }
  // A fault before the group that is too deep is read first.
  Bytes faulty_first = Builder().header().u8(9).bytes();
  Bytes tail = nested(kMaxNesting + 1);
  faulty_first.insert(faulty_first.end(), tail.begin() + 8, tail.end());
  EXPECT_EQ(decode(faulty_first), "error: bad token tag 9 @0");
}

// ---------------------------------------------------------------------------
// The output.

// Frees what wire::finish made.
Bytes finished(const wire::Tokens& tokens) {
  wire::MallocBytes bytes = wire::finish(tokens);
  Bytes copy(bytes.data, bytes.data + bytes.size);
  std::free(bytes.data);
  return copy;
}

// Made identifiers are written once in the table, by text and rawness; the
// input's tokens go back by their index; made literals as their values.
TEST(WireOutput, WritesTheDocumentedLayout) {
  Arena arena;
  wire::Output output(arena);
  wire::Tokens tokens(output);
  Token input_ident = make_ident("x", Span(11), true);
  input_ident.set_input_index(5);
  Token input_literal;
  input_literal.kind = TokenKind::Literal;
  input_literal.text = "1";
  input_literal.size = 1;
  input_literal.span = Span(6);
  input_literal.set_input_index(0);
  tokens.ident("x", true, Span(1));
  tokens.group(Delimiter::None, Span(2), Span(3), Span(0x01020304));
  tokens.punct(',', Spacing::Joint, Span(5));
  tokens.token(input_literal);
  tokens.ident("x", true, Span(7));
  tokens.ident("x", false, Span(8));
  // No escaping on the way: the value's bytes, quotes and controls included.
  tokens.string_literal("a \"b\" \\ \n \x01 é", Span(9));
  tokens.integer_literal(12, Span(10));
  tokens.token(input_ident);
  tokens.close();
  // clang-format off
  Bytes expected = Builder()
                       .raw("QNX").u8(2)
                       .u32(2).u8(1).text("x").u8(0).text("x")
                       .u8(1).u32(1).u32(0)
                       .u8(0).u8(3).u32(2).u32(3).u32(0x01020304)
                         .u8(2).u32(5).u8(',').u8(1)
                         .u8(3).u32(6).u32(0).text("1")
                         .u8(1).u32(7).u32(0)
                         .u8(1).u32(8).u32(1)
                         .u8(4).u32(9).text("a \"b\" \\ \n \x01 é")
                         .u8(5).u32(10).u32(12)
                         .u8(7).u32(11).u32(5).u8(1).text("x")
                       .end()
                       .end()
                       .bytes();
  // clang-format on
  EXPECT_EQ(finished(tokens), expected);

  wire::Output empty_output(arena);
  wire::Tokens empty(empty_output);
  EXPECT_EQ(finished(empty), Builder().header().end().bytes());
}

// The table keeps identifiers that share long beginnings and ends apart, and
// names each once however often it is written.
TEST(WireOutput, NamesEachMadeIdentifierOnce) {
  Arena arena;
  wire::Output output(arena);
  wire::Tokens tokens(output);
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) {
    names.push_back(std::string(30, 'a') + std::to_string(i) + std::string(30, 'z'));
  }
  for (int round = 0; round < 2; ++round) {
    for (const std::string& name : names) tokens.ident(test::view(name), round == 1, Span());
    for (const std::string& name : names) tokens.ident(test::view(name), false, Span());
  }
  Bytes bytes = finished(tokens);
  std::uint32_t table = bytes[4] | bytes[5] << 8 | bytes[6] << 16 | bytes[7] << 24;
  EXPECT_EQ(table, 2 * names.size());
  TokenStream read = test::read_output(tokens);
  ASSERT_EQ(read.size(), 4 * names.size());
  for (std::size_t i = 0; i < read.size(); ++i) {
    const Ident* ident = read[i].ident();
    ASSERT_NE(ident, nullptr);
    ASSERT_EQ(ident->text(), names[i % names.size()]);
    ASSERT_EQ(ident->is_raw(), i / names.size() == 2);
  }
}

// An input that the core reads and writes back unchanged goes through to
// the bridge as the very same tokens, spans and input indexes.
TEST(WireOutput, EchoesTheInput) {
  test::Source source(
      "#[a(\"x\")] pub(crate) r#type Żółw<'a> { 1u8 b\"y\" __none(__none() c + d) } ;");
  ASSERT_TRUE(source.decoded());
  wire::Output output(source.call.arena);
  wire::Tokens tokens(output);
  tokens.range(source.whole());
  EXPECT_EQ(test::dump(test::read_output(tokens)), rule(source.encoded.bytes));
  EXPECT_TRUE(test::same_tokens(source.output(tokens), test::invisible(source.lexed.stream)));
}

}  // namespace
}  // namespace quenix
