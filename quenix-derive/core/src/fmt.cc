#include "quenix/fmt.h"

#include "quenix/chars.h"
#include "quenix/quote.h"
#include "quenix/scan_expr.h"
#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"

namespace quenix::fmt {
namespace {

using syntax::ParseStream;
using syntax::Peek;

constexpr Peek kComma = Peek::punct(",");
// A `=` counts whatever is joined to it, so `==` is excluded by hand (and
// `=>` is not: `x => y` names `x`).
constexpr Peek kEq = Peek::punct("=");
constexpr Peek kEqEq = Peek::punct("==");

const Template kNamedArgument("#name = #variable");
const Template kNextNamedArgument(", #name = #variable");
const Template kAsDisplay(".as_display()");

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
  for (const TypeChar& type_char : kTypeChars) {
    if (type_char.end == last) return type_char.trait;
  }
  return attr::Trait::Display;
}

// The positions of a struct's or variant's fields by member, looked up in
// constant time: a message may name every one of thousands of fields. The
// table of names is made at the first name looked up.
class FieldPositions {
 public:
  FieldPositions(Arena& arena, const ast::Fields& fields)
      : fields_(fields),
        by_name_(arena),
        tuple_(!fields.empty() && !ast::is_named(fields[0].member)) {}

  const ast::Member& member(std::uint32_t position) const { return fields_[position].member; }

  // The position of the field `member` names, or kNone.
  std::uint32_t of(const ast::Member& member) {
    if (!ast::is_named(member)) {
      return tuple_ && member.integer_value() < fields_.size ? member.integer_value() : kNone;
    }
    if (tuple_) return kNone;
    if (by_name_.size() == 0) {
      for (std::uint32_t i = 0; i < fields_.size; ++i) {
        by_name_.insert(fields_[i].member.text_view(), i);
      }
    }
    std::uint32_t found = by_name_.find(member.text_view());
    if (found == kNone || !ast::same_member(fields_[found].member, member)) return kNone;
    return found;
  }

 private:
  const ast::Fields& fields_;
  TextMap by_name_;
  bool tuple_;
};

bool is_ascii(TextView text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  }
  return true;
}

// Whether the text begins an identifier: a letter of any script, or `_`.
bool begins_ident(TextView text) {
  auto byte = static_cast<unsigned char>(text.front());
  if (byte < 0x80) return chars::is_ascii_ident_start(byte);
  std::size_t length;
  return chars::is_ident_start(chars::decode_utf8(text, &length));
}

// The write macro's argument names cannot be raw: `r#type` is passed as
// `r_type`.
Token argument_name_for(Arena& arena, const Token& variable, Span span) {
  if (variable.is_raw()) return make_ident(arena.concat("r_", variable.text_view()), span);
  return variable;
}

// What one expansion builds. It is written back to the display only when the
// whole format string has been followed, so an early stop changes nothing.
class Expansion {
 public:
  Expansion(Call& call, const ast::Fields& fields, Span format_span, const attr::Display& display)
      : arena_(call.arena),
        positions_(call.arena, fields),
        span_(format_span),
        names_(call.arena),
        text_(call.arena),
        added_(call.arena),
        field_count_(fields.size) {
    const Token* last = last_tree(display.arguments);
    trailing_comma_ = last != nullptr && last->is_punct(',');
    if (!display.arguments.empty()) {
      // The user's named arguments, from the arguments' own tokens.
      const Token* first = display.arguments.first;
      TokenBuffer buffer{first, static_cast<std::uint32_t>(display.arguments.end - first) + 1};
      syntax::Tree scratch(call, buffer);
      ParseStream input = scratch.stream();
      FmtArguments user(call.arena);
      explicit_named_args(input, &user);
      names_ = user.named;
    }
  }

  // Handles the placeholder after an unescaped `{`; false to stop.
  bool placeholder(TextView& read);
  void append(TextView text) {
    text_.reserve(text_.size() + static_cast<std::uint32_t>(text.size()));
    for (char c : text) text_.push(c);
  }
  void write_back(attr::Display& display) {
    TextView text(text_.data(), text_.size());
    display.format_string = make_string(text, span_);
    display.value = text;
    TokenBuffer added = added_.finish();
    display.added_arguments = Range{added.tokens, added.tokens + added.size - 1};
    display.uses_display_adapter = uses_display_adapter_;
    display.field_traits = field_traits_;
    display.field_count = field_traits_ ? field_count_ : 0;
  }

 private:
  void append_argument(const Token& name, const Token& variable, bool display_adapter);
  void require(std::uint32_t position, attr::Trait trait) {
    if (field_traits_ == nullptr) {
      field_traits_ = arena_.allocate_array<std::uint16_t>(field_count_);
      for (std::uint32_t i = 0; i < field_count_; ++i) field_traits_[i] = 0;
    }
    field_traits_[position] =
        static_cast<std::uint16_t>(field_traits_[position] | 1u << static_cast<unsigned>(trait));
  }

  Arena& arena_;
  FieldPositions positions_;
  Span span_;         // of the format string: every token made here carries it
  TextMap names_;     // the user's named arguments, then ours
  Array<char> text_;  // the new format string
  TokenWriter added_;
  bool trailing_comma_ = false;
  bool uses_display_adapter_ = false;
  std::uint16_t* field_traits_ = nullptr;
  std::uint32_t field_count_;
};

bool Expansion::placeholder(TextView& read) {
  if (read.empty()) return false;
  ast::Member member;
  TextView taken = read;  // then what the member was read from
  if (chars::is_ascii_digit(static_cast<unsigned char>(read.front()))) {
    std::uint32_t index;
    if (!syntax::parse_u32(take_int(read), &index)) return false;
    member = make_integer(index, span_);
  } else if (begins_ident(read)) {
    if (!take_format_ident(read, span_, &member)) return false;
  } else {
    return true;  // `{}`, `{:?}`, …: left as written
  }
  taken = taken.substr(0, taken.size() - read.size());

  std::uint32_t position = positions_.of(member);
  if (position == kNone && !ast::is_named(member)) {
    append(taken);  // positional, for the user's own arguments
    return true;
  }
  if (ast::is_named(member) && !is_ascii(member.text_view())) {
    // The bridge makes the identifiers of the output's table from ASCII text
    // only. A field's name goes out as the field's own identifier, at the
    // format string's span; any other name is left to the write macro, which
    // captures it from the scope as an appended argument would. Neither
    // serves `r#` before such a name, which stays too.
    if (position == kNone || member.is_raw()) {
      append(taken);
      return true;
    }
    member = positions_.member(position);
    member.span = span_;
  }
  if (position != kNone) {
    std::size_t close = read.find('}');
    if (close == TextView::npos) return false;
    require(position, trait_for_type_char(close == 0 ? '\0' : read[close - 1]));
  }
  Token variable = ast::member_binding(arena_, member);
  Token name = argument_name_for(arena_, variable, span_);
  TextView written = written_ident(name, arena_);
  append(written);
  bool fresh = false;
  names_.insert(written, 0, &fresh);
  if (fresh) {
    append_argument(name, variable, position != kNone && !read.empty() && read.front() == '}');
  }
  return true;
}

// `, «name» = «variable»` and, for a field without formatting options,
// `.as_display()`; the comma is left out right after the user's own
// trailing comma.
void Expansion::append_argument(const Token& name, const Token& variable, bool display_adapter) {
  quote(added_, span_, trailing_comma_ ? kNamedArgument : kNextNamedArgument,
        {{"name", name}, {"variable", variable}});
  if (display_adapter) {
    quote(added_, span_, kAsDisplay);
    uses_display_adapter_ = true;
  }
  trailing_comma_ = false;
}

}  // namespace

TextView take_int(TextView& read) {
  std::size_t n = 0;
  while (n < read.size() && chars::is_ascii_digit(static_cast<unsigned char>(read[n]))) ++n;
  TextView digits = read.substr(0, n);
  read.remove_prefix(n);
  return digits;
}

bool take_format_ident(TextView& read, Span span, Token* out) {
  bool raw = read.substr(0, 2) == "r#";
  std::size_t n = raw ? 2 : 0;
  std::size_t start = n;
  while (n < read.size()) {
    auto byte = static_cast<unsigned char>(read[n]);
    if (byte < 0x80) {  // most names, a byte at a time
      if (!chars::is_ascii_ident_continue(byte)) break;
      ++n;
      continue;
    }
    std::size_t length;
    if (!chars::is_ident_continue(chars::decode_utf8(read.substr(n), &length))) break;
    n += length;
  }
  TextView word = read.substr(start, n - start);
  read.remove_prefix(n);
  if (!is_valid_ident(word, raw)) return false;
  *out = make_ident(word, span, raw);
  return true;
}

void expand_shorthand(Call& call, attr::Display& display, const ast::Fields& fields) {
  const Span span = display.format_string.span;
  Expansion expansion(call, fields, span, display);

  TextView read = display.value;
  if (!display.needs_formatting) display.needs_formatting = read.find('}') != read.npos;
  for (;;) {
    std::size_t open = read.find('{');
    if (open == read.npos) break;
    display.needs_formatting = true;
    expansion.append(read.substr(0, open + 1));
    read.remove_prefix(open + 1);
    if (!read.empty() && read.front() == '{') {
      expansion.append("{");
      read.remove_prefix(1);
      continue;
    }
    if (!expansion.placeholder(read)) return;
  }
  expansion.append(read);
  expansion.write_back(display);
}

void explicit_named_args(ParseStream& input, FmtArguments* out) {
  ParseStream fork = input.fork();
  FmtArguments tried(input.call().arena);
  if (try_explicit_named_args(fork, &tried)) {
    input.advance_to(fork.cursor());
    *out = tried;
    return;
  }
  fork = input.fork();
  FmtArguments fallback(input.call().arena);
  if (fallback_explicit_named_args(fork, &fallback)) {
    input.advance_to(fork.cursor());
    *out = fallback;
    return;
  }
  while (syntax::Step tree = input.cursor().token_tree()) input.advance_to(tree.rest);
}

bool try_explicit_named_args(ParseStream& input, FmtArguments* out) {
  Arena& arena = input.call().arena;
  while (!input.is_empty()) {
    if (!input.parse_punct(",")) return false;
    if (input.is_empty()) break;  // a trailing comma
    if (input.peek(syntax::kAnyIdent) && input.peek2(kEq) && !input.peek2(kEqEq)) {
      const Token* name;
      if (!input.parse_any_ident(&name) || !input.parse_punct("=")) return false;
      out->named.insert(written_ident(*name, arena), 0);
    }
    if (is_full_grammar()) {
      ParseStream fork = input.fork();
      if (syntax::parse_expr(fork)) {
        input.advance_to(fork.cursor());
        continue;
      }
    }
    if (!scan_expr::scan_expr(input)) return false;
  }
  return true;
}

bool fallback_explicit_named_args(ParseStream& input, FmtArguments* out) {
  Arena& arena = input.call().arena;
  while (!input.is_empty()) {
    if (input.peek(kComma) && input.peek2(syntax::kAnyIdent) && input.peek3(kEq) &&
        !input.peek3(kEqEq)) {
      const Token* name;
      if (!input.parse_punct(",") || !input.parse_any_ident(&name) || !input.parse_punct("=")) {
        return false;
      }
      out->named.insert(written_ident(*name, arena), 0);
    } else if (!input.parse_token_tree()) {
      return false;
    }
  }
  return true;
}

}  // namespace quenix::fmt
