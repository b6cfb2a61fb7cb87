// The expression scanner and the discovery of explicit named arguments, on
// the tokens after a format string. Both take arbitrary tokens: the scanner
// either fails or stops at the end or before a `,`; the discovery never
// fails, takes everything, and names only identifiers that are there.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "checks.h"
#include "quenix/fmt.h"
#include "quenix/scan_expr.h"
#include "quenix/syntax/parse.h"
#include "quenix/syntax/tree.h"
#include "testing/print.h"
#include "testing/view.h"
#include "tests/core_support.h"

namespace {

using quenix::TokenStream;

void collect_idents(const TokenStream& tokens, std::set<std::string>& out) {
  for (const quenix::TokenTree& tree : tokens) {
    if (const quenix::Group* group = tree.group()) collect_idents(group->stream(), out);
    if (const quenix::Ident* ident = tree.ident()) out.insert(ident->to_string());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace quenix;
  using syntax::ParseStream;

  auto tokens = fuzz::compiler_input(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!tokens) return 0;
  test::Source source(*tokens);
  fuzz::require(source.decoded(), "the core reads what the lexer makes", to_text(*tokens));
  Arena& arena = source.call.arena;
  const ParseStream input = source.tree.stream();

  ParseStream scanned = input.fork();
  if (scan_expr::scan_expr(scanned)) {
    fuzz::require(scanned.cursor() != input.cursor(), "a scanned expression has tokens",
                  to_text(*tokens));
    fuzz::require(scanned.is_empty() || scanned.peek(syntax::Peek::punct(",")),
                  "a scanned expression ends at the end or before a comma", to_text(*tokens));
  }

  ParseStream precise = input.fork();
  fmt::FmtArguments precise_args(arena);
  bool precise_ok = fmt::try_explicit_named_args(precise, &precise_args);
  ParseStream all = input.fork();
  fmt::FmtArguments args(arena);
  fmt::explicit_named_args(all, &args);
  fuzz::require(all.is_empty(), "explicit_named_args takes every token", to_text(*tokens));

  // The table holds names only: every one must be an identifier of the input.
  std::set<std::string> idents;
  collect_idents(*tokens, idents);
  std::uint32_t named = 0;
  for (const std::string& ident : idents) {
    bool in_all = args.named.find(test::view(ident)) != kNone;
    named += in_all ? 1 : 0;
    if (precise_ok) {
      fuzz::require(in_all == (precise_args.named.find(test::view(ident)) != kNone),
                    "explicit_named_args answers with the precise walk when it succeeds", ident);
    }
  }
  fuzz::require(named == args.named.size(), "a named argument is an identifier of the input",
                to_text(*tokens));
  if (precise_ok) {
    fuzz::require(precise.is_empty(), "a successful precise walk takes every token",
                  to_text(*tokens));
    fuzz::require(precise_args.named.size() == args.named.size(),
                  "explicit_named_args answers with the precise walk when it succeeds",
                  to_text(*tokens));
  }
  return 0;
}
