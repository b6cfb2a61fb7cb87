/*
 * Answers one-token questions for the parsers and takes names and list separators. The peek
 * functions only look, so a caller can test several forms before committing; the parse functions
 * and CommaList::comma advance the stream on success. Each parse function asks its matching peek
 * first, then takes the identifier with parse_any_ident, which accepts keywords too.
 */
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr Peek kEqEq = Peek::punct("==");
inline constexpr Peek kFatArrow = Peek::punct("=>");

// Keywords of the 2018 edition, which a 2015 crate may use as identifiers.
bool is_edition_word(const Token& ident) {
  return ident.is_ident("async") || ident.is_ident("await") || ident.is_ident("dyn") ||
         ident.is_ident("try");
}

}  // namespace

bool peek_lone_colon(const ParseStream& input) {
  return input.peek(kColon) && !input.peek(kColon2);
}

bool peek_lone_eq(const ParseStream& input) {
  return input.peek(kEq) && !input.peek(kEqEq) && !input.peek(kFatArrow);
}

bool peek_none_group(const ParseStream& input) {
  GroupStep step = input.cursor().any_group();
  return step && step.group->delimiter() == Delimiter::None;
}

bool peek_empty_none_group(const ParseStream& input) {
  GroupStep step = input.cursor().any_group();
  return step && step.group->delimiter() == Delimiter::None && step.content.eof();
}

bool peek_name(const ParseStream& input) {
  if (input.peek(kIdent)) return true;
  Step step = input.cursor().ident();
  return step && is_edition_word(*step.token);
}

bool parse_name(ParseStream& input, const Token** out) {
  // Not a name: parse_ident() words the error.
  return peek_name(input) ? input.parse_any_ident(out) : input.parse_ident(out);
}

bool peek_segment_ident(Cursor cursor) {
  if (kIdent.matches(cursor)) return true;
  Step step = cursor.ident();
  if (!step) return false;
  const Token& ident = *step.token;
  return is_edition_word(ident) || ident.is_ident("self") || ident.is_ident("Self") ||
         ident.is_ident("super") || ident.is_ident("crate") || ident.is_ident("$crate");
}

bool parse_segment_ident(ParseStream& input, const Token** out) {
  // On a mismatch parse_ident is called for its error, as in parse_name.
  return peek_segment_ident(input.cursor()) ? input.parse_any_ident(out) : input.parse_ident(out);
}

// Puncts are single-character tokens, so `::` fills the first two places and `<` is the third.
bool peek_turbofish(const ParseStream& input) { return input.peek(kColon2) && input.peek3(kLt); }

bool CommaList::comma(const Token** taken) {
  ++count_;
  trailing_ = false;
  const Token* token = nullptr;
  // The end is tested before a comma is demanded, so the last item needs none. For `A, B>` the
  // second call leaves count 2, trailing false and a null token; for `A, B,>` trailing stays true.
  if (more()) {
    if (!kComma.matches(input_.cursor())) return fail_after_item();
    token = input_.take_punct();
    trailing_ = true;
  }
  if (taken) *taken = token;
  return true;
}

bool CommaList::fail_after_item() const {
  Lookahead1 lookahead(input_);
  lookahead.peek(kComma);
  if (close_) lookahead.peek(*close_);
  return lookahead.error();
}

}  // namespace quenix::syntax
