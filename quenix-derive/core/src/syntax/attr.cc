// Outer attributes and visibility.
#include <initializer_list>

#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr Peek kPub = Peek::keyword("pub");
inline constexpr Peek kIn = Peek::keyword("in");
inline constexpr Peek kCrate = Peek::keyword("crate");
inline constexpr Peek kSelfValue = Peek::keyword("self");
inline constexpr Peek kSuper = Peek::keyword("super");

// SimplePath → ::? SimplePathSegment ( :: SimplePathSegment )*
// As in attributes and `pub(in …)`, any identifier is a segment, keywords
// included (`#[unsafe(…)]`, `#[r#type]`). Gives the identifier when the path
// is exactly one.
bool parse_mod_path(ParseStream& input, std::uint32_t* single) {
  Tree& tree = input.tree();
  bool leading_colon = false;
  if (input.peek(kColon2)) {
    input.take_punct();
    input.take_punct();
    leading_colon = true;
  }
  std::uint32_t count = 0;
  const Token* ident = nullptr;
  while (true) {
    if (!input.parse_any_ident(&ident)) return false;
    ++count;
    if (!input.peek(kColon2) || !input.peek3(kAnyIdent)) break;
    input.take_punct();
    input.take_punct();
  }
  if (single) *single = !leading_colon && count == 1 ? tree.index(ident) : kNone;
  return true;
}

// Everything left in `input`, consumed.
void take_rest(ParseStream& input) {
  while (Step tree = input.cursor().token_tree()) input.advance_to(tree.rest);
}

// Attr → SimplePath AttrInput? | unsafe ( SimplePath AttrInput? )
// AttrInput → DelimTokenTree | = Expression
// The inside of `#[…]`: a path, then nothing, a delimited group, or `=` and
// a value (kept as tokens). `unsafe(…)` reads as the path `unsafe` and its
// group.
bool parse_meta(ParseStream& content, Attribute& attr) {
  Cursor start = content.cursor();
  if (!parse_mod_path(content, &attr.name)) return false;
  attr.path = extent_since(content, start);
  if (content.is_empty()) {
    attr.form = Attribute::Form::Path;
    return true;
  }
  Tree& tree = content.tree();
  for (Delimiter delimiter : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::Brace}) {
    GroupStep group = content.cursor().group(delimiter);
    if (group && group.rest.eof()) {
      attr.form = Attribute::Form::List;
      attr.value = tree.index(group.group);
      content.advance_to(group.rest);
      return true;
    }
  }
  if (peek_lone_eq(content)) {
    ParseStream ahead = content.fork();
    const Token* eq = ahead.take_punct();
    if (!ahead.is_empty()) {
      attr.form = Attribute::Form::NameValue;
      attr.value = tree.index(eq);
      take_rest(ahead);
      content.advance_to(ahead.cursor());
      return true;
    }
  }
  attr.form = Attribute::Form::Verbatim;
  attr.value = content.position();
  take_rest(content);
  return true;
}

// OuterAttribute → # [ Attr ]
bool parse_outer_attribute(ParseStream& input) {
  Cursor start = input.cursor();
  Attribute attr;
  input.take_punct();
  Delimited group;
  if (!input.parse_group(Delimiter::Bracket, &group)) return false;
  if (!parse_meta(group.content, attr)) return false;
  attr.tokens = extent_since(input, start);
  input.tree().attributes.push(attr);
  return true;
}

// `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)` after the `pub`;
// anything else in parentheses is not part of the visibility (a tuple
// field's type: `pub (crate::A)`, `pub (u8, u16)`).
bool peek_restriction(const ParseStream& input) {
  GroupStep group = input.cursor().group(Delimiter::Parenthesis);
  if (!group) return false;
  ParseStream content(input.tree(), group.content, Span::call_site());
  if (content.peek(kIn)) return true;
  if (!content.peek(kCrate) && !content.peek(kSelfValue) && !content.peek(kSuper)) return false;
  content.take_ident();
  return content.is_empty();
}

}  // namespace

// OuterAttribute*
bool parse_outer_attributes(ParseStream& input, AttributeList* out) {
  out->first = input.tree().attributes.size();
  out->count = 0;
  while (input.peek(kPound)) {
    if (!parse_outer_attribute(input)) return false;
    ++out->count;
  }
  return true;
}

// Visibility →
//     pub | pub ( crate ) | pub ( self ) | pub ( super ) | pub ( in SimplePath )
// Or nothing; an empty `$vis` arrives as an empty invisible group.
bool parse_visibility(ParseStream& input) {
  if (input.peek(kPub)) {
    input.take_ident();
    if (!peek_restriction(input)) return true;
    Delimited group;
    if (!input.parse_group(Delimiter::Parenthesis, &group)) return false;
    ParseStream& content = group.content;
    if (content.peek(kIn)) {
      content.take_ident();
      if (!parse_mod_path(content, nullptr)) return false;
    } else {
      content.take_ident();
    }
    return content.expect_empty();
  }
  if (peek_empty_none_group(input)) {
    // An empty `$vis` arrives as an empty invisible group.
    input.advance_to(input.cursor().any_group().rest);
  }
  return true;
}

}  // namespace quenix::syntax
