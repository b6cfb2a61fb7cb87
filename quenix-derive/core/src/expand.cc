// The driver, the fallback output, and the generated implementations for
// structs and enums with the helpers both share.
#include "quenix/expand.h"

#include "quenix/ast.h"
#include "quenix/generics.h"
#include "quenix/quote.h"

namespace quenix::expand {
namespace {

using generics::Bound;
using generics::InferredBounds;
using syntax::Tree;
using syntax::Type;
using wire::Tokens;

constexpr Span kCallSite = Span::call_site();

// ---------------------------------------------------------------------------
// The templates of the generated code.

const Template kCompileErrorPath("::core::compile_error!");

// A plain Debug bound on a concrete type that lacks Debug is itself an error in stable Rust. The
// otherwise unused lifetime makes the bound higher-ranked, which the compiler accepts, so a
// missing Debug adds no second error beside the one being reported.
const Template kFallback(R"(
    #[allow(unused_qualifications)]
    #[automatically_derived]
    impl #impl_generics std::error::Error for #ident #ty_generics
    where
        #where_predicates
        for<'workaround> #ident #ty_generics: ::core::fmt::Debug,
    {}
)");

// The body never runs, because the compile_error! emitted beside it stops the build; it only has
// to type-check.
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
// The `?` leaves the generated source method with None when the optional field is empty, so the
// surrounding Some is reached only with an error in hand.
const Template kAsRef(".as_ref()?");
const Template kAsDynError(".as_dyn_error()");
const Template kDeref("*");

// From conversions.
const Template kFromInitializer("{ #member: #source_value, #backtrace_init }");
const Template kCaptureOptionalBacktrace(
    "#member: ::core::option::Option::Some(std::backtrace::Backtrace::capture()),");
// From::from is the identity for a plain Backtrace and also serves a wrapper that converts from
// one, such as Arc<Backtrace>.
const Template kCaptureBacktrace(
    "#member: ::core::convert::From::from(std::backtrace::Backtrace::capture()),");

// Sources and transparent forwarding.
const Template kTransparentSource("std::error::Error::source(self.#member.as_dyn_error())");
const Template kSourceAccess("self.#member #as_ref .as_dyn_error()");
const Template kTransparentSourceOfBinding("std::error::Error::source(transparent.as_dyn_error())");
// Has no `..`, unlike the arms below, because a transparent variant has a single field and this
// pattern names it.
const Template kTransparentSourceArm("#path {#member: transparent} => #forward,");
const Template kSourceArm(
    "#path {#member: source, ..} => ::core::option::Option::Some(source #as_ref #call),");
// A braced pattern fits unit, tuple and named variants alike, and a tuple field can be named by
// its index, as in `{0: source, ..}`. One set of arm templates therefore covers each shape.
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
// The optional form is matched with `if let`, so it needs a borrow here; without it the pattern
// would move the value out of `self`. The plain form is a method call, which borrows by itself.
const Template kSourceFieldRefProvides("&self.#member");
// The source is asked first. A request keeps the first value provided for a type, so a backtrace
// deeper in the chain takes precedence over this struct's own.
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
// Hands over the same formatter, so width, precision and flags given for the outer error reach the
// inner one.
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
// Helpers shared by structs and enums. Each writer appends its tokens to
// `out`; the big templates are written hole by hole, so that no piece of the
// output is copied on its way there.

// What generation works with: the tree the model borrows from, and the
// output its tokens go to.
struct Gen {
  const Tree& tree;
  wire::Output& output;

  Range range(const Type& ty) const { return tree.range(ty.tokens); }
};

// `{}`, `{ a, b }` or `(_0, _1)`.
void write_fields_pat(const Gen& gen, Tokens& out, const ast::Fields& fields) {
  // An empty list counts as named because `{}` also matches a unit or an empty tuple shape.
  bool named = fields.empty() || ast::is_named(fields[0].member);
  out.open(named ? Delimiter::Brace : Delimiter::Parenthesis, kCallSite);
  for (const ast::Field& field : fields) {
    if (&field != fields.begin()) out.punct(',', Spacing::Alone, kCallSite);
    // The first field decides the delimiter for the whole pattern, so a mixed list could not be
    // written correctly; it is an internal error and not one of the user's.
    if (ast::is_named(field.member) != named) {
      throw InternalError{"a field list mixes named and tuple fields"};
    }
    // Tuple fields are bound as `_0`, `_1` and so on, the same names that format arguments such as
    // `.0` are rewritten to. The two must agree, or the message's arguments would not resolve.
    out.token(ast::member_binding(gen.output.arena(), field.member));
  }
  out.close();
}

void write_use_as_display(Tokens& out, bool needed) {
  if (needed) quote(out, kCallSite, kUseAsDisplay);
}

// `{ member: source, backtrace: …, }` for a From conversion.
void write_from_initializer(const Gen& gen, Tokens& out, const ast::Field& from_field,
                            const ast::Field* backtrace_field) {
  // The braced form serves tuple shapes too, with the index as the member: `{ 0: source, }`. A
  // named Option field with a plain backtrace beside it gives `{ source: Some(source), backtrace:
  // From::from(Backtrace::capture()), }`, with the full paths spelled out.
  Quote init(out, kCallSite, kFromInitializer);
  init.at("member");
  out.token(from_field.member);
  init.at("source_value");
  // The parameter has the type inside the Option, as write_from_impl unwraps it, so the value has
  // to be wrapped again here.
  if (ast::type_is_option(gen.tree, *from_field.ty)) {
    Quote some(out, kCallSite, kSome);
    some.at("value");
    quote(out, kCallSite, kSource);
    some.end();
  } else {
    quote(out, kCallSite, kSource);
  }
  init.at("backtrace_init");
  if (backtrace_field) {
    const Template& capture = ast::type_is_option(gen.tree, *backtrace_field->ty)
                                  ? kCaptureOptionalBacktrace
                                  : kCaptureBacktrace;
    quote(out, kCallSite, capture, {{"member", backtrace_field->member}});
  }
  init.end();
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
        impl_generics(gen.output),
        ty_generics(gen.output),
        where_clause(gen.output) {
    const Tree& tree = gen.tree;
    // Comes before the early return because an item without parameters can still have a where
    // clause.
    generics::write_where_clause(where_clause, tree, of.where_clause);
    if (of.param_count == 0) return;
    // Puncts of the pieces are Alone: other tokens follow them than in the
    // source. A separator takes the span of the comma the user wrote after
    // the parameter before it, if any.
    Span open = of.lt != kNone ? tree.token(of.lt).span : kCallSite;
    Span close = of.gt != kNone ? tree.token(of.gt).span : kCallSite;
    impl_generics.punct('<', Spacing::Alone, open);
    ty_generics.punct('<', Spacing::Alone, open);
    const syntax::GenericParam* previous = nullptr;
    // Two passes over the linked list, lifetimes first and then types and consts. `previous`
    // carries over between them, so the comma between the last lifetime and the first type is
    // written as well.
    for (int lifetimes = 1; lifetimes >= 0; --lifetimes) {
      for (std::uint32_t p = of.first_param; p != kNone; p = tree.params[p].next) {
        const syntax::GenericParam& param = tree.params[p];
        if ((param.kind == syntax::GenericParam::Kind::Lifetime) != (lifetimes == 1)) continue;
        if (previous != nullptr) {
          Span comma = previous->comma != kNone ? tree.token(previous->comma).span : kCallSite;
          impl_generics.punct(',', Spacing::Alone, comma);
          ty_generics.punct(',', Spacing::Alone, comma);
        }
        // Stops where the default begins, since an impl may not repeat it: `T: Clone = u8`
        // contributes `T: Clone` here and just `T` to ty_generics.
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

// The impl header's pieces that every impl of the item shares:
// `impl<…> Trait for Ident<…>`, up to the where clause.
void write_impl_header(Quote& impl, Tokens& out, const Header& header) {
  // Values go straight to `out`, so holes must be filled in the order in which they stand in the
  // template. This covers the first three holes of the Error, Display and fallback templates; the
  // From template has its type between them and is filled separately.
  impl.at("impl_generics");
  out.append(header.impl_generics);
  impl.at("ident");
  out.token(header.ident);
  impl.at("ty_generics");
  out.append(header.ty_generics);
}

// `impl … std::error::Error for … where … {` or the same for
// `::core::fmt::Display`, up to the items, which the caller writes before
// impl.end().
void open_trait_impl(const Gen& gen, Quote& impl, Tokens& out, const Header& header,
                     const InferredBounds& bounds) {
  write_impl_header(impl, out, header);
  impl.at("where_clause");
  // Adds the inferred bounds to the user's own clause. They have to be complete by now, because
  // the where clause is written ahead of the items.
  bounds.augment_where_clause(out, gen.tree, header.generics);
  impl.at("items");
}

// `impl … ::core::convert::From<…> for … { fn from(source: …) -> Self { … } }`
// building the struct or variant that `constructor` names.
void write_from_impl(const Gen& gen, Tokens& out, const Header& header,
                     const ast::Field& from_field, const ast::Field* backtrace_field,
                     wire::Encoded constructor) {
  // For a field of type Option<E> the conversion is from E, matching the Some that the initializer
  // puts around it.
  Range from_type = gen.range(ast::unoptional(gen.tree, *from_field.ty));
  Quote impl(out, kCallSite, kFromImpl);
  impl.at("impl_generics");
  out.append(header.impl_generics);
  impl.at("from_type");
  out.range(from_type);
  impl.at("ident");
  out.token(header.ident);
  impl.at("ty_generics");
  out.append(header.ty_generics);
  impl.at("where_clause");
  // Uses the where clause as written: building the value calls nothing on the field types, so no
  // inferred bounds are needed.
  out.append(header.where_clause);
  impl.at("from_type");
  out.range(from_type);
  impl.at("constructor");
  out.append(constructor);
  impl.at("initializer");
  write_from_initializer(gen, out, from_field, backtrace_field);
  impl.end();
}

// `Self: Debug + Display` on the Error impl of an item with type parameters.
void insert_self_bounds(const Gen& gen, InferredBounds& bounds, const syntax::Generics& generics) {
  // Error has Debug and Display as supertraits. With type parameters those impls may hold only
  // under bounds of their own, so the Error impl has to require them; without type parameters the
  // compiler can check them directly.
  if (!generics.has_type_params(gen.tree)) return;
  bounds.insert_self(generics::bound_of(attr::Trait::Debug));
  bounds.insert_self(generics::bound_of(attr::Trait::Display));
}

// Display bounds for the (position, trait) pairs of one struct or variant
// (`display`'s, or the single pair (0, Display) of a transparent one), in
// order of position, then of trait.
void insert_display_bounds(const Gen& gen, InferredBounds& bounds, const attr::Display* display,
                           const ast::Fields& fields) {
  // A null display stands for a transparent item, whose first field is forwarded to and so needs
  // Display itself.
  if (display == nullptr) {
    if (!fields.empty() && fields[0].contains_generic) {
      bounds.insert(gen.range(*fields[0].ty), generics::bound_of(attr::Trait::Display));
    }
    return;
  }
  if (display->field_traits == nullptr) return;
  for (std::uint32_t position = 0; position < display->field_count; ++position) {
    // A zero entry means that no trait is recorded for that position. The second test keeps a
    // recorded position beyond the field list from being used as an index.
    if (display->field_traits[position] == 0 || position >= fields.size) continue;
    const ast::Field& field = fields[position];
    // A type without the item's parameters needs no bound; the compiler checks it where the
    // generated code uses it. If fields 0 and 1 are `T` and `u32` and both are marked for Debug,
    // only `T: Debug` is added.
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
    // `'static` follows from the return type of the source method. The Option is removed because
    // write_as_ref unwraps the value in the same way.
    bounds.insert(gen.range(ast::unoptional(gen.tree, *field.ty)), Bound::kStaticError);
  }
}

// The source bounds of one struct or variant, as its source method or arm
// needs them.
void insert_source_bounds(const Gen& gen, InferredBounds& bounds, const attr::Attrs& attrs,
                          const ast::Fields& fields) {
  if (attrs.transparent) {
    // Relies on a transparent item having a field, so the model must be validated before
    // generation starts.
    insert_source_bound(gen, bounds, fields[0], true);
  } else if (const ast::Field* field = fields.source_field()) {
    insert_source_bound(gen, bounds, *field, false);
  }
}

// `.as_ref()?` for an optional source, at the member's span.
void write_as_ref(const Gen& gen, Tokens& out, const ast::Field& source) {
  if (ast::type_is_option(gen.tree, *source.ty))
    quote(out, ast::member_span(source.member), kAsRef);
}

// Asks the source field to provide, at the source member's span: by the
// match arm's binding `source`, or else through `self`.
void write_source_provide(const Gen& gen, Tokens& out, const ast::Field& field, bool of_binding) {
  Span span = ast::member_span(field.member);
  bool optional = ast::type_is_option(gen.tree, *field.ty);
  // The call carries the member's span, so a field type that cannot provide is reported at the
  // field itself.
  Quote provide(out, span, optional ? kSourceProvidesOptional : kSourceProvides);
  provide.at("source");
  if (of_binding) {
    // Keeps the call-site span, unlike the template around it, so that the name resolves to the
    // `source` that the arm's pattern binds with that same span.
    quote(out, kCallSite, kSource);
  } else {
    quote(out, span, optional ? kSourceFieldRefProvides : kSourceFieldProvides,
          {{"member", field.member}});
  }
  provide.at("request");
  // Must resolve to the parameter that the provide method declares at the call site, and so takes
  // that span and not the member's.
  out.ident("request", false, kCallSite);
  provide.end();
}

void write_backtrace_provide_of_binding(const Gen& gen, Tokens& out, const ast::Field& backtrace) {
  quote(
      out, kCallSite,
      ast::type_is_option(gen.tree, *backtrace.ty) ? kProvideOptionalBacktrace : kProvideBacktrace);
}

// ---------------------------------------------------------------------------
// Structs.

void impl_struct(const Gen& gen, const ast::Struct& input, Tokens& out) {
  // Writes the Error impl, then Display if the item has a message or is transparent, then From if
  // a field asks for it. The header pieces are encoded once and appended to each.
  Header header(gen, *input.generics, input.ident);
  const attr::Attrs& attrs = input.attrs;

  InferredBounds error_bounds(gen.output.arena());
  insert_source_bounds(gen, error_bounds, attrs, input.fields);
  insert_self_bounds(gen, error_bounds, *input.generics);
  Quote error_impl(out, kCallSite, kErrorImpl);
  open_trait_impl(gen, error_impl, out, header, error_bounds);
  if (attrs.transparent) {
    Quote method(out, kCallSite, kSourceMethod);
    method.at("body");
    // Forwards to the inner error's own source, so the inner error does not show up as an extra
    // link in the chain.
    quote(out, attrs.transparent.span, kTransparentSource, {{"member", input.fields[0].member}});
    method.end();
  } else if (const ast::Field* field = input.source_field()) {
    Quote method(out, kCallSite, kSourceMethod);
    method.at("body");
    Quote some(out, kCallSite, kSome);
    some.at("value");
    // For a field `cause` of type Option<E> the whole body becomes
    // `Some(self.cause.as_ref()?.as_dyn_error())`; without the Option the `.as_ref()?` is absent.
    // The field's source span goes on the access so that type errors point there.
    Quote access(out, field->source_span(gen.tree), kSourceAccess);
    access.at("member");
    out.token(field->member);
    access.at("as_ref");
    write_as_ref(gen, out, *field);
    access.end();
    some.end();
    method.end();
  }
  if (const ast::Field* backtrace = input.backtrace_field()) {
    Quote method(out, kCallSite, kProvideMethod);
    method.at("body");
    const Template& of_field = ast::type_is_option(gen.tree, *backtrace->ty)
                                   ? kProvideOptionalBacktraceOfField
                                   : kProvideBacktraceOfField;
    if (const ast::Field* source = input.source_field()) {
      Quote body(out, kCallSite, kStructProvide);
      body.at("source_provide");
      write_source_provide(gen, out, *source, false);
      body.at("self_provide");
      // When one field is both source and backtrace, it is an error that provides the backtrace
      // and not a Backtrace, so handing it out as one would not compile.
      if (!ast::same_member(source->member, backtrace->member)) {
        quote(out, kCallSite, of_field, {{"member", backtrace->member}});
      }
      body.end();
    } else {
      quote(out, kCallSite, of_field, {{"member", backtrace->member}});
    }
    method.end();
  }
  error_impl.end();

  // With neither, no Display impl is written and the user supplies one; the Error impl above
  // requires it.
  if (attrs.transparent || attrs.display) {
    InferredBounds display_bounds(gen.output.arena());
    insert_display_bounds(gen, display_bounds, attrs.transparent ? nullptr : &attrs.display,
                          input.fields);
    Quote display_impl(out, kCallSite, kDisplayImpl);
    open_trait_impl(gen, display_impl, out, header, display_bounds);
    Quote fmt(out, kCallSite, kStructFmt);
    fmt.at("body");
    if (attrs.transparent) {
      quote(out, kCallSite, kTransparentFmtOfField, {{"member", input.fields[0].member}});
    } else {
      Quote body(out, kCallSite, kStructDisplayBody);
      body.at("use_as_display");
      write_use_as_display(out, attrs.display.uses_display_adapter);
      body.at("fields_pat");
      write_fields_pat(gen, out, input.fields);
      body.at("display");
      attr::render(out, attrs.display);
      body.end();
    }
    fmt.end();
    display_impl.end();
  }

  if (const ast::Field* from_field = input.from_field()) {
    Tokens constructor(gen.output);
    constructor.token(input.ident);
    // Asks for the distinct backtrace field because an initializer may name a member only once,
    // and the source member is already set.
    write_from_impl(gen, out, header, *from_field, input.distinct_backtrace_field(),
                    constructor.encoded());
  }
}

// ---------------------------------------------------------------------------
// Enums.

void write_source_arm(const Gen& gen, Tokens& out, wire::Encoded path,
                      const ast::Variant& variant) {
  // Each variant gets exactly one arm, so the generated match is exhaustive without a wildcard. A
  // transparent variant forwards to its field's source, one with a source field returns that
  // field, and another returns None.
  if (variant.attrs.transparent) {
    Quote arm(out, kCallSite, kTransparentSourceArm);
    arm.at("path");
    out.append(path);
    arm.at("member");
    out.token(variant.fields[0].member);
    arm.at("forward");
    quote(out, variant.attrs.transparent.span, kTransparentSourceOfBinding);
    arm.end();
  } else if (const ast::Field* field = variant.source_field()) {
    Quote arm(out, kCallSite, kSourceArm);
    arm.at("path");
    out.append(path);
    arm.at("member");
    out.token(field->member);
    arm.at("as_ref");
    write_as_ref(gen, out, *field);
    arm.at("call");
    quote(out, field->source_span(gen.tree), kAsDynError);
    arm.end();
  } else {
    quote(out, kCallSite, kNoSourceArm, {{"path", path}});
  }
}

void write_provide_arm(const Gen& gen, Tokens& out, wire::Encoded path,
                       const ast::Variant& variant) {
  const ast::Field* backtrace = variant.backtrace_field();
  const ast::Field* source = variant.source_field();
  if (!backtrace) {
    quote(out, kCallSite, kNoBacktraceArm, {{"path", path}});
    return;
  }
  // Chooses the arm. A source beside a backtrace field without its own marker gives both bindings.
  // A marked backtrace field that is the source itself is bound once, as `source`. A marked field
  // other than the source is provided alone, and the source is not asked.
  bool both = source && !backtrace->attrs.backtrace;
  bool source_is_backtrace = !both && source && ast::same_member(backtrace->member, source->member);
  Quote arm(out, kCallSite,
            both                  ? kBacktraceAndSourceArm
            : source_is_backtrace ? kSourceIsBacktraceArm
                                  : kBacktraceArm);
  arm.at("path");
  out.append(path);
  arm.at("backtrace_member");
  out.token(backtrace->member);
  if (both) {
    arm.at("source_member");
    out.token(source->member);
  }
  // The source provides ahead of the variant's own backtrace, as in the struct case, so the deeper
  // one is found first.
  if (both || source_is_backtrace) {
    arm.at("source_provide");
    write_source_provide(gen, out, *source, true);
  }
  if (!source_is_backtrace) {
    arm.at("self_provide");
    write_backtrace_provide_of_binding(gen, out, *backtrace);
  }
  arm.end();
}

void write_enum_display_impl(const Gen& gen, Tokens& out, const ast::Enum& input,
                             const Header& header, const wire::Encoded* paths) {
  // A first pass over the variants gathers bounds and the adapter flag, because the where clause
  // and the `use` line are written ahead of the arms.
  InferredBounds display_bounds(gen.output.arena());
  bool uses_adapter = false;
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    const ast::Variant& variant = input.variants[v];
    const attr::Display& display = variant.attrs.display;
    if (display && display.uses_display_adapter) uses_adapter = true;
    // Validation guarantees a transparent variant where there is no display,
    // with one field.
    insert_display_bounds(gen, display_bounds, display ? &display : nullptr, variant.fields);
  }
  Quote display_impl(out, kCallSite, kDisplayImpl);
  open_trait_impl(gen, display_impl, out, header, display_bounds);
  Quote fmt(out, kCallSite, kEnumFmt);
  fmt.at("use_as_display");
  write_use_as_display(out, uses_adapter);
  fmt.at("void_deref");
  // A reference counts as inhabited even when its enum has no variants, so `match self {}` is
  // rejected. Dereferencing matches on the empty type itself, for which no arms are needed.
  if (input.variant_count == 0) quote(out, kCallSite, kDeref);
  fmt.at("arms");
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    const ast::Variant& variant = input.variants[v];
    Quote arm(out, kCallSite, kDisplayArm);
    arm.at("path");
    out.append(paths[v]);
    arm.at("fields_pat");
    write_fields_pat(gen, out, variant.fields);
    arm.at("body");
    if (variant.attrs.display) {
      attr::render(out, variant.attrs.display);
    } else {
      // Uses the name that write_fields_pat has just bound for the field: its own name, or `_0`
      // for a tuple variant.
      Token binding = ast::member_binding(gen.output.arena(), variant.fields[0].member);
      quote(out, kCallSite, kTransparentFmtOfBinding, {{"binding", binding}});
    }
    arm.end();
  }
  fmt.end();
  display_impl.end();
}

void impl_enum(const Gen& gen, const ast::Enum& input, Tokens& out) {
  Header header(gen, *input.generics, input.ident);
  // `Enum::Variant` for each variant, each identifier with its own span:
  // one piece, written where a variant is named.
  Tokens path_bytes(gen.output);
  auto* paths = gen.output.arena().allocate_array<wire::Encoded>(input.variant_count);
  std::size_t* ends = gen.output.arena().allocate_array<std::size_t>(input.variant_count);
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    quote(path_bytes, kCallSite, kVariantPath,
          {{"enum_ident", input.ident}, {"variant_ident", input.variants[v].ident}});
    ends[v] = path_bytes.bytes().size();
  }
  // The views are cut only after the last path is written, because the bytes may move while the
  // buffer grows. Had two paths taken 10 and 12 bytes, `ends` would be 10 and 22, and the second
  // view would start at 10 with length 12. Nothing may be appended to path_bytes after this.
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    std::size_t begin = v == 0 ? 0 : ends[v - 1];
    paths[v] = wire::Encoded{path_bytes.bytes().substr(begin, ends[v] - begin)};
  }

  InferredBounds error_bounds(gen.output.arena());
  // One Error impl covers the whole enum, so it needs the source bounds of all variants together.
  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    insert_source_bounds(gen, error_bounds, input.variants[v].attrs, input.variants[v].fields);
  }
  insert_self_bounds(gen, error_bounds, *input.generics);
  Quote error_impl(out, kCallSite, kErrorImpl);
  open_trait_impl(gen, error_impl, out, header, error_bounds);
  // Without this method the trait's default applies, which returns None.
  if (input.has_source()) {
    Quote method(out, kCallSite, kSourceMethod);
    method.at("body");
    Quote match(out, kCallSite, kMatchSelf);
    match.at("arms");
    for (std::uint32_t v = 0; v < input.variant_count; ++v) {
      write_source_arm(gen, out, paths[v], input.variants[v]);
    }
    match.end();
    method.end();
  }
  if (input.has_backtrace()) {
    Quote method(out, kCallSite, kProvideMethod);
    method.at("body");
    Quote match(out, kCallSite, kMatchSelf);
    match.at("arms");
    for (std::uint32_t v = 0; v < input.variant_count; ++v) {
      write_provide_arm(gen, out, paths[v], input.variants[v]);
    }
    match.end();
    method.end();
  }
  error_impl.end();

  if (input.has_display()) write_enum_display_impl(gen, out, input, header, paths);

  for (std::uint32_t v = 0; v < input.variant_count; ++v) {
    const ast::Variant& variant = input.variants[v];
    if (const ast::Field* from_field = variant.from_field()) {
      // Each variant with a from field gets its own impl, with the variant's path as the
      // constructor. Two variants converting from the same type would give conflicting impls.
      write_from_impl(gen, out, header, *from_field, variant.distinct_backtrace_field(), paths[v]);
    }
  }
}

// ---------------------------------------------------------------------------
// The driver.

// The error's compile errors, then placeholder `Error` and `Display`
// implementations so the compiler adds no follow-on errors.
void fallback(const Gen& gen, const syntax::DeriveInput& input, const Error& error, Tokens& out) {
  const Tree& tree = gen.tree;
  const Token& ident = tree.token(input.ident);
  Header header(gen, input.generics, ident);
  compile_error(out, error);
  Quote error_impl(out, kCallSite, kFallback);
  write_impl_header(error_impl, out, header);
  error_impl.at("where_predicates");
  const syntax::WhereClause& clause = input.generics.where_clause;
  // Predicates are copied one by one, each with a comma after it, because the template supplies
  // its own `where` and adds the Debug predicate last.
  for (std::uint32_t p = 0; p < clause.predicate_count; ++p) {
    out.range(tree.range(tree.predicates[clause.first_predicate + p].tokens));
    out.punct(',', Spacing::Alone, kCallSite);
  }
  error_impl.at("ident");
  out.token(ident);
  error_impl.at("ty_generics");
  out.append(header.ty_generics);
  error_impl.end();
  Quote display_impl(out, kCallSite, kDisplayImpl);
  write_impl_header(display_impl, out, header);
  display_impl.at("where_clause");
  out.append(header.where_clause);
  display_impl.at("items");
  quote(out, kCallSite, kUnreachableFmt);
  display_impl.end();
}

bool try_expand(syntax::Tree& tree, const syntax::DeriveInput& input, Tokens& out) {
  ast::Input model;
  // Nothing is written to `out` before reading and validation have both succeeded, so a false
  // return leaves it untouched for the fallback.
  if (!ast::Input::from_syn(tree, input, &model) || !model.validate(tree)) return false;
  Gen gen{tree, out.output()};
  if (model.kind == ast::Input::Kind::Struct) {
    impl_struct(gen, model.struct_, out);
  } else {
    impl_enum(gen, model.enum_, out);
  }
  return true;
}

}  // namespace

// The failed step has left its error in the call, and the fallback turns it into output. Either
// way the item ends up with an Error impl.
void derive(syntax::Tree& tree, const syntax::DeriveInput& input, Tokens& out) {
  if (try_expand(tree, input, out)) return;
  fallback(Gen{tree, out.output()}, input, tree.call.error, out);
}

void compile_error(Tokens& out, const Error& error) {
  // The macro path takes the error's start span and the braces its end span, so the compiler marks
  // the stretch from one to the other. Braces also let the call stand as an item without a
  // semicolon.
  quote(out, error.start, kCompileErrorPath);
  out.open(Delimiter::Brace, error.end);
  out.string_literal(error.message, error.end);
  out.close();
}

}  // namespace quenix::expand
