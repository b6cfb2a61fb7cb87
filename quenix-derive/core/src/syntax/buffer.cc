/*
 * Lays a nested token stream out as one flat array of entries, so that a cursor is a pair of
 * pointers and stepping over a whole group is one addition. The constructor flattens the stream
 * and appends a final End; begin() hands out a cursor bounded by that End, and the queries return
 * what they matched along with a cursor past it, leaving the one they were called on where it was.
 * Entries point into the stream instead of holding its tokens, so the stream has to outlive the
 * buffer and its cursors.
 */
#include "quenix/syntax/buffer.h"

#include <utility>

namespace quenix::syntax {

TokenBuffer::TokenBuffer(const TokenStream& stream) {
  flatten(stream);
  // The outermost End has a null tree, which span() tests for, and scope 0 like the top-level
  // entries, so tokens_until() can slice up to it.
  entries_.push_back(Entry{Entry::Kind::End, 0, nullptr, &stream, 0});
}

void TokenBuffer::flatten(const TokenStream& stream) {
  // An explicit stack of (stream, next index, entry index of the group):
  // nesting depth never turns into native stack depth.
  struct Frame {
    const TokenStream* stream;
    std::size_t next;
    std::size_t group_entry;
  };
  std::vector<Frame> stack{{&stream, 0, 0}};
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.stream->size()) {
      if (stack.size() > 1) {
        std::size_t group = frame.group_entry;
        // Distance from the group's entry to the End pushed below: in `a (b c) d` the group is
        // entry 1 and its End entry 4, so jump is 3 and after() lands on `d` at 1 + 3 + 1 = 5.
        auto distance = static_cast<std::uint32_t>(entries_.size() - group);
        entries_[group].jump = distance;
        entries_.push_back(Entry{Entry::Kind::End, distance, entries_[group].tree, frame.stream,
                                 static_cast<std::uint32_t>(group + 1)});
      }
      stack.pop_back();
      continue;
    }
    const TokenStream* in = frame.stream;
    // The group's index plus one, so that the contents of a group at entry 0 still differ from the
    // top level, which has scope 0.
    auto scope = static_cast<std::uint32_t>(stack.size() > 1 ? frame.group_entry + 1 : 0);
    const TokenTree& tree = (*in)[frame.next++];
    if (const Group* g = tree.group()) {
      entries_.push_back(Entry{Entry::Kind::Group, 0, &tree, in, scope});
      stack.push_back(Frame{&g->stream(), 0, entries_.size() - 1});  // invalidates `frame`
    } else if (tree.ident()) {
      entries_.push_back(Entry{Entry::Kind::Ident, 0, &tree, in, scope});
    } else if (tree.punct()) {
      entries_.push_back(Entry{Entry::Kind::Punct, 0, &tree, in, scope});
    } else {
      entries_.push_back(Entry{Entry::Kind::Literal, 0, &tree, in, scope});
    }
  }
}

Cursor TokenBuffer::begin() const {
  const Entry* end = &entries_.back();
  return Cursor(entries_.data(), end);
}

Cursor::Cursor(const Entry* ptr, const Entry* scope) : ptr_(settle(ptr, scope)), scope_(scope) {}

const Entry* Cursor::settle(const Entry* ptr, const Entry* scope) {
  // An End that is not the scope's own closes an invisible group that a
  // single-token query stepped into: step out of it.
  while (ptr != scope && ptr->kind == Entry::Kind::End) ++ptr;
  return ptr;
}

// Steps into invisible groups but keeps the outer scope, so settle() can later step over their
// End; an empty one is passed entirely.
Cursor Cursor::ignore_none() const {
  Cursor c = *this;
  while (!c.eof() && c.ptr_->kind == Entry::Kind::Group &&
         c.ptr_->tree->group()->delimiter() == Delimiter::None) {
    c = Cursor(c.ptr_ + 1, c.scope_);
  }
  return c;
}

Cursor Cursor::after(const Entry* entry) const {
  const Entry* next = entry->kind == Entry::Kind::Group ? entry + entry->jump + 1 : entry + 1;
  return Cursor(next, scope_);
}

std::optional<IdentStep> Cursor::ident() const {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Entry::Kind::Ident) return std::nullopt;
  return IdentStep{*c.ptr_->tree->ident(), c.after(c.ptr_)};
}

std::optional<PunctStep> Cursor::punct() const {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Entry::Kind::Punct) return std::nullopt;
  return PunctStep{*c.ptr_->tree->punct(), c.after(c.ptr_)};
}

std::optional<LiteralStep> Cursor::literal() const {
  Cursor c = ignore_none();
  if (c.eof() || c.ptr_->kind != Entry::Kind::Literal) return std::nullopt;
  return LiteralStep{*c.ptr_->tree->literal(), c.after(c.ptr_)};
}

std::optional<LifetimeStep> Cursor::lifetime() const {
  auto apostrophe = punct();
  if (!apostrophe || apostrophe->punct.as_char() != '\'' || !apostrophe->punct.is_joint()) {
    return std::nullopt;
  }
  auto name = apostrophe->rest.ident();
  if (!name) return std::nullopt;
  return LifetimeStep{apostrophe->punct, name->ident, name->rest};
}

std::optional<GroupStep> Cursor::group(Delimiter delimiter) const {
  // When an invisible group is what the caller wants, ignore_none() would step inside it and miss
  // it.
  Cursor c = delimiter == Delimiter::None ? *this : ignore_none();
  if (c.eof() || c.ptr_->kind != Entry::Kind::Group) return std::nullopt;
  const Group& g = *c.ptr_->tree->group();
  if (g.delimiter() != delimiter) return std::nullopt;
  const Entry* end = c.ptr_ + c.ptr_->jump;
  return GroupStep{g, Cursor(c.ptr_ + 1, end), c.after(c.ptr_)};
}

std::optional<GroupStep> Cursor::any_group() const {
  if (eof() || ptr_->kind != Entry::Kind::Group) return std::nullopt;
  const Entry* end = ptr_ + ptr_->jump;
  return GroupStep{*ptr_->tree->group(), Cursor(ptr_ + 1, end), after(ptr_)};
}

std::optional<TreeStep> Cursor::token_tree() const {
  if (eof()) return std::nullopt;
  return TreeStep{*ptr_->tree, after(ptr_)};
}

Span Cursor::span() const {
  // At the end of a group this is its closing delimiter; the outermost End has no group to ask.
  if (ptr_->kind == Entry::Kind::End) {
    return ptr_->tree ? ptr_->tree->group()->span_close() : Span::call_site();
  }
  return ptr_->tree->span();
}

TokenStream Cursor::tokens_until(Cursor end) const {
  // Both ends in one stream: its trees in between are a slice of it.
  if (ptr_ == end.ptr_) return TokenStream();
  // An End's tree is the enclosing group, not an element of the stream, so its position there
  // cannot be computed and it cannot start a slice.
  if (ptr_->scope == end.ptr_->scope && ptr_->kind != Entry::Kind::End) {
    const TokenStream& stream = *ptr_->stream;
    std::size_t from = static_cast<std::size_t>(ptr_->tree - stream.begin());
    std::size_t to = end.ptr_->kind == Entry::Kind::End
                         ? stream.size()
                         : static_cast<std::size_t>(end.ptr_->tree - stream.begin());
    return stream.slice(from, to);
  }
  TokenStream out;
  const Entry* p = ptr_;
  while (p < end.ptr_) {
    switch (p->kind) {
      case Entry::Kind::Group:
        // A group is pushed whole only if its End comes before `end`. From `a` to `c` in `a (b c)`
        // with invisible delimiters, the End is past `c`, so the result is `a b` without the
        // group.
        if (p + p->jump < end.ptr_) {
          out.push(*p->tree);
          p += p->jump + 1;
        } else {
          ++p;  // `end` lies inside this (invisible) group: take its tokens
        }
        break;
      case Entry::Kind::End:
        ++p;  // leaving an invisible group that a query stepped into
        break;
      default: out.push(*p->tree); ++p;
    }
  }
  return out;
}

}  // namespace quenix::syntax
