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

// The room that the tokens [next, end) of one level take: `children` fixed
// ones and whatever the holes among them hold.
std::size_t room(const TemplateToken* first, const TemplateToken* next, const TemplateToken* end,
                 std::size_t children, std::initializer_list<Hole> holes) {
  std::size_t n = children;
  for (const TemplateToken* t = next; t != end && t->kind != TemplateToken::Kind::Close; ++t) {
    if (t->kind == TemplateToken::Kind::Hole) n += find_hole(holes, t->text).size();
    if (t->kind == TemplateToken::Kind::Open) t = first + t->close;  // past the nested group
  }
  return n;
}

// Appends the tokens from `next` up to the end of the template or the Close
// of the group being filled; returns the place after what it consumed.
const TemplateToken* fill(TokenStream& out, const TemplateToken* first, const TemplateToken* next,
                          const TemplateToken* end, Span span, std::initializer_list<Hole> holes) {
  while (next != end) {
    const TemplateToken& token = *next++;
    switch (token.kind) {
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent:
        out.push(Ident(Text::from_static(token.text), span,
                       token.kind == TemplateToken::Kind::RawIdent));
        break;
      case TemplateToken::Kind::Punct: out.push(Punct(token.ch, token.spacing, span)); break;
      case TemplateToken::Kind::Hole: find_hole(holes, token.text).fill(out, token.last_use); break;
      case TemplateToken::Kind::Open: {
        TokenStream content;
        content.reserve(room(first, next, end, token.children, holes));
        next = fill(content, first, next, end, span, holes);
        out.push(Group(delimiter_of(token.ch), std::move(content), span));
        break;
      }
      case TemplateToken::Kind::Close: return next;
    }
  }
  return next;
}

}  // namespace

std::size_t Hole::size() const {
  if (borrowed_) return borrowed_->size();
  return tree_ ? 1 : owned_.size();
}

void Hole::fill(TokenStream& out, bool last_use) const {
  if (tree_) {
    out.push(last_use ? std::move(*tree_) : *tree_);
  } else if (borrowed_) {
    out.append(*borrowed_);
  } else if (last_use) {
    out.append(std::move(owned_));
  } else {
    out.append(owned_);
  }
}

void quote_into(TokenStream& out, Span span, TemplateView tmpl, std::initializer_list<Hole> holes) {
  const TemplateToken* end = tmpl.tokens + tmpl.size;
  out.reserve(out.size() + room(tmpl.tokens, tmpl.tokens, end, tmpl.children, holes));
  fill(out, tmpl.tokens, tmpl.tokens, end, span, holes);
}

TokenStream quote(Span span, TemplateView tmpl, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote_into(out, span, tmpl, holes);
  return out;
}

}  // namespace quenix
