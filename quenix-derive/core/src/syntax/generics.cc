// Generic parameters and where clauses.
#include "grammar.h"

namespace quenix::syntax {
namespace {

// ConstParam's default: BlockExpression | IDENTIFIER | -? LiteralExpression
// (`= 3`, `= { N + 1 }`, `= N`) after the `=`; a name is read as a type
// (`*type`), as rustc's parser reads it.
bool parse_const_default(ParseStream& input, std::uint32_t* type) {
  if (peek_const_argument(input)) return parse_const_argument(input);
  return parse_type(input, type);
}

// GenericParam → OuterAttribute* ( LifetimeParam | TypeParam | ConstParam )
// LifetimeParam → Lifetime ( : LifetimeBounds )?
// TypeParam → IDENTIFIER ( : TypeParamBounds? )? ( = Type )?
// ConstParam → const IDENTIFIER : Type ( = … )?
// Into `param` (a fresh one).
bool parse_generic_param(ParseStream& input, GenericParam& param) {
  Tree& tree = input.tree();
  Cursor start = input.cursor();
  param.default_start = kNone;
  if (!parse_outer_attributes(input, &param.attrs)) return false;
  Lookahead1 lookahead(input);
  if (lookahead.peek(kLifetime)) {
    param.kind = GenericParam::Kind::Lifetime;
    if (!input.parse_lifetime(&param.lifetime)) return false;
    if (peek_lone_colon(input)) {
      input.take_punct();
      if (!parse_lifetime_bounds(input, &param.bounds)) return false;
    }
  } else if (lookahead.peek(kConst)) {
    param.kind = GenericParam::Kind::Const;
    input.take_ident();
    const Token* name;
    if (!parse_name(input, &name)) return false;
    param.ident = tree.index(name);
    if (!input.parse_punct(":") || !parse_type(input, &param.type)) return false;
    if (peek_lone_eq(input)) {
      param.default_start = input.position();
      input.take_punct();
      if (!parse_const_default(input, &param.default_type)) return false;
    }
  } else if (peek_name(input) || lookahead.peek(kIdent)) {
    param.kind = GenericParam::Kind::Type;
    param.ident = tree.index(input.take_ident());
    if (peek_lone_colon(input)) {
      input.take_punct();
      if (!parse_bounds(input, &param.bounds)) return false;
    }
    if (peek_lone_eq(input)) {
      param.default_start = input.position();
      input.take_punct();
      if (!parse_type(input, &param.default_type)) return false;
    }
  } else {
    return lookahead.error();
  }
  param.tokens = extent_since(input, start);
  if (param.default_start == kNone) param.default_start = param.tokens.end;
  return true;
}

// GenericParams → < ( GenericParam ( , GenericParam )* ,? )? >
// The parameters linked as they are read, each with the comma after it.
bool parse_param_list(ParseStream& input, Generics* out) {
  Tree& tree = input.tree();
  out->lt = tree.index(input.take_punct());
  std::uint32_t last = kNone;
  CommaList list(input, &kGt);
  while (list.more()) {
    GenericParam param;
    const Token* comma = nullptr;
    if (!parse_generic_param(input, param) || !list.comma(&comma)) return false;
    if (comma) param.comma = tree.index(comma);
    link(tree.params, tree.params.push(param), &out->first_param, &last);
    ++out->param_count;
  }
  out->gt = tree.index(input.take_punct());
  return true;
}

// The clause ends where the item's body (or its `;`) begins.
bool predicate_begins(const ParseStream& input) {
  // Tested before the first predicate and after each comma, which is what permits `where {` and
  // `where T: A, {`.
  return !input.is_empty() && !input.peek(kBrace) && !input.peek(kSemi) && !peek_lone_eq(input);
}

}  // namespace

bool Generics::has_type_params(const Tree& tree) const {
  for (std::uint32_t p = first_param; p != kNone; p = tree.params[p].next) {
    if (tree.params[p].kind == GenericParam::Kind::Type) return true;
  }
  return false;
}

bool parse_generics(ParseStream& input, Generics* out) {
  *out = Generics();
  if (!input.peek(kLt)) return true;
  // A parameter list is one level of nesting: binders such as
  // `for<T: for<U: …>>` nest without a type between them.
  if (!input.enter()) return false;
  bool ok = parse_param_list(input, out);
  input.leave();
  return ok;
}

bool parse_where_clause(ParseStream& input, WhereClause* out) {
  *out = WhereClause();
  if (!input.peek(kWhere)) return true;
  Tree& tree = input.tree();
  Cursor start = input.cursor();
  out->where_token = tree.index(input.take_ident());
  out->first_predicate = tree.predicates.size();
  while (predicate_begins(input)) {
    WherePredicate predicate;
    if (!parse_where_predicate(input, &predicate)) return false;
    if (input.peek(kComma)) predicate.comma = tree.index(input.take_punct());
    tree.predicates.push(predicate);
    ++out->predicate_count;
    out->trailing_comma = predicate.comma != kNone;
    if (!out->trailing_comma) break;
  }
  out->tokens = extent_since(input, start);
  return true;
}

bool parse_where_predicate(ParseStream& input, WherePredicate* out) {
  *out = WherePredicate();
  Cursor start = input.cursor();
  bool ok;
  if (input.peek(kLifetime)) {
    ok = input.parse_lifetime(&out->lifetime) && input.parse_punct(":") &&
         parse_lifetime_bounds(input, &out->bounds);
  } else {
    if (input.peek(kFor) && input.peek2(kLt) && !parse_for_binder(input, &out->binder)) {
      return false;
    }
    if (!parse_type(input, &out->type)) return false;
    if (peek_lone_eq(input)) {
      // `T::Item = U`: the parser takes it, the compiler rejects it later.
      input.take_punct();
      ok = parse_type(input, &out->equals);
    } else {
      ok = input.parse_punct(":") && parse_bounds(input, &out->bounds);
    }
  }
  out->tokens = extent_since(input, start);
  return ok;
}

}  // namespace quenix::syntax
