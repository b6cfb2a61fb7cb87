/*
 * Cursor queries for lifetimes, groups and whole token trees, each giving a pointer to the token
 * with a cursor past it, or an empty step when nothing matches.
 */
#include "quenix/syntax/cursor.h"

namespace quenix::syntax {

LifetimeStep Cursor::lifetime() const {
  Step apostrophe = punct();
  // A lifetime is two tokens, a `'` joined to what follows and an identifier, so a `'` that is not
  // joint is refused.
  if (!apostrophe || apostrophe.token->ch != '\'' || !apostrophe.token->is_joint()) return {};
  Step name = apostrophe.rest.ident();
  if (!name) return {};
  return LifetimeStep{apostrophe.token, name.token, name.rest};
}

GroupStep Cursor::group(Delimiter delimiter) const {
  Cursor c = delimiter == Delimiter::None ? *this : ignore_none();
  if (c.eof() || c.ptr_->kind != TokenKind::Group) return {};
  if (c.ptr_->delimiter() != delimiter) return {};
  return GroupStep{c.ptr_, Cursor(c.ptr_ + 1, c.ptr_->group_end()), c.after(c.ptr_)};
}

GroupStep Cursor::any_group() const {
  if (eof() || ptr_->kind != TokenKind::Group) return {};
  return GroupStep{ptr_, Cursor(ptr_ + 1, ptr_->group_end()), after(ptr_)};
}

Step Cursor::token_tree() const {
  if (eof()) return {};
  return Step{ptr_, after(ptr_)};
}

}  // namespace quenix::syntax
