// Error types of every shape the derive must read: real-world error types and
// the corners of Rust's grammar for structs and enums. Every item compiles
// with `#[derive(Debug)]` alone as well; the C++ tests parse each one (an
// item starts with its `#[derive(...)]`, so doc comments go after it, and
// everything before the first derive is support code). `../shapes.rs` compiles
// them all with the real derive.

use std::fmt::Debug;
use std::marker::PhantomData;

use quenix::Error;

macro_rules! byte {
    () => {
        u8
    };
}
pub(crate) use byte;

pub trait Visit<'a>: Debug {}

pub trait Family<'a> {
    type Member<U>: Debug;
}

pub trait Konst<A, B> {
    const X: isize;
}

pub struct Wrapper;

impl<A, B> Konst<A, B> for Wrapper {
    const X: isize = 41;
}

pub struct Holder<A, B>(PhantomData<(A, B)>);

impl<A, B> Holder<A, B> {
    pub const X: isize = 40;
}

// Types that reach the derive through a macro: `$t` arrives in an invisible
// group, `$vis` too (empty when nothing was written).
macro_rules! wrap_error {
    ($vis:vis $name:ident, $t:ty, $lt:lifetime) => {
        #[derive(Debug, Error)]
        #[error("wrapped")]
        $vis struct $name<$lt>(pub &$lt $t, pub Option<$t>) where $t: $lt;
    };
}
wrap_error!(pub MacroWrapped, Vec<u8>, 'a);
wrap_error!(MacroPrivate, (u8, Box<dyn Debug + Send>), 'b);

#[derive(Debug)]
pub struct Consts<'a, T, const A: usize, const B: usize, const C: i32, const D: char, const E: bool>(
    PhantomData<&'a T>,
);

#[derive(Debug, Error)]
#[error("unit")]
pub struct Unit;

#[derive(Debug, Error)]
#[error("empty")]
pub struct Empty {}

#[derive(Debug, Error)]
#[error("empty tuple")]
pub struct EmptyTuple();

#[derive(Debug, Error)]
/// Reading a file failed.
#[error("cannot read {path}")]
pub struct ReadFile {
    /// The underlying failure.
    #[source]
    pub inner: std::io::Error,
    /// Which file.
    pub path: String,
}

#[derive(Debug, Error)]
#[error(transparent)]
pub struct Transparent(#[from] std::io::Error);

#[derive(Debug, Error)]
pub enum FetchError {
    #[error("connection lost")]
    Lost(#[from] std::io::Error),
    #[error("bad status {code}")]
    Status { code: u16 },
}

#[derive(Debug, Error)]
#[error("generic {name}")]
pub struct Generic<'a, 'b: 'a, T: ?Sized + 'a + Debug, const N: usize = 3> {
    pub name: &'a str,
    pub other: &'b str,
    pub value: &'a T,
    pub bytes: [u8; N],
}

#[derive(Debug, Error)]
#[error("tuple where {0:?}")]
pub struct TupleWhere<T>(pub T)
where
    T: Debug;

#[derive(Debug, Error)]
#[error("tuple where, trailing comma")]
pub struct TupleWhereComma<T>(pub T)
where
    T: Copy,;

#[derive(Debug, Error)]
#[error("unit where")]
pub struct UnitWhere
where
    u8: Copy;

#[derive(Debug, Error)]
#[error("brace where")]
pub struct BraceWhere<T>
where
    T: Clone + Debug,
{
    pub t: T,
}

#[derive(Debug, Error)]
#[error("empty where")]
pub struct EmptyWhere<T>
where
{
    pub t: T,
}

#[derive(Debug, Error)]
#[error("higher-ranked")]
pub struct HigherRanked<F>
where
    for<'a> F: Fn(&'a u8) -> &'a u8,
{
    pub f: F,
}

#[derive(Debug, Error)]
#[error("higher-ranked bound")]
pub struct HigherRankedBound<F: for<'a> Fn(&'a u8) -> &'a u8>
where
    F: Copy
{
    pub f: F,
}

#[derive(Debug, Error)]
#[error("associated")]
pub struct Associated<T: Iterator>
where
    T::Item: Clone,
    <T as Iterator>::Item: Debug,
    Vec<T>: Clone,
{
    pub iter: T,
    pub item: <T as Iterator>::Item,
    pub again: Option<<T as IntoIterator>::IntoIter>,
}

#[derive(Debug, Error)]
#[error("array where")]
pub struct ArrayWhere<T, const N: usize>
where
    [T; N]: Sized,
    [T]: Debug,
{
    pub items: [T; N],
}

#[derive(Debug, Error)]
#[error("pointers")]
pub struct Pointers<'a, T> {
    pub slice: &'a mut [u8],
    pub nested: &'a &'a mut &'static str,
    pub ptr: *const T,
    pub mut_ptr: *mut *const u8,
    pub shifted: [u8; 1 << 4],
    pub block: [u8; { 2 + 1 }],
    pub grid: [[u8; 2]; 3],
}

#[derive(Debug, Error)]
#[error("callbacks")]
pub struct Callbacks {
    pub plain: fn(u8) -> u8,
    pub diverging: fn() -> !,
    pub variadic: unsafe extern "C" fn(x: u8, ...) -> i32,
    pub higher_ranked: for<'a> fn(&'a u8) -> &'a u8,
    pub named: fn(count: usize, _: u8),
    pub abi: extern "C" fn(),
    pub trailing: fn(u8,) -> (u8,),
}

#[derive(Debug, Error)]
#[error("objects")]
pub struct Objects {
    pub boxed: Box<dyn std::error::Error + Send + Sync + 'static>,
    pub higher_ranked: Box<dyn for<'a> Visit<'a> + Send>,
    pub lifetime_first: Box<dyn 'static + Debug>,
    pub leading_colon: Box<dyn ::std::error::Error>,
    pub parenthesized: Box<dyn (Debug) + Send>,
    pub in_reference: &'static (dyn Debug + Sync),
}

#[derive(Debug, Error)]
#[error("tuples")]
pub struct Tuples(pub (u8,), pub (), pub (u8), pub ((u8, u16), char,));

#[derive(Debug, Error)]
#[error("recursive")]
pub struct Recursive {
    pub next: Option<Box<Self>>,
    pub here: crate::Unit,
    pub also: self::Unit,
}

#[derive(Debug, Error)]
#[error("macros")]
pub struct Macros {
    pub parens: byte!(),
    pub brackets: byte![],
    pub braces: byte! {},
    pub path: crate::byte!(),
}

#[derive(Debug, Error)]
#[error("qualified")]
pub struct Qualified<'a, T: Family<'a>, U> {
    pub member: <T as Family<'a>>::Member<U>,
    pub marker: PhantomData<(&'a T, U)>,
}

#[derive(Debug, Error)]
#[error("generic arguments")]
pub struct GenericArguments<'a, T, const N: usize> {
    pub consts: Consts<'a, T, 3, { N }, -1, 'c', true>,
    pub binding: PhantomData<dyn Iterator<Item = u8> + 'a>,
    pub nested: Vec<Vec<Option<Box<str>>>>,
    pub turbofish: Vec::<u8>,
    pub map: std::collections::HashMap::<u8, u16>,
    pub empty: Vec<u8,>,
}

#[derive(Debug, Error)]
#[error("associated type bounds")]
pub struct AssociatedTypeBounds<I: Iterator<Item: Clone + Debug>> {
    pub iter: I,
}

#[derive(Debug, Error)]
#[error("fn sugar")]
pub struct FnSugar<F: Fn(u8, u16,) -> Option<u8>, G>
where
    G: FnMut(),
{
    pub f: F,
    pub g: G,
    pub marker: PhantomData<fn() -> G>,
}

#[derive(Debug, Error)]
#[repr(isize)]
pub enum Codes {
    #[error("one")]
    A = 1,
    #[error("shifted")]
    B = 1 << 3,
    #[error("sized")]
    C = std::mem::size_of::<(u8, u16)>() as isize,
    #[error("qualified constant")]
    D = <Wrapper as Konst<u8, u16>>::X,
    #[error("turbofish constant")]
    E = Holder::<u8, u16>::X,
    #[error("conditional")]
    F = if 1 < 2 { 60 } else { 61 },
    #[error("negative")]
    G = -1,
    #[error("cast")]
    H = 70u8 as isize,
}

#[derive(Debug, Error)]
#[repr(u8)]
pub enum Shapes {
    #[error("unit")]
    Unit = 1,
    #[error("tuple {0}")]
    Tuple(u8,) = 2,
    #[error("named {x}")]
    Named { x: u8, } = 3,
    #[error("empty tuple")]
    EmptyTuple(),
    #[error("empty named")]
    EmptyNamed {},
}

#[derive(Debug, Error)]
pub enum Uninhabited {}

#[derive(Debug, Error)]
#[error("raw {0}")]
pub struct r#loop(pub u8);

#[derive(Debug, Error)]
#[error("raw fields")]
pub struct RawFields {
    pub r#type: u8,
    pub r#match: String,
    pub r#fn: r#u8,
    pub union: u8,
    pub default: u8,
    pub auto: u8,
    pub macro_rules: u8,
}

#[derive(Debug, Error)]
#[error("visibility")]
pub(crate) struct Visibility {
    pub(crate) a: u8,
    pub(self) b: u8,
    pub(in crate) c: u8,
    d: u8,
}

#[derive(Debug, Error)]
#[error("tuple visibility")]
pub struct TupleVisibility(pub (crate::Unit), pub (u8, u16), pub(crate) u8, pub(self) (u8));

#[derive(Debug, Error)]
#[error("lifetimes")]
pub struct Lifetimes<'a, 'b: 'a, 'c: 'a + 'b>
where
    'a: 'b + 'static,
    'c:,
{
    pub a: &'a str,
    pub b: &'b [u8],
    pub c: &'c &'a u8,
}

#[derive(Debug, Error)]
pub enum Wrapped<E: std::error::Error + 'static> {
    #[error("inner")]
    Inner(#[source] E),
    #[error("other {0}")]
    Other(String),
    #[error(transparent)]
    Boxed(#[from] Box<dyn std::error::Error + Send + Sync>),
}

#[derive(Debug, Error)]
#[error("with a from source")]
pub struct WithFromSource {
    #[from]
    pub source: std::io::Error,
}

#[derive(Debug, Error)]
#[error("optional cause")]
pub struct OptionalCause {
    #[source]
    pub cause: Option<std::io::Error>,
}

#[derive(Debug, Error)]
#[error("const defaults")]
pub struct ConstDefaults<
    const A: usize = 3,
    const B: bool = true,
    const C: char = 'x',
    const D: i8 = -3,
    const E: usize = { 1 + 2 },
>;

#[derive(Debug, Error)]
#[error("parameter attributes")]
pub struct ParamAttrs<#[cfg_attr(all(), allow(unused))] 'a, #[allow(unused)] T, #[cfg(all())] const N: usize>(
    pub &'a T,
);

#[derive(Debug, Error)]
#[error("leading colons")]
pub struct LeadingColons {
    pub a: ::std::string::String,
    pub b: ::core::option::Option<::std::boxed::Box<str>>,
}

#[derive(Debug, Error)]
#[error("unsized")]
pub struct Unsized<T: ?Sized>
where
    T: Debug,
{
    pub boxed: Box<T>,
}

#[derive(Debug, Error)]
pub enum Tree<T>
where
    T: Debug,
{
    #[error("leaf")]
    Leaf(T),
    #[error("node")]
    Node {
        left: Box<Tree<T>>,
        right: Box<Tree<T>>,
    },
}

#[derive(Debug, Error)]
#[cfg_attr(all(), doc = "documented through cfg_attr")]
#[allow(clippy::all)]
/** A block doc comment. */
pub enum Documented {
    /// A documented variant.
    #[error("first")]
    First,
    #[doc = "An explicit doc attribute."]
    #[error("second {field}")]
    Second {
        /// A documented field.
        field: u8,
    },
}

#[derive(Debug, Error)]
#[error("dynamic")]
pub struct Dynamic {
    pub cause: Option<Box<dyn std::error::Error + Send + Sync + 'static>>,
    pub marker: PhantomData<fn(&str) -> Result<(), Box<dyn std::error::Error>>>,
}

#[derive(Debug, Error)]
#[error("self bound")]
pub struct SelfBound
where
    Self: Sized,
{
    pub a: u8,
}

#[derive(Debug, Error)]
#[error("mixed {0} and {1:?}")]
pub struct Mixed<'a, T: Debug + 'a, U = u8>(pub &'a str, pub T, pub PhantomData<U>)
where
    U: Default;

#[derive(Debug, Error)]
pub enum NamedAndTuple<'a, T> {
    #[error("borrowed {0}")]
    Borrowed(&'a str),
    #[error("owned {value:?}")]
    Owned { value: T },
    #[error("nothing")]
    Nothing,
}

#[derive(Debug, Error)]
#[error("never returns")]
pub struct NeverReturns {
    pub abort: fn(&str) -> !,
    pub later: Option<std::convert::Infallible>,
}
