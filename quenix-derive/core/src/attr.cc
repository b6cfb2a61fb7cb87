#include "quenix/attr.h"

#include <array>
#include <iterator>
#include <string>

#include "quenix/ast.h"
#include "quenix/quote.h"
#include "quenix/syntax/buffer.h"

namespace quenix::attr {
namespace {

using syntax::Attribute;
using syntax::ParseStream;
using syntax::TokenKind;

constexpr std::string_view kDuplicateSource = "duplicate #[source] attribute";
constexpr std::string_view kDuplicateBacktrace = "duplicate #[backtrace] attribute";
constexpr std::string_view kDuplicateFrom = "duplicate #[from] attribute";
constexpr std::string_view kDuplicateDisplay = "only one #[error(...)] attribute is allowed";
constexpr std::string_view kDuplicateTransparent = "duplicate #[error(transparent)] attribute";
constexpr std::string_view kErrorNeedsList =
    "expected attribute arguments in parentheses: #[error(...)]";
constexpr std::string_view kErrorNotNameValue = "expected parentheses: #[error(...)]";
constexpr std::string_view kExpectedUnsuffixed = "expected unsuffixed integer";

constexpr TokenKind kTransparent = TokenKind::keyword("transparent");
constexpr TokenKind kComma = TokenKind::punct(",");
constexpr TokenKind kDot = TokenKind::punct(".");

// Indexed by Trait.
constexpr std::string_view kTraitNames[] = {
#define QUENIX_FORMAT_TRAIT(name, type_char) #name,
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
};
static_assert(std::size(kTraitNames) == 9);

// After one of these words, after `,` or `;`, and after a character of a
// binary operator, an expression begins, so a `.` there is field shorthand
// rather than a field access or method call. Operators of several characters
// arrive as single puncts and are tested one by one.
constexpr std::array<std::string_view, 8> kExprStartKeywords = {
    "break", "continue", "if", "in", "match", "mut", "return", "while",
};

constexpr std::string_view kBinaryOperators[] = {
#define QUENIX_BINARY_OPERATOR(spelling) spelling,
#include "quenix/operators.def"
};

constexpr bool is_binary_operator_char(char c) {
  for (std::string_view op : kBinaryOperators) {
    if (op.find(c) != std::string_view::npos) return true;
  }
  return false;
}

bool is_expr_start(const ParseStream& input) {
  auto tree = input.cursor().token_tree();
  if (!tree) return false;
  if (const Ident* ident = tree->tree.ident()) {
    for (std::string_view keyword : kExprStartKeywords) {
      if (*ident == keyword) return true;
    }
    return false;
  }
  if (const Punct* punct = tree->tree.punct()) {
    char c = punct->as_char();
    return c == ',' || c == ';' || is_binary_operator_char(c);
  }
  return false;
}

// `.0.1` arrives as `.` and the float literal `0.1`: two field indexes.
// Gives `_0.1` when both pieces are indexes; nothing otherwise.
std::optional<TokenStream> split_float_member(const Literal& literal) {
  std::string_view text = literal.text();
  std::size_t dot = text.find('.');
  if (dot == std::string_view::npos || text.find('.', dot + 1) != std::string_view::npos) {
    return std::nullopt;
  }
  auto first = syntax::parse_u32(text.substr(0, dot));
  auto second = syntax::parse_u32(text.substr(dot + 1));
  if (!first || !second) return std::nullopt;
  Span span = literal.span();
  return TokenStream{ast::tuple_binding(*first, span), Punct('.', Spacing::Alone, span),
                     Literal::unsuffixed(*second, span)};
}

// Reads one `#[source]` or `#[backtrace]`: a bare path, at most once.
Status record_marker(const Attribute*& slot, const Attribute& attribute,
                     std::string_view duplicate) {
  if (Status bare = attribute.require_path_only(); !bare) return bare;
  if (slot) return Error::spanned(attribute.tokens, duplicate);
  slot = &attribute;
  return {};
}

Status parse_display(Attrs& attrs, const Attribute& attribute, ParseStream& input) {
  auto format_string = syntax::parse_lit_str(input);
  if (!format_string) return format_string.take_error();

  // Nothing, or a lone trailing comma, leaves the arguments empty.
  TokenStream arguments;
  ParseStream rest = input.fork();
  if (rest.peek(kComma)) (void)rest.parse_punct(",");
  if (rest.is_empty()) {
    input = rest;
  } else {
    auto parsed = parse_token_expr(input, false);
    if (!parsed) return parsed.take_error();
    arguments = std::move(*parsed);
  }

  if (attrs.display) return Error::spanned(attribute.tokens, kDuplicateDisplay);
  bool needs_formatting = !arguments.empty();
  attrs.display = Display{
      &attribute, std::move(*format_string), std::move(arguments), needs_formatting, false, {}};
  return {};
}

Status parse_transparent(Attrs& attrs, const Attribute& attribute, ParseStream& input) {
  auto keyword = input.parse_keyword("transparent");
  if (!keyword) return keyword.take_error();
  if (attrs.transparent) {
    return Error::spanned(attribute.tokens, kDuplicateTransparent);
  }
  attrs.transparent = TransparentAttr{&attribute, keyword->span()};
  return {};
}

QUENIX_TEMPLATE(kTraitPath, "::core::fmt::#name");
QUENIX_TEMPLATE(kWriteMacro, "::core::write!(__formatter, #format_string #arguments)");
QUENIX_TEMPLATE(kWriteStr, "__formatter.write_str(#format_string)");

}  // namespace

TokenStream to_tokens(Trait trait) {
  Ident name(Text::from_static(kTraitNames[static_cast<std::size_t>(trait)]), Span::call_site());
  return quote_stream(Span::call_site(), kTraitPath, {{"name", name}});
}

wire::Tokens render(const Display& display) {
  const Literal& format_string = display.format_string.token;
  if (display.needs_formatting) {
    return quote(Span::call_site(), kWriteMacro,
                 {{"format_string", format_string}, {"arguments", display.arguments}});
  }
  return quote(Span::call_site(), kWriteStr, {{"format_string", format_string}});
}

std::optional<Span> Attrs::span() const {
  if (display) return display->format_string.token.span();
  if (transparent) return transparent->span;
  return std::nullopt;
}

Result<Attrs> get(const std::vector<Attribute>& attributes) {
  Attrs attrs;
  for (const Attribute& attribute : attributes) {
    Status status;
    if (attribute.path_is("error")) {
      status = parse_error_attribute(attrs, attribute);
    } else if (attribute.path_is("source")) {
      status = record_marker(attrs.source, attribute, kDuplicateSource);
    } else if (attribute.path_is("backtrace")) {
      status = record_marker(attrs.backtrace, attribute, kDuplicateBacktrace);
    } else if (attribute.path_is("from")) {
      // `#[from(...)]` and `#[from = ...]` belong to someone else.
      if (attribute.form != Attribute::Form::Path) continue;
      if (attrs.from) return Error::spanned(attribute.tokens, kDuplicateFrom);
      attrs.from = &attribute;
    }
    if (!status) return status.take_error();
  }
  return attrs;
}

Status parse_error_attribute(Attrs& attrs, const Attribute& attribute) {
  switch (attribute.form) {
    case Attribute::Form::List: break;
    case Attribute::Form::NameValue: return Error(kErrorNotNameValue, attribute.eq->span());
    case Attribute::Form::Path:
    case Attribute::Form::Verbatim: return Error::spanned(attribute.path.tokens, kErrorNeedsList);
  }

  syntax::TokenBuffer buffer(attribute.list->stream());
  ParseStream input = syntax::parse_content(buffer, *attribute.list);
  syntax::Lookahead1 lookahead(input);
  Status status;
  if (lookahead.peek(syntax::kLitStr)) {
    status = parse_display(attrs, attribute, input);
  } else if (lookahead.peek(kTransparent)) {
    status = parse_transparent(attrs, attribute, input);
  } else {
    return lookahead.error();
  }
  if (!status) return status;
  return input.expect_empty();
}

Result<TokenStream> parse_token_expr(ParseStream& input, bool expr_start) {
  TokenStream tokens;
  while (!input.is_empty()) {
    // A macro fragment arrives in an invisible group: copy it whole.
    if (auto fragment = input.cursor().group(Delimiter::None)) {
      tokens.push(fragment->group);
      input.advance_to(fragment->rest);
      expr_start = false;
      continue;
    }

    if (expr_start && input.peek(kDot)) {
      if (input.peek2(syntax::kIdent)) {
        // `.field` is `field`: drop the dot, copy the name next time round.
        (void)input.parse_punct(".");
        expr_start = false;
        continue;
      }
      if (input.peek2(syntax::kLitInt)) {
        (void)input.parse_punct(".");
        Literal literal = *input.parse_literal();
        auto index = syntax::lit_int(literal);
        if (!index || !index->suffix.empty()) {
          return Error(kExpectedUnsuffixed, literal.span());
        }
        auto value = index->to_u32();
        if (!value) return Error(syntax::kNumberTooLarge, literal.span());
        tokens.push(ast::tuple_binding(*value, literal.span()));
        expr_start = false;
        continue;
      }
      if (input.peek2(syntax::kLiteral)) {
        ParseStream ahead = input.fork();
        (void)ahead.parse_punct(".");
        Literal literal = *ahead.parse_literal();
        if (syntax::literal_kind(literal) == syntax::LitKind::Float) {
          if (auto member = split_float_member(literal)) {
            input = ahead;
            tokens.append(std::move(*member));
            expr_start = false;
            continue;
          }
        }
      }
    }

    expr_start = is_expr_start(input);
    if (input.cursor().any_group()) {
      auto group = input.parse_any_group();
      if (!group) return group.take_error();
      const Group& g = group->group;
      auto rewritten = parse_token_expr(group->content, true);
      if (!rewritten) return rewritten;
      tokens.push(Group(g.delimiter(), std::move(*rewritten), g.span()));
      continue;
    }
    tokens.push(*input.parse_token_tree());
  }
  return tokens;
}

}  // namespace quenix::attr
