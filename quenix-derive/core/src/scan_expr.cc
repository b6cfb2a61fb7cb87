#include "quenix/scan_expr.h"

#include <cstddef>
#include <cstdint>

#include "quenix/syntax/lit.h"
#include "quenix/syntax/tree.h"

// The scanner is a state machine over constant tables. Each table is an
// ordered list of rules (condition, transition); the first rule whose
// condition holds consumes what the condition names and picks the next
// table. One counter tracks the `if`/`match`/`while`/`for` headers whose body
// has not been seen yet, so that a brace group after their operand is taken
// as that body and not as a struct literal. Nothing is built and nothing is
// undone: the scan only moves the stream forward. (Why a scanner beside the
// syntax layer's expression skipper: the core's README.)

namespace quenix::scan_expr {
namespace {

using syntax::Cursor;
using syntax::match_punct;
using syntax::ParseStream;
using syntax::Step;

constexpr TextView kUnsupported = "unsupported expression";

// The tables (scan_rules.def), in the order of their rows.
enum class Table : std::uint8_t {
#define QUENIX_SCAN_TABLE(name) name,
#include "quenix/scan_rules.def"
};
constexpr std::size_t kTableCount = 0
#define QUENIX_SCAN_TABLE(name) +1
#include "quenix/scan_rules.def"
    ;

struct Condition {
  enum class Kind : std::uint8_t {
    Word,               // exactly the identifier `text` (keywords too, raw ones never)
    Symbol,             // the punctuation `text`, its characters joined
    AnyTokenTree,       // one token tree
    BinaryOperator,     // the longest of kBinaryOperators
    BraceGroup,         // a `{…}` group
    NestedBraceGroup,   // a `{…}` group while a construct is open
    AnyGroup,           // a group of any delimiter, invisible ones too
    PlainIdent,         // an identifier that is not a reserved word
    LifetimeToken,      // `'a`
    LiteralToken,       // a literal, `true`, `false`, or `-` and a number
    RequirePath,        // an expression path, or the path parser's error
    OptionalTurbofish,  // `::<…>` if `::` follows, or the parser's error
    RequireType,        // a type without top-level `+`, or the parser's error
    ExprStart,          // a token that can begin an expression; consumes nothing
    Always,             // consumes nothing
    EndOfExpr,          // the end, or a `,`; consumes nothing
  };
  Kind kind;
  TextView text = {};
};

struct Transition {
  enum class Kind : std::uint8_t {
    GoTo,            // continue with `target`
    OpenConstruct,   // counter + 1, continue with Init
    CloseConstruct,  // counter - 1, continue with Postfix
    Accept,          // done when the counter is zero, else unsupported
  };
  Kind kind;
  Table target = Table::Init;
};

struct Rule {
  Condition condition;
  Transition transition;
};

constexpr Condition word(TextView text) { return {Condition::Kind::Word, text}; }
constexpr Condition symbol(TextView text) { return {Condition::Kind::Symbol, text}; }
constexpr Condition kAnyTokenTree{Condition::Kind::AnyTokenTree};
constexpr Condition kBinaryOperator{Condition::Kind::BinaryOperator};
constexpr Condition kBraceGroup{Condition::Kind::BraceGroup};
constexpr Condition kNestedBraceGroup{Condition::Kind::NestedBraceGroup};
constexpr Condition kAnyGroup{Condition::Kind::AnyGroup};
constexpr Condition kPlainIdent{Condition::Kind::PlainIdent};
constexpr Condition kLifetimeToken{Condition::Kind::LifetimeToken};
constexpr Condition kLiteralToken{Condition::Kind::LiteralToken};
constexpr Condition kRequirePath{Condition::Kind::RequirePath};
constexpr Condition kOptionalTurbofish{Condition::Kind::OptionalTurbofish};
constexpr Condition kRequireType{Condition::Kind::RequireType};
constexpr Condition kExprStart{Condition::Kind::ExprStart};
constexpr Condition kAlways{Condition::Kind::Always};
constexpr Condition kEndOfExpr{Condition::Kind::EndOfExpr};

constexpr Transition go_to(Table target) { return {Transition::Kind::GoTo, target}; }
constexpr Transition kOpenConstruct{Transition::Kind::OpenConstruct};
constexpr Transition kCloseConstruct{Transition::Kind::CloseConstruct};
constexpr Transition kAccept{Transition::Kind::Accept};

// Rust's binary operators (operators.def), longest first, so the first match
// is the longest. A lone `=` is not one: Postfix has its own rule for it.
constexpr TextView kBinaryOperators[] = {
#define QUENIX_BINARY_OPERATOR(spelling) spelling,
#include "quenix/operators.def"
};
constexpr std::size_t kBinaryOperatorCount = sizeof kBinaryOperators / sizeof kBinaryOperators[0];

// Every table's rules, one table after the other.
constexpr Rule kRules[] = {
#define QUENIX_SCAN_RULE(condition, transition) {condition, transition},
#include "quenix/scan_rules.def"
};

// Where each table's rules begin in kRules, by Table, and where the last
// table's end.
struct TableStarts {
  std::uint16_t start[kTableCount + 1];
};
constexpr TableStarts make_table_starts() {
  TableStarts starts{};
  std::size_t table = 0;
  std::uint16_t rules = 0;
#define QUENIX_SCAN_TABLE(name) starts.start[table++] = rules;
#define QUENIX_SCAN_RULE(condition, transition) ++rules;
#include "quenix/scan_rules.def"
  starts.start[table] = rules;
  return starts;
}
constexpr TableStarts kTableStarts = make_table_starts();

QUENIX_INLINE constexpr const Rule* rules_begin(std::size_t table) {
  return kRules + kTableStarts.start[table];
}
QUENIX_INLINE constexpr const Rule* rules_end(std::size_t table) {
  return kRules + kTableStarts.start[table + 1];
}

constexpr bool is_proper_prefix(TextView prefix, TextView text) {
  if (prefix.size() >= text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (prefix[i] != text[i]) return false;
  }
  return true;
}

// No symbol rule is shadowed by an earlier, shorter one of its table (`..`
// before `..=`).
constexpr bool symbols_longest_first() {
  for (std::size_t t = 0; t < kTableCount; ++t) {
    for (const Rule* a = rules_begin(t); a != rules_end(t); ++a) {
      for (const Rule* b = a + 1; b != rules_end(t); ++b) {
        if (a->condition.kind == Condition::Kind::Symbol &&
            b->condition.kind == Condition::Kind::Symbol &&
            is_proper_prefix(a->condition.text, b->condition.text)) {
          return false;
        }
      }
    }
  }
  return true;
}

constexpr bool binary_operators_longest_first() {
  for (std::size_t i = 0; i < kBinaryOperatorCount; ++i) {
    for (std::size_t j = i + 1; j < kBinaryOperatorCount; ++j) {
      if (is_proper_prefix(kBinaryOperators[i], kBinaryOperators[j])) return false;
    }
  }
  return true;
}

static_assert(binary_operators_longest_first());
static_assert(symbols_longest_first());

bool match_binary_operator(Cursor cursor, Cursor* rest) {
  for (TextView op : kBinaryOperators) {
    if (match_punct(cursor, op, rest)) return true;
  }
  return false;
}

bool is_numeric(const Token& literal) {
  syntax::LitKind kind = syntax::literal_kind(literal);
  return kind == syntax::LitKind::Int || kind == syntax::LitKind::Float;
}

// A literal, `true`, `false`, or a `-` directly followed by a number.
bool match_literal(Cursor cursor, Cursor* rest) {
  if (Step lit = cursor.literal()) {
    *rest = lit.rest;
    return true;
  }
  if (Step ident = cursor.ident();
      ident && (ident.token->is_ident("true") || ident.token->is_ident("false"))) {
    *rest = ident.rest;
    return true;
  }
  if (Step minus = cursor.punct(); minus && minus.token->ch == '-') {
    if (Step lit = minus.rest.literal(); lit && is_numeric(*lit.token)) {
      *rest = lit.rest;
      return true;
    }
  }
  return false;
}

bool starts_expr(Cursor cursor) {
  auto is = [cursor](TextView text) { return match_punct(cursor, text); };
  if (Step ident = cursor.ident()) return !ident.token->is_ident("as");
  Cursor rest;
  return cursor.group(Delimiter::Parenthesis) || cursor.group(Delimiter::Bracket) ||
         cursor.group(Delimiter::Brace) || match_literal(cursor, &rest) || (is("!") && !is("!=")) ||
         (is("-") && !is("-=") && !is("->")) || (is("*") && !is("*=")) || (is("|") && !is("|=")) ||
         (is("&") && !is("&=")) || is("..") || (is("<") && !is("<=") && !is("<<=")) || is("::") ||
         cursor.lifetime() || is("#");
}

// Whether `condition` holds at the front of `input` (`*held`); when it does,
// what it names has been consumed. Only the required conditions fail.
bool holds(const Condition& condition, ParseStream& input, std::size_t open_constructs,
           bool* held) {
  using Kind = Condition::Kind;
  const Cursor cursor = input.cursor();
  Cursor rest;
  bool matched = false;
  *held = true;
  switch (condition.kind) {
    case Kind::Word:
      if (Step ident = cursor.ident();
          ident && !ident.token->is_raw() && same_text(ident.token->text_view(), condition.text)) {
        rest = ident.rest;
        matched = true;
      }
      break;
    case Kind::Symbol: matched = match_punct(cursor, condition.text, &rest); break;
    case Kind::AnyTokenTree:
      if (Step tree = cursor.token_tree()) {
        rest = tree.rest;
        matched = true;
      }
      break;
    case Kind::BinaryOperator: matched = match_binary_operator(cursor, &rest); break;
    case Kind::NestedBraceGroup:
      if (open_constructs == 0) break;
      [[fallthrough]];
    case Kind::BraceGroup:
      if (syntax::GroupStep group = cursor.group(Delimiter::Brace)) {
        rest = group.rest;
        matched = true;
      }
      break;
    case Kind::AnyGroup:
      if (syntax::GroupStep group = cursor.any_group()) {
        rest = group.rest;
        matched = true;
      }
      break;
    case Kind::PlainIdent:
      if (Step ident = cursor.ident(); ident && !ident.token->is_reserved()) {
        rest = ident.rest;
        matched = true;
      }
      break;
    case Kind::LifetimeToken:
      if (syntax::LifetimeStep lifetime = cursor.lifetime()) {
        rest = lifetime.rest;
        matched = true;
      }
      break;
    case Kind::LiteralToken: matched = match_literal(cursor, &rest); break;
    case Kind::RequirePath: return syntax::parse_expr_path(input);
    case Kind::OptionalTurbofish:
      if (match_punct(cursor, "::")) return syntax::parse_turbofish(input);
      return true;
    case Kind::RequireType: return syntax::parse_type_without_plus(input);
    case Kind::ExprStart: *held = starts_expr(cursor); return true;
    case Kind::Always: return true;
    case Kind::EndOfExpr:
      if (cursor.eof()) return true;
      if (Step comma = cursor.punct()) {
        *held = comma.token->ch == ',';
      } else {
        *held = false;
      }
      return true;
  }
  *held = matched;
  if (matched) input.advance_to(rest);
  return true;
}

}  // namespace

bool scan_expr(ParseStream& input) {
  Table table = Table::Init;
  std::size_t open_constructs = 0;
  for (;;) {
    const Rule* taken = nullptr;
    const Rule* end = rules_end(static_cast<std::size_t>(table));
    for (const Rule* rule = rules_begin(static_cast<std::size_t>(table)); rule != end && !taken;
         ++rule) {
      bool held;
      if (!holds(rule->condition, input, open_constructs, &held)) return false;
      if (held) taken = rule;
    }
    if (!taken) return input.error(kUnsupported);

    const Transition& next = taken->transition;
    switch (next.kind) {
      case Transition::Kind::GoTo: table = next.target; break;
      case Transition::Kind::OpenConstruct:
        ++open_constructs;
        table = Table::Init;
        break;
      case Transition::Kind::CloseConstruct:
        // Reached only through IfThen, which NestedBraceGroup enters with
        // the counter above zero.
        --open_constructs;
        table = Table::Postfix;
        break;
      case Transition::Kind::Accept:
        if (open_constructs == 0) return true;
        return input.error(kUnsupported);
    }
  }
}

}  // namespace quenix::scan_expr
