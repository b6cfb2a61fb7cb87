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
#include "quenix/print.h"
#include "quenix/scan_expr.h"
#include "quenix/syntax/buffer.h"
#include "quenix/syntax/parse.h"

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
  syntax::TokenBuffer buffer(*tokens);
  const ParseStream input(buffer.begin(), Span::call_site());

  ParseStream scanned = input.fork();
  if (scan_expr::scan_expr(scanned)) {
    fuzz::require(scanned.cursor() != input.cursor(), "a scanned expression has tokens",
                  to_text(*tokens));
    fuzz::require(scanned.is_empty() || scanned.peek(syntax::TokenKind::punct(",")),
                  "a scanned expression ends at the end or before a comma", to_text(*tokens));
  }

  ParseStream precise = input.fork();
  auto precise_args = fmt::try_explicit_named_args(precise);
  ParseStream all = input.fork();
  fmt::FmtArguments args = fmt::explicit_named_args(all);
  fuzz::require(all.is_empty(), "explicit_named_args takes every token", to_text(*tokens));
  if (precise_args) {
    fuzz::require(precise.is_empty(), "a successful precise walk takes every token",
                  to_text(*tokens));
    fuzz::require(precise_args->named == args.named,
                  "explicit_named_args answers with the precise walk when it succeeds",
                  to_text(*tokens));
  }
  std::set<std::string> idents;
  collect_idents(*tokens, idents);
  for (const std::string& name : args.named) {
    fuzz::require(idents.count(name) == 1, "a named argument is an identifier of the input", name);
  }
  return 0;
}
