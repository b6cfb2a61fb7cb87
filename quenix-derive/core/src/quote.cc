#include "quenix/quote.h"

#include <stdexcept>
#include <string>

#include "quenix/lex.h"

namespace quenix {
namespace {

const Hole& find_hole(std::initializer_list<Hole> holes, std::string_view name,
                      std::string_view rust) {
  for (const Hole& hole : holes) {
    if (hole.name == name) return hole;
  }
  throw std::logic_error("token template names no hole `" + std::string(name) +
                         "`: " + std::string(rust));
}

// Copies `tmpl` into `out`, filling holes and giving every fixed token `span`.
void fill(TokenStream& out, const TokenStream& tmpl, Span span, std::initializer_list<Hole> holes,
          std::string_view rust) {
  for (auto it = tmpl.begin(); it != tmpl.end(); ++it) {
    auto next = std::next(it);
    if (it->is_punct('#') && next != tmpl.end() && next->ident()) {
      out.append(find_hole(holes, next->ident()->text(), rust).tokens);
      ++it;
      continue;
    }
    if (const Group* g = it->group()) {
      TokenStream content;
      fill(content, g->stream(), span, holes, rust);
      out.push(Group(g->delimiter(), std::move(content), span));
      continue;
    }
    TokenTree token = *it;
    token.set_span(span);
    // A punct written right before a hole (`<#ty>`) would join whatever
    // the hole begins with; it stands alone.
    if (const Punct* p = token.punct();
        p && p->is_joint() && next != tmpl.end() && next->is_punct('#')) {
      token = Punct(p->as_char(), Spacing::Alone, span);
    }
    out.push(std::move(token));
  }
}

}  // namespace

void quote_into(TokenStream& out, Span span, std::string_view rust,
                std::initializer_list<Hole> holes) {
  auto lexed = lex(rust);
  if (!lexed) {
    throw std::logic_error("token template does not lex (" + lexed.error().to_string() +
                           "): " + std::string(rust));
  }
  fill(out, lexed->stream, span, holes, rust);
}

TokenStream quote(Span span, std::string_view rust, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote_into(out, span, rust, holes);
  return out;
}

}  // namespace quenix
