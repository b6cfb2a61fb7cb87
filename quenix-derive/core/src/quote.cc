#include "quenix/quote.h"

#include <string>

namespace quenix {
namespace {

Delimiter delimiter_of(char open) {
  switch (open) {
    case '(': return Delimiter::Parenthesis;
    case '[': return Delimiter::Bracket;
    default: return Delimiter::Brace;
  }
}

const Hole& find_hole(std::initializer_list<Hole> holes, std::string_view name) {
  for (const Hole& hole : holes) {
    if (hole.name() == name) return hole;
  }
  throw std::logic_error("token template names no hole `" + std::string(name) + "`");
}

// Appends the tokens from `next` up to the end of the template or the Close
// of the group being filled; returns the place after what it consumed.
const TemplateToken* fill(TokenStream& out, const TemplateToken* next, const TemplateToken* end,
                          Span span, std::initializer_list<Hole> holes) {
  while (next != end) {
    const TemplateToken& token = *next++;
    switch (token.kind) {
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent:
        out.push(Ident(std::string(token.text), span, token.kind == TemplateToken::Kind::RawIdent));
        break;
      case TemplateToken::Kind::Punct: out.push(Punct(token.ch, token.spacing, span)); break;
      case TemplateToken::Kind::Hole: find_hole(holes, token.text).append_to(out); break;
      case TemplateToken::Kind::Open: {
        TokenStream content;
        next = fill(content, next, end, span, holes);
        out.push(Group(delimiter_of(token.ch), std::move(content), span));
        break;
      }
      case TemplateToken::Kind::Close: return next;
    }
  }
  return next;
}

}  // namespace

void Hole::append_to(TokenStream& out) const {
  if (stream_) {
    out.append(*stream_);
  } else {
    out.push(*tree_);
  }
}

void quote_into(TokenStream& out, Span span, TemplateView tmpl,
                std::initializer_list<Hole> holes) {
  fill(out, tmpl.tokens, tmpl.tokens + tmpl.size, span, holes);
}

TokenStream quote(Span span, TemplateView tmpl, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote_into(out, span, tmpl, holes);
  return out;
}

}  // namespace quenix
