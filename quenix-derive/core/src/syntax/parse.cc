#include "quenix/syntax/parse.h"

#include <string>

#include "quenix/syntax/lit.h"

namespace quenix::syntax {

std::optional<Cursor> match_punct(Cursor cursor, std::string_view op) {
  for (std::size_t i = 0; i < op.size(); ++i) {
    auto step = cursor.punct();
    if (!step || step->punct.as_char() != op[i]) return std::nullopt;
    if (i + 1 < op.size() && !step->punct.is_joint()) return std::nullopt;
    cursor = step->rest;
  }
  return cursor;
}

namespace {

std::optional<Cursor> skip_one(Cursor cursor) {
  if (auto tree = cursor.token_tree()) return tree->rest;
  return std::nullopt;
}

}  // namespace

TokenStream Lifetime::tokens() const { return TokenStream{apostrophe, ident}; }

bool TokenKind::matches(Cursor cursor) const {
  switch (test_) {
    case Test::Ident: {
      auto step = cursor.ident();
      return step && (step->ident.is_raw() || !is_reserved_word(step->ident.text()));
    }
    case Test::AnyIdent: return cursor.ident().has_value();
    case Test::Keyword: {
      auto step = cursor.ident();
      return step && step->ident == text_;
    }
    case Test::Punct: return match_punct(cursor, text_).has_value();
    case Test::Lifetime: return cursor.lifetime().has_value();
    case Test::Literal: return cursor.literal().has_value();
    case Test::LitStr: {
      auto step = cursor.literal();
      return step && literal_kind(step->literal) == LitKind::Str;
    }
    case Test::LitInt: {
      auto step = cursor.literal();
      return step && literal_kind(step->literal) == LitKind::Int;
    }
    case Test::Paren: return cursor.group(Delimiter::Parenthesis).has_value();
    case Test::Brace: return cursor.group(Delimiter::Brace).has_value();
    case Test::Bracket: return cursor.group(Delimiter::Bracket).has_value();
  }
  return false;
}

std::string TokenKind::display() const {
  switch (test_) {
    case Test::Ident:
    case Test::AnyIdent: return "identifier";
    case Test::Keyword:
    case Test::Punct: return "`" + std::string(text_) + "`";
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

Error ParseStream::error(std::string_view message) const {
  if (is_empty()) {
    return Error("unexpected end of input, " + std::string(message), scope_end_);
  }
  return Error(message, cursor_.span());
}

bool ParseStream::peek2(const TokenKind& kind) const {
  auto next = skip_one(cursor_);
  return next && kind.matches(*next);
}

bool ParseStream::peek3(const TokenKind& kind) const {
  auto next = skip_one(cursor_);
  if (next) next = skip_one(*next);
  return next && kind.matches(*next);
}

Result<Ident> ParseStream::parse_ident() {
  if (!kIdent.matches(cursor_)) return error("expected identifier");
  auto step = cursor_.ident();
  cursor_ = step->rest;
  return step->ident;
}

Result<Ident> ParseStream::parse_any_ident() {
  auto step = cursor_.ident();
  if (!step) return error("expected identifier");
  cursor_ = step->rest;
  return step->ident;
}

Result<Ident> ParseStream::parse_keyword(std::string_view word) {
  auto step = cursor_.ident();
  if (!step || step->ident != word) return error("expected " + TokenKind::keyword(word).display());
  cursor_ = step->rest;
  return step->ident;
}

Result<TokenStream> ParseStream::parse_punct(std::string_view op) {
  auto end = match_punct(cursor_, op);
  if (!end) return error("expected " + TokenKind::punct(op).display());
  TokenStream puncts;
  for (Cursor c = cursor_; c != *end;) {
    auto step = c.punct();
    puncts.push(step->punct);
    c = step->rest;
  }
  cursor_ = *end;
  return puncts;
}

Result<Lifetime> ParseStream::parse_lifetime() {
  auto step = cursor_.lifetime();
  if (!step) return error("expected lifetime");
  cursor_ = step->rest;
  return Lifetime{step->apostrophe, step->ident};
}

Result<Literal> ParseStream::parse_literal() {
  auto step = cursor_.literal();
  if (!step) return error("expected literal");
  cursor_ = step->rest;
  return step->literal;
}

Result<TokenTree> ParseStream::parse_token_tree() {
  auto step = cursor_.token_tree();
  if (!step) return error("expected token tree");
  cursor_ = step->rest;
  return step->tree;
}

Result<Delimited> ParseStream::parse_group(Delimiter delimiter) {
  auto step = cursor_.group(delimiter);
  if (!step) {
    switch (delimiter) {
      case Delimiter::Parenthesis: return error("expected parentheses");
      case Delimiter::Brace: return error("expected curly braces");
      case Delimiter::Bracket: return error("expected square brackets");
      case Delimiter::None: return error("expected invisible group");
    }
  }
  return enter_group(*step);
}

Result<Delimited> ParseStream::parse_any_group() {
  auto step = cursor_.any_group();
  if (!step) return error("expected group");
  return enter_group(*step);
}

// A group's content is one level of nesting deeper than the group.
Result<Delimited> ParseStream::enter_group(const GroupStep& step) {
  if (depth_ >= kMaxNesting) return Error(kTooDeep, step.group.span_open());
  cursor_ = step.rest;
  return Delimited{step.group, ParseStream(step.content, step.group.span_close(), depth_ + 1)};
}

Status ParseStream::expect_empty() const {
  if (is_empty()) return {};
  return Error("unexpected token", cursor_.span());
}

Status ParseStream::enter() {
  if (depth_ >= kMaxNesting) return Error(kTooDeep, span());
  ++depth_;
  return {};
}

bool Lookahead1::peek(const TokenKind& kind) {
  if (kind.matches(input_.cursor())) return true;
  tried_.push_back(kind.display());
  return false;
}

Error Lookahead1::error() const {
  switch (tried_.size()) {
    case 0:
      if (input_.is_empty()) return Error("unexpected end of input", input_.scope_end());
      return input_.error("unexpected token");
    case 1: return input_.error("expected " + tried_[0]);
    case 2: return input_.error("expected " + tried_[0] + " or " + tried_[1]);
    default: {
      std::string message = "expected one of: ";
      for (std::size_t i = 0; i < tried_.size(); ++i) {
        if (i > 0) message += ", ";
        message += tried_[i];
      }
      return input_.error(message);
    }
  }
}

ParseStream parse_content(const TokenBuffer& buffer, const Group& group, std::uint32_t depth) {
  return ParseStream(buffer.begin(), group.span_close(), depth);
}

}  // namespace quenix::syntax
