/*
 * Pins down the wire format from both ends by comparing hand-written bytes with what encode_input,
 * decode_output and check_input make of them. The Wire builder appends records without checking
 * them, so one tool writes both well-formed buffers and each broken one. Results are turned into
 * strings by span_ids, dump and verdict, and the table-driven tests compare those with the
 * expected text. Buffers for decode_output are read against the one input from sample_input, whose
 * span ids and indexes the expected strings depend on. The last tests probe the nesting limits at
 * their exact boundary and run real snippets through encoding, checking and encoding again.
 */
#include "testing/codec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "testing/support.h"

namespace quenix::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Wire bytes written by hand, record by record.
class Wire {
 public:
  // The header of an input buffer: version 2, no identifier table.
  static Wire input() { return Wire().magic().u8(2).u32(0); }
  // The header of an output buffer with its table of (raw, text) entries.
  static Wire output(std::initializer_list<std::pair<std::uint8_t, std::string_view>> idents) {
    // The chained calls return a reference to the temporary Wire, so it has to be copied into w
    // within this same expression, before the temporary is destroyed.
    Wire w = Wire().magic().u8(2).u32(static_cast<std::uint32_t>(idents.size()));
    // Each table entry is one flag byte followed by length-prefixed text. The flag is written as
    // given, which lets a case pass 2 and expect "bad raw flag 2".
    for (auto [raw, text] : idents) w.u8(raw).text(text);
    return w;
  }

  Wire& magic() { return raw("QNX"); }
  // Appends the bytes with no length in front. That is what the magic needs, and it also lets a
  // case write a wrong magic or a text shorter than its declared length.
  Wire& raw(std::string_view bytes) {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return *this;
  }
  Wire& u8(std::uint8_t v) {
    bytes_.push_back(v);
    return *this;
  }
  // Least significant byte first, whatever the host's byte order: 300 (0x12c) goes out as 2c 01 00
  // 00.
  Wire& u32(std::uint32_t v) {
    for (int shift = 0; shift < 32; shift += 8) u8(static_cast<std::uint8_t>(v >> shift));
    return *this;
  }
  // The length counts bytes, not characters: "größe" is written with length 7, because ö and ß
  // take two bytes each in UTF-8.
  Wire& text(std::string_view s) { return u32(static_cast<std::uint32_t>(s.size())).raw(s); }

  // Only opens the group. The records that follow are its content until a matching end(), so the
  // caller has to keep the two balanced.
  Wire& group(std::uint8_t delimiter, std::uint32_t whole, std::uint32_t open,
              std::uint32_t close) {
    return u8(0).u8(delimiter).u32(whole).u32(open).u32(close);
  }
  // Tag 1 points into the identifier table of an output header, so the index means nothing without
  // a table entry behind it. In an input buffer the tag itself is refused.
  Wire& ident(std::uint32_t span, std::uint32_t index) { return u8(1).u32(span).u32(index); }
  Wire& punct(std::uint32_t span, std::uint8_t ch, std::uint8_t spacing) {
    return u8(2).u32(span).u8(ch).u8(spacing);
  }
  // The index comes before the text. In an input the text is the literal's source; when an output
  // is decoded only the index selects the literal, which is why those cases can pass "?".
  Wire& literal(std::uint32_t span, std::uint32_t index, std::string_view text) {
    return u8(3).u32(span).u32(index).text(text);
  }
  // The value goes in unescaped, without quotes; the escapes in the expected strings come from
  // dump.
  Wire& string(std::uint32_t span, std::string_view value) { return u8(4).u32(span).text(value); }
  Wire& integer(std::uint32_t span, std::uint32_t value) { return u8(5).u32(span).u32(value); }
  // Closes the innermost open group, or the whole stream when none is open. A buffer with n groups
  // therefore needs n + 1 of these, and one more counts as trailing bytes.
  Wire& end() { return u8(6); }
  // Tag 7 numbers identifiers by their place in the input, independent of any table. The raw flag
  // travels apart from the text, so the text has no `r#`.
  Wire& input_ident(std::uint32_t span, std::uint32_t index, std::uint8_t raw,
                    std::string_view text) {
    return u8(7).u32(span).u32(index).u8(raw).text(text);
  }

  // Returns a copy, so a chain that starts from a temporary Wire can end here and the bytes
  // outlive it.
  Bytes bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// The position in the printed list is the fresh id, and the number there is the stream's own span
// id. In "0 9 4 4", fresh id 1 stands for span 9, and ids 2 and 3 both stand for span 4.
std::string span_ids(const std::vector<Span>& spans) {
  std::string out;
  for (Span span : spans) out += (out.empty() ? "" : " ") + std::to_string(span.id());
  return out;
}

// Input records carry their span ids in record order, whatever spans the
// stream had: the table maps them back.
TEST(Codec, EncodeInput) {
  struct Case {
    int line;
    TokenStream input;
    Bytes bytes;
    std::string_view spans;  // the span table: the stream's span id per fresh id
  };
  // Third case, traced: the brace group takes ids 1 to 3 for its spans 3, 5 and 6, its punct and
  // literal take 4 and 5, and the literal after the group takes 6. Equal spans are not merged, as
  // the second case shows, and tokens without a span still use up an id, which maps to 0.
  const Case cases[] = {
      {__LINE__, {}, Wire::input().end().bytes(), "0"},
      {__LINE__,
       {Ident("type", Span(9), true), Ident("x", Span(4)), Ident("y", Span(4))},
       Wire::input()
           .input_ident(1, 0, 1, "type")
           .input_ident(2, 1, 0, "x")
           .input_ident(3, 2, 0, "y")
           .end()
           .bytes(),
       "0 9 4 4"},
      {__LINE__,
       {Group(Delimiter::Brace, {Punct(',', Spacing::Joint, Span(7)), Literal("1u8", Span(8))},
              Span(3), Span(5), Span(6)),
        Literal("'c'", Span(2))},
       Wire::input()
           .group(1, 1, 2, 3)
           .punct(4, ',', 1)
           .literal(5, 0, "1u8")
           .end()
           .literal(6, 1, "'c'")
           .end()
           .bytes(),
       "0 3 5 6 7 8 2"},
      // A made literal goes as the compiler prints it; the groups nest.
      {__LINE__,
       {Group(Delimiter::None, {Group(Delimiter::Parenthesis, {Literal::string("a\"b\n")})}),
        Literal::unsuffixed(42, Span(1)), Punct('#', Spacing::Alone)},
       Wire::input()
           .group(3, 1, 2, 3)
           .group(0, 4, 5, 6)
           .literal(7, 0, R"("a\"b\n")")
           .end()
           .end()
           .literal(8, 1, "42")
           .punct(9, '#', 0)
           .end()
           .bytes(),
       "0 0 0 0 0 0 0 0 1 0"},
  };
  // All cases share this loop, so the trace carries the line of the table entry; without it a
  // failure would only point at the expectation below.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EncodedInput encoded = encode_input(c.input);
    EXPECT_EQ(encoded.bytes, c.bytes);
    EXPECT_EQ(span_ids(encoded.spans), c.spans);
  }
}

// What the bridge keeps of each identifier and literal: the token with its
// index, a made literal with its kind.
TEST(Codec, EncodeInputKeepsIdentifiersAndLiterals) {
  // The second identifier sits inside a group to show that numbering runs on through nested
  // streams: `x` is #0 and `fn` is #1, not #0 again.
  TokenStream input{Ident("x", Span(3)), Group(Delimiter::Bracket, {Ident("fn", Span(6), true)}),
                    Literal("1.5", Span(2)), Literal::string("s")};
  EncodedInput encoded = encode_input(input);
  // The kept tokens are put into streams because dump prints a stream; their order there is their
  // input index.
  TokenStream idents, literals;
  for (const Ident& ident : encoded.idents) idents.push(ident);
  for (const Literal& literal : encoded.literals) literals.push(literal);
  EXPECT_EQ(dump(idents), "ident(x,#0)@3 ident(r#fn,#1)@6");
  EXPECT_EQ(dump(literals), "lit(1.5,#0)@2 string(\"s\")@0");
}

// The output as the bridge reads it, against an input whose span ids (1 to
// 7) stand for spans 11 to 17: x, string "v", the group (13, 14, 15), r#y,
// 1u8.
EncodedInput sample_input() {
  // The indexes the decode cases use follow from this order: identifiers are x (#0) and r#y (#1),
  // literals are the string "v" (#0) and 1u8 (#1). Index 2 is thus the first one out of range for
  // both, and 8 the first bad span id. Adding a token here shifts those expectations.
  return encode_input(
      {Ident("x", Span(11)), Literal::string("v", Span(12)),
       Group(Delimiter::Parenthesis, {Ident("y", Span(16), true), Literal("1u8", Span(17))},
             Span(13), Span(14), Span(15))});
}

TEST(Codec, DecodeOutput) {
  struct Case {
    int line;
    Bytes bytes;
    std::string_view expected;  // dump of the tokens, or "error: " and the bridge's message
  };
  // Shared start for cases that need one valid table entry. The builder's methods change the
  // object they are called on, so each case works on its own copy, Wire(x).
  const auto x = Wire::output({{0, "x"}});
  // Example from the second case: ident(7, 1) takes entry 1 of the output's table, `w`, and span
  // id 7, which stands for span 17, giving "ident(w)@17". In the error cases everything before the
  // fault is well formed, so the message can only come from the fault being tested.
  const Case cases[] = {
      {__LINE__, Wire::output({}).end().bytes(), ""},
      // Made identifiers come from the table, each as often as it is used.
      {__LINE__,
       Wire::output({{1, "z"}, {0, "w"}}).ident(1, 0).ident(0, 1).ident(7, 1).end().bytes(),
       "ident(r#z)@11 ident(w)@0 ident(w)@17"},
      // Input identifiers and literals are the input's: the record's text
      // is not read, and a made literal keeps its kind.
      {__LINE__, Wire::output({}).input_ident(3, 1, 0, "other").end().bytes(), "ident(r#y,#1)@13"},
      {__LINE__, Wire::output({}).literal(2, 1, "?").literal(0, 0, "?").end().bytes(),
       "lit(1u8,#1)@12 string(\"v\")@0"},
      {__LINE__, Wire::output({}).string(6, "a \"b\" é").integer(5, 4000000000).end().bytes(),
       "string(\"a \\\"b\\\" é\")@16 integer(4000000000)@15"},
      {__LINE__, Wire::output({}).punct(4, '-', 1).punct(0, '\'', 0).end().bytes(),
       "punct(-,joint)@14 punct(')@0"},
      // A group takes its whole span for all three.
      {__LINE__, Wire::output({}).group(3, 3, 4, 5).group(2, 0, 7, 7).end().end().end().bytes(),
       "group(none@13/13/13)[group(bracket@0/0/0)[]]"},
      // Refused as the bridge refuses them.
      {__LINE__, Wire().raw("QNY").u8(2).u32(0).end().bytes(), "error: bad magic"},
      {__LINE__, Wire().magic().u8(1).u32(0).end().bytes(), "error: unsupported wire version 1"},
      {__LINE__, Wire().magic().u8(2).u32(0).bytes(), "error: truncated buffer"},
      {__LINE__, Wire().magic().u8(2).bytes(), "error: truncated buffer"},
      {__LINE__, Wire::output({}).end().u8(0).bytes(),
       "error: trailing bytes after the token stream"},
      {__LINE__, Wire::output({}).u8(8).end().bytes(), "error: bad token tag 8"},
      {__LINE__, Wire::output({}).group(4, 0, 0, 0).end().end().bytes(), "error: bad delimiter 4"},
      {__LINE__, Wire(x).ident(8, 0).end().bytes(), "error: span id 8 out of range"},
      {__LINE__, Wire(x).ident(UINT32_MAX, 0).end().bytes(),
       "error: span id 4294967295 out of range"},
      {__LINE__, Wire::output({}).group(0, 0, 9, 0).end().end().bytes(),
       "error: span id 9 out of range"},
      {__LINE__, Wire(x).ident(0, 1).end().bytes(), "error: identifier 1 out of range"},
      {__LINE__, Wire::output({}).input_ident(0, 2, 0, "x").end().bytes(),
       "error: input identifier 2 out of range"},
      {__LINE__, Wire::output({{2, "x"}}).end().bytes(), "error: bad raw flag 2"},
      {__LINE__, Wire::output({{0, ""}}).end().bytes(), "error: invalid identifier \"\""},
      {__LINE__, Wire::output({{0, "a-b"}}).end().bytes(), "error: invalid identifier \"a-b\""},
      {__LINE__, Wire::output({{0, "9a"}}).end().bytes(), "error: invalid identifier \"9a\""},
      {__LINE__, Wire::output({{1, "größe"}}).end().bytes(),
       "error: invalid identifier \"r#größe\""},
      {__LINE__, Wire::output({{1, "self"}}).end().bytes(),
       "error: `self` cannot be a raw identifier"},
      {__LINE__, Wire().magic().u8(2).u32(UINT32_MAX).end().bytes(),
       "error: identifier count 4294967295 does not fit"},
      {__LINE__, Wire().magic().u8(2).u32(1).u8(0).u32(1).u8(0xff).end().bytes(),
       "error: text is not UTF-8"},
      {__LINE__, Wire::output({}).string(0, "\xc3\x28").end().bytes(), "error: text is not UTF-8"},
      {__LINE__, Wire::output({}).punct(0, 'a', 0).end().bytes(),
       "error: bad punctuation character 97"},
      {__LINE__, Wire::output({}).punct(0, 0, 0).end().bytes(),
       "error: bad punctuation character 0"},
      {__LINE__, Wire::output({}).punct(0, ',', 2).end().bytes(), "error: bad spacing 2"},
      {__LINE__, Wire::output({}).literal(0, 2, "1").end().bytes(), "error: no input literal #2"},
      {__LINE__, Wire::output({}).literal(0, UINT32_MAX, "1").end().bytes(),
       "error: no input literal #4294967295"},
      {__LINE__, Wire(x).ident(0, 0).bytes(), "error: truncated buffer"},
      {__LINE__, Wire::output({}).u8(3).u32(0).u32(0).u32(5).raw("1").bytes(),
       "error: truncated buffer"},
  };
  const EncodedInput input = sample_input();
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    auto decoded = decode_output(c.bytes, input);
    // The value is read only on success and the error only on failure. The "error: " prefix keeps
    // a failure from matching a case that expects tokens, such as the empty dump of the first one.
    EXPECT_EQ(decoded ? dump(*decoded) : "error: " + decoded.error(), c.expected);
  }
}

// The bridge builds its tokens recursively and stops at 300 levels.
TEST(Codec, DecodeOutputNestsAtMost300Deep) {
  // Opens `depth` empty groups inside one another. Every span id is 0, which an output may repeat
  // freely, unlike an input, where ids must be fresh.
  auto nested = [](int depth) {
    Wire w = Wire::output({});
    for (int i = 0; i < depth; ++i) w.group(0, 0, 0, 0);
    // Runs one step further than the loop above, because the outermost stream needs its own end
    // record: 300 groups take 301 ends.
    for (int i = 0; i <= depth; ++i) w.end();
    return w.bytes();
  };
  const EncodedInput input = sample_input();
  // 300 and 301 are tested as a pair, so a limit that moves by one in either direction fails here.
  EXPECT_TRUE(decode_output(nested(300), input).ok());
  auto too_deep = decode_output(nested(301), input);
  // Stops the test if decoding succeeded, since there would be no error to read on the next line.
  ASSERT_FALSE(too_deep.ok());
  EXPECT_EQ(too_deep.error(), "output nested too deeply");
}

// Puts only the fields that are meaningful for the kind into the string, so a wrong kind shows up
// in the failure output together with its reason or spans.
std::string verdict(const InputVerdict& v) {
  switch (v.kind) {
    case InputVerdict::Kind::Accepted: return "accepted";
    case InputVerdict::Kind::TooDeep:
      return "too deep @" + std::to_string(v.too_deep_open.id()) + ".." +
             std::to_string(v.too_deep_close.id());
    case InputVerdict::Kind::Refused: return "refused: " + v.reason;
  }
  // Reached only if kind holds a value outside the enum. The switch has no default, so a compiler
  // that warns about unhandled enumerators can point here when a kind is added.
  return "?";
}

TEST(Codec, CheckInput) {
  struct Case {
    int line;
    Bytes bytes;
    std::string_view expected;  // verdict()
  };
  // Records that are fine where they stand as the first record.
  const auto ident = [](std::uint8_t raw, std::string_view text) {
    // Span id 1 and index 0 are what a fresh stream expects first, so only the flag or the text
    // can cause a refusal.
    return Wire::input().input_ident(1, 0, raw, text).end().bytes();
  };
  // The first case uses ids 1 to 11 without a gap, three for each group, while its identifiers and
  // literals each count 0, 1 separately. Among the bad texts, c3 28 is a lead byte without its
  // continuation byte, and ed a0 80 would encode a surrogate, which UTF-8 forbids. Bytes() covers
  // size 0, where the data pointer may be null.
  const Case cases[] = {
      {__LINE__,
       Wire::input()
           .input_ident(1, 0, 0, "x")
           .punct(2, ',', 1)
           .group(0, 3, 4, 5)
           .literal(6, 0, "1")
           .input_ident(7, 1, 1, "type")
           .end()
           .group(3, 8, 9, 10)
           .end()
           .literal(11, 1, "\"é\"")
           .end()
           .bytes(),
       "accepted"},
      {__LINE__, Wire::input().end().bytes(), "accepted"},
      {__LINE__, ident(0, "$crate"), "accepted"},
      {__LINE__, ident(0, "größe"), "accepted"},
      {__LINE__, ident(0, "_"), "accepted"},
      {__LINE__, ident(1, "match"), "accepted"},
      // The header.
      {__LINE__, Bytes(), "refused: truncated buffer"},
      {__LINE__, Wire().raw("QNY").u8(2).u32(0).end().bytes(), "refused: bad magic"},
      {__LINE__, Wire().magic().u8(1).u32(0).end().bytes(), "refused: unsupported wire version 1"},
      {__LINE__, Wire::output({{0, "x"}}).end().bytes(),
       "refused: an input's identifier table holds 1"},
      // Output records and unknown tags.
      {__LINE__, Wire::input().ident(1, 0).end().bytes(), "refused: bad input tag 1"},
      {__LINE__, Wire::input().string(1, "s").end().bytes(), "refused: bad input tag 4"},
      {__LINE__, Wire::input().integer(1, 1).end().bytes(), "refused: bad input tag 5"},
      {__LINE__, Wire::input().u8(8).end().bytes(), "refused: bad input tag 8"},
      // Span ids: fresh, in record order, three per group.
      {__LINE__, Wire::input().punct(0, ',', 0).end().bytes(),
       "refused: span id 0 where 1 comes next"},
      {__LINE__, Wire::input().punct(1, ',', 0).punct(1, ',', 0).end().bytes(),
       "refused: span id 1 where 2 comes next"},
      {__LINE__, Wire::input().group(0, 1, 2, 2).end().end().bytes(),
       "refused: span id 2 where 3 comes next"},
      {__LINE__, Wire::input().group(0, 1, 2, 3).end().punct(5, ',', 0).end().bytes(),
       "refused: span id 5 where 4 comes next"},
      // Indexes: each kind counts on its own.
      {__LINE__, Wire::input().input_ident(1, 1, 0, "x").end().bytes(),
       "refused: identifier index 1 where 0 comes next"},
      {__LINE__,
       Wire::input().literal(1, 0, "1").input_ident(2, 0, 0, "x").literal(3, 0, "2").end().bytes(),
       "refused: literal index 0 where 1 comes next"},
      {__LINE__, Wire::input().literal(1, UINT32_MAX, "1").end().bytes(),
       "refused: literal index 4294967295 where 0 comes next"},
      {__LINE__, Wire::input().input_ident(1, UINT32_MAX, 0, "x").end().bytes(),
       "refused: identifier index 4294967295 where 0 comes next"},
      // Texts.
      {__LINE__, ident(0, ""), "refused: empty identifier"},
      {__LINE__, ident(0, "\xc3\x28"), "refused: identifier text is not UTF-8"},
      {__LINE__, ident(0, "\xed\xa0\x80"), "refused: identifier text is not UTF-8"},
      {__LINE__, ident(0, "a-b"), "refused: invalid identifier \"a-b\""},
      {__LINE__, ident(0, "9a"), "refused: invalid identifier \"9a\""},
      {__LINE__, ident(0, "r#x"), "refused: invalid identifier \"r#x\""},
      {__LINE__, ident(0, "crate$"), "refused: invalid identifier \"crate$\""},
      {__LINE__, ident(0, "a b"), "refused: invalid identifier \"a b\""},
      {__LINE__, ident(2, "x"), "refused: bad raw flag 2"},
      {__LINE__, ident(1, "self"), "refused: `self` cannot be a raw identifier"},
      {__LINE__, ident(1, "_"), "refused: `_` cannot be a raw identifier"},
      {__LINE__, ident(1, "Self"), "refused: `Self` cannot be a raw identifier"},
      {__LINE__, ident(1, "super"), "refused: `super` cannot be a raw identifier"},
      {__LINE__, ident(1, "crate"), "refused: `crate` cannot be a raw identifier"},
      {__LINE__, Wire::input().literal(1, 0, "").end().bytes(), "refused: empty literal"},
      {__LINE__, Wire::input().literal(1, 0, "\"\xff\"").end().bytes(),
       "refused: literal text is not UTF-8"},
      // Puncts and groups.
      {__LINE__, Wire::input().punct(1, 'a', 0).end().bytes(),
       "refused: bad punctuation character 97"},
      {__LINE__, Wire::input().punct(1, '`', 0).end().bytes(),
       "refused: bad punctuation character 96"},
      {__LINE__, Wire::input().punct(1, ',', 2).end().bytes(), "refused: bad spacing 2"},
      {__LINE__, Wire::input().group(4, 1, 2, 3).end().end().bytes(), "refused: bad delimiter 4"},
      // The buffer's end.
      {__LINE__, Wire::input().group(0, 1, 2, 3).end().bytes(), "refused: truncated buffer"},
      {__LINE__, Wire::input().u8(7).u32(1).u32(0).u8(0).u32(2).raw("x").bytes(),
       "refused: truncated buffer"},
      {__LINE__, Wire::input().end().end().bytes(),
       "refused: trailing bytes after the token stream"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "line " << c.line);
    EXPECT_EQ(verdict(check_input(c.bytes)), c.expected);
  }
}

// Groups `depth` deep around a punct, then `tail` bytes: the group at depth d
// has span ids 3d-2 to 3d.
Bytes nested_input(int depth, std::string_view tail = {}) {
  Wire w = Wire::input();
  // First of the three ids of the group at a level, with levels counted from 1: level 1 gives 1
  // and level 257 gives 769.
  auto id = [](int level) { return static_cast<std::uint32_t>(3 * level - 2); };
  for (int level = 1; level <= depth; ++level) w.group(0, id(level), id(level) + 1, id(level) + 2);
  // One level past the last group is the next unused id: after 256 groups the ids up to 768 are
  // taken and the punct gets 769. Any other id would be refused for its sequence instead of
  // testing the depth.
  w.punct(id(depth + 1), ',', 0);
  for (int level = 0; level <= depth; ++level) w.end();
  // The tail follows the final end record, so in a buffer of allowed depth it would be refused as
  // trailing bytes.
  return w.raw(tail).bytes();
}

TEST(Codec, CheckInputNesting) {
  // 256 levels are the deepest input accepted, and 257 the first too deep. This limit is separate
  // from the 300 levels that decode_output allows.
  EXPECT_EQ(verdict(check_input(nested_input(256))), "accepted");
  InputVerdict too_deep = check_input(nested_input(257));
  // The group at depth 257 has ids 769 (whole), 770 (open) and 771 (close); the verdict names the
  // last two.
  EXPECT_EQ(verdict(too_deep), "too deep @770..771");
  // The span table as far as the decoder reads: up to the ids of the group
  // that is too deep (769 to 771).
  EXPECT_EQ(too_deep.input.spans.size(), 772u);
  EXPECT_EQ(too_deep.input.spans.back(), Span(771));
  // Deeper nesting gives the same spans, because the first group over the limit is reported and
  // not the innermost one.
  EXPECT_EQ(verdict(check_input(nested_input(300))), "too deep @770..771");
  // The decoder stops at that group: a fault past it is not read.
  EXPECT_EQ(verdict(check_input(nested_input(257, "x"))), "too deep @770..771");
}

// The bridge's encoding of compiler input is what the rule accepts, and the
// tokens it reads back encode to the same bytes.
TEST(Codec, CheckInputAcceptsTheBridgesEncoding) {
  // Between them the snippets cover an empty stream, nested groups, lifetimes, a raw identifier, a
  // doc comment, and number, byte and raw string literals.
  constexpr std::string_view kSnippets[] = {
      "",
      "#[error(\"{0}: {1:?}\")] pub struct E<'a, T: Debug>(&'a str, #[source] T);",
      "enum E { #[error(transparent)] A(#[from] std::io::Error), B { r#type: u8 } }",
      "/// doc\nstruct S { x: [u8; 0x1f], y: (b'a', 1.5e3, r#\"s\"#) }",
  };
  for (std::string_view snippet : kSnippets) {
    SCOPED_TRACE(snippet);
    EncodedInput encoded = encode_input(tokens_or_die(snippet));
    InputVerdict v = check_input(encoded.bytes);
    // The comparisons below need the tokens of an accepted buffer, so a refusal ends the test
    // here, with its reason in the message.
    ASSERT_EQ(verdict(v), "accepted");
    EXPECT_EQ(v.input.bytes, encoded.bytes);
    // check_input has only the buffer, so its table maps each id to itself. It equals the
    // encoder's table only when the snippet's own spans are already numbered in record order.
    EXPECT_EQ(v.input.spans, encoded.spans);  // the lexer's ids are fresh too
    // Closes the loop: tokens read back from the buffer must encode to exactly the bytes they came
    // from.
    EXPECT_EQ(encode_input(v.tokens).bytes, encoded.bytes);
    EXPECT_EQ(summary(v.tokens), summary(tokens_or_die(snippet)));
  }
}

}  // namespace
}  // namespace quenix::test
