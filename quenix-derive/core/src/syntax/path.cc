// Paths in type and expression position, their generic arguments and
// qualified selves.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr TokenKind kMinus = TokenKind::punct("-");
inline constexpr TokenKind kTrue = TokenKind::keyword("true");
inline constexpr TokenKind kFalse = TokenKind::keyword("false");

// The cursor after a `::` at `cursor`, if there is one.
std::optional<Cursor> skip_colon2(Cursor cursor) {
  if (!kColon2.matches(cursor)) return std::nullopt;
  return cursor.punct()->rest.punct()->rest;
}

// `::` and a segment after it: the path goes on.
bool peek_next_segment(const ParseStream& input) {
  auto after = skip_colon2(input.cursor());
  return after && peek_segment_ident(*after);
}

// The second colon of a `::`, consuming both.
Punct take_colon2(ParseStream& input) {
  take_punct(input);
  return take_punct(input);
}

// A type that is one plain segment (`Item`, `Item<'a>`): in generic
// arguments, the name of an associated item when `=` or `:` follows.
bool is_single_segment(const Type& ty) {
  return ty.kind == Type::Kind::Path && !ty.qself && !ty.path.leading_colon &&
         ty.path.segments.size() == 1;
}

// `'a`, `T`, `3`, `{ N }`, `Item = T`, `N = 3`, `Item: Bound`.
Result<GenericArgument> parse_generic_argument(ParseStream& input) {
  Cursor start = input.cursor();
  GenericArgument arg;
  auto lifetime = input.cursor().lifetime();
  if (lifetime && !kPlus.matches(lifetime->rest)) {
    // `'a + Trait` is a trait object, not a lifetime argument.
    arg.kind = GenericArgument::Kind::Lifetime;
    arg.lifetime = *input.parse_lifetime();
  } else if (peek_const_argument(input)) {
    arg.kind = GenericArgument::Kind::Const;
    if (Status value = parse_const_argument(input); !value) return value.take_error();
  } else {
    auto ty = parse_type(input);
    if (!ty) return ty.take_error();
    if (is_single_segment(*ty) && peek_lone_eq(input)) {
      arg.ident = ty->path.last().ident;
      take_punct(input);
      if (peek_const_argument(input)) {
        arg.kind = GenericArgument::Kind::AssocConst;
        if (Status value = parse_const_argument(input); !value) return value.take_error();
      } else {
        auto value = parse_type(input);
        if (!value) return value.take_error();
        arg.kind = GenericArgument::Kind::AssocType;
        arg.type = Box<Type>(std::move(*value));
      }
    } else if (is_single_segment(*ty) && peek_lone_colon(input)) {
      arg.kind = GenericArgument::Kind::Constraint;
      arg.ident = ty->path.last().ident;
      take_punct(input);
      auto bounds = parse_bounds(input);
      if (!bounds) return bounds.take_error();
    } else {
      arg.kind = GenericArgument::Kind::Type;
      arg.type = Box<Type>(std::move(*ty));
    }
  }
  arg.tokens = input.tokens_since(start);
  return arg;
}

// `(A, B) -> C` after a path segment (`Fn(A, B) -> C`), or the `(..)` of
// return type notation (`T::method(..): Send`).
Result<PathArguments> parse_parenthesized(ParseStream& input, Cursor start) {
  PathArguments args;
  args.kind = PathArguments::Kind::Parenthesized;
  auto group = input.parse_group(Delimiter::Parenthesis);
  if (!group) return group.take_error();
  ParseStream content = group->content;
  ParseStream dots = content.fork();
  if (dots.parse_punct("..") && dots.is_empty()) {
    content = dots;
  }
  auto inputs = parse_terminated(content, parse_type);
  if (!inputs) return inputs.take_error();
  args.inputs = std::move(*inputs).into_values();
  auto output = parse_return_type(input);
  if (!output) return output.take_error();
  if (*output) args.output = Box<Type>(std::move(**output));
  args.tokens = input.tokens_since(start);
  return args;
}

// One segment of a type path: `Vec<T>`, `Vec::<T>`, `Fn(A) -> B`.
Result<PathSegment> parse_type_segment(ParseStream& input) {
  Cursor start = input.cursor();
  auto ident = parse_segment_ident(input);
  if (!ident) return ident.take_error();
  PathSegment segment{std::move(*ident), {}, {}};
  Cursor args_start = input.cursor();
  bool turbofish = false;
  if (input.peek(kColon2) && (input.peek3(kLt) || input.peek3(kParen))) {
    take_colon2(input);
    turbofish = true;
  }
  if (input.peek(kLt)) {
    auto args = parse_angle_bracketed(input, turbofish, args_start);
    if (!args) return args.take_error();
    segment.arguments = std::move(*args);
  } else if (input.peek(kParen)) {
    auto args = parse_parenthesized(input, args_start);
    if (!args) return args.take_error();
    segment.arguments = std::move(*args);
  }
  segment.tokens = input.tokens_since(start);
  return segment;
}

// One segment of an expression path: `f`, `f::<T>`.
Result<PathSegment> parse_expr_segment(ParseStream& input) {
  Cursor start = input.cursor();
  auto ident = parse_segment_ident(input);
  if (!ident) return ident.take_error();
  PathSegment segment{std::move(*ident), {}, {}};
  if (peek_turbofish(input)) {
    Cursor args_start = input.cursor();
    take_colon2(input);
    auto args = parse_angle_bracketed(input, true, args_start);
    if (!args) return args.take_error();
    segment.arguments = std::move(*args);
  }
  segment.tokens = input.tokens_since(start);
  return segment;
}

// Segments separated by `::`, appended to `path`.
Status parse_segments(ParseStream& input, bool expr_style, Path& path) {
  while (true) {
    auto segment = expr_style ? parse_expr_segment(input) : parse_type_segment(input);
    if (!segment) return segment.take_error();
    if (!peek_next_segment(input)) {
      path.segments.pairs.push_back({std::move(*segment), std::nullopt});
      return {};
    }
    path.segments.pairs.push_back({std::move(*segment), take_colon2(input)});
  }
}

// A path without qualified self: `::a::b<C>` or `a::b::<C>`.
Result<Path> parse_plain_path(ParseStream& input, bool expr_style) {
  Cursor start = input.cursor();
  Path path;
  if (input.peek(kColon2)) {
    take_colon2(input);
    path.leading_colon = true;
  }
  if (Status segments = parse_segments(input, expr_style, path); !segments) {
    return segments.take_error();
  }
  path.tokens = input.tokens_since(start);
  return path;
}

}  // namespace

bool Path::is_ident(std::string_view ident) const {
  return !leading_colon && segments.size() == 1 && last().arguments.empty() &&
         last().ident == ident;
}

bool peek_const_argument(const ParseStream& input) {
  return input.peek(kLiteral) || input.peek(kBrace) || input.peek(kMinus) || input.peek(kTrue) ||
         input.peek(kFalse);
}

Status parse_const_argument(ParseStream& input) {
  if (input.peek(kBrace)) {
    // A block: its content is an expression, kept as tokens.
    auto block = input.parse_group(Delimiter::Brace);
    if (!block) return block.take_error();
    return {};
  }
  if (input.peek(kTrue) || input.peek(kFalse)) {
    take_ident(input);
    return {};
  }
  if (input.peek(kMinus)) take_punct(input);
  auto literal = input.parse_literal();
  if (!literal) return literal.take_error();
  return {};
}

Result<PathArguments> parse_angle_bracketed(ParseStream& input, bool turbofish, Cursor start) {
  return nested(input, [turbofish, start](ParseStream& in) -> Result<PathArguments> {
    PathArguments args;
    args.kind = PathArguments::Kind::AngleBracketed;
    args.turbofish = turbofish;
    if (auto lt = in.parse_punct("<"); !lt) return lt.take_error();
    auto list = parse_terminated(in, parse_generic_argument, kGt);
    if (!list) return list.take_error();
    args.args = std::move(*list);
    take_punct(in);
    args.tokens = in.tokens_since(start);
    return args;
  });
}

namespace {

// `T as Trait` between the `<` and `>` of a qualified path.
Result<QualifiedPath> parse_qself(ParseStream& input) {
  auto self_ty = parse_type(input);
  if (!self_ty) return self_ty.take_error();
  QualifiedPath out{QSelf{Box<Type>(std::move(*self_ty)), 0}, Path{}};
  if (input.peek(kAs)) {
    take_ident(input);
    auto trait = parse_plain_path(input, false);
    if (!trait) return trait.take_error();
    out.qself.position = trait->segments.size();
    out.path.leading_colon = trait->leading_colon;
    out.path.segments = std::move(trait->segments);
  }
  return out;
}

}  // namespace

Result<QualifiedPath> parse_qualified_path(ParseStream& input, bool expr_style) {
  if (auto lt = input.parse_punct("<"); !lt) return lt.take_error();
  auto qualified = nested(input, parse_qself);
  if (!qualified) return qualified.take_error();
  QualifiedPath out = std::move(*qualified);
  if (auto gt = input.parse_punct(">"); !gt) return gt.take_error();
  auto colon2 = input.parse_punct("::");
  if (!colon2) return colon2.take_error();
  if (!out.path.segments.empty()) {
    out.path.segments.pairs.back().punct = *(*colon2).back().punct();
  }
  if (Status rest = parse_segments(input, expr_style, out.path); !rest) return rest.take_error();
  return out;
}

Result<Path> parse_type_path(ParseStream& input) { return parse_plain_path(input, false); }

Result<ExprPath> parse_expr_path(ParseStream& input) {
  Cursor start = input.cursor();
  ExprPath out;
  if (input.peek(kLt)) {
    auto qualified = parse_qualified_path(input, true);
    if (!qualified) return qualified.take_error();
    out.qself = std::move(qualified->qself);
    out.path = std::move(qualified->path);
    out.path.tokens = input.tokens_since(start);
  } else {
    auto path = parse_plain_path(input, true);
    if (!path) return path.take_error();
    out.path = std::move(*path);
  }
  out.tokens = input.tokens_since(start);
  return out;
}

Result<PathArguments> parse_turbofish(ParseStream& input) {
  Cursor start = input.cursor();
  if (auto colon2 = input.parse_punct("::"); !colon2) return colon2.take_error();
  return parse_angle_bracketed(input, true, start);
}

}  // namespace quenix::syntax
