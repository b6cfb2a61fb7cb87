#include "quenix/fmt.h"

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <unordered_map>
#include <utility>

#include "quenix/chars.h"
#include "quenix/quote.h"
#include "quenix/scan_expr.h"
#include "quenix/syntax/buffer.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"

namespace quenix::fmt {
namespace {

using syntax::ParseStream;
using syntax::TokenKind;

constexpr TokenKind kComma = TokenKind::punct(",");
// A `=` counts whatever is joined to it, so `==` is excluded by hand (and
// `=>` is not: `x => y` names `x`).
constexpr TokenKind kEq = TokenKind::punct("=");
constexpr TokenKind kEqEq = TokenKind::punct("==");

QUENIX_TEMPLATE(kNamedArgument, "#name = #variable");
QUENIX_TEMPLATE(kNextNamedArgument, ", #name = #variable");
QUENIX_TEMPLATE(kAsDisplay, ".as_display()");
QUENIX_TEMPLATE(kItemInBlock, "{ trait Trait {} }");

// The trait that a placeholder's formatting options ask for, from the
// character just before its closing brace ('\0' for `{x}`): the trait whose
// type character it is (format_traits.def), else Display.
attr::Trait trait_for_type_char(char last) {
  struct TypeChar {
    char end;
    attr::Trait trait;
  };
  static constexpr TypeChar kTypeChars[] = {
#define QUENIX_FORMAT_TRAIT(name, type_char) {type_char, attr::Trait::name},
#include "quenix/format_traits.def"
#undef QUENIX_FORMAT_TRAIT
  };
  static_assert(std::size(kTypeChars) == 9);
  for (const TypeChar& type_char : kTypeChars) {
    if (type_char.end == last) return type_char.trait;
  }
  return attr::Trait::Display;
}

// The positions of a struct's or variant's fields by member, looked up in
// constant time: a message may name every one of thousands of fields.
class FieldPositions {
 public:
  explicit FieldPositions(const std::vector<ast::Field>& fields) : fields_(fields) {
    tuple_ = !fields.empty() && std::holds_alternative<ast::Index>(fields.front().member);
    if (tuple_) return;
    by_name_.reserve(fields.size());
    for (std::size_t i = 0; i < fields.size(); ++i) {
      by_name_.emplace(std::get<Ident>(fields[i].member).text(), i);
    }
  }

  std::optional<std::size_t> of(const ast::Member& member) const {
    if (const auto* index = std::get_if<ast::Index>(&member)) {
      if (!tuple_ || index->index >= fields_.size()) return std::nullopt;
      return index->index;
    }
    if (tuple_) return std::nullopt;
    auto found = by_name_.find(std::get<Ident>(member).text());
    if (found == by_name_.end() || !ast::same_member(fields_[found->second].member, member)) {
      return std::nullopt;
    }
    return found->second;
  }

 private:
  const std::vector<ast::Field>& fields_;
  bool tuple_ = false;
  std::unordered_map<std::string_view, std::size_t> by_name_;
};

// The write macro's argument names cannot be raw: `r#type` is passed as
// `r_type`.
Ident argument_name_for(const Ident& variable, Span span) {
  if (variable.is_raw()) return Ident(Text("r_" + std::string(variable.text())), span);
  return variable;
}

std::set<std::string> explicit_names(const TokenStream& arguments) {
  syntax::TokenBuffer buffer(arguments);
  ParseStream input(buffer.begin(), Span::call_site());
  return explicit_named_args(input).named;
}

// What one expansion builds. It is written back to the display only when the
// whole format string has been followed, so an early stop changes nothing.
struct Expansion {
  Expansion(const std::vector<ast::Field>& of_fields, Span format_span,
            const TokenStream& user_arguments)
      : positions(of_fields),
        span(format_span),
        names(explicit_names(user_arguments)),
        arguments(user_arguments),
        trailing_comma(!user_arguments.empty() && user_arguments.back().is_punct(',')) {}

  FieldPositions positions;
  Span span;                    // of the format string: every token made here carries it
  std::set<std::string> names;  // the user's named arguments, then ours
  std::string text;             // the new format string
  TokenStream arguments;
  bool trailing_comma;
  bool uses_display_adapter = false;
  std::set<std::pair<std::size_t, attr::Trait>> field_traits;

  // Handles the placeholder after an unescaped `{`; false to stop.
  bool placeholder(std::string_view& read);
  void append_argument(const Ident& name, const Ident& variable, bool display_adapter);
};

bool Expansion::placeholder(std::string_view& read) {
  if (read.empty()) return false;
  ast::Member member;
  std::string_view digits;
  if (chars::is_ascii_digit(read.front())) {
    digits = take_int(read);
    std::optional<std::uint32_t> index = syntax::parse_u32(digits);
    if (!index) return false;
    member = ast::Index{*index, span};
  } else if (chars::is_ascii_ident_start(read.front())) {
    std::optional<Ident> ident = take_format_ident(read, span);
    if (!ident) return false;
    member = std::move(*ident);
  } else {
    return true;  // `{}`, `{:?}`, …: left as written
  }

  std::optional<std::size_t> position = positions.of(member);
  if (!position && std::holds_alternative<ast::Index>(member)) {
    text += digits;  // positional, for the user's own arguments
    return true;
  }
  if (position) {
    std::size_t close = read.find('}');
    if (close == std::string_view::npos) return false;
    field_traits.emplace(*position, trait_for_type_char(close == 0 ? '\0' : read[close - 1]));
  }
  Ident variable = ast::member_binding(member);
  Ident name = argument_name_for(variable, span);
  text += name.to_string();
  if (names.insert(name.to_string()).second) {
    append_argument(name, variable, position && !read.empty() && read.front() == '}');
  }
  return true;
}

// `, «name» = «variable»` and, for a field without formatting options,
// `.as_display()`; the comma is left out right after the user's own
// trailing comma.
void Expansion::append_argument(const Ident& name, const Ident& variable, bool display_adapter) {
  quote_into(arguments, span, trailing_comma ? TemplateView(kNamedArgument) : kNextNamedArgument,
             {{"name", name}, {"variable", variable}});
  if (display_adapter) {
    quote_into(arguments, span, kAsDisplay);
    uses_display_adapter = true;
  }
  trailing_comma = false;
}

}  // namespace

std::string_view take_int(std::string_view& read) {
  std::size_t n = 0;
  while (n < read.size() && chars::is_ascii_digit(read[n])) ++n;
  std::string_view digits = read.substr(0, n);
  read.remove_prefix(n);
  return digits;
}

std::optional<Ident> take_format_ident(std::string_view& read, Span span) {
  bool raw = read.substr(0, 2) == "r#";
  std::size_t n = raw ? 2 : 0;
  std::size_t start = n;
  while (n < read.size() && chars::is_ascii_ident_continue(read[n])) ++n;
  std::string_view word = read.substr(start, n - start);
  read.remove_prefix(n);
  if (!is_valid_ident(word, raw)) return std::nullopt;
  return Ident(Text(word), span, raw);
}

void expand_shorthand(attr::Display& display, const std::vector<ast::Field>& fields) {
  const Span span = display.format_string.token.span();
  Expansion expansion(fields, span, display.arguments);

  std::string_view read = display.format_string.value;
  if (!display.needs_formatting) display.needs_formatting = read.find('}') != read.npos;
  for (;;) {
    std::size_t open = read.find('{');
    if (open == read.npos) break;
    display.needs_formatting = true;
    expansion.text += read.substr(0, open + 1);
    read.remove_prefix(open + 1);
    if (!read.empty() && read.front() == '{') {
      expansion.text += '{';
      read.remove_prefix(1);
      continue;
    }
    if (!expansion.placeholder(read)) return;
  }
  expansion.text += read;

  display.format_string =
      syntax::LitStr{Literal::string(expansion.text, span), expansion.text, std::string()};
  display.arguments = std::move(expansion.arguments);
  display.uses_display_adapter = expansion.uses_display_adapter;
  display.field_traits = std::move(expansion.field_traits);
}

FmtArguments explicit_named_args(ParseStream& input) {
  ParseStream fork = input.fork();
  if (Result<FmtArguments> args = try_explicit_named_args(fork)) {
    input.advance_to(fork.cursor());
    return std::move(*args);
  }
  fork = input.fork();
  if (Result<FmtArguments> args = fallback_explicit_named_args(fork)) {
    input.advance_to(fork.cursor());
    return std::move(*args);
  }
  while (auto tree = input.cursor().token_tree()) input.advance_to(tree->rest);
  return FmtArguments{};
}

Result<FmtArguments> try_explicit_named_args(ParseStream& input) {
  FmtArguments args;
  std::optional<bool> full_grammar;  // probed when the first expression is reached
  while (!input.is_empty()) {
    if (auto comma = input.parse_punct(","); !comma) return comma.take_error();
    if (input.is_empty()) break;  // a trailing comma
    if (input.peek(syntax::kAnyIdent) && input.peek2(kEq) && !input.peek2(kEqEq)) {
      Result<Ident> name = input.parse_any_ident();
      if (!name) return name.take_error();
      if (auto eq = input.parse_punct("="); !eq) return eq.take_error();
      args.named.insert(name->to_string());
    }
    if (!full_grammar) full_grammar = is_full_grammar();
    if (*full_grammar) {
      ParseStream fork = input.fork();
      if (syntax::parse_expr(fork)) {
        input.advance_to(fork.cursor());
        continue;
      }
    }
    if (Status scanned = scan_expr::scan_expr(input); !scanned) {
      return scanned.take_error();
    }
  }
  return args;
}

Result<FmtArguments> fallback_explicit_named_args(ParseStream& input) {
  FmtArguments args;
  while (!input.is_empty()) {
    if (input.peek(kComma) && input.peek2(syntax::kAnyIdent) && input.peek3(kEq) &&
        !input.peek3(kEqEq)) {
      if (auto comma = input.parse_punct(","); !comma) return comma.take_error();
      Result<Ident> name = input.parse_any_ident();
      if (!name) return name.take_error();
      if (auto eq = input.parse_punct("="); !eq) return eq.take_error();
      args.named.insert(name->to_string());
    } else if (auto tree = input.parse_token_tree(); !tree) {
      return tree.take_error();
    }
  }
  return args;
}

bool is_full_grammar() {
  // A block holding an item: only a full expression grammar reads it as a
  // block; a token-level parser fails or keeps it verbatim.
  TokenStream probe = quote_stream(Span::call_site(), kItemInBlock);
  syntax::TokenBuffer buffer(probe);
  ParseStream input(buffer.begin(), Span::call_site());
  Result<syntax::Expr> expr = syntax::parse_expr(input);
  return expr && input.is_empty() && expr->kind == syntax::Expr::Kind::Block;
}

}  // namespace quenix::fmt
