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
  Cursor(const Token* ptr, const Token* scope) : ptr_(settle(ptr, scope)), scope_(scope) {}
  static Cursor begin(TokenBuffer buffer) {
    return Cursor(buffer.tokens, buffer.tokens + buffer.size - 1);
  }

  bool eof() const { return ptr_ == scope_; }
  const Token* ptr() const { return ptr_; }
  friend bool operator==(Cursor a, Cursor b) { return a.ptr_ == b.ptr_; }
  friend bool operator!=(Cursor a, Cursor b) { return a.ptr_ != b.ptr_; }

  // Any identifier, keywords included.
  Step ident() const;
  Step punct() const;
  Step literal() const;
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
  Span span() const { return ptr_->span; }

  // The trees from here up to `end`, a later cursor of the same buffer.
  Range until(Cursor end) const { return Range{ptr_, end.ptr_}; }

 private:
  // Steps out of finished invisible groups (never past the scope's end).
  static const Token* settle(const Token* ptr, const Token* scope) {
    while (ptr != scope && ptr->kind == TokenKind::End) ++ptr;
    return ptr;
  }
  // Enters invisible groups at the current position, for single-token queries.
  Cursor ignore_none() const;
  Cursor after(const Token* token) const;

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

}  // namespace quenix::syntax
