/*
 * Answers what stands at the cursor and runs the list loops that the parsers of this layer share.
 * The peek functions consume nothing; the parse functions advance the input and return false on
 * failure. The list functions know nothing of their items: they call the ItemParser for each one,
 * report each separator to its callback after that item was parsed, and return the count and
 * trailing flag through ListEnd.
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
  // kColon also matches the first half of `::`, hence the second test; without it the path `::a`
  // would look like a bound list.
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
  // kIdent leaves out reserved words, while the cursor's ident() also yields keywords, so the few
  // permitted ones are picked by their text.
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
  return peek_segment_ident(input.cursor()) ? input.parse_any_ident(out) : input.parse_ident(out);
}

// The two colons count as separate tokens, which makes the `<` the third.
bool peek_turbofish(const ParseStream& input) { return input.peek(kColon2) && input.peek3(kLt); }

bool parse_terminated(ParseStream& input, const ItemParser& item, const Peek* close, ListEnd* out) {
  ListEnd list;
  // Tested before an item and again after it: the first allows an empty list and a trailing comma,
  // the second a last item without one. `a, b,` ends with count 2 and trailing true, `a, b` with
  // count 2 and trailing false.
  auto at_end = [&] { return close ? close->matches(input.cursor()) : input.is_empty(); };
  while (!at_end()) {
    if (!item.parse(input, item.context)) return false;
    ++list.count;
    list.trailing = false;
    if (at_end()) break;
    Lookahead1 lookahead(input);
    if (!lookahead.peek(kComma)) {
      // The result is dropped; the peek only adds the closing token to what the error names.
      if (close) lookahead.peek(*close);
      return lookahead.error();
    }
    const Token* comma = input.take_punct();
    if (item.separator) item.separator(item.context, comma);
    list.trailing = true;
  }
  if (out) *out = list;
  return true;
}

// Adds to `*out`, so the caller must already have counted the first item. A separator with no item
// behind it is still consumed and ends the list without an error.
bool continue_separated(ParseStream& input, const Peek& sep,
                        bool (*begins)(const ParseStream& input), const ItemParser& item,
                        ListEnd* out) {
  while (sep.matches(input.cursor())) {
    const Token* token = input.take_punct();
    if (item.separator) item.separator(item.context, token);
    out->trailing = true;
    if (!begins(input)) break;
    if (!item.parse(input, item.context)) return false;
    ++out->count;
    out->trailing = false;
  }
  return true;
}

bool parse_separated(ParseStream& input, const Peek& sep, bool (*begins)(const ParseStream& input),
                     const ItemParser& item, ListEnd* out) {
  ListEnd list;
  if (begins(input)) {
    if (!item.parse(input, item.context)) return false;
    list.count = 1;
    if (!continue_separated(input, sep, begins, item, &list)) return false;
  }
  if (out) *out = list;
  return true;
}

}  // namespace quenix::syntax
