// Types and bounds.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr TokenKind kAmp = TokenKind::punct("&");
inline constexpr TokenKind kQuestion = TokenKind::punct("?");
inline constexpr TokenKind kTilde = TokenKind::punct("~");
inline constexpr TokenKind kDot3 = TokenKind::punct("...");
inline constexpr TokenKind kAsync = TokenKind::keyword("async");
inline constexpr TokenKind kExtern = TokenKind::keyword("extern");
inline constexpr TokenKind kFn = TokenKind::keyword("fn");
inline constexpr TokenKind kMut = TokenKind::keyword("mut");
inline constexpr TokenKind kSafe = TokenKind::keyword("safe");
inline constexpr TokenKind kUse = TokenKind::keyword("use");

inline constexpr std::string_view kExpectedBound = "expected trait or lifetime bound";

// `for<'a, …>`: the binder of a higher-ranked bound, fn pointer or where
// predicate.
Status parse_for_binder(ParseStream& input) {
  if (auto word = input.parse_keyword("for"); !word) return word.take_error();
  Lookahead1 lookahead(input);
  if (!lookahead.peek(kLt)) return lookahead.error();
  auto binder = parse_generics(input);
  if (!binder) return binder.take_error();
  return {};
}

// `[const]`, the bracketed spelling of `~const`.
bool peek_bracket_const(Cursor cursor) {
  auto step = cursor.group(Delimiter::Bracket);
  if (!step || !kConst.matches(step->content)) return false;
  auto after = step->content.ident();
  return after && after->rest.eof();
}

// `use<'a, T, Self>`.
Status parse_precise_capture(ParseStream& input) {
  take_ident(input);
  take_punct(input);
  auto captured = parse_terminated(
      input,
      [](ParseStream& in) -> Result<TokenStream> {
        Cursor start = in.cursor();
        if (in.peek(kLifetime)) {
          if (auto lifetime = in.parse_lifetime(); !lifetime) return lifetime.take_error();
        } else if (auto name = parse_segment_ident(in); !name) {
          return name.take_error();
        }
        return in.tokens_since(start);
      },
      kGt);
  if (!captured) return captured.take_error();
  take_punct(input);
  return {};
}

// A trait bound with its binder and modifiers: `for<'a> Fn(&'a u8)`,
// `?Sized`, `~const Clone`, `async Fn()`, `!Send`. Bounds whose modifiers
// change what the trait means are Verbatim.
Status parse_trait_bound(ParseStream& input, TypeParamBound& bound) {
  bool verbatim = false;
  if (input.peek(kFor)) {
    if (Status binder = parse_for_binder(input); !binder) return binder;
  }
  if (input.peek(kTilde)) {
    take_punct(input);
    if (auto word = input.parse_keyword("const"); !word) return word.take_error();
    verbatim = true;
  } else if (input.peek(kConst)) {
    take_ident(input);
    verbatim = true;
  } else if (peek_bracket_const(input.cursor())) {
    if (auto group = input.parse_group(Delimiter::Bracket); !group) return group.take_error();
    verbatim = true;
  }
  if (input.peek(kAsync) && !input.peek2(kColon2)) {
    take_ident(input);
    verbatim = true;
  }
  if (input.peek(kQuestion)) {
    take_punct(input);
  } else if (input.peek(kBang)) {
    take_punct(input);
    verbatim = true;
  }
  auto path = parse_type_path(input);
  if (!path) return path.take_error();
  bound.kind = verbatim ? TypeParamBound::Kind::Verbatim : TypeParamBound::Kind::Trait;
  bound.path = std::move(*path);
  return {};
}

Result<Type> parse_type_with(ParseStream& input, bool allow_plus);

bool bound_begins(const ParseStream& input) { return peek_bound_start(input.cursor()); }

// Runs `parse(input, ty)` one level of nesting deeper: for the types that
// hold a type outside of any group, so that `&&…u8` counts like `((…u8))`.
template <class Parse>
Status deeper(ParseStream& input, Type& ty, Parse parse) {
  return nested(input, [&](ParseStream& in) { return parse(in, ty); });
}

// The first bound of `impl …`, `dyn …` or a bare trait object, and with
// `allow_plus` the ones after it.
Status parse_object_bounds(ParseStream& input, bool allow_plus, Type& ty) {
  auto first = parse_type_param_bound(input);
  if (!first) return first.take_error();
  ty.bounds.pairs.push_back({std::move(*first), std::nullopt});
  if (!allow_plus) return {};
  return parse_more_bounds(input, ty.bounds);
}

// `()`, `(T)`, `(T,)`, `(A, B)`; with `allow_plus`, `(Trait) + Send` is a
// trait object.
Status parse_paren_type(ParseStream& input, bool allow_plus, Type& ty) {
  Cursor start = input.cursor();
  auto group = input.parse_group(Delimiter::Parenthesis);
  if (!group) return group.take_error();
  ParseStream content = group->content;
  auto elems = parse_terminated(content, parse_type);
  if (!elems) return elems.take_error();
  if (elems->size() != 1 || elems->trailing_punct()) {
    ty.kind = Type::Kind::Tuple;
    ty.elems = std::move(*elems).into_values();
    return {};
  }
  Type& only = elems->pairs.front().value;
  bool bound_in_parens = only.kind == Type::Kind::Path && !only.qself;
  if (allow_plus && bound_in_parens && input.peek(kPlus)) {
    TypeParamBound bound;
    bound.path = std::move(only.path);
    bound.tokens = input.tokens_since(start);
    ty.kind = Type::Kind::TraitObject;
    ty.bounds.pairs.push_back({std::move(bound), std::nullopt});
    return parse_more_bounds(input, ty.bounds);
  }
  ty.kind = Type::Kind::Paren;
  ty.elems.push_back(std::move(only));
  return {};
}

// `[T]` or `[T; N]` (the length is an expression, kept as tokens).
Status parse_bracket_type(ParseStream& input, Type& ty) {
  auto group = input.parse_group(Delimiter::Bracket);
  if (!group) return group.take_error();
  ParseStream content = group->content;
  auto elem = parse_type(content);
  if (!elem) return elem.take_error();
  ty.elems.push_back(std::move(*elem));
  if (content.is_empty()) {
    ty.kind = Type::Kind::Slice;
    return {};
  }
  if (auto semi = content.parse_punct(";"); !semi) return semi.take_error();
  if (content.is_empty()) return content.error(kExpectedExpression);
  while (!content.is_empty()) {
    if (auto tree = content.parse_token_tree(); !tree) return tree.take_error();
  }
  ty.kind = Type::Kind::Array;
  return {};
}

// `&'a mut T`; `&&T` is a reference to a reference.
Status parse_reference(ParseStream& input, Type& ty) {
  take_punct(input);
  if (input.peek(kLifetime)) ty.lifetime = *input.parse_lifetime();
  if (input.peek(kMut)) take_ident(input);
  auto elem = parse_type_without_plus(input);
  if (!elem) return elem.take_error();
  ty.kind = Type::Kind::Reference;
  ty.elems.push_back(std::move(*elem));
  return {};
}

// `*const T`, `*mut T`.
Status parse_pointer(ParseStream& input, Type& ty) {
  take_punct(input);
  Lookahead1 lookahead(input);
  if (!lookahead.peek(kConst) && !lookahead.peek(kMut)) return lookahead.error();
  take_ident(input);
  auto elem = parse_type_without_plus(input);
  if (!elem) return elem.take_error();
  ty.kind = Type::Kind::Ptr;
  ty.elems.push_back(std::move(*elem));
  return {};
}

// `fn`, `unsafe fn`, `extern "C" fn`, `safe fn`, each possibly after a
// `for<…>` binder.
bool peek_bare_fn(const ParseStream& input) {
  ParseStream ahead = input.fork();
  if (ahead.peek(kFor) && ahead.peek2(kLt)) {
    if (!parse_for_binder(ahead)) return false;
  }
  if (ahead.peek(kSafe) && (ahead.peek2(kFn) || ahead.peek2(kExtern))) return true;
  return ahead.peek(kFn) || ahead.peek(kUnsafe) || ahead.peek(kExtern);
}

// A parameter of a fn pointer is named when a pattern the parser takes
// for one comes before a `:` (`x`, `_`, `mut x`, `&x`, `&&x`): consumes the
// name and the colon.
void skip_param_name(ParseStream& input) {
  ParseStream ahead = input.fork();
  if (ahead.peek(kAmp)) {
    take_punct(ahead);
    if (ahead.peek(kAmp)) take_punct(ahead);
  } else if (ahead.peek(kMut)) {
    take_ident(ahead);
  }
  if (!ahead.peek(kAnyIdent)) return;
  take_ident(ahead);
  if (!peek_lone_colon(ahead)) return;
  take_punct(ahead);
  input.advance_to(ahead.cursor());
}

// A parameter of a fn pointer: attributes, a name or none, then a type or
// the `...` of a C variadic. Kept as its tokens.
Result<TokenStream> parse_fn_param(ParseStream& input) {
  Cursor start = input.cursor();
  auto attrs = parse_outer_attributes(input);
  if (!attrs) return attrs.take_error();
  skip_param_name(input);
  if (input.peek(kDot3)) {
    for (int i = 0; i < 3; ++i) take_punct(input);
  } else if (auto param = parse_type(input); !param) {
    return param.take_error();
  }
  return input.tokens_since(start);
}

// `for<'a> unsafe extern "C" fn(x: A, ...) -> B`.
Status parse_bare_fn(ParseStream& input, Type& ty) {
  if (input.peek(kFor)) {
    if (Status binder = parse_for_binder(input); !binder) return binder;
  }
  if (input.peek(kUnsafe) || input.peek(kSafe)) take_ident(input);
  if (input.peek(kExtern)) {
    take_ident(input);
    if (input.peek(kLitStr)) {
      if (auto abi = input.parse_literal(); !abi) return abi.take_error();
    }
  }
  if (auto word = input.parse_keyword("fn"); !word) return word.take_error();
  auto group = input.parse_group(Delimiter::Parenthesis);
  if (!group) return group.take_error();
  ParseStream params = group->content;
  if (auto list = parse_terminated(params, parse_fn_param); !list) return list.take_error();
  if (auto output = parse_return_type(input); !output) return output.take_error();
  ty.kind = Type::Kind::BareFn;
  return {};
}

// A path, a macro invocation `m!(…)`, or with `allow_plus` a bare trait
// object `Trait + Send`.
Status parse_path_type(ParseStream& input, bool allow_plus, Type& ty) {
  auto path = parse_type_path(input);
  if (!path) return path.take_error();
  if (input.peek(kBang) && (input.peek2(kParen) || input.peek2(kBracket) || input.peek2(kBrace))) {
    take_punct(input);
    if (auto body = input.parse_token_tree(); !body) return body.take_error();
    ty.kind = Type::Kind::Macro;
    ty.path = std::move(*path);
    return {};
  }
  if (allow_plus && input.peek(kPlus)) {
    TypeParamBound bound;
    bound.tokens = path->tokens;
    bound.path = std::move(*path);
    ty.kind = Type::Kind::TraitObject;
    ty.bounds.pairs.push_back({std::move(bound), std::nullopt});
    return parse_more_bounds(input, ty.bounds);
  }
  ty.kind = Type::Kind::Path;
  ty.path = std::move(*path);
  return {};
}

// `<T as Trait>::Assoc`, `<T>::Assoc`.
Status parse_qualified_type(ParseStream& input, Cursor start, Type& ty) {
  auto qualified = parse_qualified_path(input, false);
  if (!qualified) return qualified.take_error();
  ty.kind = Type::Kind::Path;
  ty.qself = std::move(qualified->qself);
  ty.path = std::move(qualified->path);
  ty.path.tokens = input.tokens_since(start);
  return {};
}

// Types that begin with a word: paths, and the ones a keyword introduces.
Status parse_word_type(ParseStream& input, const Ident& word, bool allow_plus, Type& ty) {
  if (word == "dyn" && peek_bound_start(input.cursor().ident()->rest)) {
    // A 2015 crate may also name a type `dyn`; `dyn ::a::Trait` is an object.
    take_ident(input);
    ty.kind = Type::Kind::TraitObject;
    return parse_object_bounds(input, allow_plus, ty);
  }
  if (word == "unsafe" && input.peek2(kLt)) {
    // An unsafe binder: `unsafe<'a> &'a T`.
    take_ident(input);
    auto binder = parse_generics(input);
    if (!binder) return binder.take_error();
    ty.kind = Type::Kind::Verbatim;
    auto inner =
        nested(input, [allow_plus](ParseStream& in) { return parse_type_with(in, allow_plus); });
    if (!inner) return inner.take_error();
    return {};
  }
  bool fn_start =
      word == "fn" || word == "unsafe" || word == "extern" || word == "safe" || word == "for";
  if (fn_start && peek_bare_fn(input)) return parse_bare_fn(input, ty);
  if (peek_segment_ident(input.cursor())) return parse_path_type(input, allow_plus, ty);
  if (word == "_") {
    take_ident(input);
    ty.kind = Type::Kind::Infer;
    return {};
  }
  if (word == "impl") {
    take_ident(input);
    ty.kind = Type::Kind::ImplTrait;
    return parse_object_bounds(input, allow_plus, ty);
  }
  if (word == "for") {
    // A bare higher-ranked trait object: `for<'a> Fn(&'a u8)`.
    ty.kind = Type::Kind::TraitObject;
    return parse_object_bounds(input, allow_plus, ty);
  }
  if (word == "typeof" && input.peek2(kParen)) {
    take_ident(input);
    if (auto operand = input.parse_token_tree(); !operand) return operand.take_error();
    ty.kind = Type::Kind::Verbatim;
    return {};
  }
  return input.error(kExpectedType);
}

// Types that begin with punctuation.
Status parse_punct_type(ParseStream& input, char first, bool allow_plus, Cursor start, Type& ty) {
  switch (first) {
    case '&': return deeper(input, ty, parse_reference);
    case '*': return deeper(input, ty, parse_pointer);
    case '<': return parse_qualified_type(input, start, ty);
    case '!':
      take_punct(input);
      ty.kind = Type::Kind::Never;
      return {};
    case ':':
      if (input.peek(kColon2)) return parse_path_type(input, allow_plus, ty);
      break;
    case '?':
    case '\'':
      if (first == '\'' && !input.peek(kLifetime)) break;
      // A bare trait object: `?Sized`, `'a + Trait`.
      ty.kind = Type::Kind::TraitObject;
      return parse_object_bounds(input, allow_plus, ty);
    default: break;
  }
  return input.error(kExpectedType);
}

Status parse_type_body(ParseStream& input, bool allow_plus, Cursor start, Type& ty) {
  if (auto word = start.ident()) return parse_word_type(input, word->ident, allow_plus, ty);
  if (auto punct = start.punct()) {
    return parse_punct_type(input, punct->punct.as_char(), allow_plus, start, ty);
  }
  if (input.peek(kParen)) return parse_paren_type(input, allow_plus, ty);
  if (input.peek(kBracket)) return parse_bracket_type(input, ty);
  return input.error(kExpectedType);
}

// `$t` of a macro: an invisible group around a whole type.
Status parse_group_type(ParseStream& input, Type& ty) {
  auto group = input.parse_any_group();
  if (!group) return group.take_error();
  ParseStream content = group->content;
  auto inner = parse_type(content);
  if (!inner) return inner.take_error();
  if (Status rest = content.expect_empty(); !rest) return rest.take_error();
  ty.kind = Type::Kind::Group;
  ty.elems.push_back(std::move(*inner));
  return {};
}

Result<Type> parse_type_with(ParseStream& input, bool allow_plus) {
  Cursor start = input.cursor();
  Type ty;
  // An empty one (an empty `$vis`, say) is read through.
  Status body = peek_none_group(input) && !peek_empty_none_group(input)
                    ? parse_group_type(input, ty)
                    : parse_type_body(input, allow_plus, start, ty);
  if (!body) return body.take_error();
  ty.tokens = input.tokens_since(start);
  return ty;
}

}  // namespace

bool peek_bound_start(Cursor cursor) {
  return kLifetime.matches(cursor) || kParen.matches(cursor) || kQuestion.matches(cursor) ||
         kBang.matches(cursor) || kTilde.matches(cursor) || kFor.matches(cursor) ||
         kConst.matches(cursor) || kAsync.matches(cursor) || kUse.matches(cursor) ||
         kColon2.matches(cursor) || peek_bracket_const(cursor) || peek_segment_ident(cursor);
}

Result<TypeParamBound> parse_type_param_bound(ParseStream& input) {
  Cursor start = input.cursor();
  if (!peek_bound_start(start)) return input.error(kExpectedBound);
  TypeParamBound bound;
  if (input.peek(kParen)) {
    auto group = input.parse_group(Delimiter::Parenthesis);
    if (!group) return group.take_error();
    ParseStream content = group->content;
    auto inner = parse_type_param_bound(content);
    if (!inner) return inner.take_error();
    if (Status rest = content.expect_empty(); !rest) return rest.take_error();
    bound = std::move(*inner);
  } else if (input.peek(kLifetime)) {
    if (auto lifetime = input.parse_lifetime(); !lifetime) return lifetime.take_error();
    bound.kind = TypeParamBound::Kind::Lifetime;
  } else if (input.peek(kUse) && input.peek2(kLt)) {
    if (Status capture = parse_precise_capture(input); !capture) return capture.take_error();
    bound.kind = TypeParamBound::Kind::PreciseCapture;
  } else if (Status trait = parse_trait_bound(input, bound); !trait) {
    return trait.take_error();
  }
  bound.tokens = input.tokens_since(start);
  return bound;
}

Result<Punctuated<TypeParamBound>> parse_bounds(ParseStream& input) {
  return parse_separated(input, kPlus, bound_begins, parse_type_param_bound);
}

Result<std::optional<Type>> parse_return_type(ParseStream& input) {
  if (!input.peek(kArrow)) return std::optional<Type>();
  take_punct(input);
  take_punct(input);
  auto output = nested(input, parse_type_without_plus);
  if (!output) return output.take_error();
  return std::optional<Type>(std::move(*output));
}

Status parse_more_bounds(ParseStream& input, Punctuated<TypeParamBound>& bounds) {
  return continue_separated(input, bounds, kPlus, bound_begins, parse_type_param_bound);
}

Result<Punctuated<TypeParamBound>> parse_lifetime_bounds(ParseStream& input) {
  auto lifetime_begins = [](const ParseStream& in) { return in.peek(kLifetime); };
  return parse_separated(input, kPlus, lifetime_begins,
                         [](ParseStream& in) -> Result<TypeParamBound> {
                           Cursor start = in.cursor();
                           if (auto lifetime = in.parse_lifetime(); !lifetime)
                             return lifetime.take_error();
                           TypeParamBound bound;
                           bound.kind = TypeParamBound::Kind::Lifetime;
                           bound.tokens = in.tokens_since(start);
                           return bound;
                         });
}

Result<Type> parse_type(ParseStream& input) { return parse_type_with(input, true); }

Result<Type> parse_type_without_plus(ParseStream& input) { return parse_type_with(input, false); }

}  // namespace quenix::syntax
