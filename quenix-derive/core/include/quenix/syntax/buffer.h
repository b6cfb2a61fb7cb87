// Token trees flattened into one array, and cursors over it.
//
// A group's entry is followed by its content and an End entry; the group
// knows the distance to its End, so skipping a group is one step. A Cursor is
// two pointers (current entry, end of its scope) and is trivially copyable.
// Queries return the token and the cursor after it, or nothing; they never
// move the cursor they are called on. Queries for single tokens look through
// invisible (None-delimited) groups, as macro fragments arrive in them.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "quenix/token_tree.h"

namespace quenix::syntax {

struct Entry {
  enum class Kind : std::uint8_t { Group, Ident, Punct, Literal, End };
  Kind kind;
  // Group: distance to its End. End: distance back to its Group (0 for the
  // End of the whole buffer).
  std::uint32_t jump;
  // The tree this entry stands for; for End, the group it closes (none for
  // the End of the whole buffer).
  const TokenTree* tree;
  // The stream that holds the tree; for End, the stream that ends there.
  const TokenStream* stream;
  // Where that stream's entries begin: entries with the same start are the
  // trees of one stream in one place (copies of a group share a stream).
  std::uint32_t scope;
};

struct IdentStep;
struct PunctStep;
struct LiteralStep;
struct LifetimeStep;
struct GroupStep;
struct TreeStep;

class Cursor {
 public:
  // The end of a scope: a cursor that is at eof.
  Cursor() = default;

  bool eof() const { return ptr_ == scope_; }
  friend bool operator==(Cursor a, Cursor b) { return a.ptr_ == b.ptr_; }
  friend bool operator!=(Cursor a, Cursor b) { return a.ptr_ != b.ptr_; }

  // Any identifier, keywords included.
  std::optional<IdentStep> ident() const;
  std::optional<PunctStep> punct() const;
  std::optional<LiteralStep> literal() const;
  // `'` joined to an identifier.
  std::optional<LifetimeStep> lifetime() const;
  // A group with exactly this delimiter (Delimiter::None for an invisible one).
  std::optional<GroupStep> group(Delimiter delimiter) const;
  // A group with any delimiter, invisible ones included.
  std::optional<GroupStep> any_group() const;
  // One token tree: a single token or a whole group, invisible ones as one.
  std::optional<TreeStep> token_tree() const;

  // The current token's span (a group's whole span); at the end of a
  // group's content, the group's closing delimiter; call site at the end of
  // the buffer.
  Span span() const;

  // The token trees from here up to `end`, a later cursor of the same
  // buffer: what a node parsed between the two cursors prints back to.
  // Trees of one stream are a slice of it, shared, not copied.
  TokenStream tokens_until(Cursor end) const;

 private:
  friend class TokenBuffer;
  Cursor(const Entry* ptr, const Entry* scope);
  // Steps out of finished invisible groups (never past the scope's end).
  static const Entry* settle(const Entry* ptr, const Entry* scope);
  // Enters invisible groups at the current position, for single-token queries.
  Cursor ignore_none() const;
  Cursor after(const Entry* entry) const;

  const Entry* ptr_ = nullptr;
  const Entry* scope_ = nullptr;
};

struct IdentStep {
  const Ident& ident;
  Cursor rest;
};
struct PunctStep {
  const Punct& punct;
  Cursor rest;
};
struct LiteralStep {
  const Literal& literal;
  Cursor rest;
};
struct LifetimeStep {
  const Punct& apostrophe;
  const Ident& ident;
  Cursor rest;
};
struct GroupStep {
  const Group& group;
  Cursor content;  // inside the group; its eof is the closing delimiter
  Cursor rest;     // after the group
};
struct TreeStep {
  const TokenTree& tree;
  Cursor rest;
};

// Owns the flattened entries of a stream; the stream must outlive it.
class TokenBuffer {
 public:
  explicit TokenBuffer(const TokenStream& stream);
  TokenBuffer(const TokenBuffer&) = delete;
  TokenBuffer& operator=(const TokenBuffer&) = delete;

  Cursor begin() const;

 private:
  void flatten(const TokenStream& stream);
  std::vector<Entry> entries_;
};

}  // namespace quenix::syntax
