/*
 * Turns the attributes on an item, variant or field into an Attrs record, and turns a stored
 * message back into formatting code. `get` walks the list and dispatches on the attribute's name;
 * the `error` form goes on to parse_error_attribute, which opens the parenthesised content as its
 * own stream and chooses between a message and `transparent`. Format arguments pass through
 * parse_token_expr, which rewrites field shorthand into the binding names that tuple_binding
 * makes. A failed step records its error in the call and returns false, and callers pass that
 * false straight up.
 */
#include "quenix/attr.h"

#include "quenix/ast.h"
#include "quenix/quote.h"
#include "quenix/syntax/lit.h"

namespace quenix::attr {

const TextView kDuplicateSource = "duplicate #[source] attribute";
const TextView kDuplicateBacktrace = "duplicate #[backtrace] attribute";
const TextView kDuplicateFrom = "duplicate #[from] attribute";

namespace {

using syntax::Attribute;
using syntax::ParseStream;
using syntax::Peek;

constexpr TextView kDuplicateDisplay = "only one #[error(...)] attribute is allowed";
constexpr TextView kDuplicateTransparent = "duplicate #[error(transparent)] attribute";
constexpr TextView kErrorNeedsList = "expected attribute arguments in parentheses: #[error(...)]";
constexpr TextView kErrorNotNameValue = "expected parentheses: #[error(...)]";
constexpr TextView kExpectedUnsuffixed = "expected unsuffixed integer";
constexpr TextView kUnexpectedInAttribute = "unexpected token in attribute";

constexpr Peek kTransparent = Peek::keyword("transparent");
constexpr Peek kComma = Peek::punct(",");
constexpr Peek kDot = Peek::punct(".");

// Indexed by Trait.
constexpr TextView kTraitNames[] = {
#define QUENIX_FORMAT_TRAIT(name, type_char) #name,
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
};

// After one of these words, after `,` or `;`, and after a character of a
// binary operator, an expression begins, so a `.` there is field shorthand
// rather than a field access or method call. Operators of several characters
// arrive as single puncts and are tested one by one.
constexpr TextView kExprStartKeywords[] = {
    "break", "continue", "if", "in", "match", "mut", "return", "while",
};

constexpr TextView kBinaryOperators[] = {
#define QUENIX_BINARY_OPERATOR(spelling) spelling,
#include "quenix/operators.def"
};

// Looks at each position of each spelling, so the last punct of a multi-character operator
// qualifies too; that is the one a shorthand `.` would directly follow.
bool is_binary_operator_char(char c) {
  for (TextView op : kBinaryOperators) {
    if (op.find(c) != TextView::npos) return true;
  }
  return false;
}

// Peeks at the next token and answers for the position after it, so parse_token_expr must ask
// before it consumes that token. The end of the stream, a literal or a group gives false: what
// follows an operand is a real field access or method call.
bool is_expr_start(const ParseStream& input) {
  syntax::Step tree = input.cursor().token_tree();
  if (!tree) return false;
  const Token& token = *tree.token;
  if (token.kind == TokenKind::Ident) {
    for (TextView keyword : kExprStartKeywords) {
      if (token.is_ident(keyword)) return true;
    }
    return false;
  }
  if (token.kind == TokenKind::Punct) {
    return token.ch == ',' || token.ch == ';' || is_binary_operator_char(token.ch);
  }
  return false;
}

// `.0.1` arrives as `.` and the float literal `0.1`: two field indexes.
// Writes `_0.1` when both pieces are indexes; false otherwise.
bool split_float_member(Arena& arena, const Token& literal, TokenWriter& out) {
  TextView text = literal.text_view();
  std::size_t dot = text.find('.');
  if (dot == TextView::npos || text.find('.', dot + 1) != TextView::npos) {
    return false;
  }
  // Both pieces are parsed before anything is pushed. A false return therefore leaves `out`
  // untouched, and the caller can still copy the literal as it stands.
  std::uint32_t first, second;
  if (!syntax::parse_u32(text.substr(0, dot), &first) ||
      !syntax::parse_u32(text.substr(dot + 1), &second)) {
    return false;
  }
  Span span = literal.span;
  // Only the first index names a binding; the second is an access into it. For `0.1`, first is 0
  // and second is 1, and the output is `_0`, `.` and `1`, all with the literal's span.
  out.push(ast::tuple_binding(arena, first, span));
  out.push(make_punct('.', Spacing::Alone, span));
  out.push(make_integer(second, span));
  return true;
}

// A bare path, or "unexpected token in attribute" on the list's opening
// delimiter or on the `=`.
bool require_path_only(const syntax::Tree& tree, const Attribute& attribute) {
  Call& call = tree.call;
  switch (attribute.form) {
    case Attribute::Form::Path: return true;
    case Attribute::Form::List:
      return call.fail(kUnexpectedInAttribute, tree.token(attribute.value).open_span());
    case Attribute::Form::NameValue:
    case Attribute::Form::Verbatim: break;
  }
  return call.fail(kUnexpectedInAttribute, tree.token(attribute.value).span);
}

// Reads one `#[source]` or `#[backtrace]`: a bare path, at most once.
bool record_marker(const syntax::Tree& tree, const Attribute*& slot, const Attribute& attribute,
                   TextView duplicate) {
  // The form is checked before the duplicate, so a second marker that also carries arguments is
  // reported for its arguments.
  if (!require_path_only(tree, attribute)) return false;
  if (slot) return tree.call.fail_over(tree.range(attribute.tokens), duplicate);
  // The slot points at the caller's attribute and holds no copy, so the attribute must outlive the
  // Attrs.
  slot = &attribute;
  return true;
}

bool parse_display(syntax::Tree& tree, Attrs& attrs, const Attribute& attribute,
                   ParseStream& input) {
  // Filled locally and stored in `attrs` as the last step. A syntax error in a second message is
  // thus reported ahead of the duplicate, and a failure leaves the first message in place.
  Display display;
  const Token* literal;
  if (!syntax::parse_lit_str(input, &literal, &display.value)) return false;
  display.format_string = *literal;

  // Nothing, or a lone trailing comma, leaves the arguments empty.
  ParseStream rest = input.fork();
  if (rest.peek(kComma)) rest.take_punct();
  if (rest.is_empty()) {
    // Adopting the fork consumes the lone comma, which the caller's expect_empty would otherwise
    // refuse.
    input = rest;
  } else {
    TokenWriter arguments(tree.call.arena);
    // Starts with expr_start false because the stream still stands at the comma after the literal.
    // Copying that comma is what makes the next position an expression start.
    if (!parse_token_expr(input, false, arguments)) return false;
    TokenBuffer buffer = arguments.finish();
    display.arguments = Range{buffer.tokens, buffer.tokens + buffer.size - 1};
  }

  if (attrs.display) return tree.call.fail_over(tree.range(attribute.tokens), kDuplicateDisplay);
  display.attribute = &attribute;
  display.needs_formatting = !display.arguments.empty();
  attrs.display = display;
  return true;
}

bool parse_transparent(syntax::Tree& tree, Attrs& attrs, const Attribute& attribute,
                       ParseStream& input) {
  const Token* keyword;
  if (!input.parse_keyword("transparent", &keyword)) return false;
  if (attrs.transparent) {
    return tree.call.fail_over(tree.range(attribute.tokens), kDuplicateTransparent);
  }
  // Keeps the keyword's span: the generated forwarding code carries it, so a compiler complaint
  // about a field that cannot be forwarded points at the word `transparent`.
  attrs.transparent = TransparentAttr{&attribute, keyword->span};
  return true;
}

bool path_is(const syntax::Tree& tree, const Attribute& attribute, TextView ident) {
  return attribute.name != kNone && tree.token(attribute.name).is_ident(ident);
}

const Template kTraitPath("::core::fmt::#name");
// There is no comma after #format_string because the arguments were copied together with the comma
// before them; empty arguments then still leave a valid call.
const Template kWriteMacro("::core::write!(__formatter, #format_string #arguments #added)");
const Template kWriteStr("__formatter.write_str(#format_string)");

}  // namespace

void trait_path(wire::Tokens& out, Trait trait) {
  Token name = make_ident(kTraitNames[static_cast<std::size_t>(trait)], Span::call_site());
  quote(out, Span::call_site(), kTraitPath, {{"name", name}});
}

// write_str prints its text as it is and does not interpret braces, so needs_formatting has to be
// true for a message with placeholders or doubled braces.
void render(wire::Tokens& out, const Display& display) {
  if (display.needs_formatting) {
    quote(out, Span::call_site(), kWriteMacro,
          {{"format_string", display.format_string},
           {"arguments", display.arguments},
           {"added", display.added_arguments}});
  } else {
    quote(out, Span::call_site(), kWriteStr, {{"format_string", display.format_string}});
  }
}

// The message wins where both are set. With neither, `*out` is not written, and the caller
// supplies its own fallback.
bool Attrs::span(Span* out) const {
  if (display) {
    *out = display.format_string.span;
    return true;
  }
  if (transparent) {
    *out = transparent.span;
    return true;
  }
  return false;
}

// Resets `*out`, then reads the attributes in source order and stops at the first failure, leaving
// `*out` partly filled. Names it does not know are skipped without an error.
bool get(syntax::Tree& tree, syntax::AttributeList attributes, Attrs* out) {
  Attrs& attrs = *out;
  attrs = Attrs();
  for (std::uint32_t i = 0; i < attributes.count; ++i) {
    const Attribute& attribute = tree.attributes[attributes.first + i];
    if (path_is(tree, attribute, "error")) {
      if (!parse_error_attribute(tree, attrs, attribute)) return false;
    } else if (path_is(tree, attribute, "source")) {
      if (!record_marker(tree, attrs.source, attribute, kDuplicateSource)) return false;
    } else if (path_is(tree, attribute, "backtrace")) {
      if (!record_marker(tree, attrs.backtrace, attribute, kDuplicateBacktrace)) return false;
    } else if (path_is(tree, attribute, "from")) {
      // `#[from(...)]` and `#[from = ...]` belong to someone else.
      if (attribute.form != Attribute::Form::Path) continue;
      if (attrs.from) return tree.call.fail_over(tree.range(attribute.tokens), kDuplicateFrom);
      attrs.from = &attribute;
    }
  }
  return true;
}

bool parse_error_attribute(syntax::Tree& tree, Attrs& attrs, const Attribute& attribute) {
  switch (attribute.form) {
    case Attribute::Form::List: break;
    case Attribute::Form::NameValue:
      return tree.call.fail(kErrorNotNameValue, tree.token(attribute.value).span);
    case Attribute::Form::Path:
    case Attribute::Form::Verbatim:
      return tree.call.fail_over(tree.range(attribute.path), kErrorNeedsList);
  }
  // The list's content, its nesting counted afresh as a stream of its own.
  const Token* list = &tree.token(attribute.value);
  // Starts past the opening token and ends at the group's closing one, so parsing cannot run on
  // into the tokens after the attribute.
  ParseStream input(tree, syntax::Cursor(list + 1, list->group_end()), list->group_end()->span);
  syntax::Lookahead1 lookahead(input);
  bool ok;
  if (lookahead.peek(syntax::kLitStr)) {
    ok = parse_display(tree, attrs, attribute, input);
  } else if (lookahead.peek(kTransparent)) {
    ok = parse_transparent(tree, attrs, attribute, input);
  } else {
    return lookahead.error();
  }
  // A message with arguments reads to the end of the list, so this check matters chiefly after
  // `transparent`, where a further token is an error.
  return ok && input.expect_empty();
}

// Copies tokens to `out` and changes only a `.` that stands where an expression begins. `, .code,
// .0` comes out as `, code, _0`: each comma sets expr_start, and the dot after it is dropped. In
// `x.len()` the flag is false after `x`, so that dot is kept.
bool parse_token_expr(ParseStream& input, bool expr_start, TokenWriter& out) {
  Arena& arena = input.call().arena;
  while (!input.is_empty()) {
    // A macro fragment arrives in an invisible group: copy it whole.
    if (syntax::GroupStep fragment = input.cursor().group(Delimiter::None)) {
      out.copy_tree(fragment.group);
      input.advance_to(fragment.rest);
      expr_start = false;
      continue;
    }

    if (expr_start && input.peek(kDot)) {
      if (input.peek2(syntax::kIdent)) {
        // `.field` is `field`: drop the dot, copy the name next time round.
        input.take_punct();
        expr_start = false;
        continue;
      }
      if (input.peek2(syntax::kLitInt)) {
        input.take_punct();
        const Token* literal;
        if (!input.parse_literal(&literal)) return false;
        syntax::LitInt index = syntax::lit_int(*literal);
        if (!index.is_int || index.suffixed) {
          return input.call().fail(kExpectedUnsuffixed, literal->span);
        }
        if (!index.fits) return input.call().fail(syntax::kNumberTooLarge, literal->span);
        out.push(ast::tuple_binding(arena, index.value, literal->span));
        expr_start = false;
        continue;
      }
      if (input.peek2(syntax::kLiteral)) {
        // Works on a fork so that a literal that does not split leaves `input` at the dot, and the
        // code below copies both tokens unchanged.
        ParseStream ahead = input.fork();
        ahead.take_punct();
        syntax::Step literal = ahead.cursor().literal();
        if (syntax::literal_kind(*literal.token) == syntax::LitKind::Float &&
            split_float_member(arena, *literal.token, out)) {
          input.advance_to(literal.rest);
          expr_start = false;
          continue;
        }
      }
    }

    expr_start = is_expr_start(input);
    if (input.cursor().any_group()) {
      syntax::Delimited group;
      if (!input.parse_any_group(&group)) return false;
      const Token& g = *group.group;
      out.open(g.delimiter(), g.span, g.span, g.span);
      // Content begins in expression position, while the position after the group does not:
      // `f(.a).b` becomes `f(a).b`.
      if (!parse_token_expr(group.content, true, out)) return false;
      out.close();
      continue;
    }
    syntax::Step leaf = input.cursor().token_tree();
    out.push(*leaf.token);
    input.advance_to(leaf.rest);
  }
  return true;
}

}  // namespace quenix::attr
