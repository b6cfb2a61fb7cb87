// The driver, the fallback output, and the generated implementations for
// structs and enums with the helpers both share.
#include "quenix/expand.h"

#include "quenix/generics.h"
#include "quenix/quote.h"

namespace quenix::expand {
namespace {

using generics::Bound;
using generics::InferredBounds;
using syntax::GenericArgument;
using syntax::Tree;
using syntax::Type;
using wire::Tokens;

constexpr Span kCallSite = Span::call_site();

// ---------------------------------------------------------------------------
// The templates of the generated code.

const Template kCompileErrorPath("::core::compile_error!");

const Template kFallback(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #ident #ty_generics
    where
        #where_predicates
        for<'workaround> #ident #ty_generics: ::core::fmt::Debug,
    {}
)");

const Template kUnreachableFmt(R"(
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        ::core::unreachable!()
    }
)");

const Template kErrorImpl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #ident #ty_generics #where_clause {
        #items
    }
)");

const Template kDisplayImpl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::fmt::Display for #ident #ty_generics #where_clause {
        #items
    }
)");

const Template kFromImpl(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics ::core::convert::From<#from_type> for #ident #ty_generics #where_clause {
        #[allow(deprecated)]
        fn from(source: #from_type) -> Self {
            #constructor #initializer
        }
    }
)");

const Template kSourceMethod(R"(
    fn source(&self) -> ::core::option::Option<&(dyn std::error::Error + 'static)> {
        use quenix::__private::AsDynError as _;
        #body
    }
)");

const Template kProvideMethod(R"(
    fn provide<'_request>(&'_request self, request: &mut std::error::Request<'_request>) {
        #body
    }
)");

const Template kMatchSelf(R"(
    #[allow(deprecated)]
    match self {
        #arms
    }
)");

const Template kUseAsDisplay("use quenix::__private::AsDisplay as _;");
const Template kSome("::core::option::Option::Some(#value)");
const Template kSource("source");
const Template kAsRef(".as_ref()?");
const Template kAsDynError(".as_dyn_error()");
const Template kDeref("*");

// From conversions.
const Template kFromInitializer("{ #member: #source_value, #backtrace_init }");
const Template kCaptureOptionalBacktrace(
    "#member: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),");
const Template kCaptureBacktrace(
    "#member: ::core::convert::From::from(std::backtrace::Backtrace::capture()),");

// Sources and transparent forwarding.
const Template kTransparentSource("std::error::Error::source(self.#member.as_dyn_error())");
const Template kSourceAccess("self.#member #as_ref .as_dyn_error()");
const Template kTransparentSourceOfBinding("std::error::Error::source(transparent.as_dyn_error())");
const Template kTransparentSourceArm("#path {#member: transparent} => #forward,");
const Template kSourceArm(
    "#path {#member: source, ..} => ::core::option::Option::Some(source #as_ref #call),");
const Template kNoSourceArm("#path {..} => ::core::option::Option::None,");

// Backtraces.
const Template kProvideOptionalBacktraceOfField(R"(
    if let ::core::option::Option::Some(backtrace) = &self.#member {
        request.provide_ref::<std::backtrace::Backtrace>(backtrace);
    }
)");
const Template kProvideBacktraceOfField(
    "request.provide_ref::<std::backtrace::Backtrace>(&self.#member);");
const Template kProvideOptionalBacktrace(R"(
    if let ::core::option::Option::Some(backtrace) = backtrace {
        request.provide_ref::<std::backtrace::Backtrace>(backtrace);
    }
)");
const Template kProvideBacktrace("request.provide_ref::<std::backtrace::Backtrace>(backtrace);");
const Template kSourceProvidesOptional(R"(
    if let ::core::option::Option::Some(source) = #source {
        source.quenix_provide(#request);
    }
)");
const Template kSourceProvides("#source.quenix_provide(#request);");
const Template kSourceFieldProvides("self.#member");
const Template kSourceFieldRefProvides("&self.#member");
const Template kStructProvide(
    "use quenix::__private::QuenixProvide as _; #source_provide #self_provide");
const Template kBacktraceAndSourceArm(R"(
    #path {
        #backtrace_member: backtrace,
        #source_member: source,
        ..
    } => {
        use quenix::__private::QuenixProvide as _;
        #source_provide
        #self_provide
    }
)");
const Template kSourceIsBacktraceArm(R"(
    #path {#backtrace_member: source, ..} => {
        use quenix::__private::QuenixProvide as _;
        #source_provide
    }
)");
const Template kBacktraceArm("#path {#backtrace_member: backtrace, ..} => { #self_provide }");
const Template kNoBacktraceArm("#path {..} => {}");

// Display.
const Template kStructFmt(R"(
    #[allow(clippy::used_underscore_binding)]
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #body
    }
)");
const Template kTransparentFmtOfField("::core::fmt::Display::fmt(&self.#member, __formatter)");
const Template kStructDisplayBody(R"(
    #use_as_display
    #[allow(unused_variables, deprecated)]
    let Self #fields_pat = self;
    #display
)");
const Template kEnumFmt(R"(
    fn fmt(&self, __formatter: &mut ::core::fmt::Formatter) -> ::core::fmt::Result {
        #use_as_display
        #[allow(unused_variables, deprecated, clippy::used_underscore_binding)]
        match #void_deref self {
            #arms
        }
    }
)");
const Template kTransparentFmtOfBinding("::core::fmt::Display::fmt(#binding, __formatter)");
const Template kDisplayArm("#path #fields_pat => #body,");
const Template kVariantPath("#enum_ident::#variant_ident");

// ---------------------------------------------------------------------------
// Helpers shared by structs and enums.

// What generation works with: the tree the model borrows from, and the
// arena the generated pieces live in.
struct Gen {
  const Tree& tree;
  Arena& arena;

  Tokens empty() const { return Tokens(arena); }
  Tokens quote(Span span, const Template& tmpl, std::initializer_list<Hole> holes = {}) const {
    return ::quenix::quote(arena, span, tmpl, holes);
  }
  Range range(const Type& ty) const { return tree.range(ty.tokens); }
};

const Type* type_parameter_of_option(const Gen& gen, const Type& ty) {
  if (ty.kind != syntax::TypeKind::Path) return nullptr;
  const Tree& tree = gen.tree;
  const syntax::Segment& last = tree.last_segment(tree.paths[ty.path]);
  if (!tree.token(last.ident).is_ident("Option")) return nullptr;
  if (last.arguments != syntax::ArgumentsKind::AngleBracketed || last.argument_count != 1) {
    return nullptr;
  }
  const GenericArgument& only = tree.arguments[last.first_argument];
  if (only.kind != GenericArgument::Kind::Type) return nullptr;
  return &tree.types[only.type];
}

bool type_is_option(const Gen& gen, const Type& ty) {
  return type_parameter_of_option(gen, ty) != nullptr;
}

// The `E` of `Option<E>`, else the type itself.
Range unoptional_type(const Gen& gen, const Type& ty) {
  const Type* inner = type_parameter_of_option(gen, ty);
  return gen.range(inner ? *inner : ty);
}

// `{}`, `{ a, b }` or `(_0, _1)`.
Tokens fields_pat(const Gen& gen, const ast::Fields& fields) {
  Tokens out = gen.empty();
  bool named = fields.empty() || ast::is_named(fields[0].member);
  out.open(named ? Delimiter::Brace : Delimiter::Parenthesis, kCallSite);
  for (const ast::Field& field : fields) {
    if (&field != fields.begin()) out.punct(',', Spacing::Alone, kCallSite);
    if (ast::is_named(field.member) != named) {
      throw InternalError{"a field list mixes named and tuple fields"};
    }
    out.token(ast::member_binding(gen.arena, field.member));
  }
  out.close();
  return out;
}

Tokens use_as_display(const Gen& gen, bool needed) {
  return needed ? gen.quote(kCallSite, kUseAsDisplay) : gen.empty();
}

// `{ member: source, backtrace: …, }` for a From conversion.
Tokens from_initializer(const Gen& gen, const ast::Field& from_field,
                        const ast::Field* backtrace_field) {
  Tokens source = gen.quote(kCallSite, kSource);
  Tokens source_value = type_is_option(gen, *from_field.ty)
                            ? gen.quote(kCallSite, kSome, {{"value", source}})
                            : std::move(source);
  Tokens backtrace_init = gen.empty();
  if (backtrace_field) {
    const Template& capture = type_is_option(gen, *backtrace_field->ty)
                                  ? kCaptureOptionalBacktrace
                                  : kCaptureBacktrace;
    backtrace_init = gen.quote(kCallSite, capture, {{"member", backtrace_field->member}});
  }
  return gen.quote(kCallSite, kFromInitializer,
                   {{"member", from_field.member},
                    {"source_value", source_value},
                    {"backtrace_init", backtrace_init}});
}

// The item's name and generics pieces, encoded once for all its impls:
//   impl_generics: `<'a, T: Clone>`: lifetimes first, then type and const
//     parameters, each with attributes and bounds, defaults dropped;
//   ty_generics: `<'a, T>`: the same as arguments;
//   where_clause: the where clause as written, or nothing.
// Each is empty when there is nothing to print.
struct Header {
  Header(const Gen& gen, const syntax::Generics& of, const Token& item)
      : generics(of),
        ident(item),
        impl_generics(gen.arena),
        ty_generics(gen.arena),
        where_clause(gen.arena) {
    const Tree& tree = gen.tree;
    if (of.where_clause.predicate_count != 0) where_clause.range(tree.range(of.where_clause.tokens));
    if (of.param_count == 0) return;
    // Puncts of the pieces are Alone: other tokens follow them than in the
    // source. A separator takes the span of the comma the user wrote after
    // the parameter before it, if any.
    Span open = of.lt != kNone ? tree.token(of.lt).span : kCallSite;
    Span close = of.gt != kNone ? tree.token(of.gt).span : kCallSite;
    impl_generics.punct('<', Spacing::Alone, open);
    ty_generics.punct('<', Spacing::Alone, open);
    std::uint32_t written = 0;
    const syntax::GenericParam* previous = nullptr;
    for (int lifetimes = 1; lifetimes >= 0; --lifetimes) {
      for (std::uint32_t p = of.first_param; p != kNone; p = tree.params[p].next) {
        const syntax::GenericParam& param = tree.params[p];
        if ((param.kind == syntax::GenericParam::Kind::Lifetime) != (lifetimes == 1)) continue;
        if (written++ > 0) {
          Span comma = previous->comma != kNone ? tree.token(previous->comma).span : kCallSite;
          impl_generics.punct(',', Spacing::Alone, comma);
          ty_generics.punct(',', Spacing::Alone, comma);
        }
        impl_generics.range(tree.range(syntax::Extent{param.tokens.first, param.default_start}));
        if (param.kind == syntax::GenericParam::Kind::Lifetime) {
          ty_generics.token(tree.token(param.lifetime.apostrophe));
          ty_generics.token(tree.token(param.lifetime.ident));
        } else {
          ty_generics.token(tree.token(param.ident));
        }
        previous = &param;
      }
    }
    impl_generics.punct('>', Spacing::Alone, close);
    ty_generics.punct('>', Spacing::Alone, close);
  }

  const syntax::Generics& generics;
  const Token& ident;
  Tokens impl_generics;
  Tokens ty_generics;
  Tokens where_clause;
};

// `impl … std::error::Error for …` or `impl … ::core::fmt::Display for …`
// around `items`.
void trait_impl(Tokens& out, const Template& tmpl, const Header& header,
                const Tokens& where_clause, const Tokens& items) {
  quote(out, kCallSite, tmpl,
        {{"impl_generics", header.impl_generics},
         {"ident", header.ident},
         {"ty_generics", header.ty_generics},
         {"where_clause", where_clause},
         {"items", items}});
}

// The where clause of `generics` with the collected bounds.
Tokens augmented(const Gen& gen, const InferredBounds& bounds, const syntax::Generics& generics) {
  Tokens out = gen.empty();
  bounds.augment_where_clause(out, gen.tree, generics);
  return out;
}

void error_impl(const Gen& gen, Tokens& out, const Header& header, const InferredBounds& bounds,
                const Tokens& source_method, const Tokens& provide_method) {
  Tokens items = gen.empty();
  items.append(source_method);
  items.append(provide_method);
  trait_impl(out, kErrorImpl, header, augmented(gen, bounds, header.generics), items);
}

Tokens source_method(const Gen& gen, const Tokens& body) {
  return gen.quote(kCallSite, kSourceMethod, {{"body", body}});
}

Tokens provide_method(const Gen& gen, const Tokens& body) {
  return gen.quote(kCallSite, kProvideMethod, {{"body", body}});
}

Tokens match_self(const Gen& gen, const Tokens& arms) {
  return gen.quote(kCallSite, kMatchSelf, {{"arms", arms}});
}

void from_impl(const Gen& gen, Tokens& out, const Header& header, Range from_type,
               const Tokens& constructor, const Tokens& initializer) {
  quote(out, kCallSite, kFromImpl,
        {{"impl_generics", header.impl_generics},
         {"from_type", from_type},
         {"ident", header.ident},
         {"ty_generics", header.ty_generics},
         {"where_clause", header.where_clause},
         {"constructor", constructor},
         {"initializer", initializer}});
  (void)gen;
}

// `Self: Debug + Display` on the Error impl of an item with type parameters.
void insert_self_bounds(const Gen& gen, InferredBounds& bounds, const syntax::Generics& generics) {
  if (!generics.has_type_params(gen.tree)) return;
  bounds.insert_self(generics::bound_of(attr::Trait::Debug));
  bounds.insert_self(generics::bound_of(attr::Trait::Display));
}

// Display bounds for the (position, trait) pairs of one struct or variant
// (`display`'s, or the single pair (0, Display) of a transparent one), in
// order of position, then of trait.
void insert_display_bounds(const Gen& gen, InferredBounds& bounds, const attr::Display* display,
                           const ast::Fields& fields) {
  if (display == nullptr) {
    if (!fields.empty() && fields[0].contains_generic) {
      bounds.insert(gen.range(*fields[0].ty), generics::bound_of(attr::Trait::Display));
    }
    return;
  }
  if (display->field_traits == nullptr) return;
  for (std::uint32_t position = 0; position < display->field_count; ++position) {
    if (display->field_traits[position] == 0 || position >= fields.size) continue;
    const ast::Field& field = fields[position];
    if (!field.contains_generic) continue;
    for (std::uint32_t t = 0; t < attr::kTraitCount; ++t) {
      auto trait = static_cast<attr::Trait>(t);
      if (display->requires(position, trait)) {
        bounds.insert(gen.range(*field.ty), generics::bound_of(trait));
      }
    }
  }
}

// What a generic source or transparent field's type must be for the Error
// impl: `Error + 'static` for a source (the `E` of an `Option<E>`), `Error`
// for a transparent field, whose source is forwarded.
void insert_source_bound(const Gen& gen, InferredBounds& bounds, const ast::Field& field,
                         bool transparent) {
  if (!field.contains_generic) return;
  if (transparent) {
    bounds.insert(gen.range(*field.ty), Bound::kError);
  } else {
    bounds.insert(unoptional_type(gen, *field.ty), Bound::kStaticError);
  }
}

// `.as_ref()?` for an optional source, at the member's span.
Tokens as_ref_for(const Gen& gen, const ast::Field& source) {
  if (!type_is_option(gen, *source.ty)) return gen.empty();
  return gen.quote(ast::member_span(source.member), kAsRef);
}

// Asks `source` (the source field's value, or a reference to it) to provide,
// at the source member's span.
Tokens source_provide(const Gen& gen, const ast::Field& field, const Tokens& source) {
  const Template& tmpl = type_is_option(gen, *field.ty) ? kSourceProvidesOptional : kSourceProvides;
  return gen.quote(ast::member_span(field.member), tmpl,
                   {{"source", source}, {"request", make_ident("request", kCallSite)}});
}

Tokens backtrace_provide_by_binding(const Gen& gen, bool optional) {
  return gen.quote(kCallSite, optional ? kProvideOptionalBacktrace : kProvideBacktrace);
}

// ---------------------------------------------------------------------------
// Structs.

void impl_struct(const Gen& gen, const ast::Struct& input, Tokens& out) {
  Header header(gen, *input.generics, input.ident);
  InferredBounds error_bounds(gen.arena);
  const attr::Attrs& attrs = input.attrs;

  Tokens source = gen.empty();
  if (attrs.transparent) {
    const ast::Field& only = input.fields[0];
    insert_source_bound(gen, error_bounds, only, true);
    source = gen.quote(attrs.transparent.span, kTransparentSource, {{"member", only.member}});
  } else if (const ast::Field* field = input.source_field()) {
    insert_source_bound(gen, error_bounds, *field, false);
    Tokens access = gen.quote(field->source_span(gen.tree), kSourceAccess,
                              {{"member", field->member}, {"as_ref", as_ref_for(gen, *field)}});
    source = gen.quote(kCallSite, kSome, {{"value", access}});
  }

  Tokens provide = gen.empty();
  if (const ast::Field* backtrace = input.backtrace_field()) {
    Tokens backtrace_provide = gen.quote(kCallSite,
                                         type_is_option(gen, *backtrace->ty)
                                             ? kProvideOptionalBacktraceOfField
                                             : kProvideBacktraceOfField,
                                         {{"member", backtrace->member}});
    Tokens body = gen.empty();
    if (const ast::Field* source_field = input.source_field()) {
      Span span = ast::member_span(source_field->member);
      const Template& value = type_is_option(gen, *source_field->ty) ? kSourceFieldRefProvides
                                                                     : kSourceFieldProvides;
      Tokens provides = source_provide(gen, *source_field,
                                       gen.quote(span, value, {{"member", source_field->member}}));
      bool same = ast::same_member(source_field->member, backtrace->member);
      body = gen.quote(kCallSite, kStructProvide,
                       {{"source_provide", provides},
                        {"self_provide", same ? gen.empty() : std::move(backtrace_provide)}});
    } else {
      body = std::move(backtrace_provide);
    }
    provide = provide_method(gen, body);
  }

  Tokens display = gen.empty();
  if (attrs.transparent || attrs.display) {
    Tokens display_body = gen.empty();
    if (attrs.transparent) {
      display_body = gen.quote(kCallSite, kTransparentFmtOfField,
                               {{"member", input.fields[0].member}});
    } else {
      Tokens message = gen.empty();
      attr::render(message, attrs.display);
      display_body =
          gen.quote(kCallSite, kStructDisplayBody,
                    {{"use_as_display", use_as_display(gen, attrs.display.uses_display_adapter)},
                     {"fields_pat", fields_pat(gen, input.fields)},
                     {"display", message}});
    }
    InferredBounds display_bounds(gen.arena);
    insert_display_bounds(gen, display_bounds, attrs.transparent ? nullptr : &attrs.display,
                          input.fields);
    trait_impl(display, kDisplayImpl, header, augmented(gen, display_bounds, *input.generics),
               gen.quote(kCallSite, kStructFmt, {{"body", display_body}}));
  }

  Tokens from = gen.empty();
  if (const ast::Field* from_field = input.from_field()) {
    Tokens constructor = gen.empty();
    constructor.token(input.ident);
    from_impl(gen, from, header, unoptional_type(gen, *from_field->ty), constructor,
              from_initializer(gen, *from_field, input.distinct_backtrace_field()));
  }

  insert_self_bounds(gen, error_bounds, *input.generics);
  Tokens source_fn = source.empty() ? gen.empty() : source_method(gen, source);
  error_impl(gen, out, header, error_bounds, source_fn, provide);
  out.append(display);
  out.append(from);
}

// ---------------------------------------------------------------------------
// Enums.

// `Enum::Variant`, each identifier with its own span.
Tokens variant_path(const Gen& gen, const Token& enum_ident, const ast::Variant& variant) {
  return gen.quote(kCallSite, kVariantPath,
                   {{"enum_ident", enum_ident}, {"variant_ident", variant.ident}});
}

void source_arm(const Gen& gen, Tokens& arms, const Tokens& path, const ast::Variant& variant,
                InferredBounds& error_bounds) {
  if (variant.attrs.transparent) {
    const ast::Field& only = variant.fields[0];
    insert_source_bound(gen, error_bounds, only, true);
    Tokens forward = gen.quote(variant.attrs.transparent.span, kTransparentSourceOfBinding);
    quote(arms, kCallSite, kTransparentSourceArm,
          {{"path", path}, {"member", only.member}, {"forward", forward}});
    return;
  }
  if (const ast::Field* field = variant.source_field()) {
    insert_source_bound(gen, error_bounds, *field, false);
    Tokens call = gen.quote(field->source_span(gen.tree), kAsDynError);
    quote(arms, kCallSite, kSourceArm,
          {{"path", path},
           {"member", field->member},
           {"as_ref", as_ref_for(gen, *field)},
           {"call", call}});
    return;
  }
  quote(arms, kCallSite, kNoSourceArm, {{"path", path}});
}

void provide_arm(const Gen& gen, Tokens& arms, const Tokens& path, const ast::Variant& variant) {
  const ast::Field* backtrace = variant.backtrace_field();
  const ast::Field* source = variant.source_field();
  if (!backtrace) {
    quote(arms, kCallSite, kNoBacktraceArm, {{"path", path}});
    return;
  }
  Hole backtrace_member("backtrace_member", backtrace->member);
  Tokens source_binding = gen.quote(kCallSite, kSource);
  Tokens self_provide = backtrace_provide_by_binding(gen, type_is_option(gen, *backtrace->ty));
  if (source && !backtrace->attrs.backtrace) {
    quote(arms, kCallSite, kBacktraceAndSourceArm,
          {{"path", path},
           backtrace_member,
           {"source_member", source->member},
           {"source_provide", source_provide(gen, *source, source_binding)},
           {"self_provide", self_provide}});
    return;
  }
  if (source && ast::same_member(backtrace->member, source->member)) {
    quote(arms, kCallSite, kSourceIsBacktraceArm,
          {{"path", path},
           backtrace_member,
           {"source_provide", source_provide(gen, *source, source_binding)}});
    return;
  }
  quote(arms, kCallSite, kBacktraceArm,
        {{"path", path}, backtrace_member, {"self_provide", self_provide}});
}

void enum_display_impl(const Gen& gen, Tokens& out, const ast::Enum& input, const Header& header,
                       const Tokens* paths) {
  InferredBounds display_bounds(gen.arena);
  bool uses_adapter = false;
  Tokens arms = gen.empty();
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    const ast::Variant& variant = input.variants[v];
    const attr::Display& display = variant.attrs.display;
    Tokens body = gen.empty();
    if (display) {
      if (display.uses_display_adapter) uses_adapter = true;
      insert_display_bounds(gen, display_bounds, &display, variant.fields);
      attr::render(body, display);
    } else {
      // Validation guarantees a transparent variant here, with one field.
      insert_display_bounds(gen, display_bounds, nullptr, variant.fields);
      body = gen.quote(kCallSite, kTransparentFmtOfBinding,
                       {{"binding", ast::member_binding(gen.arena, variant.fields[0].member)}});
    }
    quote(arms, kCallSite, kDisplayArm,
          {{"path", paths[v]}, {"fields_pat", fields_pat(gen, variant.fields)}, {"body", body}});
  }
  Tokens void_deref = input.variant_count == 0 ? gen.quote(kCallSite, kDeref) : gen.empty();
  Tokens fmt = gen.quote(kCallSite, kEnumFmt,
                         {{"use_as_display", use_as_display(gen, uses_adapter)},
                          {"void_deref", void_deref},
                          {"arms", arms}});
  trait_impl(out, kDisplayImpl, header, augmented(gen, display_bounds, *input.generics), fmt);
}

void impl_enum(const Gen& gen, const ast::Enum& input, Tokens& out) {
  Header header(gen, *input.generics, input.ident);
  InferredBounds error_bounds(gen.arena);
  auto* paths = gen.arena.allocate_array<wire::Encoded>(input.variant_count);
  Array<Tokens*> unused(gen.arena);
  (void)unused;
  Tokens* path_tokens = static_cast<Tokens*>(
      gen.arena.allocate(sizeof(Tokens) * (input.variant_count + 1), alignof(Tokens)));
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    new (&path_tokens[v]) Tokens(variant_path(gen, input.ident, input.variants[v]));
    paths[v] = path_tokens[v].encoded();
  }

  Tokens source = gen.empty();
  if (input.has_source()) {
    Tokens arms = gen.empty();
    for (std::uint32_t v = 0; v < input.variant_count; ++v) {
      source_arm(gen, arms, path_tokens[v], input.variants[v], error_bounds);
    }
    source = source_method(gen, match_self(gen, arms));
  }

  Tokens provide = gen.empty();
  if (input.has_backtrace()) {
    Tokens arms = gen.empty();
    for (std::uint32_t v = 0; v < input.variant_count; ++v) {
      provide_arm(gen, arms, path_tokens[v], input.variants[v]);
    }
    provide = provide_method(gen, match_self(gen, arms));
  }

  Tokens display = gen.empty();
  if (input.has_display()) enum_display_impl(gen, display, input, header, path_tokens);

  Tokens from_impls = gen.empty();
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    const ast::Variant& variant = input.variants[v];
    if (const ast::Field* from_field = variant.from_field()) {
      from_impl(gen, from_impls, header, unoptional_type(gen, *from_field->ty), path_tokens[v],
                from_initializer(gen, *from_field, variant.distinct_backtrace_field()));
    }
  }

  insert_self_bounds(gen, error_bounds, *input.generics);
  error_impl(gen, out, header, error_bounds, source, provide);
  out.append(display);
  out.append(from_impls);
}

// ---------------------------------------------------------------------------
// The driver.

// The error's compile errors, then placeholder `Error` and `Display`
// implementations so the compiler adds no follow-on errors.
void fallback(const Gen& gen, const syntax::DeriveInput& input, const Error& error, Tokens& out) {
  const Tree& tree = gen.tree;
  const Token& ident = tree.token(input.ident);
  Header header(gen, input.generics, ident);
  Tokens where_predicates = gen.empty();
  const syntax::WhereClause& clause = input.generics.where_clause;
  for (std::uint32_t p = clause.first_predicate; p != kNone; p = tree.predicates[p].next) {
    where_predicates.range(tree.range(tree.predicates[p].tokens));
    where_predicates.punct(',', Spacing::Alone, kCallSite);
  }
  compile_error(out, error);
  quote(out, kCallSite, kFallback,
        {{"impl_generics", header.impl_generics},
         {"ty_generics", header.ty_generics},
         {"where_predicates", where_predicates},
         {"ident", ident}});
  trait_impl(out, kDisplayImpl, header, header.where_clause, gen.quote(kCallSite, kUnreachableFmt));
}

bool try_expand(syntax::Tree& tree, const syntax::DeriveInput& input, Tokens& out) {
  ast::Input model;
  if (!ast::Input::from_syn(tree, input, &model) || !model.validate(tree)) return false;
  Gen gen{tree, tree.call.arena};
  if (model.kind == ast::Input::Kind::Struct) {
    impl_struct(gen, model.struct_, out);
  } else {
    impl_enum(gen, model.enum_, out);
  }
  return true;
}

}  // namespace

void derive(syntax::Tree& tree, const syntax::DeriveInput& input, Tokens& out) {
  if (try_expand(tree, input, out)) return;
  fallback(Gen{tree, tree.call.arena}, input, tree.call.error, out);
}

void compile_error(Tokens& out, const Error& error) {
  quote(out, error.start, kCompileErrorPath);
  out.open(Delimiter::Brace, error.end);
  out.string_literal(error.message, error.end);
  out.close();
}

}  // namespace quenix::expand
