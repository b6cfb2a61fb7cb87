// Cursors over a token buffer.
//
// A Cursor is two pointers (the current record, the End of its scope) and is
// trivially copyable. Queries return the token and the cursor after it, or
// nothing (a null token); they never move the cursor they are called on.
// Queries for single tokens look through invisible (None-delimited) groups,
// as macro fragments arrive in them.
#pragma once

#include "quenix/token.h"

namespace quenix::syntax {

struct Step;
struct LifetimeStep;
struct GroupStep;

class Cursor {
 public:
  // A cursor at the end of its scope.
  Cursor() = default;
  // At `ptr` inside the scope that ends at `scope` (an End record).
  QUENIX_INLINE Cursor(const Token* ptr, const Token* scope)
      : ptr_(settle(ptr, scope)), scope_(scope) {}
  static Cursor begin(TokenBuffer buffer) {
    return Cursor(buffer.tokens, buffer.tokens + buffer.size - 1);
  }

  QUENIX_INLINE bool eof() const { return ptr_ == scope_; }
  QUENIX_INLINE const Token* ptr() const { return ptr_; }
  friend bool operator==(Cursor a, Cursor b) { return a.ptr_ == b.ptr_; }
  friend bool operator!=(Cursor a, Cursor b) { return a.ptr_ != b.ptr_; }

  // Any identifier, keywords included.
  QUENIX_INLINE Step ident() const;
  QUENIX_INLINE Step punct() const;
  QUENIX_INLINE Step literal() const;
  // `'` joined to an identifier.
  LifetimeStep lifetime() const;
  // A group with exactly this delimiter (Delimiter::None for an invisible one).
  GroupStep group(Delimiter delimiter) const;
  // A group with any delimiter, invisible ones included.
  GroupStep any_group() const;
  // One token tree: a single token or a whole group, invisible ones as one.
  Step token_tree() const;

  // The current token's span (a group's whole span); at the end of a
  // group's content, the group's closing delimiter; call site at the end of
  // the buffer.
  QUENIX_INLINE Span span() const { return ptr_->span; }

  // The trees from here up to `end`, a later cursor of the same buffer.
  QUENIX_INLINE Range until(Cursor end) const { return Range{ptr_, end.ptr_}; }

 private:
  // Steps out of finished invisible groups (never past the scope's end).
  QUENIX_INLINE static const Token* settle(const Token* ptr, const Token* scope) {
    while (ptr != scope && ptr->kind == TokenKind::End) ++ptr;
    return ptr;
  }
  // Enters invisible groups at the current position, for single-token queries.
  QUENIX_INLINE Cursor ignore_none() const {
    Cursor c = *this;
    while (!c.eof() && c.ptr_->kind == TokenKind::Group && c.ptr_->delimiter() == Delimiter::None) {
      c = Cursor(c.ptr_ + 1, c.scope_);
    }
    return c;
  }
  QUENIX_INLINE Cursor after(const Token* token) const {
    return Cursor(token->kind == TokenKind::Group ? token->group_end() + 1 : token + 1, scope_);
  }
  // The token at the cursor, through invisible groups, when it is a `kind`.
  QUENIX_INLINE Step leaf(TokenKind kind) const;

  const Token* ptr_ = nullptr;
  const Token* scope_ = nullptr;
};

struct Step {
  const Token* token = nullptr;  // null: no match
  Cursor rest;
  explicit operator bool() const { return token != nullptr; }
};

struct LifetimeStep {
  const Token* apostrophe = nullptr;  // null: no match
  const Token* ident = nullptr;
  Cursor rest;
  explicit operator bool() const { return apostrophe != nullptr; }
};

struct GroupStep {
  const Token* group = nullptr;  // null: no match
  Cursor content;                // inside the group; its eof is the closing delimiter
  Cursor rest;                   // after the group
  explicit operator bool() const { return group != nullptr; }
};

QUENIX_INLINE Step Cursor::leaf(TokenKind kind) const {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != kind) return {};
  return Step{c.ptr_, c.after(c.ptr_)};
}
QUENIX_INLINE Step Cursor::ident() const { return leaf(TokenKind::Ident); }
QUENIX_INLINE Step Cursor::punct() const { return leaf(TokenKind::Punct); }
QUENIX_INLINE Step Cursor::literal() const { return leaf(TokenKind::Literal); }

}  // namespace quenix::syntax
