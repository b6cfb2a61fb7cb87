/*
 * Supplies the token-level steps that the grammar functions are built from. Peeks test the tokens
 * at a cursor without moving it; the parse methods move the stream past what they matched, or
 * leave it in place and report an error through the Call. Entering a group yields a separate
 * stream over its content, with its own end position for errors and a depth one higher. Lookahead1
 * remembers failed peeks so that one error can name all the recorded alternatives. Parsed nodes
 * live in the Tree that the streams point to.
 */
#include "quenix/syntax/parse.h"

#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"

namespace quenix::syntax {

// Operators arrive as one token per character, so each character but the last must be joint with
// the next: `: :` is not `::`. The last one's jointness is not looked at, hence `:` also matches
// the start of `::`, and callers that care need a stricter test.
bool match_punct(Cursor cursor, TextView op, Cursor* rest) {
  for (std::size_t i = 0; i < op.size(); ++i) {
    Step step = cursor.punct();
    if (!step || step.token->ch != op[i]) return false;
    if (i + 1 < op.size() && !step.token->is_joint()) return false;
    cursor = step.rest;
  }
  if (rest) *rest = cursor;
  return true;
}

bool Peek::matches(Cursor cursor) const {
  switch (test_) {
    // Reserved words fail here but pass as AnyIdent.
    case Test::Ident: {
      Step step = cursor.ident();
      return step && !step.token->is_reserved();
    }
    case Test::AnyIdent: return static_cast<bool>(cursor.ident());
    case Test::Keyword: {
      Step step = cursor.ident();
      return step && step.token->is_ident(text_);
    }
    case Test::Punct: return match_punct(cursor, text_);
    case Test::Lifetime: return static_cast<bool>(cursor.lifetime());
    case Test::Literal: return static_cast<bool>(cursor.literal());
    // Looks only at the literal's kind, so a string with a malformed escape still matches and
    // fails later, in lit_str.
    case Test::LitStr: {
      Step step = cursor.literal();
      return step && literal_kind(*step.token) == LitKind::Str;
    }
    case Test::LitInt: {
      Step step = cursor.literal();
      return step && literal_kind(*step.token) == LitKind::Int;
    }
    case Test::Paren: return static_cast<bool>(cursor.group(Delimiter::Parenthesis));
    case Test::Brace: return static_cast<bool>(cursor.group(Delimiter::Brace));
    case Test::Bracket: return static_cast<bool>(cursor.group(Delimiter::Bracket));
  }
  return false;
}

TextView Peek::display(Arena& arena) const {
  switch (test_) {
    case Test::Ident:
    case Test::AnyIdent: return "identifier";
    case Test::Keyword:
    case Test::Punct: return arena.concat("`", text_, "`");
    case Test::Lifetime: return "lifetime";
    case Test::Literal: return "literal";
    case Test::LitStr: return "string literal";
    case Test::LitInt: return "integer literal";
    case Test::Paren: return "parentheses";
    case Test::Brace: return "curly braces";
    case Test::Bracket: return "square brackets";
  }
  return "token";
}

// The node lists all draw on the call's arena. Nodes refer to one another by index into these
// lists, as in `tree.types[ty.inner]`.
Tree::Tree(Call& of_call, TokenBuffer tokens)
    : call(of_call),
      buffer(tokens),
      types(of_call.arena),
      paths(of_call.arena),
      segments(of_call.arena),
      arguments(of_call.arena),
      bounds(of_call.arena),
      attributes(of_call.arena),
      params(of_call.arena),
      predicates(of_call.arena),
      fields(of_call.arena),
      variants(of_call.arena) {}

Call& ParseStream::call() const { return tree_->call; }

std::uint32_t ParseStream::position() const { return tree_->index(cursor_.ptr()); }

bool ParseStream::error(TextView message) const {
  Call& c = call();
  // At the end of a scope there is no token of that scope to point at, so the error goes to
  // `scope_end_`, which inside a group is the span of its end token.
  if (is_empty()) return c.fail(c.arena.concat("unexpected end of input, ", message), scope_end_);
  return c.fail_at(*cursor_.ptr(), message);
}

namespace {

// A whole group counts as one step, but an operator counts one step per character. That is why the
// path parser tests for `<` after `::` with peek3 and not peek2.
bool skip_one(Cursor cursor, Cursor* next) {
  Step tree = cursor.token_tree();
  if (!tree) return false;
  *next = tree.rest;
  return true;
}

}  // namespace

bool ParseStream::peek2(const Peek& kind) const {
  Cursor next;
  return skip_one(cursor_, &next) && kind.matches(next);
}

bool ParseStream::peek3(const Peek& kind) const {
  Cursor next;
  // Passing `next` as both input and output works because skip_one takes its cursor by value.
  return skip_one(cursor_, &next) && skip_one(next, &next) && kind.matches(next);
}

bool ParseStream::parse_ident(const Token** out) {
  // Uses the same test as a peek for kIdent, so a reserved word is refused here; parse_any_ident
  // accepts it.
  if (!kIdent.matches(cursor_)) return error("expected identifier");
  Step step = cursor_.ident();
  cursor_ = step.rest;
  if (out) *out = step.token;
  return true;
}

bool ParseStream::parse_any_ident(const Token** out) {
  Step step = cursor_.ident();
  if (!step) return error("expected identifier");
  cursor_ = step.rest;
  if (out) *out = step.token;
  return true;
}

bool ParseStream::parse_keyword(TextView word, const Token** out) {
  Step step = cursor_.ident();
  if (!step || !step.token->is_ident(word)) {
    return error(call().arena.concat("expected `", word, "`"));
  }
  cursor_ = step.rest;
  if (out) *out = step.token;
  return true;
}

bool ParseStream::parse_punct(TextView op, const Token** last) {
  Cursor end;
  if (!match_punct(cursor_, op, &end)) return error(call().arena.concat("expected `", op, "`"));
  if (last) {
    // match_punct gives only the end position, so the matched tokens are walked again to find the
    // last: for `->`, `*last` is the `>` token.
    for (Cursor c = cursor_; c != end;) {
      Step step = c.punct();
      *last = step.token;
      c = step.rest;
    }
  }
  cursor_ = end;
  return true;
}

bool ParseStream::parse_lifetime(Lifetime* out) {
  LifetimeStep step = cursor_.lifetime();
  if (!step) return error("expected lifetime");
  cursor_ = step.rest;
  // A lifetime is two tokens, the apostrophe and the name, and both are kept as token indices.
  if (out) *out = Lifetime{tree_->index(step.apostrophe), tree_->index(step.ident)};
  return true;
}

bool ParseStream::parse_literal(const Token** out) {
  Step step = cursor_.literal();
  if (!step) return error("expected literal");
  cursor_ = step.rest;
  if (out) *out = step.token;
  return true;
}

// Passes over a group with all its content in one step, which lets callers skip macro bodies and
// array lengths without parsing them.
bool ParseStream::parse_token_tree() {
  Step step = cursor_.token_tree();
  if (!step) return error("expected token tree");
  cursor_ = step.rest;
  return true;
}

bool ParseStream::parse_group(Delimiter delimiter, Delimited* out) {
  GroupStep step = cursor_.group(delimiter);
  if (!step) {
    switch (delimiter) {
      case Delimiter::Parenthesis: return error("expected parentheses");
      case Delimiter::Brace: return error("expected curly braces");
      case Delimiter::Bracket: return error("expected square brackets");
      case Delimiter::None: return error("expected invisible group");
    }
  }
  return enter_group(step, out);
}

bool ParseStream::parse_any_group(Delimited* out) {
  GroupStep step = cursor_.any_group();
  if (!step) return error("expected group");
  return enter_group(step, out);
}

// A group's content is one level of nesting deeper than the group.
bool ParseStream::enter_group(const GroupStep& step, Delimited* out) {
  // The limit is tested before anything moves, which bounds how deep recursion over nested groups
  // can go.
  if (depth_ >= kMaxNesting) return call().fail(kTooDeep, step.group->open_span());
  // This stream is already past the group while the content waits in its own stream. Content left
  // unread raises no error here; callers that need it used up call expect_empty on the inner
  // stream.
  cursor_ = step.rest;
  *out = Delimited{step.group,
                   ParseStream(*tree_, step.content, step.group->group_end()->span, depth_ + 1)};
  return true;
}

// Does not check that there is a punctuation token, so the caller must have peeked one. It takes a
// single character: `::` needs two calls.
const Token* ParseStream::take_punct() {
  Step step = cursor_.punct();
  cursor_ = step.rest;
  return step.token;
}

// Like take_punct, this relies on an earlier successful peek.
const Token* ParseStream::take_ident() {
  Step step = cursor_.ident();
  cursor_ = step.rest;
  return step.token;
}

bool ParseStream::expect_empty() const {
  if (is_empty()) return true;
  return call().fail_at(*cursor_.ptr(), "unexpected token");
}

// Counts nesting that has no group around it, such as `&&u8` or `<…>`, against the same limit as
// groups. Each successful call is paired with leave(), even when the parse in between fails; after
// a failed call the depth is unchanged and leave() must not run.
bool ParseStream::enter() {
  if (depth_ >= kMaxNesting) {
    if (is_empty()) return call().fail(kTooDeep, scope_end_);
    return call().fail_at(*cursor_.ptr(), kTooDeep);
  }
  ++depth_;
  return true;
}

bool Lookahead1::peek(const Peek& kind) {
  if (kind.matches(input_.cursor())) return true;
  // Only failed tests are recorded, in the order tried. Once kMaxTried is reached, further ones
  // are dropped and will be absent from the message.
  if (count_ < kMaxTried) tried_[count_++] = kind;
  return false;
}

// Meant to be called after the peeks have failed. For a pointer type with neither `const` nor
// `mut` after the `*`, two tries are on record and the message is "expected `const` or `mut`".
bool Lookahead1::error() const {
  Arena& arena = input_.call().arena;
  switch (count_) {
    case 0:
      // Calls fail directly, because input_.error would put its own "unexpected end of input, " in
      // front of the message.
      if (input_.is_empty())
        return input_.call().fail("unexpected end of input", input_.scope_end());
      return input_.error("unexpected token");
    case 1: return input_.error(arena.concat("expected ", tried_[0].display(arena)));
    case 2:
      return input_.error(arena.concat(arena.concat("expected ", tried_[0].display(arena)), " or ",
                                       tried_[1].display(arena)));
    default: {
      TextView message = "expected one of: ";
      for (int i = 0; i < count_; ++i) {
        message = arena.concat(message, i > 0 ? ", " : "", tried_[i].display(arena));
      }
      return input_.error(message);
    }
  }
}

}  // namespace quenix::syntax
