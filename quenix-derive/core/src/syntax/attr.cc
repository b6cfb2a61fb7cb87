// Outer attributes and visibility.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr TokenKind kPub = TokenKind::keyword("pub");
inline constexpr TokenKind kIn = TokenKind::keyword("in");
inline constexpr TokenKind kCrate = TokenKind::keyword("crate");
inline constexpr TokenKind kSelfValue = TokenKind::keyword("self");
inline constexpr TokenKind kSuper = TokenKind::keyword("super");

inline constexpr std::string_view kUnexpectedInAttribute = "unexpected token in attribute";

// A path of identifiers only, as in attributes and `pub(in …)`: `a::b`,
// `::a`; keywords count as identifiers (`#[unsafe(…)]`, `#[r#type]`).
Result<Path> parse_mod_path(ParseStream& input) {
  Cursor start = input.cursor();
  Path path;
  if (input.peek(kColon2)) {
    take_punct(input);
    take_punct(input);
    path.leading_colon = true;
  }
  while (true) {
    Cursor segment_start = input.cursor();
    auto ident = input.parse_any_ident();
    if (!ident) return ident.take_error();
    PathSegment segment{std::move(*ident), {}, input.tokens_since(segment_start)};
    if (!input.peek(kColon2) || !input.peek3(kAnyIdent)) {
      path.segments.pairs.push_back({std::move(segment), std::nullopt});
      break;
    }
    take_punct(input);
    path.segments.pairs.push_back({std::move(segment), take_punct(input)});
  }
  path.tokens = input.tokens_since(start);
  return path;
}

// Everything left in `input`, consumed.
TokenStream take_rest(ParseStream& input) {
  Cursor start = input.cursor();
  while (input.parse_token_tree()) {
  }
  return input.tokens_since(start);
}

// The inside of `#[…]`: a path, then nothing, a delimited group, or `=` and
// a value.
Status parse_meta(ParseStream& content, Attribute& attr) {
  auto path = parse_mod_path(content);
  if (!path) return path.take_error();
  attr.path = std::move(*path);
  if (content.is_empty()) {
    attr.form = Attribute::Form::Path;
    return {};
  }
  for (Delimiter delimiter : {Delimiter::Parenthesis, Delimiter::Bracket, Delimiter::Brace}) {
    ParseStream ahead = content.fork();
    auto group = ahead.parse_group(delimiter);
    if (group && ahead.is_empty()) {
      attr.form = Attribute::Form::List;
      attr.list = group->group;
      content.advance_to(ahead.cursor());
      return {};
    }
  }
  if (peek_lone_eq(content)) {
    ParseStream ahead = content.fork();
    Punct eq = take_punct(ahead);
    if (!ahead.is_empty()) {
      attr.form = Attribute::Form::NameValue;
      attr.eq = eq;
      attr.value = take_rest(ahead);
      content.advance_to(ahead.cursor());
      return {};
    }
  }
  attr.form = Attribute::Form::Verbatim;
  attr.value = take_rest(content);
  return {};
}

Result<Attribute> parse_outer_attribute(ParseStream& input) {
  Cursor start = input.cursor();
  Attribute attr;
  take_punct(input);
  auto group = input.parse_group(Delimiter::Bracket);
  if (!group) return group.take_error();
  if (Status meta = parse_meta(group->content, attr); !meta) return meta.take_error();
  attr.tokens = input.tokens_since(start);
  return attr;
}

// `pub(crate)`, `pub(self)`, `pub(super)`, `pub(in path)` after the `pub`;
// anything else in parentheses is not part of the visibility (a tuple
// field's type: `pub (crate::A)`, `pub (u8, u16)`).
bool peek_restriction(const ParseStream& input) {
  ParseStream ahead = input.fork();
  auto group = ahead.parse_group(Delimiter::Parenthesis);
  if (!group) return false;
  ParseStream content = group->content;
  if (content.peek(kIn)) return true;
  if (!content.peek(kCrate) && !content.peek(kSelfValue) && !content.peek(kSuper)) return false;
  take_ident(content);
  return content.is_empty();
}

}  // namespace

Status Attribute::require_path_only() const {
  switch (form) {
    case Form::Path: return {};
    case Form::List: return Error(kUnexpectedInAttribute, list->span_open());
    case Form::NameValue: return Error(kUnexpectedInAttribute, eq->span());
    case Form::Verbatim: break;
  }
  return Error(kUnexpectedInAttribute, first_span(value));
}

Result<std::vector<Attribute>> parse_outer_attributes(ParseStream& input) {
  std::vector<Attribute> attrs;
  while (input.peek(kPound)) {
    auto attr = parse_outer_attribute(input);
    if (!attr) return attr.take_error();
    attrs.push_back(std::move(*attr));
  }
  return attrs;
}

Result<Visibility> parse_visibility(ParseStream& input) {
  Cursor start = input.cursor();
  Visibility vis;
  if (input.peek(kPub)) {
    take_ident(input);
    vis.kind = Visibility::Kind::Public;
    if (peek_restriction(input)) {
      auto group = input.parse_group(Delimiter::Parenthesis);
      if (!group) return group.take_error();
      ParseStream content = group->content;
      if (content.peek(kIn)) {
        take_ident(content);
        auto path = parse_mod_path(content);
        if (!path) return path.take_error();
      } else {
        take_ident(content);
      }
      if (Status rest = content.expect_empty(); !rest) return rest.take_error();
      vis.kind = Visibility::Kind::Restricted;
    }
  } else if (peek_empty_none_group(input)) {
    // An empty `$vis` arrives as an empty invisible group.
    input.advance_to(input.cursor().any_group()->rest);
  }
  vis.tokens = input.tokens_since(start);
  return vis;
}

}  // namespace quenix::syntax
