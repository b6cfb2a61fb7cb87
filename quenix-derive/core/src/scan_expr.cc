#include "quenix/scan_expr.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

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

constexpr std::string_view kUnsupported = "unsupported expression";

// The tables: INIT, where every operand begins, POSTFIX, which follows every
// complete operand, then the others in alphabetical order.
enum class Table : std::uint8_t {
  Init,
  Postfix,
  Async,
  Attribute,
  Block,
  BreakLabel,
  BreakValue,
  Cast,
  Closure,
  ClosureArgs,
  ClosureRet,
  ClosureRetType,
  Const,
  Continue,
  Dot,
  For,
  IfElse,
  IfThen,
  Label,
  Method,
  Path,
  Pattern,
  Range,
  Raw,
  Reference,
  Return,
};
constexpr std::size_t kTableCount = 26;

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
  std::string_view text = {};
};

struct Transition {
  enum class Kind : std::uint8_t {
    GoTo,            // continue with `target`
    OpenConstruct,   // counter + 1, continue with INIT
    CloseConstruct,  // counter - 1, continue with POSTFIX
    Accept,          // done when the counter is zero, else unsupported
  };
  Kind kind;
  Table target = Table::Init;
};

struct Rule {
  Condition condition;
  Transition transition;
};

constexpr Condition word(std::string_view text) { return {Condition::Kind::Word, text}; }
constexpr Condition symbol(std::string_view text) { return {Condition::Kind::Symbol, text}; }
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
// is the longest. A lone `=` is not one: POSTFIX has its own rule for it.
constexpr std::string_view kBinaryOperators[] = {
#define QUENIX_BINARY_OPERATOR(spelling) spelling,
#include "quenix/operators.def"
};
constexpr std::size_t kBinaryOperatorCount = sizeof kBinaryOperators / sizeof kBinaryOperators[0];

template <class T, std::size_t N>
constexpr std::size_t count_of(const T (&)[N]) {
  return N;
}

// clang-format off
constexpr Rule kInitRules[] = {
    {kAnyGroup, go_to(Table::Postfix)},
    {word("async"), go_to(Table::Async)},
    {word("break"), go_to(Table::BreakLabel)},
    {word("const"), go_to(Table::Const)},
    {word("continue"), go_to(Table::Continue)},
    {word("for"), go_to(Table::For)},
    {word("if"), kOpenConstruct},
    {word("let"), go_to(Table::Pattern)},
    {word("loop"), go_to(Table::Block)},
    {word("match"), kOpenConstruct},
    {word("move"), go_to(Table::Closure)},
    {word("return"), go_to(Table::Return)},
    {word("static"), go_to(Table::Closure)},
    {word("unsafe"), go_to(Table::Block)},
    {word("while"), kOpenConstruct},
    {word("yield"), go_to(Table::Return)},
    {word("_"), go_to(Table::Postfix)},
    {symbol("!"), go_to(Table::Init)},
    {symbol("#"), go_to(Table::Attribute)},
    {symbol("&"), go_to(Table::Reference)},
    {symbol("*"), go_to(Table::Init)},
    {symbol("-"), go_to(Table::Init)},
    {symbol("..="), go_to(Table::Init)},
    {symbol(".."), go_to(Table::Range)},
    {symbol("|"), go_to(Table::ClosureArgs)},
    {kLifetimeToken, go_to(Table::Label)},
    {kLiteralToken, go_to(Table::Postfix)},
    {kRequirePath, go_to(Table::Path)},
};

constexpr Rule kPostfixRules[] = {
    {word("as"), go_to(Table::Cast)},
    {symbol("..="), go_to(Table::Init)},
    {symbol(".."), go_to(Table::Range)},
    {symbol("."), go_to(Table::Dot)},
    {symbol("?"), go_to(Table::Postfix)},
    {kBinaryOperator, go_to(Table::Init)},
    {symbol("="), go_to(Table::Init)},
    {kNestedBraceGroup, go_to(Table::IfThen)},
    {kAnyGroup, go_to(Table::Postfix)},
    {kEndOfExpr, kAccept},
};

constexpr Rule kAsyncRules[] = {
    {word("move"), go_to(Table::Async)},
    {symbol("|"), go_to(Table::ClosureArgs)},
    {kBraceGroup, go_to(Table::Postfix)},
};

// After `#` in INIT.
constexpr Rule kAttributeRules[] = {
    {kAnyGroup, go_to(Table::Init)},
};

constexpr Rule kBlockRules[] = {
    {kBraceGroup, go_to(Table::Postfix)},
};

constexpr Rule kBreakLabelRules[] = {
    {kLifetimeToken, go_to(Table::BreakValue)},
    {kAlways, go_to(Table::BreakValue)},
};

constexpr Rule kBreakValueRules[] = {
    {kNestedBraceGroup, go_to(Table::IfThen)},
    {kExprStart, go_to(Table::Init)},
    {kAlways, go_to(Table::Postfix)},
};

// After `as` in POSTFIX.
constexpr Rule kCastRules[] = {
    {kRequireType, go_to(Table::Postfix)},
};

constexpr Rule kClosureRules[] = {
    {word("async"), go_to(Table::Closure)},
    {word("move"), go_to(Table::Closure)},
    {symbol(","), go_to(Table::Closure)},
    {symbol(">"), go_to(Table::Closure)},
    {symbol("|"), go_to(Table::ClosureArgs)},
    {kLifetimeToken, go_to(Table::Closure)},
};

constexpr Rule kClosureArgsRules[] = {
    {symbol("|"), go_to(Table::ClosureRet)},
    {kAnyTokenTree, go_to(Table::ClosureArgs)},
};

constexpr Rule kClosureRetRules[] = {
    {symbol("->"), go_to(Table::ClosureRetType)},
    {kAlways, go_to(Table::Init)},
};

// After `->` in CLOSURE_RET.
constexpr Rule kClosureRetTypeRules[] = {
    {kRequireType, go_to(Table::Block)},
};

constexpr Rule kConstRules[] = {
    {symbol("|"), go_to(Table::ClosureArgs)},
    {kBraceGroup, go_to(Table::Postfix)},
};

constexpr Rule kContinueRules[] = {
    {kLifetimeToken, go_to(Table::Postfix)},
    {kAlways, go_to(Table::Postfix)},
};

constexpr Rule kDotRules[] = {
    {word("await"), go_to(Table::Postfix)},
    {kPlainIdent, go_to(Table::Method)},
    {kLiteralToken, go_to(Table::Postfix)},
};

constexpr Rule kForRules[] = {
    {symbol("<"), go_to(Table::Closure)},
    {kAlways, go_to(Table::Pattern)},
};

constexpr Rule kIfElseRules[] = {
    {word("if"), go_to(Table::Init)},
    {kBraceGroup, kCloseConstruct},
};

constexpr Rule kIfThenRules[] = {
    {word("else"), go_to(Table::IfElse)},
    {kAlways, kCloseConstruct},
};

// After a lifetime in INIT.
constexpr Rule kLabelRules[] = {
    {symbol(":"), go_to(Table::Init)},
};

constexpr Rule kMethodRules[] = {
    {kOptionalTurbofish, go_to(Table::Postfix)},
};

constexpr Rule kPathRules[] = {
    {symbol("!="), go_to(Table::Init)},
    {symbol("!"), go_to(Table::Init)},
    {kNestedBraceGroup, go_to(Table::IfThen)},
    {kAlways, go_to(Table::Postfix)},
};

constexpr Rule kPatternRules[] = {
    {kAnyGroup, go_to(Table::Pattern)},
    {word("box"), go_to(Table::Pattern)},
    {word("in"), kOpenConstruct},
    {word("mut"), go_to(Table::Pattern)},
    {word("ref"), go_to(Table::Pattern)},
    {word("_"), go_to(Table::Pattern)},
    {symbol("!"), go_to(Table::Pattern)},
    {symbol("&"), go_to(Table::Pattern)},
    {symbol("..="), go_to(Table::Pattern)},
    {symbol(".."), go_to(Table::Pattern)},
    {symbol("="), go_to(Table::Init)},
    {symbol("@"), go_to(Table::Pattern)},
    {symbol("|"), go_to(Table::Pattern)},
    {kLiteralToken, go_to(Table::Pattern)},
    {kRequirePath, go_to(Table::Pattern)},
};

constexpr Rule kRangeRules[] = {
    {symbol("..="), go_to(Table::Init)},
    {symbol(".."), go_to(Table::Range)},
    {symbol("."), go_to(Table::Dot)},
    {kNestedBraceGroup, go_to(Table::IfThen)},
    {kEndOfExpr, kAccept},
    {kAlways, go_to(Table::Init)},
};

constexpr Rule kRawRules[] = {
    {word("const"), go_to(Table::Init)},
    {word("mut"), go_to(Table::Init)},
    {kAlways, go_to(Table::Postfix)},
};

constexpr Rule kReferenceRules[] = {
    {word("mut"), go_to(Table::Init)},
    {word("raw"), go_to(Table::Raw)},
    {kAlways, go_to(Table::Init)},
};

// After `return` and after `yield`.
constexpr Rule kReturnRules[] = {
    {kExprStart, go_to(Table::Init)},
    {kAlways, go_to(Table::Postfix)},
};

struct RuleTable {
  Table id;
  const Rule* begin;
  const Rule* end;
};

template <std::size_t N>
constexpr RuleTable table(Table id, const Rule (&rules)[N]) {
  return {id, rules, rules + N};
}

// Indexed by Table.
constexpr RuleTable kTables[kTableCount] = {
    table(Table::Init, kInitRules),
    table(Table::Postfix, kPostfixRules),
    table(Table::Async, kAsyncRules),
    table(Table::Attribute, kAttributeRules),
    table(Table::Block, kBlockRules),
    table(Table::BreakLabel, kBreakLabelRules),
    table(Table::BreakValue, kBreakValueRules),
    table(Table::Cast, kCastRules),
    table(Table::Closure, kClosureRules),
    table(Table::ClosureArgs, kClosureArgsRules),
    table(Table::ClosureRet, kClosureRetRules),
    table(Table::ClosureRetType, kClosureRetTypeRules),
    table(Table::Const, kConstRules),
    table(Table::Continue, kContinueRules),
    table(Table::Dot, kDotRules),
    table(Table::For, kForRules),
    table(Table::IfElse, kIfElseRules),
    table(Table::IfThen, kIfThenRules),
    table(Table::Label, kLabelRules),
    table(Table::Method, kMethodRules),
    table(Table::Path, kPathRules),
    table(Table::Pattern, kPatternRules),
    table(Table::Range, kRangeRules),
    table(Table::Raw, kRawRules),
    table(Table::Reference, kReferenceRules),
    table(Table::Return, kReturnRules),
};
// clang-format on

constexpr bool is_proper_prefix(std::string_view prefix, std::string_view text) {
  return prefix.size() < text.size() && text.substr(0, prefix.size()) == prefix;
}

constexpr bool tables_are_indexed_by_id() {
  for (std::size_t i = 0; i < kTableCount; ++i) {
    if (static_cast<std::size_t>(kTables[i].id) != i) return false;
  }
  return true;
}

// No symbol rule is shadowed by an earlier, shorter one (`..` before `..=`).
constexpr bool symbols_longest_first() {
  for (const RuleTable& t : kTables) {
    for (const Rule* a = t.begin; a != t.end; ++a) {
      for (const Rule* b = a + 1; b != t.end; ++b) {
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

constexpr std::size_t kReservedWordCount = 0
#define QUENIX_RESERVED_WORD(text) +1
#include "quenix/reserved_words.def"
#undef QUENIX_RESERVED_WORD
    ;

static_assert(kTableCount == 26 && tables_are_indexed_by_id());
static_assert(count_of(kInitRules) == 28);
static_assert(count_of(kPostfixRules) == 10);
static_assert(count_of(kPatternRules) == 15);
static_assert(kBinaryOperatorCount == 28 && binary_operators_longest_first());
static_assert(symbols_longest_first());
static_assert(kReservedWordCount == 52, "PlainIdent rejects exactly the 52 reserved words");

bool match_binary_operator(Cursor cursor, Cursor* rest) {
  for (std::string_view op : kBinaryOperators) {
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
  auto is = [cursor](std::string_view text) { return match_punct(cursor, text); };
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
    const RuleTable& rules = kTables[static_cast<std::size_t>(table)];
    const Rule* taken = nullptr;
    for (const Rule* rule = rules.begin; rule != rules.end && !taken; ++rule) {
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
        // Reached only through IF_THEN, which NestedBraceGroup enters with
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
