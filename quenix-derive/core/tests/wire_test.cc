#include "quenix/wire.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quenix/lex.h"
#include "token_dump.h"

namespace quenix {
namespace {

using testing::dump;
using Bytes = std::vector<std::uint8_t>;

// Writes wire bytes by hand, for buffers that the encoder would never make.
class Builder {
 public:
  // The header with an identifier table of plain identifiers.
  Builder& header(std::uint8_t version = wire::kVersion) { return raw("QNX").u8(version); }
  Builder& idents(std::initializer_list<std::string_view> texts) {
    u32(static_cast<std::uint32_t>(texts.size()));
    for (std::string_view text : texts) u8(0).text(text);
    return *this;
  }
  // A header and an empty identifier table.
  Builder& start() { return header().idents({}); }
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
  // A group's header: tag, delimiter and its three spans; its content and an
  // end follow.
  Builder& group(std::uint8_t delimiter, std::uint32_t span) {
    return u8(0).u8(delimiter).u32(span).u32(span).u32(span);
  }
  Builder& punct(char ch = ',', std::uint8_t spacing = 0) {
    return u8(2).u32(0).u8(static_cast<std::uint8_t>(ch)).u8(spacing);
  }
  Builder& end() { return u8(6); }
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

Result<TokenStream> decode(const Bytes& bytes) { return wire::decode(bytes.data(), bytes.size()); }

std::string round_trip(const TokenStream& tokens) {
  auto decoded = decode(wire::encode(tokens));
  if (!decoded) return "error: " + decoded.error().message();
  return dump(*decoded);
}

// `depth` groups, each the only tree of its parent; group i (from 1) has
// span i.
Bytes nested(std::size_t depth) {
  Builder b;
  b.start();
  for (std::size_t i = 1; i <= depth; ++i) b.group(0, static_cast<std::uint32_t>(i));
  for (std::size_t i = 0; i <= depth; ++i) b.end();
  return b.bytes();
}

// One of each kind of tree with everything that varies set away from its
// default: raw ident, repeated ident, joint punct, literal from the input,
// made literals, invisible group, spans that differ between a group's whole,
// open and close.
TokenStream sample() {
  TokenStream inner{Ident("type", Span(9), true), Punct('\'', Spacing::Joint, Span(10)),
                    Ident("a", Span(11)), Literal("\"x\\n\"", Span(12), 0)};
  TokenStream stream{
      Ident("Żółw", Span(1)),
      Punct(':', Spacing::Joint, Span(2)),
      Punct(':', Spacing::Alone, Span(3)),
      Group(Delimiter::None, inner, Span(4), Span(5), Span(6)),
      Literal("1u8", Span(7), 3),
      Literal("b\"lexed\"", Span::call_site()),
      Literal::string("made \"text\"\n", Span(13)),
      Literal::unsuffixed(4000000000u, Span(14)),
      Ident("a", Span(15)),
      Ident(Text("größe"), Span(16), false, 3),
      Ident(Text("type"), Span(17), true, 4),
      Group(Delimiter::Brace, TokenStream(), Span(0xfffffffe), Span(8), Span(0xffffffff)),
  };
  return stream;
}

TEST(WireTest, EncodesTheDocumentedLayout) {
  TokenStream tokens{
      Ident("x", Span(1), true),
      Group(
          Delimiter::None,
          TokenStream{Punct(',', Spacing::Joint, Span(5)), Literal("1", Span(6), 0),
                      Ident("x", Span(7), true), Ident("x", Span(8)), Literal::string("s", Span(9)),
                      Literal::unsuffixed(12, Span(10)), Ident(Text("x"), Span(11), true, 5)},
          Span(2), Span(3), Span(0x01020304)),
  };
  // clang-format off
  Bytes expected = Builder()
                       .header()
                       .u32(2).u8(1).text("x").u8(0).text("x")
                       .u8(1).u32(1).u32(0)
                       .u8(0).u8(3).u32(2).u32(3).u32(0x01020304)
                         .u8(2).u32(5).u8(',').u8(1)
                         .u8(3).u32(6).u32(0).text("1")
                         .u8(1).u32(7).u32(0)
                         .u8(1).u32(8).u32(1)
                         .u8(4).u32(9).text("s")
                         .u8(5).u32(10).u32(12)
                         .u8(7).u32(11).u32(5).u8(1).text("x")
                       .end()
                       .end()
                       .bytes();
  // clang-format on
  EXPECT_EQ(wire::encode(tokens), expected);
  EXPECT_EQ(wire::encode(TokenStream()), Builder().start().end().bytes());
}

TEST(WireTest, RoundTripsEveryDetailOfHandMadeTokens) {
  EXPECT_EQ(round_trip(sample()), dump(sample()));
  EXPECT_EQ(round_trip(sample()),
            "ident(Żółw)@1 punct(:,joint)@2 punct(:)@3 "
            "group(none@4/5/6)[ident(r#type)@9 punct(',joint)@10 ident(a)@11 "
            "lit(\"x\\n\",#0)@12] lit(1u8,#3)@7 lit(b\"lexed\")@0 "
            "lit(\"made \\\"text\\\"\\n\")@13 lit(4000000000)@14 ident(a)@15 "
            "ident(größe,#3)@16 ident(r#type,#4)@17 "
            "group(brace@4294967294/8/4294967295)[]");
}

TEST(WireTest, RoundTripsEveryPunctuationCharacterAndDelimiter) {
  TokenStream puncts;
  for (char ch : std::string_view("=<>!~+-*/%^&|@.,;:#$?'")) {
    puncts.push(Punct(ch, Spacing::Joint));
    puncts.push(Punct(ch, Spacing::Alone));
  }
  TokenStream groups;
  for (Delimiter d :
       {Delimiter::Parenthesis, Delimiter::Brace, Delimiter::Bracket, Delimiter::None}) {
    groups.push(Group(d, puncts));
  }
  EXPECT_EQ(round_trip(groups), dump(groups));
}

TEST(WireTest, RoundTripsLexedSource) {
  struct Case {
    int line;
    std::string_view source;
  };
  const Case cases[] = {
      {__LINE__, ""},
      {__LINE__, "struct S;"},
      {__LINE__,
       "#[derive(Error)] #[error(\"bad {0:?}\", .x)] pub enum E<'a, T: Debug = u8> "
       "where T: 'a, { A(#[from] io::Error), B { r#type: &'a [u8; 4] } }"},
      {__LINE__, "/// doc\n//! inner\nstruct S { x: (), }"},
      {__LINE__, "x::<T>::y += 1.5e3f64; 'c' b'x' br#\"raw\"# c\"c\" 0x1f_u8 -1"},
      {__LINE__, ".. ..= ... <<= >>= :: -> => # $ ? && || != <- ~ @"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line << ": " << c.source);
    auto lexed = lex(c.source);
    ASSERT_TRUE(lexed) << lexed.error().to_string();
    EXPECT_EQ(round_trip(lexed->stream), dump(lexed->stream));
  }
}

TEST(WireTest, EveryTruncationOfAValidBufferIsAnError) {
  Bytes valid = wire::encode(sample());
  for (std::size_t size = 0; size < valid.size(); ++size) {
    SCOPED_TRACE(::testing::Message() << "first " << size << " of " << valid.size() << " bytes");
    Bytes prefix(valid.begin(), valid.begin() + static_cast<std::ptrdiff_t>(size));
    auto decoded = decode(prefix);
    ASSERT_FALSE(decoded);
    const std::string& message = decoded.error().message();
    EXPECT_TRUE(message == "truncated buffer" ||
                message.find("identifier count does not fit") != std::string::npos)
        << message;
    EXPECT_TRUE(decoded.error().start().is_call_site());
  }
}

TEST(WireTest, MalformedBuffersAreErrors) {
  struct Case {
    int line;
    Bytes bytes;
    std::string_view message;
  };
  const Case cases[] = {
      {__LINE__, Builder().bytes(), "truncated buffer"},
      {__LINE__, Builder().raw("QNX").bytes(), "truncated buffer"},
      {__LINE__, Builder().raw("QNY").u8(2).u32(0).end().bytes(), "bad magic (not a token buffer)"},
      // clang-format off
      {__LINE__, Builder().raw("\x7f" "ELF").u32(0).bytes(), "bad magic (not a token buffer)"},
      // clang-format on
      {__LINE__, Builder().header(0).idents({}).end().bytes(), "unsupported wire version 0"},
      {__LINE__, Builder().header(1).idents({}).end().bytes(), "unsupported wire version 1"},
      {__LINE__, Builder().header().bytes(), "truncated buffer"},
      {__LINE__, Builder().start().bytes(), "truncated buffer"},
      {__LINE__, Builder().start().end().u8(6).bytes(), "trailing bytes after the token stream"},
      {__LINE__, Builder().start().u8(8).u32(0).end().bytes(), "bad token tag 8"},
      {__LINE__, Builder().start().u8(255).u32(0).end().bytes(), "bad token tag 255"},
      {__LINE__, Builder().start().group(4, 0).end().end().bytes(), "bad delimiter 4"},
      {__LINE__, Builder().start().group(0, 0).end().bytes(), "truncated buffer"},
      {__LINE__, Builder().start().punct(',', 2).end().bytes(), "bad spacing 2"},
      {__LINE__, Builder().start().punct('a').end().bytes(), "bad punctuation character 97"},
      {__LINE__, Builder().start().punct('\0').end().bytes(), "bad punctuation character 0"},
      {__LINE__, Builder().start().punct('"').end().bytes(), "bad punctuation character 34"},
      {__LINE__, Builder().header().u32(1).u8(2).text("x").end().bytes(), "bad raw flag 2"},
      {__LINE__, Builder().header().u32(1).u8(0).text("").end().bytes(), "empty identifier"},
      {__LINE__, Builder().header().u32(1).u8(0).u32(0xffffffff).raw("abc").bytes(),
       "truncated buffer"},
      {__LINE__, Builder().header().u32(0xffffffff).end().bytes(),
       "identifier count does not fit: 4294967295"},
      {__LINE__, Builder().header().idents({"a"}).u8(1).u32(0).u32(1).end().bytes(),
       "no identifier 1"},
      {__LINE__, Builder().start().u8(1).u32(0).u32(0).end().bytes(), "no identifier 0"},
      {__LINE__, Builder().start().u8(7).u32(0).u32(0xffffffff).u8(0).text("x").end().bytes(),
       "bad identifier index 4294967295"},
      {__LINE__, Builder().start().u8(7).u32(0).u32(0).u8(3).text("x").end().bytes(),
       "bad raw flag 3"},
      {__LINE__, Builder().start().u8(7).u32(0).u32(0).u8(0).text("").end().bytes(),
       "empty identifier"},
      {__LINE__, Builder().start().u8(3).u32(0).u32(0).text("").end().bytes(), "empty literal"},
      {__LINE__, Builder().start().u8(3).u32(0).u32(0xfffffffe).text("1").end().bytes(),
       "bad literal index 4294967294"},
      {__LINE__, Builder().start().u8(3).u32(0).u32(0).u32(8).raw("1234567").bytes(),
       "truncated buffer"},
      {__LINE__, Builder().start().u8(4).u32(0).u32(2).raw("x").bytes(), "truncated buffer"},
      {__LINE__, Builder().start().u8(5).u32(0).u8(1).bytes(), "truncated buffer"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    auto decoded = decode(c.bytes);
    ASSERT_FALSE(decoded) << dump(*decoded);
    EXPECT_EQ(decoded.error().message(), c.message);
    EXPECT_TRUE(decoded.error().start().is_call_site());
  }
}

TEST(WireTest, MadeStringsTravelAsTheirValues) {
  // No escaping on the way: the value's bytes, quotes and controls included.
  std::string_view value = "a \"b\" \\ \n \x01 é";
  Bytes bytes = wire::encode(TokenStream{Literal::string(value, Span(3))});
  Bytes expected = Builder().start().u8(4).u32(3).text(value).end().bytes();
  EXPECT_EQ(bytes, expected);
  auto decoded = decode(bytes);
  ASSERT_TRUE(decoded);
  const Literal* literal = (*decoded)[0].literal();
  ASSERT_NE(literal, nullptr);
  EXPECT_EQ(literal->kind(), Literal::Kind::String);
  EXPECT_EQ(literal->text(), value);
}

TEST(WireTest, NullBufferIsTruncatedNotACrash) {
  auto decoded = wire::decode(nullptr, 0);
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message(), "truncated buffer");
}

TEST(WireTest, NestingIsBoundedAtTheDeepGroup) {
  auto deepest_allowed = decode(nested(kMaxNesting));
  ASSERT_TRUE(deepest_allowed) << deepest_allowed.error().message();
  // Walk down to check that nothing was lost on the way up.
  const TokenStream* level = &*deepest_allowed;
  for (std::size_t i = 1; i <= kMaxNesting; ++i) {
    ASSERT_EQ(level->size(), 1u);
    const Group* g = (*level)[0].group();
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->span().id(), i);
    level = &g->stream();
  }
  EXPECT_TRUE(level->empty());

  for (std::size_t depth : {std::size_t{kMaxNesting} + 1, std::size_t{100000}}) {
    SCOPED_TRACE(::testing::Message() << "depth " << depth);
    auto decoded = decode(nested(depth));
    ASSERT_FALSE(decoded);
    EXPECT_EQ(decoded.error().message(), kTooDeep);
    EXPECT_EQ(decoded.error().start(), Span(kMaxNesting + 1));
  }
}

TEST(WireTest, EncodesNestingDeeperThanTheDecoderAccepts) {
  TokenStream tokens;
  for (std::size_t i = 0; i < kMaxNesting + 1; ++i) {
    tokens = TokenStream{Group(Delimiter::Parenthesis, std::move(tokens))};
  }
  auto decoded = decode(wire::encode(tokens));
  ASSERT_FALSE(decoded);
  EXPECT_EQ(decoded.error().message(), kTooDeep);
}

}  // namespace
}  // namespace quenix
