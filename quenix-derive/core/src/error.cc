/*
 * Holds messages with the spans they concern and turns each into a compile_error! call for the
 * generated code. The macro path takes the message's start span and the braced literal its end
 * span, so the compiler can mark the stretch between them.
 */
#include "quenix/error.h"

#include <stdexcept>

#include "quenix/quote.h"

namespace quenix {
namespace {

QUENIX_TEMPLATE(kCompileError, "::core::compile_error! #body");

}  // namespace

void result_misuse(bool wanted_value) {
  throw std::logic_error(wanted_value ? "the value of a failed Result was read"
                                      : "the error of a successful Result was read");
}

Error::Error(std::string_view message, Span start, Span end) {
  messages_.push_back(Message{std::string(message), start, end});
}

Span first_span(const TokenStream& tokens) {
  return tokens.empty() ? Span::call_site() : tokens.front().span();
}

Span last_span(const TokenStream& tokens) {
  // An empty stream gives the call site for both ends, so spanned also accepts no tokens.
  return tokens.empty() ? first_span(tokens) : tokens.back().span();
}

Error Error::spanned(const TokenStream& tokens, std::string_view message) {
  return Error(message, first_span(tokens), last_span(tokens));
}

TokenStream Error::to_compile_error() const {
  TokenStream out;
  for (const Message& m : messages_) {
    Group body(Delimiter::Brace, TokenStream{Literal::string(m.text, m.end)}, m.end);
    quote_into(out, m.start, kCompileError, {{"body", body}});
  }
  return out;
}

}  // namespace quenix
