#include "quenix/lib.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "quenix/error.h"
#include "quenix/wire.h"
#include "token_dump.h"

namespace quenix {
namespace {

using testing::dump;
using Bytes = std::vector<std::uint8_t>;

// Frees the output buffer exactly once, like the Rust side's guard.
struct Output {
  QuenixBuffer buffer{nullptr, 0};
  ~Output() { quenix_v1_free(buffer); }
  std::string decoded() const {
    auto tokens = wire::decode(buffer.data, buffer.len);
    return tokens ? dump(*tokens) : "undecodable: " + tokens.error().message();
  }
};

std::string internal_error(const std::string& detail) {
  return dump(
      Error("internal error in the Error derive: " + detail, Span::call_site()).to_compile_error());
}

wire::Tokens echo(const TokenStream& input) {
  wire::Tokens out;
  out.append(input);
  return out;
}
wire::Tokens throws_runtime_error(const TokenStream&) { throw std::runtime_error("boom"); }
wire::Tokens throws_bad_alloc(const TokenStream&) { throw std::bad_alloc(); }
wire::Tokens throws_int(const TokenStream&) { throw 42; }

TEST(LibTest, CarriesTokensThroughTheAbi) {
  TokenStream input{Ident("r", Span(1), true), Literal("\"s\"", Span(2), 0),
                    Group(Delimiter::None, TokenStream{Punct('#', Spacing::Joint, Span(6))},
                          Span(3), Span(4), Span(5))};
  Bytes bytes = wire::encode(input);
  Output out;
  ASSERT_EQ(detail::run_guarded(bytes.data(), bytes.size(), &out.buffer, echo), 0);
  EXPECT_EQ(out.decoded(), dump(input));
}

TEST(LibTest, TheDeriveEntryAnswersWithATokenBuffer) {
  Bytes bytes = wire::encode(TokenStream{Ident("struct", Span(1)), Ident("S", Span(2)),
                                         Punct(';', Spacing::Alone, Span(3))});
  Output out;
  ASSERT_EQ(quenix_v1_derive_error(bytes.data(), bytes.size(), &out.buffer), 0);
  EXPECT_EQ(out.decoded().rfind("undecodable", 0), std::string::npos) << out.decoded();
}

TEST(LibTest, MalformedInputBecomesAnInternalError) {
  struct Case {
    int line;
    Bytes input;
    std::string detail;
  };
  const Case cases[] = {
      {__LINE__, {}, "truncated buffer"},
      {__LINE__, {'g', 'a', 'r', 'b', 'a', 'g', 'e', '!', '!'}, "bad magic (not a token buffer)"},
      {__LINE__, {'Q', 'N', 'X', 2, 0, 0, 0, 0, 6, 0xff}, "trailing bytes after the token stream"},
      {__LINE__, {'Q', 'N', 'X', 2, 0, 0, 0, 0, 9, 0, 0, 0, 0, 6}, "bad token tag 9"},
      {__LINE__, {'Q', 'N', 'X', 1, 0, 0, 0, 0, 6}, "unsupported wire version 1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    Output out;
    ASSERT_EQ(quenix_v1_derive_error(c.input.data(), c.input.size(), &out.buffer), 0);
    EXPECT_EQ(out.decoded(), internal_error(c.detail));
  }
}

TEST(LibTest, ExceptionsBecomeAnInternalError) {
  struct Case {
    int line;
    detail::Derive derive;
    std::string detail;
  };
  const Case cases[] = {
      {__LINE__, throws_runtime_error, "boom"},
      {__LINE__, throws_bad_alloc, std::bad_alloc().what()},
      {__LINE__, throws_int, "unknown exception"},
  };
  Bytes input = wire::encode(TokenStream{Ident("S", Span(1))});
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "line " << c.line);
    Output out;
    ASSERT_EQ(detail::run_guarded(input.data(), input.size(), &out.buffer, c.derive), 0);
    EXPECT_EQ(out.decoded(), internal_error(c.detail));
  }
}

TEST(LibTest, InternalErrorIsACompileErrorAtTheCallSite) {
  Bytes garbage{'?'};
  Output out;
  ASSERT_EQ(quenix_v1_derive_error(garbage.data(), garbage.size(), &out.buffer), 0);
  EXPECT_EQ(out.decoded(),
            "punct(:,joint)@0 punct(:)@0 ident(core)@0 punct(:,joint)@0 punct(:)@0 "
            "ident(compile_error)@0 punct(!)@0 "
            "group(brace@0/0/0)[lit(\"internal error in the Error derive: bad magic "
            "(not a token buffer)\")@0]");
}

// Nesting past the limit is the user's input, not a fault of ours: the same
// error as the syntax layer gives, at the group that is one too deep.
TEST(LibTest, TooDeepInputIsTheNestingLimitsError) {
  TokenStream tokens;
  for (std::uint32_t depth = kMaxNesting + 1; depth >= 1; --depth) {
    tokens = TokenStream{Group(Delimiter::Parenthesis, std::move(tokens), Span(depth))};
  }
  Bytes input = wire::encode(tokens);
  Output out;
  ASSERT_EQ(quenix_v1_derive_error(input.data(), input.size(), &out.buffer), 0);
  EXPECT_EQ(out.decoded(), dump(Error(kTooDeep, Span(kMaxNesting + 1)).to_compile_error()));
}

TEST(LibTest, NoOutputPlaceIsRefused) {
  Bytes input = wire::encode(TokenStream());
  EXPECT_NE(quenix_v1_derive_error(input.data(), input.size(), nullptr), 0);
  quenix_v1_free(QuenixBuffer{nullptr, 0});  // freeing an empty buffer is harmless
}

}  // namespace
}  // namespace quenix
