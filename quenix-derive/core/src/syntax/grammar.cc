#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr TokenKind kEqEq = TokenKind::punct("==");
inline constexpr TokenKind kFatArrow = TokenKind::punct("=>");

// Keywords of the 2018 edition, which a 2015 crate may use as identifiers.
bool is_edition_word(const Ident& ident) {
  return ident == "async" || ident == "await" || ident == "dyn" || ident == "try";
}

}  // namespace

bool peek_lone_colon(const ParseStream& input) {
  return input.peek(kColon) && !input.peek(kColon2);
}

bool peek_lone_eq(const ParseStream& input) {
  return input.peek(kEq) && !input.peek(kEqEq) && !input.peek(kFatArrow);
}

bool peek_none_group(const ParseStream& input) {
  auto step = input.cursor().any_group();
  return step && step->group.delimiter() == Delimiter::None;
}

bool peek_empty_none_group(const ParseStream& input) {
  auto step = input.cursor().any_group();
  return step && step->group.delimiter() == Delimiter::None && step->content.eof();
}

Punct take_punct(ParseStream& input) {
  auto step = input.cursor().punct().value();
  input.advance_to(step.rest);
  return step.punct;
}

Ident take_ident(ParseStream& input) {
  auto step = input.cursor().ident().value();
  input.advance_to(step.rest);
  return step.ident;
}

bool peek_name(const ParseStream& input) {
  if (input.peek(kIdent)) return true;
  auto step = input.cursor().ident();
  return step && is_edition_word(step->ident);
}

Result<Ident> parse_name(ParseStream& input) {
  // Not a name: parse_ident() words the error.
  return peek_name(input) ? input.parse_any_ident() : input.parse_ident();
}

bool peek_segment_ident(Cursor cursor) {
  if (kIdent.matches(cursor)) return true;
  auto step = cursor.ident();
  if (!step) return false;
  const Ident& ident = step->ident;
  return is_edition_word(ident) || ident == "self" || ident == "Self" || ident == "super" ||
         ident == "crate" || ident == "$crate";
}

Result<Ident> parse_segment_ident(ParseStream& input) {
  return peek_segment_ident(input.cursor()) ? input.parse_any_ident() : input.parse_ident();
}

bool peek_turbofish(const ParseStream& input) { return input.peek(kColon2) && input.peek3(kLt); }

}  // namespace quenix::syntax
