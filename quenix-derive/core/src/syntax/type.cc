// Types and bounds.
#include "grammar.h"

namespace quenix::syntax {
namespace {

inline constexpr Peek kAmp = Peek::punct("&");
inline constexpr Peek kQuestion = Peek::punct("?");
inline constexpr Peek kTilde = Peek::punct("~");
inline constexpr Peek kDot3 = Peek::punct("...");
inline constexpr Peek kAsync = Peek::keyword("async");
inline constexpr Peek kExtern = Peek::keyword("extern");
inline constexpr Peek kFn = Peek::keyword("fn");
inline constexpr Peek kMut = Peek::keyword("mut");
inline constexpr Peek kSafe = Peek::keyword("safe");
inline constexpr Peek kUse = Peek::keyword("use");

inline constexpr TextView kExpectedBound = "expected trait or lifetime bound";

bool parse_type_with(ParseStream& input, bool allow_plus, std::uint32_t* out);

// `[const]`, the bracketed spelling of `~const`.
bool peek_bracket_const(Cursor cursor) {
  GroupStep step = cursor.group(Delimiter::Bracket);
  if (!step || !kConst.matches(step.content)) return false;
  Step after = step.content.ident();
  return after && after.rest.eof();
}

// UseBoundGenericArg → Lifetime | IDENTIFIER | Self
// A segment name counts (`self`, `crate`, …) as rustc's parser takes it.
bool parse_captured(ParseStream& input) {
  if (input.peek(kLifetime)) return input.parse_lifetime();
  return parse_segment_ident(input, nullptr);
}

// UseBound → use UseBoundGenericArgs
// UseBoundGenericArgs → < > | < ( UseBoundGenericArg , )* UseBoundGenericArg ,? >
bool parse_precise_capture(ParseStream& input) {
  input.take_ident();
  input.take_punct();
  CommaList list(input, &kGt);
  while (list.more()) {
    if (!parse_captured(input) || !list.comma()) return false;
  }
  input.take_punct();
  return true;
}

// TraitBound after its ForLifetimes, if any: `?`? TypePath, and beyond the
// Reference the modifiers rustc's parser takes (`~const`, `const`,
// `[const]`, `async`, `!`): `?Sized`, `~const Clone`, `async Fn()`, `!Send`,
// into `bound`.
bool parse_trait_bound_after_binder(ParseStream& input, Bound& bound) {
  if (input.peek(kTilde)) {
    input.take_punct();
    if (!input.parse_keyword("const")) return false;
  } else if (input.peek(kConst)) {
    input.take_ident();
  } else if (peek_bracket_const(input.cursor())) {
    Delimited group;
    if (!input.parse_group(Delimiter::Bracket, &group)) return false;
  }
  if (input.peek(kAsync) && !input.peek2(kColon2)) input.take_ident();
  if (input.peek(kQuestion) || input.peek(kBang)) input.take_punct();
  bound.kind = Bound::Kind::Trait;
  return parse_type_path(input, &bound.path);
}

// TraitBound → ( ? | ForLifetimes )? TypePath | ( ( ? | ForLifetimes )? TypePath )
// Without its parentheses, which parse_bound_at_start takes:
// `for<'a> Fn(&'a u8)`, `?Sized`.
bool parse_trait_bound(ParseStream& input, Bound& bound) {
  if (input.peek(kFor) && !parse_for_binder(input, &bound.binder)) return false;
  return parse_trait_bound_after_binder(input, bound);
}

// Pushes `bound`, which was parsed from `start` to where `input` stands.
std::uint32_t push_bound(ParseStream& input, Cursor start, Bound& bound) {
  bound.tokens = extent_since(input, start);
  return input.tree().bounds.push(bound);
}

// TypeParamBounds of ImplTraitType or TraitObjectType, or with `allow_plus`
// off the one TraitBound of ImplTraitTypeOneBound or TraitObjectTypeOneBound.
bool parse_object_bounds(ParseStream& input, bool allow_plus, Type& ty) {
  if (!parse_type_param_bound(input, &ty.bounds)) return false;
  return !allow_plus || parse_more_bounds(input, ty.bounds);
}

// Runs the parse of a type that holds a type outside of any group one level
// of nesting deeper, so that `&&…u8` counts like `((…u8))`.
bool deeper(ParseStream& input, Type& ty, bool (*parse)(ParseStream& input, Type& ty)) {
  if (!input.enter()) return false;
  bool ok = parse(input, ty);
  input.leave();
  return ok;
}

// ParenthesizedType → ( Type )
// TupleType → ( ) | ( ( Type , )+ Type? )
// `()`, `(T)`, `(T,)`, `(A, B)`; with `allow_plus`, `(Trait) + Send` is a
// TraitObjectType whose first bound is in parentheses.
bool parse_paren_type(ParseStream& input, bool allow_plus, Type& ty) {
  Delimited group;
  if (!input.parse_group(Delimiter::Parenthesis, &group)) return false;
  CommaList elements(group.content);
  if (!parse_type_list(group.content, false, elements, &ty.inner)) return false;
  if (elements.count() != 1 || elements.trailing()) {
    ty.kind = TypeKind::Tuple;
    return true;
  }
  Tree& tree = input.tree();
  const Type& only = tree.types[ty.inner];
  bool bound_in_parens = only.kind == TypeKind::Path && !tree.paths[only.path].qualified;
  if (allow_plus && bound_in_parens && input.peek(kPlus)) {
    // The path in parentheses is the object's first bound, and no type: the
    // last one made, which goes.
    Bound first;
    first.path = only.path;
    first.tokens = only.tokens;
    tree.types.pop();
    ty.kind = TypeKind::TraitObject;
    ty.inner = kNone;
    ty.bounds = tree.bounds.push(first);
    return parse_more_bounds(input, ty.bounds);
  }
  ty.kind = TypeKind::Paren;
  return true;
}

// SliceType → [ Type ]
// ArrayType → [ Type ; Expression ] (the length kept as tokens)
bool parse_bracket_type(ParseStream& input, Type& ty) {
  Delimited group;
  if (!input.parse_group(Delimiter::Bracket, &group)) return false;
  ParseStream& content = group.content;
  if (!parse_type(content, &ty.inner)) return false;
  if (content.is_empty()) {
    ty.kind = TypeKind::Slice;
    return true;
  }
  if (!content.parse_punct(";")) return false;
  if (content.is_empty()) return content.error(kExpectedExpression);
  while (!content.is_empty()) {
    if (!content.parse_token_tree()) return false;
  }
  ty.kind = TypeKind::Array;
  return true;
}

// ReferenceType → & Lifetime? mut? TypeNoBounds
// `&&T` is a reference to a reference.
bool parse_reference(ParseStream& input, Type& ty) {
  input.take_punct();
  if (input.peek(kLifetime) && !input.parse_lifetime(&ty.lifetime)) return false;
  if (input.peek(kMut)) input.take_ident();
  if (!parse_type_without_plus(input, &ty.inner)) return false;
  ty.kind = TypeKind::Reference;
  return true;
}

// RawPointerType → * ( mut | const ) TypeNoBounds
bool parse_pointer(ParseStream& input, Type& ty) {
  input.take_punct();
  Lookahead1 lookahead(input);
  if (!lookahead.peek(kConst) && !lookahead.peek(kMut)) return lookahead.error();
  input.take_ident();
  if (!parse_type_without_plus(input, &ty.inner)) return false;
  ty.kind = TypeKind::Ptr;
  return true;
}

// After an optional `for<…>` binder: `fn`, `unsafe fn`, `extern "C" fn`,
// `safe fn`.
bool peek_bare_fn_after_binder(const ParseStream& input) {
  if (input.peek(kSafe) && (input.peek2(kFn) || input.peek2(kExtern))) return true;
  return input.peek(kFn) || input.peek(kUnsafe) || input.peek(kExtern);
}

// A parameter of a fn pointer is named when a pattern the parser takes
// for one comes before a `:` (`x`, `_`, `mut x`, `&x`, `&&x`): consumes the
// name and the colon.
void skip_param_name(ParseStream& input) {
  ParseStream ahead = input.fork();
  if (ahead.peek(kAmp)) {
    ahead.take_punct();
    if (ahead.peek(kAmp)) ahead.take_punct();
  } else if (ahead.peek(kMut)) {
    ahead.take_ident();
  }
  if (!ahead.peek(kAnyIdent)) return;
  ahead.take_ident();
  if (!peek_lone_colon(ahead)) return;
  ahead.take_punct();
  input.advance_to(ahead.cursor());
}

// MaybeNamedParam → OuterAttribute* ( ( IDENTIFIER | _ ) : )? Type
// Or OuterAttribute* ... of a C variadic, which has no type; else the type
// goes to `*type`. A name may be any pattern rustc's parser takes for one.
bool parse_fn_param(ParseStream& input, std::uint32_t* type) {
  AttributeList attrs;
  if (!parse_outer_attributes(input, &attrs)) return false;
  skip_param_name(input);
  *type = kNone;
  if (input.peek(kDot3)) {
    for (int i = 0; i < 3; ++i) input.take_punct();
    return true;
  }
  return parse_type(input, type);
}

// BareFunctionType after its ForLifetimes, if any:
//     FunctionTypeQualifiers fn ( FunctionParametersMaybeNamedVariadic? )
//     BareFunctionReturnType?
// FunctionTypeQualifiers → unsafe? ( extern Abi? )?, and `safe` beyond the
// Reference: `unsafe extern "C" fn(x: A, ...) -> B`.
bool parse_bare_fn_after_binder(ParseStream& input, Type& ty) {
  if (input.peek(kUnsafe) || input.peek(kSafe)) input.take_ident();
  if (input.peek(kExtern)) {
    input.take_ident();
    if (input.peek(kLitStr) && !input.parse_literal()) return false;
  }
  if (!input.parse_keyword("fn")) return false;
  Delimited group;
  if (!input.parse_group(Delimiter::Parenthesis, &group)) return false;
  CommaList params(group.content);
  if (!parse_type_list(group.content, true, params, &ty.inner)) return false;
  if (!parse_return_type(input, &ty.output)) return false;
  ty.kind = TypeKind::BareFn;
  return true;
}

// TypePath | MacroInvocation, or with `allow_plus` a TraitObjectType
// without `dyn` whose first bound is that path: `a::B<C>`, `m!(…)`,
// `Trait + Send`.
bool parse_path_type(ParseStream& input, bool allow_plus, Type& ty) {
  Cursor start = input.cursor();
  std::uint32_t path;
  if (!parse_type_path(input, &path)) return false;
  if (input.peek(kBang) && (input.peek2(kParen) || input.peek2(kBracket) || input.peek2(kBrace))) {
    input.take_punct();
    if (!input.parse_token_tree()) return false;
    ty.kind = TypeKind::Macro;
    ty.path = path;
    return true;
  }
  if (allow_plus && input.peek(kPlus)) {
    // The path is the first bound of a bare trait object.
    ty.kind = TypeKind::TraitObject;
    Bound first;
    first.path = path;
    ty.bounds = push_bound(input, start, first);
    return parse_more_bounds(input, ty.bounds);
  }
  ty.kind = TypeKind::Path;
  ty.path = path;
  return true;
}

// QualifiedPathInType → QualifiedPathType ( :: TypePathSegment )+
// `<T as Trait>::Assoc`, `<T>::Assoc`.
bool parse_qualified_type(ParseStream& input, Type& ty) {
  Path path;
  if (!parse_qualified_path(input, false, &path)) return false;
  ty.kind = TypeKind::Path;
  ty.path = input.tree().paths.push(path);
  return true;
}

// BareFunctionType | TraitObjectType that begins with ForLifetimes: a fn
// pointer with a binder (`for<'a> fn(&'a u8)`) or a bare higher-ranked trait
// object (`for<'a> Fn(&'a u8)`). The binder is parsed once, whichever it is,
// so nested binders cost what their tokens do.
bool parse_for_type(ParseStream& input, bool allow_plus, Type& ty) {
  Cursor start = input.cursor();
  std::uint32_t binder;
  if (!parse_for_binder(input, &binder)) return false;
  if (peek_bare_fn_after_binder(input)) {
    ty.binder = binder;
    return parse_bare_fn_after_binder(input, ty);
  }
  ty.kind = TypeKind::TraitObject;
  Bound first;
  first.binder = binder;
  if (!parse_trait_bound_after_binder(input, first)) return false;
  ty.bounds = push_bound(input, start, first);
  return !allow_plus || parse_more_bounds(input, ty.bounds);
}

// TypeNoBounds | ImplTraitType | TraitObjectType that begin with a word:
// paths, and the types a keyword introduces (`dyn`, `impl`, `fn`, `_`,
// `for<…>`; beyond the Reference, `unsafe<…>` binders and `typeof(…)`).
bool parse_word_type(ParseStream& input, const Token& word, bool allow_plus, Type& ty) {
  if (word.is_ident("dyn") && peek_bound_start(input.cursor().ident().rest)) {
    // A 2015 crate may also name a type `dyn`; `dyn ::a::Trait` is an object.
    input.take_ident();
    ty.kind = TypeKind::TraitObject;
    return parse_object_bounds(input, allow_plus, ty);
  }
  if (word.is_ident("unsafe") && input.peek2(kLt)) {
    // An unsafe binder: `unsafe<'a> &'a T`.
    input.take_ident();
    Generics binder;
    if (!parse_generics(input, &binder)) return false;
    ty.kind = TypeKind::Verbatim;
    ty.binder = binder.first_param;
    if (!input.enter()) return false;
    bool ok = parse_type_with(input, allow_plus, &ty.inner);
    input.leave();
    return ok;
  }
  if (word.is_ident("for") && input.peek2(kLt)) return parse_for_type(input, allow_plus, ty);
  bool fn_start = word.is_ident("fn") || word.is_ident("unsafe") || word.is_ident("extern") ||
                  word.is_ident("safe");
  if (fn_start && peek_bare_fn_after_binder(input)) return parse_bare_fn_after_binder(input, ty);
  if (peek_segment_ident(input.cursor())) return parse_path_type(input, allow_plus, ty);
  if (word.is_ident("_")) {
    input.take_ident();
    ty.kind = TypeKind::Infer;
    return true;
  }
  if (word.is_ident("impl")) {
    input.take_ident();
    ty.kind = TypeKind::ImplTrait;
    return parse_object_bounds(input, allow_plus, ty);
  }
  if (word.is_ident("for")) {
    // `for` without `<`: a bound that fails at its binder.
    ty.kind = TypeKind::TraitObject;
    return parse_object_bounds(input, allow_plus, ty);
  }
  if (word.is_ident("typeof") && input.peek2(kParen)) {
    input.take_ident();
    if (!input.parse_token_tree()) return false;
    ty.kind = TypeKind::Verbatim;
    return true;
  }
  return input.error(kExpectedType);
}

// TypeNoBounds | TraitObjectType that begin with punctuation: `&`, `*`,
// `<`, `!`, `::`, and bare trait objects from `?` or a lifetime.
bool parse_punct_type(ParseStream& input, char first, bool allow_plus, Type& ty) {
  switch (first) {
    case '&': return deeper(input, ty, parse_reference);
    case '*': return deeper(input, ty, parse_pointer);
    case '<': return parse_qualified_type(input, ty);
    case '!':
      input.take_punct();
      ty.kind = TypeKind::Never;
      return true;
    case ':':
      if (input.peek(kColon2)) return parse_path_type(input, allow_plus, ty);
      break;
    case '?':
    case '\'':
      if (first == '\'' && !input.peek(kLifetime)) break;
      // A bare trait object: `?Sized`, `'a + Trait`.
      ty.kind = TypeKind::TraitObject;
      return parse_object_bounds(input, allow_plus, ty);
    default: break;
  }
  return input.error(kExpectedType);
}

// Type (or TypeNoBounds without `allow_plus`) outside of an invisible group,
// by its first token.
bool parse_type_body(ParseStream& input, bool allow_plus, Cursor start, Type& ty) {
  if (Step word = start.ident()) return parse_word_type(input, *word.token, allow_plus, ty);
  if (Step punct = start.punct()) return parse_punct_type(input, punct.token->ch, allow_plus, ty);
  if (input.peek(kParen)) return parse_paren_type(input, allow_plus, ty);
  if (input.peek(kBracket)) return parse_bracket_type(input, ty);
  return input.error(kExpectedType);
}

// Type in an invisible group: the `$t` of a macro, not in the Reference's
// grammar (it works on tokens).
bool parse_group_type(ParseStream& input, Type& ty) {
  Delimited group;
  if (!input.parse_any_group(&group)) return false;
  if (!parse_type(group.content, &ty.inner) || !group.content.expect_empty()) return false;
  ty.kind = TypeKind::Group;
  return true;
}

// Type → TypeNoBounds | ImplTraitType | TraitObjectType, or TypeNoBounds
// without `allow_plus`; the node goes to `*out`.
bool parse_type_with(ParseStream& input, bool allow_plus, std::uint32_t* out) {
  Cursor start = input.cursor();
  Type ty;
  // An empty one (an empty `$vis`, say) is read through.
  bool ok = peek_none_group(input) && !peek_empty_none_group(input)
                ? parse_group_type(input, ty)
                : parse_type_body(input, allow_plus, start, ty);
  if (!ok) return false;
  ty.tokens = extent_since(input, start);
  std::uint32_t index = input.tree().types.push(ty);
  if (out) *out = index;
  return true;
}

}  // namespace

bool parse_type_list(ParseStream& content, bool fn_params, CommaList& list, std::uint32_t* first) {
  Tree& tree = content.tree();
  std::uint32_t last = kNone;
  while (list.more()) {
    std::uint32_t type;
    bool ok = fn_params ? parse_fn_param(content, &type) : parse_type(content, &type);
    if (!ok || !list.comma()) return false;
    if (type != kNone) link(tree.types, type, first, &last);
  }
  return true;
}

bool parse_for_binder(ParseStream& input, std::uint32_t* params) {
  if (!input.parse_keyword("for")) return false;
  Lookahead1 lookahead(input);
  if (!lookahead.peek(kLt)) return lookahead.error();
  Generics binder;
  if (!parse_generics(input, &binder)) return false;
  *params = binder.first_param;
  return true;
}

bool peek_bound_start(Cursor cursor) {
  return kLifetime.matches(cursor) || kParen.matches(cursor) || kQuestion.matches(cursor) ||
         kBang.matches(cursor) || kTilde.matches(cursor) || kFor.matches(cursor) ||
         kConst.matches(cursor) || kAsync.matches(cursor) || kUse.matches(cursor) ||
         kColon2.matches(cursor) || peek_bracket_const(cursor) || peek_segment_ident(cursor);
}

bool parse_type_param_bound(ParseStream& input, std::uint32_t* out) {
  if (!peek_bound_start(input.cursor())) return input.error(kExpectedBound);
  return parse_bound_at_start(input, out);
}

bool parse_bound_at_start(ParseStream& input, std::uint32_t* out) {
  if (input.peek(kParen)) {
    Delimited group;
    if (!input.parse_group(Delimiter::Parenthesis, &group)) return false;
    return parse_type_param_bound(group.content, out) && group.content.expect_empty();
  }
  Cursor start = input.cursor();
  Bound bound;
  bool ok;
  if (input.peek(kLifetime)) {
    bound.kind = Bound::Kind::Lifetime;
    ok = input.parse_lifetime(&bound.lifetime);
  } else if (input.peek(kUse) && input.peek2(kLt)) {
    bound.kind = Bound::Kind::PreciseCapture;
    ok = parse_precise_capture(input);
  } else {
    ok = parse_trait_bound(input, bound);
  }
  if (!ok) return false;
  *out = push_bound(input, start, bound);
  return true;
}

bool parse_bounds(ParseStream& input, std::uint32_t* first) {
  *first = kNone;
  if (!peek_bound_start(input.cursor())) return true;
  return parse_bound_at_start(input, first) && parse_more_bounds(input, *first);
}

bool parse_return_type(ParseStream& input, std::uint32_t* out) {
  *out = kNone;
  if (!input.peek(kArrow)) return true;
  input.take_punct();
  input.take_punct();
  if (!input.enter()) return false;
  bool ok = parse_type_without_plus(input, out);
  input.leave();
  return ok;
}

bool parse_more_bounds(ParseStream& input, std::uint32_t last) {
  Tree& tree = input.tree();
  while (input.peek(kPlus)) {
    input.take_punct();
    if (!peek_bound_start(input.cursor())) break;  // a trailing `+`
    std::uint32_t bound;
    if (!parse_bound_at_start(input, &bound)) return false;
    tree.bounds[last].next = bound;
    last = bound;
  }
  return true;
}

bool parse_lifetime_bounds(ParseStream& input, std::uint32_t* first) {
  Tree& tree = input.tree();
  std::uint32_t last = kNone;
  *first = kNone;
  while (input.peek(kLifetime)) {
    std::uint32_t bound;
    if (!parse_bound_at_start(input, &bound)) return false;
    link(tree.bounds, bound, first, &last);
    if (!input.peek(kPlus)) break;
    input.take_punct();
  }
  return true;
}

bool parse_type(ParseStream& input, std::uint32_t* out) {
  return parse_type_with(input, true, out);
}

bool parse_type_without_plus(ParseStream& input, std::uint32_t* out) {
  return parse_type_with(input, false, out);
}

}  // namespace quenix::syntax
