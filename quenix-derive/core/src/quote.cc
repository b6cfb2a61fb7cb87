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
  switch (kind_) {
    case Kind::BorrowedStream: return stream_ref_->size();
    case Kind::OwnedStream: return stream_.size();
    case Kind::Tree: return 1;
    case Kind::BorrowedTokens:
    case Kind::OwnedTokens: break;
  }
  return 0;
}

std::size_t Hole::encoded_size() const {
  // About twelve bytes a tree when it is still to be encoded.
  switch (kind_) {
    case Kind::BorrowedTokens: return tokens_ref_->bytes().size();
    case Kind::OwnedTokens: return tokens_.bytes().size();
    case Kind::BorrowedStream: return 12 * stream_ref_->size();
    case Kind::OwnedStream: return 12 * stream_.size();
    case Kind::Tree: return 16;
  }
  return 0;
}

void Hole::fill(wire::Tokens& out, bool last_use) const {
  switch (kind_) {
    case Kind::BorrowedTokens: out.append(*tokens_ref_); return;
    case Kind::OwnedTokens:
      if (last_use) {
        out.append(std::move(tokens_));
      } else {
        out.append(tokens_);
      }
      return;
    case Kind::BorrowedStream: out.append(*stream_ref_); return;
    case Kind::OwnedStream: out.append(stream_); return;
    case Kind::Tree: out.append(*tree_); return;
  }
}

void Hole::fill(TokenStream& out, bool last_use) const {
  switch (kind_) {
    case Kind::BorrowedStream: out.append(*stream_ref_); return;
    case Kind::OwnedStream:
      if (last_use) {
        out.append(std::move(stream_));
      } else {
        out.append(stream_);
      }
      return;
    case Kind::Tree: out.push(last_use ? std::move(*tree_) : *tree_); return;
    case Kind::BorrowedTokens:
    case Kind::OwnedTokens: break;
  }
  throw std::logic_error("generated tokens cannot fill the hole `" + std::string(name_) +
                         "` of a token stream");
}

void quote_into(wire::Tokens& out, Span span, TemplateView tmpl,
                std::initializer_list<Hole> holes) {
  std::size_t room = out.bytes().size() + tmpl.encoded_size;
  for (const Hole& hole : holes) room += hole.encoded_size();
  out.reserve(room);
  for (const TemplateToken* t = tmpl.tokens; t != tmpl.tokens + tmpl.size; ++t) {
    switch (t->kind) {
      case TemplateToken::Kind::Ident:
      case TemplateToken::Kind::RawIdent:
        out.ident(t->text, t->kind == TemplateToken::Kind::RawIdent, span);
        break;
      case TemplateToken::Kind::Punct: out.punct(t->ch, t->spacing, span); break;
      case TemplateToken::Kind::Hole: find_hole(holes, t->text).fill(out, t->last_use); break;
      case TemplateToken::Kind::Open: out.open(delimiter_of(t->ch), span); break;
      case TemplateToken::Kind::Close: out.close(); break;
    }
  }
}

wire::Tokens quote(Span span, TemplateView tmpl, std::initializer_list<Hole> holes) {
  wire::Tokens out;
  quote_into(out, span, tmpl, holes);
  return out;
}

void quote_into(TokenStream& out, Span span, TemplateView tmpl, std::initializer_list<Hole> holes) {
  const TemplateToken* end = tmpl.tokens + tmpl.size;
  out.reserve(out.size() + room(tmpl.tokens, tmpl.tokens, end, tmpl.children, holes));
  fill(out, tmpl.tokens, tmpl.tokens, end, span, holes);
}

TokenStream quote_stream(Span span, TemplateView tmpl, std::initializer_list<Hole> holes) {
  TokenStream out;
  quote_into(out, span, tmpl, holes);
  return out;
}

}  // namespace quenix
