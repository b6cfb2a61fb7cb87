/*
 * Turns a broken expectation into an abort, so that the code after a check may rely on it. Bytes
 * go through the core to an answer, which is decoded against the input it was made for; the
 * resulting tokens can be matched with a compile error or printed and lexed again. Text that does
 * not lex and output of another shape give nullopt instead, for the caller to judge.
 */
#include "checks.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <utility>

#include "testing/lex.h"
#include "testing/print.h"
#include "testing/support.h"

namespace quenix::fuzz {
namespace {

constexpr std::string_view kCompileErrorPath = "::core::compile_error!";

// Every span in `tokens`, each group's three included, is `span`.
bool all_at(const TokenStream& tokens, Span span) {
  for (const TokenTree& tree : tokens) {
    if (const Group* group = tree.group()) {
      if (group->span() != span || group->span_open() != span || group->span_close() != span ||
          !all_at(group->stream(), span)) {
        return false;
      }
    } else if (tree.span() != span) {
      return false;
    }
  }
  return true;
}

}  // namespace

void require(bool ok, std::string_view what, std::string_view detail) {
  if (ok) return;
  // A string_view need not end in NUL, so the precision bounds the read.
  std::fprintf(stderr, "invariant violated: %.*s\n", static_cast<int>(what.size()), what.data());
  if (!detail.empty()) {
    std::fprintf(stderr, "  %.*s\n", static_cast<int>(detail.size()), detail.data());
  }
  std::abort();
}

std::optional<TokenStream> compiler_input(std::string_view source) {
  auto lexed = lex(source);
  if (!lexed) return std::nullopt;
  return std::move(lexed->stream);
}

std::vector<std::uint8_t> answer(const std::uint8_t* data, std::size_t size) {
  try {
    return test::call_core(data, size);
  } catch (const std::exception& e) {
    require(false, "the C ABI answers", e.what());
  }
  // Not reached, since the failed require aborts; it gives the function a return on every path.
  return {};
}

TokenStream read_answer(const std::vector<std::uint8_t>& answer, const test::EncodedInput& input,
                        std::string_view what) {
  auto output = test::decode_output(answer, input);
  // The dereference below relies on this not returning for a failed decode.
  require(output.ok(), what, output ? "" : output.error());
  return std::move(*output);
}

std::optional<std::string> compile_error_at(const TokenStream& output, Span start, Span end) {
  // The path is seven trees (`:` `:` `core` `:` `:` `compile_error` `!`) and the brace group the
  // eighth. Testing the size first keeps the slices and `output[7]` in range.
  if (output.size() != 8 || !all_at(output.slice(0, 7), start) ||
      !all_at(output.slice(7, 8), end)) {
    return std::nullopt;
  }
  if (to_text(output.slice(0, 7)) != kCompileErrorPath) return std::nullopt;
  const Group* body = output[7].group();
  if (!body || body->delimiter() != Delimiter::Brace || body->stream().size() != 1) {
    return std::nullopt;
  }
  const Literal* message = body->stream().front().literal();
  if (!message || message->kind() != Literal::Kind::String) return std::nullopt;
  return std::string(message->text());
}

void require_relexes(const TokenStream& tokens, std::string_view what) {
  std::string text = to_text(tokens);
  auto relexed = lex(text);
  // The detail is built even on success, hence the test before `error()` is read.
  require(relexed.ok(), what,
          "does not lex: " + (relexed ? "" : relexed.error().to_string()) + "\n" + text);
  require(test::equivalent_tokens(tokens, relexed->stream), what,
          "lexes to other tokens:\n" + text + "\n" + to_text(relexed->stream));
}

}  // namespace quenix::fuzz
