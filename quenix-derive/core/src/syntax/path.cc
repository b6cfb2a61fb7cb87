// Paths in type and expression position, their generic arguments and
// qualified selves.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr Peek kMinus = Peek::punct("-");
inline constexpr Peek kTrue = Peek::keyword("true");
inline constexpr Peek kFalse = Peek::keyword("false");

// The cursor after a `::` at `cursor`, if there is one.
bool skip_colon2(Cursor cursor, Cursor* after) {
  if (!kColon2.matches(cursor)) return false;
  *after = cursor.punct().rest.punct().rest;
  return true;
}

// `::` and a segment after it: the path goes on.
bool peek_next_segment(const ParseStream& input) {
  Cursor after;
  return skip_colon2(input.cursor(), &after) && peek_segment_ident(after);
}

void take_colon2(ParseStream& input) {
  input.take_punct();
  input.take_punct();
}

// A type that is one plain segment (`Item`, `Item<'a>`): in generic
// arguments, the name of an associated item when `=` or `:` follows.
bool is_single_segment(const Tree& tree, const Type& ty) {
  if (ty.kind != TypeKind::Path) return false;
  const Path& path = tree.paths[ty.path];
  return !path.qualified && !path.leading_colon && path.segment_count == 1;
}

// GenericArg → Lifetime | Type | GenericArgsConst | GenericArgsBinding | GenericArgsBounds
// GenericArgsBinding → IDENTIFIER GenericArgs? = Type
// GenericArgsBounds → IDENTIFIER GenericArgs? : TypeParamBounds
// `'a`, `T`, `3`, `{ N }`, `Item = T`, `Item: Bound`, and beyond the
// Reference `N = 3` (an associated const), into `arg` (a fresh one).
bool parse_generic_argument(ParseStream& input, GenericArgument& arg) {
  Tree& tree = input.tree();
  Cursor start = input.cursor();
  LifetimeStep lifetime = input.cursor().lifetime();
  if (lifetime && !kPlus.matches(lifetime.rest)) {
    // `'a + Trait` is a trait object, not a lifetime argument.
    arg.kind = GenericArgument::Kind::Lifetime;
    if (!input.parse_lifetime(&arg.lifetime)) return false;
  } else if (peek_const_argument(input)) {
    arg.kind = GenericArgument::Kind::Const;
    if (!parse_const_argument(input)) return false;
  } else {
    std::uint32_t type;
    if (!parse_type(input, &type)) return false;
    bool single = is_single_segment(tree, tree.types[type]);
    if (single && peek_lone_eq(input)) {
      arg.name = type;
      input.take_punct();
      if (peek_const_argument(input)) {
        arg.kind = GenericArgument::Kind::AssocConst;
        if (!parse_const_argument(input)) return false;
      } else {
        arg.kind = GenericArgument::Kind::AssocType;
        if (!parse_type(input, &arg.type)) return false;
      }
    } else if (single && peek_lone_colon(input)) {
      arg.kind = GenericArgument::Kind::Constraint;
      arg.name = type;
      input.take_punct();
      if (!parse_bounds(input, &arg.bounds)) return false;
    } else {
      arg.kind = GenericArgument::Kind::Type;
      arg.type = type;
    }
  }
  arg.tokens = extent_since(input, start);
  return true;
}

// TypePathFn → ( TypePathFnInputs? ) ( -> TypeNoBounds )?
// `(A, B) -> C` after a path segment (`Fn(A, B) -> C`), or the `(..)` of
// return type notation (`T::method(..): Send`), which is unstable.
bool parse_parenthesized(ParseStream& input, Segment* segment) {
  segment->arguments = ArgumentsKind::Parenthesized;
  Delimited group;
  if (!input.parse_group(Delimiter::Parenthesis, &group)) return false;
  ParseStream content = group.content;
  Cursor after_dots;
  if (match_punct(content.cursor(), "..", &after_dots) && after_dots.eof()) {
    content.advance_to(after_dots);
  }
  CommaList inputs(content);
  return parse_type_list(content, false, inputs, &segment->inputs) &&
         parse_return_type(input, &segment->output);
}

// TypePathSegment → PathIdentSegment ( ::? ( GenericArgs | TypePathFn ) )?
// `Vec<T>`, `Vec::<T>`, `Fn(A) -> B`.
bool parse_type_segment(ParseStream& input, Segment* segment) {
  const Token* ident;
  if (!parse_segment_ident(input, &ident)) return false;
  segment->ident = input.tree().index(ident);
  if (input.peek(kColon2) && (input.peek3(kLt) || input.peek3(kParen))) take_colon2(input);
  if (input.peek(kLt)) return parse_angle_bracketed(input, segment);
  if (input.peek(kParen)) return parse_parenthesized(input, segment);
  return true;
}

// PathExprSegment → PathIdentSegment ( :: GenericArgs )?
// `f`, `f::<T>`.
bool parse_expr_segment(ParseStream& input, Segment* segment) {
  const Token* ident;
  if (!parse_segment_ident(input, &ident)) return false;
  segment->ident = input.tree().index(ident);
  if (!peek_turbofish(input)) return true;
  take_colon2(input);
  return parse_angle_bracketed(input, segment);
}

// TypePathSegment ( :: TypePathSegment )*, or the same of PathExprSegment
// with `expr_style`, appended to `path`.
bool parse_segments(ParseStream& input, bool expr_style, Path* path) {
  Tree& tree = input.tree();
  while (true) {
    Segment segment;
    if (!(expr_style ? parse_expr_segment(input, &segment) : parse_type_segment(input, &segment))) {
      return false;
    }
    link(tree.segments, tree.segments.push(segment), &path->first_segment, &path->last_segment);
    ++path->segment_count;
    if (!peek_next_segment(input)) return true;
    take_colon2(input);
  }
}

// TypePath → ::? TypePathSegment ( :: TypePathSegment )*
// PathInExpression → ::? PathExprSegment ( :: PathExprSegment )*
// A path without qualified self: `::a::b<C>` or, with `expr_style`,
// `a::b::<C>`.
bool parse_plain_path(ParseStream& input, bool expr_style, Path* path) {
  if (input.peek(kColon2)) {
    take_colon2(input);
    path->leading_colon = true;
  }
  return parse_segments(input, expr_style, path);
}

// Type ( as TypePath )?, inside a QualifiedPathType's `<…>`: the type is
// the path's qself, the trait's segments go into `path`.
bool parse_qself(ParseStream& input, Path* path) {
  if (!parse_type(input, &path->qself)) return false;
  if (!input.peek(kAs)) return true;
  input.take_ident();
  return parse_plain_path(input, false, path);
}

// GenericArgs → < > | < ( GenericArg , )* GenericArg ,? >
// The arguments of `segment`, linked as they are read.
bool parse_argument_list(ParseStream& input, Segment* segment) {
  segment->arguments = ArgumentsKind::AngleBracketed;
  if (!input.parse_punct("<")) return false;
  Tree& tree = input.tree();
  std::uint32_t last = kNone;
  CommaList list(input, &kGt);
  while (list.more()) {
    GenericArgument arg;
    if (!parse_generic_argument(input, arg)) return false;
    link(tree.arguments, tree.arguments.push(arg), &segment->first_argument, &last);
    ++segment->argument_count;
    if (!list.comma()) return false;
  }
  input.take_punct();
  return true;
}

}  // namespace

bool Tree::path_is_ident(const Path& path, TextView ident) const {
  if (path.leading_colon || path.qualified || path.segment_count != 1) return false;
  const Segment& only = last_segment(path);
  return only.arguments == ArgumentsKind::None && token(only.ident).is_ident(ident);
}

bool peek_const_argument(const ParseStream& input) {
  return input.peek(kLiteral) || input.peek(kBrace) || input.peek(kMinus) || input.peek(kTrue) ||
         input.peek(kFalse);
}

bool parse_const_argument(ParseStream& input) {
  if (input.peek(kBrace)) {
    // A block: its content is an expression, kept as tokens.
    Delimited block;
    return input.parse_group(Delimiter::Brace, &block);
  }
  if (input.peek(kTrue) || input.peek(kFalse)) {
    input.take_ident();
    return true;
  }
  if (input.peek(kMinus)) input.take_punct();
  return input.parse_literal();
}

bool parse_angle_bracketed(ParseStream& input, Segment* segment) {
  if (!input.enter()) return false;
  bool ok = parse_argument_list(input, segment);
  input.leave();
  return ok;
}

bool parse_qualified_path(ParseStream& input, bool expr_style, Path* path) {
  path->qualified = true;
  if (!input.parse_punct("<")) return false;
  if (!input.enter()) return false;
  bool ok = parse_qself(input, path);
  path->trait_segments = path->segment_count;
  input.leave();
  if (!ok || !input.parse_punct(">") || !input.parse_punct("::")) return false;
  return parse_segments(input, expr_style, path);
}

bool parse_type_path(ParseStream& input, std::uint32_t* out) {
  Path path;
  if (!parse_plain_path(input, false, &path)) return false;
  std::uint32_t index = input.tree().paths.push(path);
  if (out) *out = index;
  return true;
}

bool parse_expr_path(ParseStream& input) {
  Path path;
  if (input.peek(kLt)) return parse_qualified_path(input, true, &path);
  return parse_plain_path(input, true, &path);
}

bool parse_turbofish(ParseStream& input) {
  if (!input.parse_punct("::")) return false;
  Segment segment;
  return parse_angle_bracketed(input, &segment);
}

}  // namespace quenix::syntax
