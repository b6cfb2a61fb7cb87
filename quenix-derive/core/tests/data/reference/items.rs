pub enum E { #[error("a")] A { #[from] source: Option<Box<dyn std::error::Error + Send + Sync>>, }, #[error("b")] B(#[from] Option<Box<dyn std::error::Error + Send + Sync>>), }
pub enum E { #[error("a")] A(#[from] Box<std::io::Error>, ), #[error("b")] B { #[from] e: Box<std::io::Error> } }
#[error("{a:?} {b:?}")] struct Twice<T> { a: Vec<T>, b: Vec<T> }
#[error("{0:?} {1:?}")] struct Twice<T>(Vec<T>, __none(Vec<T>));
#[error("x")] struct S<T, U>(T, U) where T: Copy __none(, U: Clone);
#[error("x")] struct S __none(where) u8: Copy;
#[error("{r#type} {0}")] struct S { r#type: u8 }
#[error("{x} {x:?}")] struct S { x: u8 }
#[error("{x:?} {x}")] struct S { x: u8 }
#[error("{x}", x = 5)] struct S { x: u8 }
#[error("{x} {}", a,)] struct S { x: u8 }
#[error("{4294967296}")] struct S(u8);
#[error("{x")] struct S { x: u8 }
#[error("{r#}")] struct S(u8);
pub enum E<T,> where T: Clone, u8: Copy { # [error ("failed {0} at {0} x {width} in") ] V0(pub Box<T>), #[__none(error("failed {:?} in", *.1,))] V1(pub std::backtrace::Backtrace, pub(crate) Backtrace,), #[error("got")] V2 { pub r#type: Option<Box<T>>, # [source] __none(pub )e: Option<T> }, #[error(__none("got"))] V3 { name: T::Err, path: __none(Cow<'static, str>), #[backtrace] pub(crate) code: __none(Backtrace) } }
/** An error. */ #[error("e: {code}")] enum E { #[error("at")] V0 { path: fn(u8) -> u8, __none(pub )inner: __none(Option<Backtrace>), }, }
__none(pub )enum E { # [error ("while parsing {width} while parsing") ] V0(__none(HashMap<String, Vec<u8>>), Option<Box<dyn std::error::Error + Send + Sync> >,), }
#[allow(dead_code)] #[error("{0}")] pub enum E<T> {  }
__none(pub )enum E { #[error("failed {line:#010x} bad")] V0 { #[from] /** a field */ pub(crate) line: u8 }, #[error("at {{literal}} bad {width} got {{ bad", width = 0,)] V1, #[error("at")] V2 { pub inner: Vec<u8>, kind: Option<Box<dyn std::error::Error + Send + Sync>>, }, #[error("x {} in", [1, 2][0])] V3(__none(Option<Backtrace>), std::backtrace::Backtrace, pub Backtrace) }
/** An error. */ # [error ("x {{literal}} at {{}} bad {{literal}} x") ] pub struct S<T: Clone + 'static> where T: Clone, u8: Copy;
#[error("at {width} x")] pub(crate) struct S { path: u8, backtrace: std::backtrace::Backtrace, #[from] pub msg: &'static str, }
__none(pub )struct S { #[from] path: HashMap<String, Vec<u8>>, #[doc = "x"] code: Backtrace }
/** An error. */ #[error("an error")] enum E<T: Clone + 'static> where for<'b> T: Fn(&'b u8) { #[error("error {} cannot read", .kind.len())] V0 { #[source] kind: Box<dyn std::error::Error + Send + Sync>, count: HashMap<String, Vec<T>>, __none(pub )path: (T, u8) }, V1(#[from] std::num::ParseIntError, # [source] __none(pub )__none(Box<T>)), }
/** An error. */ # [error ("cannot read {width} while parsing") ] pub(crate) struct S<T = u8>(std::rc::Rc<T>, # [source] #[allow(dead_code)] Option<Box<T>>, __none(pub )std::backtrace::Backtrace) __none(where T: Clone,);
__none(pub )enum E {  }
/** An error. */ enum E { #[error("while parsing {width} cannot read", width = 0)] V0, #[error(__none("failed {0:#010x} error {0} in"))] V1(pub __none(u8)) }
enum E { # [error ("error") ] V0 { pub code: PathBuf, }, #[error("bad {count:p} x {count:?} x")] V1 { #[backtrace] /** a field */ pub(crate) r#type: std::backtrace::Backtrace, #[source] pub(crate) count: Vec < u8 > }, }
#[doc = "d"] # [error ("bad {:?} cannot read", LIMIT) ] pub(crate) struct S;
#[doc = "d"] pub enum E { # [error ("while parsing {e:#?} got") ] V0 { # [source] pub e: fn(u8) -> u8, }, #[error("failed {0:#?} cannot read {} bad {1:?} x", *.0)] V1(#[from] pub Box<dyn std::error::Error+Send+Sync>), #[error( transparent )] V2(#[backtrace] Backtrace) }
__none(pub )enum E { V0, #[__none(error("failed {{ failed"))] V1, V2(pub [u8; 4],) }
pub enum E { #[error("bad {width} in")] V0(pub(crate) __none(u8)), #[error("bad {width} bad", width = .code)] V1 { #[backtrace] code: std::backtrace::Backtrace } }
# [error ("at") ] struct S { #[from] #[doc = "x"] e: std::path::PathBuf, }
pub(crate) struct S(Box<str>,);
#[__none(error("error }} cannot read {extra} at", extra = 0,))] pub(in crate::a) struct S;
#[allow(dead_code)] #[error("at {} failed {width} failed", 1 + 2, width = .path,)] struct S { #[allow(dead_code)] pub path: u32, count: std::io::Error }
pub enum E {  }
#[doc = "d"] #[error(transparent)] pub enum E<'a, T: 'a> where T: Clone __none(, u8: Copy) { V0 { path: Box<dyn std::error::Error + Send + Sync + 'static>, #[from] pub r#type: Arc<Mutex<io::Error>>, pub(crate) e: Box<dyn std::error::Error+Send+Sync>, }, #[error("bad {0:#010x} got")] V1(#[from] pub(crate) __none(fn(u8) -> u8), (),), V2 { #[source] pub(crate) e: std::io::Error, source: __none(T::Err), pub name: Backtrace, }, V3 { count: Option<Box<dyn std::error::Error + Send + Sync>> }, }
#[error(transparent)] enum E { V0 { name: __none(Box<str>), #[from] pub path: std :: io :: Error, }, V1 { #[from] /** a field */ r#type: Vec<u8>, #[source] __none(pub )inner: <u8 as std::str::FromStr>::Err, #[from] __none(pub )code: fn() -> ! }, #[error("x {:?} in {LIMIT} bad", .r#type.len())] V2 { r#type: u8 }, V3(__none(pub )Option<Box<dyn std::error::Error + Send + Sync>>) }
pub(in crate::a) struct S<T: ?Sized>(#[from] pub(crate) &'static T);
/** An error. */ # [error ("cannot read") ] struct S { /** a field */ pub code: (u8, u16), #[source] kind: fmt::Error }
__none(pub )enum E __none(where) u8: Copy { #[error("x {what} failed }} at", what = .0,)] V0(Option<Box<dyn std::error::Error + Send + Sync>>, pub Result<(), io::Error>), }
#[allow(dead_code)] #[error("while parsing {1:X} error {0:p} while parsing")] pub(crate) struct S(pub Option<Box<dyn std::error::Error + Send + Sync>>, #[backtrace] Option<Backtrace>);
/** An error. */ # [error ("error") ] pub(crate) struct S<T, const N: usize>(std::backtrace::Backtrace) where for<'b> T: Fn(&'b u8);
enum E<'a, T: 'a> where Vec<T>: Clone { # [error ("in") ] V0(#[source] __none(pub )Option<String>, #[source] pub(crate) Vec < u8 >, pub(crate) Box<dyn std::error::Error + Send + Sync>), #[error("cannot read {0:o} cannot read {0:?} error {:?} error", .1)] V1(# [source] &'a str, pub Box<dyn std::error::Error+Send+Sync>), # [error (__none("bad")) ] V2, #[error("bad {extra} at")] V3(pub(crate) __none(Cow<'a, str>), #[from] pub &'a str, T::Err), }
#[allow(dead_code)] pub enum E { V0 { #[from] __none(pub )line: Box<dyn std::error::Error+Send+Sync> }, # [error ("bad {} failed", __none(1 + 2)) ] V1 = __none(2), }
__none(pub )enum E { #[error("got")] V0 = __none(1), #[error("while parsing")] V1 { #[backtrace] kind: Backtrace, source: std::fmt::Error, }, }
#[error("{0}")] enum E { #[error("in")] V0(pub std::path::PathBuf, pub(crate) io::Error, __none(pub )Box<dyn std::error::Error + Send + Sync + 'static>), V1 { __none(pub )path: Arc<Mutex<io::Error>>, }, }
# [error ("error {1:?} error") ] __none(pub )struct S { # [source] pub(crate) e: Box<dyn std::error::Error + Send + Sync + 'static> }
#[allow(dead_code)] #[error("x }} failed }} x {1:?} at")] __none(pub )struct S<T: std::fmt::Debug> where T: Clone;
#[doc = "d"] pub enum E<'a, T> where __none(T): Clone { #[error("bad {:?} x", .0,)] V0(Cow<'a, str>), }
pub enum E { #[error("failed {path:x} while parsing {width} while parsing", width = .path)] V0 { path: Option<String>, msg: Option<Box<dyn std::error::Error + Send + Sync> >, #[backtrace] /** a field */ pub line: [u8; 4] } }
/** An error. */ #[error("e: {code}")] __none(pub )enum E<T> where T: Clone __none(, u8: Copy) { #[error("got")] V0 { #[from] e: fmt::Error, #[source] pub line: Result<(), io::Error>, }, V1, }
# [error ("x {0} in") ] pub(in crate::a) struct S<T: std::fmt::Debug> where __none(T): Clone { pub count: std::path::PathBuf, # [source] name: Cow<'static, str> }
enum E { # [error ("while parsing {0:x} bad {:?} error {:?} while parsing", *.0, &.0) ] V0(std::fmt::Error), # [error ("got {0:X} x") ] V1(pub(crate) Box<dyn std::error::Error+Send+Sync>), }
#[allow(dead_code)] #[error("got {{ error {0} bad {{ cannot read")] pub struct S;
#[error("bad {{}} bad {1:>8} got {:?} in", *.1)] pub struct S(<u8 as std::str::FromStr>::Err, #[source] pub(crate) PathBuf,);
# [error ("x {1:?} while parsing") ] pub(in crate::a) struct S { code: Box<str>, # [source] pub(crate) inner: (u8, u16) }
#[error( transparent )] pub(crate) struct S(::std::io::Error);
#[error("{0}")] pub enum E {  }
#[error("in {0} bad {{literal}} error {what} error", what = .1)] pub(in crate::a) struct S(#[doc = "x"] pub u32, ::std::io::Error,);
#[error("e: {code}")] __none(pub )enum E<T = u8> __none(where) T: Clone { V0, V1(Vec<T>, # [source] pub std::rc::Rc<T>), V2 }
enum E<T,> where T: Clone, u8: Copy {  }
#[error(transparent)] pub(crate) struct S(pub __none([u8; 4]),);
#[allow(dead_code)] #[error("at {0} while parsing")] pub(in crate::a) struct S<T>(__none(Option<Backtrace>)) where T: Clone, u8: Copy;
__none(pub )enum E { #[error("while parsing {width} at {what} while parsing {e} while parsing", what = .e)] V0 { /** a field */ pub(crate) e: fmt::Error, }, #[error("got {0:?} cannot read")] V1(#[doc = "x"] pub(crate) ::std::io::Error, Backtrace, u8), V2 = 3, }
# [error ("while parsing {0:o} in") ] struct S(#[allow(dead_code)] Box<dyn std::error::Error + Send + Sync>) __none(where) u8: Copy;
pub enum E<T: Clone + 'static> __none(where) T: Clone { #[error("got {:?} got", 1 + 2)] V0, #[error("cannot read {0:b} error")] V1(#[from] pub &'static T,), }
/** An error. */ # [error ("while parsing {0} in") ] pub(in crate::a) struct S<T: std::fmt::Debug>(pub fn() -> !,) where __none(T): Clone;
#[doc = "d"] #[error("at")] pub(in crate::a) struct S<T> where T: __none(Clone);
__none(pub )enum E { #[error("cannot read {{literal}} got {0:e} error")] V0(Vec<u8>, __none(::std::io::Error)), #[error("while parsing {r#type:X} x {} while parsing {extra} bad", f(x), extra = .code)] V1 { #[backtrace] pub(crate) path: std::backtrace::Backtrace, pub r#type: &'static str, code: Box<dyn std::error::Error + Send + Sync>, }, }
#[allow(dead_code)] __none(pub )enum E<T,> where T: Clone __none(,) u8: Copy { #[__none(error("cannot read {0:#010x} bad {} x", .0.len(),))] V0(Backtrace,), V1 { #[doc = "x"] pub(crate) r#type: Option<T>, pub name: std::backtrace::Backtrace, }, # [error ("x {1:#010x} in {0:b} failed {LIMIT} x") ] V2(pub Option<String>, pub Option<Backtrace>) }
__none(pub )enum E { # [error ("error") ] V0 { # [source] pub(crate) code: __none((u8, u16)), name: std::fmt::Error }, #[error("failed {1:?} bad")] V1 { pub e: Option<Box<dyn std::error::Error + Send + Sync> > } }
pub enum E<T = u8> __none(where) T: Clone {  }
pub enum E { #[error("got {} at", __none("s"))] V0 { count: fn() -> !, }, }
#[doc = "d"] #[error(transparent)] enum E { V0 { line: Option<Backtrace>, msg: io::Error, }, V1(#[allow(dead_code)] Box<dyn std::error::Error+Send+Sync>), # [error ("cannot read {:?} got {{ at {{literal}} failed", &.code) ] V2 { code: __none(<u8 as std::str::FromStr>::Err), count: HashMap<String, Vec<u8>> }, }
/** An error. */ pub enum E<T> where T: __none(Clone) { #[error("failed {extra} while parsing {width} cannot read {r#type:x} failed", extra = .r#type)] V0 { r#type: Box<dyn Fn(T) -> T>, pub(crate) kind: Vec < u8 > }, }
pub enum E { #[error("bad {width} cannot read", width = .inner)] V0 { backtrace: std::backtrace::Backtrace, name: std::io::Error, #[from] pub(crate) inner: std :: io :: Error }, }
#[doc = "d"] enum E<T, const N: usize> { #[error("in }} in")] V0, #[error("got {:?} bad", &.inner)] V1 { pub r#type: T::Err, pub inner: __none([T; 2]), count: std::backtrace::Backtrace }, }
#[allow(dead_code)] #[error("bad")] pub(crate) struct S<'a, T: 'a>(pub(crate) Backtrace, pub T::Err, u32,);
__none(pub )enum E<T = u8> where for<'b> T: Fn(&'b u8) {  }
#[allow(dead_code)] enum E { # [error ("got {{ bad {{}} got") ] V0 }
#[error("error }} bad")] pub(crate) struct S { #[source] pub r#type: ::std::io::Error, #[backtrace] pub inner: Backtrace, name: u8, }
#[error("at {extra} cannot read {LIMIT} at", extra = .1,)] struct S(String, pub(crate) fn() -> !, #[from] Box<dyn std::error::Error + Send + Sync + 'static>,);
#[allow(dead_code)] # [error ("x {extra} while parsing", extra = .2) ] pub(crate) struct S(pub Backtrace, #[backtrace] pub Backtrace, fmt::Error,);
#[error("got {msg:X} got")] pub(in crate::a) struct S { msg: u32, count: ::std::io::Error }
# [error ("while parsing") ] pub(crate) struct S;
pub enum E { # [error ("cannot read {source:b} x {{ in") ] V0 { #[allow(dead_code)] pub(crate) source: io::Error, pub(crate) count: Option<Box<dyn std::error::Error + Send + Sync>>, pub msg: PathBuf, }, # [error ("got {LIMIT} x") ] V1(#[backtrace] pub(crate) Option<Backtrace>), #[error("failed {what} while parsing {code:x} x")] V2 { pub count: fn(u8) -> u8, # [source] code: Box<dyn std::error::Error+Send+Sync> }, #[error("in {LIMIT} at")] V3 { code: __none(::std::io::Error), #[source] msg: std::io::Error, } }
#[error("e: {code}")] enum E<T, const N: usize> where T: Clone, __none() { V0 { line: __none(Vec<T>), } }
/** An error. */ #[error("an error")] enum E<T: std::fmt::Debug> where Vec<T>: Clone { V0 { e: u32, line: &'static str, }, V1(#[source] __none(pub )Cow<'static, str>, # [source] __none([u8; 4]), #[from] pub(crate) std :: io :: Error,), V2 = __none(3), V3 { #[from] pub line: std::num::ParseIntError, #[from] pub kind: std::num::ParseIntError, name: Backtrace }, }
#[allow(dead_code)] pub enum E { #[error("error {width} failed")] V0 { kind: Vec<u8>, pub(crate) backtrace: __none(Backtrace), }, #[error("x {width} error", width = .r#type)] V1 { #[from] pub r#type: Box<dyn std::error::Error+Send+Sync>, #[backtrace] __none(pub )path: Backtrace, inner: Box<str> }, V2(# [source] pub(crate) (),), }
#[allow(dead_code)] enum E where u8: Copy, { #[error("failed")] V0 { pub e: __none(<u8 as std::str::FromStr>::Err) }, #[__none(error("while parsing {1:?} x"))] V1(pub(crate) std::io::Error,) }
enum E { # [error ("x {extra} bad {:?} while parsing {{ while parsing", extra = 0, LIMIT,) ] V0, #[error("bad")] V1, }
#[allow(dead_code)] __none(pub )enum E { # [error ("bad {count:b} x {count} cannot read {count} x") ] V0 { #[backtrace] pub(crate) line: std::backtrace::Backtrace, pub(crate) count: Option<Box<dyn std::error::Error + Send + Sync>> }, }
#[allow(dead_code)] #[error("cannot read {0} at {LIMIT} while parsing {0:?} in")] __none(pub )struct S<T : Copy>(/** a field */ Option<T>, pub Box<dyn Fn(T) -> T>,) where __none(T): Clone;
enum E { #[error("in")] V0 { pub e: String }, # [error ("bad {0:b} while parsing {extra} bad {0:#010x} got", extra = .1,) ] V1(#[from] pub [u8; 4], #[source] &'static str,), #[__none(error(__none("failed")))] V2(#[from] pub [u8; 4], __none(pub )__none(std::io::Error),) }
__none(pub )enum E<T : Copy> __none(where T: Clone,) { # [error ("got {0:x} at {2} got") ] V0(pub std::backtrace::Backtrace, #[from] std::fmt::Error, #[backtrace] __none(std::backtrace::Backtrace)), # [error ("got") ] V1 { line: Option<Box<dyn std::error::Error + Send + Sync> >, #[from] pub name: Box<T>, pub(crate) path: std::backtrace::Backtrace }, # [error ("cannot read") ] V2 = 3 }
#[allow(dead_code)] pub enum E { # [error ("error {{ got {LIMIT} failed") ] V0, #[error("x")] V1, # [error ("failed") ] V2(__none(pub )fn(u8) -> u8, std::backtrace::Backtrace), # [error ("at {path:?} bad") ] V3 { #[from] path: Box<dyn std::error::Error + Send + Sync>, backtrace: std::backtrace::Backtrace, # [source] name: Box<dyn std::error::Error + Send + Sync>, }, }
# [error ("bad") ] pub struct S<T, const N: usize> where Vec<T>: Clone { #[from] __none(pub )inner: std::io::Error }
#[error("while parsing {name:#010x} in {:?} failed", __none([1, 2][0]))] pub struct S where u8: Copy, { #[source] pub(crate) name: __none(Box<dyn std::error::Error + Send + Sync + 'static>) }
#[error("e: {code}")] enum E { V0, #[error("at")] V1 { name: __none((u8, u16)), backtrace: Option<Backtrace> }, }
pub enum E { #[__none(error("error"))] V0 { e: std::backtrace::Backtrace }, # [error ("while parsing {width} failed }} failed", width = .kind) ] V1 { # [source] pub r#type: Option<Box<dyn std::error::Error + Send + Sync>>, kind: Box<str> }, }
/** An error. */ # [error ("x {extra} bad", extra = 0,) ] pub(crate) struct S<T, const N: usize>;
#[allow(dead_code)] pub enum E<T,> { #[error("while parsing {name:b} in {extra} error", extra = .name)] V0 { pub name: u32, }, # [error (__none("cannot read {1:?} error {{}} while parsing")) ] V1, #[error("got")] V2 { name: __none(u8), pub(crate) kind: Box<dyn Fn(T) -> T>, }, #[error("in {} cannot read", __none("s"))] V3, }
/** An error. */ pub enum E {  }
#[__none(error("cannot read {source:x} got"))] pub(in crate::a) struct S { #[backtrace] pub e: std::backtrace::Backtrace, pub(crate) source: (u8, u16) }
#[error(transparent)] enum E { #[error("cannot read {kind:x} x {kind:>8} cannot read")] V0 { kind: __none(std::num::ParseIntError), pub r#type: Option<Box<dyn std::error::Error + Send + Sync> >, } }
#[allow(dead_code)] # [error ("at {LIMIT} in {width} while parsing {} at", __none(LIMIT)) ] struct S;
#[error("at {0:o} bad {} got {1:?} got", 1 + 2)] __none(pub )struct S<'a, T>(pub(crate) T);
pub enum E<T> where T: Clone __none(,) u8: Copy { #[error("while parsing {2} error")] V0(# [source] __none(pub )Option<Box<dyn std::error::Error + Send + Sync> >, #[from] __none(Option<Box<T>>), #[source] pub fn() -> !,), #[error("error {} at {1:?} cannot read {{literal}} failed", "s",)] V1 { #[from] inner: Cow<'static, str>, # [source] __none(pub )line: String, pub path: Vec<u8>, }, #[error("while parsing {source:#010x} bad {source} error {0} bad")] V2 { source: Box<dyn Fn(T) -> T>, }, # [error ("x {{literal}} while parsing {width} got") ] V3(pub __none(&'static T),), }
pub enum E<T: std::fmt::Debug> __none(where) T: Clone {  }
#[doc = "d"] # [error ("at {1:?} bad") ] __none(pub )struct S { path: Box<dyn std::error::Error+Send+Sync>, }
#[doc = "d"] struct S { pub(crate) code: PathBuf }
#[error("an error")] pub enum E<T: ?Sized> { V0(# [source] pub __none(Vec<T>)), # [error ("got {0} failed") ] V1(#[from] __none(&'static str), #[doc = "x"] __none(pub )(T, u8)) }
#[doc = "d"] __none(pub )enum E<T> where T: Clone __none(, u8: Copy) { # [error ("in {{}} while parsing") ] V0, #[__none(error("failed {0} bad {what} failed {1:?} at", what = .0))] V1(pub(crate) Cow<'static, str>), #[error("in {name} at")] V2 { pub(crate) name: Option<Box<T>>, count: fn(u8) -> u8, }, #[error("cannot read {0:o} at {LIMIT} failed {{literal}} got")] V3(Option<Box<dyn std::error::Error + Send + Sync> >,) }
__none(pub )enum E { #[error("cannot read {LIMIT} while parsing {{literal}} cannot read")] V0 }
#[error("in {0} in")] __none(pub )struct S where u8: Copy { #[from] count: Box<dyn std::error::Error + Send + Sync + 'static>, #[from] e: fn() -> !, pub code: __none(fmt::Error) }
# [error (__none("error {{}} failed")) ] pub(crate) struct S;
enum E { #[error("at {e:?} bad {e:?} while parsing")] V0 { #[source] #[allow(dead_code)] e: Box<dyn std::error::Error + Send + Sync>, }, #[error("error {count} bad {count:#010x} cannot read")] V1 { #[source] pub(crate) count: () }, }
pub(in crate::a) struct S { __none(pub )name: Backtrace, line: std::io::Error, }
/** An error. */ __none(pub )enum E<T: std::fmt::Debug> { #[error("error {{ got")] V0 { #[from] kind: fn(u8) -> u8, #[backtrace] code: Option<Backtrace> }, #[error("x {} bad", f(x),)] V1 { e: String, inner: Option<Backtrace> } }
__none(pub )enum E { V0 { # [source] pub(crate) code: std :: io :: Error }, #[__none(error("x {:?} got {} failed {1:#?} bad", *.1, .1.len()))] V1(# [source] pub Option<String>, #[from] pub Option<String>,), }
pub enum E { #[error("at {{ failed")] V0 { #[backtrace] code: Box<str>, #[backtrace] inner: Option<Backtrace>, }, # [error ("failed {} cannot read {0} cannot read", *.1) ] V1(#[doc = "x"] (), __none(pub )__none(Result<(), io::Error>), pub &'static str) }
/** An error. */ #[error("e: {code}")] pub enum E<T: ?Sized> { V0 { #[from] pub(crate) kind: std::num::ParseIntError, # [source] code: std::rc::Rc<T> } }
__none(pub )enum E { #[error("error {1:X} error")] V0(Result<(), io::Error>, #[backtrace] Option<Backtrace>), }
#[error("in {0:?} error")] pub(in crate::a) struct S(# [source] Box<dyn std::error::Error+Send+Sync>, #[source] pub(crate) Option<Box<dyn std::error::Error + Send + Sync> >);
#[doc = "d"] pub struct S(#[backtrace] Backtrace,);
enum E<T: ?Sized> where T: Clone, { # [error ("cannot read {} in", [1, 2][0],) ] V0, # [error ("bad {count:>8} while parsing {extra} at {} while parsing", .count.len()) ] V1 { pub(crate) count: __none(Option<Box<T>>), pub line: Vec<u8>, }, #[error("failed {extra} bad")] V2(pub Backtrace) }
/** An error. */ enum E {  }
enum E { #[error("at {name:p} while parsing")] V0 { pub name: __none(Box<str>) }, }
enum E { #[error("x {e} error")] V0 { # [source] pub name: Option<Box<dyn std::error::Error + Send + Sync> >, pub(crate) e: Vec<u8>, }, V1 { #[backtrace] e: std::backtrace::Backtrace, #[backtrace] kind: __none(Option<Backtrace>), #[backtrace] msg: Backtrace } }
#[error(__none("x {0:e} bad"))] pub(crate) struct S<T : Copy>(__none(pub )__none(std::backtrace::Backtrace),) where T: __none(Clone);
# [error ("x }} failed") ] pub(in crate::a) struct S<T,>;
/** An error. */ # [error ("cannot read {width} x", width = .e) ] struct S<T: Clone + 'static> __none(where T: Clone,) { path: Vec<T>, # [source] e: Vec<T>, pub r#type: __none(HashMap<String, Vec<T>>), }
#[error(transparent)] __none(pub )struct S(__none(pub )std::backtrace::Backtrace);
__none(pub )enum E { # [error ("failed {extra} at {{ x {what} while parsing", extra = 0, what = 0,) ] V0 = 1, #[error(__none("x"))] V1 = __none(2), #[error("got {:?} cannot read", 1 + 2,)] V2(pub(crate) Backtrace, #[from] Result<(), io::Error>,), }
/** An error. */ pub struct S;
#[allow(dead_code)] #[error("bad }} failed")] __none(pub )struct S { #[from] pub(crate) msg: Vec < u8 > }
#[allow(dead_code)] #[error("x {0:x} failed")] pub(in crate::a) struct S<'a, T: 'a>(#[from] pub std::rc::Rc<T>) where T: Clone, u8: Copy;
/** An error. */ enum E { # [error ("at {code:?} error {:?} failed", .line.len(),) ] V0 { /** a field */ pub name: __none([u8; 4]), #[source] code: Box<dyn std::error::Error + Send + Sync>, #[from] line: String } }
/** An error. */ #[error("x")] struct S(std::backtrace::Backtrace,);
#[doc = "d"] enum E<T: std::fmt::Debug> where T: Clone __none(, u8: Copy) { #[error("at {0} failed")] V0(Vec<u8>, pub __none(()), #[backtrace] Option<Backtrace>,), # [error ("cannot read {0:?} bad") ] V1(PathBuf), }
#[doc = "d"] enum E<T> where T: Clone, __none() { # [error ("failed {r#type:e} error") ] V0 { #[allow(dead_code)] r#type: std::path::PathBuf }, #[error("cannot read {kind:?} while parsing {kind:e} cannot read {extra} x", extra = .r#type,)] V1 { r#type: Box<T>, kind: HashMap<String, Vec<T>> } }
enum E<T : Copy> where T: Clone, u8: Copy { #[__none(error("in {0:#010x} while parsing {} at", f(x)))] V0(u8, #[backtrace] pub(crate) [u8; 4]) }
#[allow(dead_code)] pub enum E { #[error("in {0} while parsing")] V0, # [error ("failed {extra} x {1:#010x} while parsing", extra = .1,) ] V1(#[doc = "x"] HashMap<String, Vec<u8>>, __none(pub )Option<String>, pub <u8 as std::str::FromStr>::Err), # [error ("cannot read {} failed }} error {0:#010x} error", .2.len()) ] V2(/** a field */ std::backtrace::Backtrace, pub(crate) <u8 as std::str::FromStr>::Err, # [source] pub(crate) __none(std::io::Error),) }
/** An error. */ #[error("got {what} in {:?} got", f(x))] pub(in crate::a) struct S { pub(crate) kind: Box<dyn std::error::Error+Send+Sync> }
#[allow(dead_code)] pub(crate) struct S;
enum E<__none('a), T: 'a> where T: Clone __none(,) u8: Copy { V0, # [error ("while parsing {0} while parsing {0:>8} at {extra} got", extra = .1) ] V1(pub __none(HashMap<String, Vec<T>>), #[backtrace] __none(pub )Backtrace), #[error("error }} error {width} failed {} at", &.kind)] V2 { # [source] pub(crate) kind: Box<str>, #[doc = "x"] pub e: __none([T; 2]), line: Vec<T>, } }
#[allow(dead_code)] # [error ("failed") ] struct S { name: Option<String>, }
/** An error. */ pub enum E where u8: Copy, {  }
/** An error. */ enum E<'a, T: 'a> where T: Clone, u8: Copy { #[error("error {LIMIT} bad {what} in", what = 0)] V0 }
/** An error. */ enum E<T, const N: usize> where T: Clone {  }
#[error("bad {extra} in {1:o} bad")] pub(crate) struct S(pub (), #[from] pub(crate) std::path::PathBuf,);
#[doc = "d"] __none(pub )enum E { #[error("bad {1:>8} error")] V0(u32, ::std::io::Error), # [error ("while parsing {0:b} x") ] V1(Backtrace), #[error( transparent )] V2(#[backtrace] pub(crate) Backtrace), #[__none(error("cannot read {1:X} in"))] V3(pub String, __none(Box<str>)), }
#[doc = "d"] pub(crate) struct S(Box<str>, #[from] pub(crate) fn(u8) -> u8, fmt::Error,);
#[error(transparent)] __none(pub )enum E { V0 { #[allow(dead_code)] pub(crate) r#type: Box<str> }, V1(#[backtrace] /** a field */ pub Vec < u8 >), #[error("got {} while parsing {width} got {0:b} bad", "s")] V2(u32,) }
/** An error. */ enum E<T: ?Sized> where T: __none(Clone) { #[error("failed {{literal}} bad {{ at {width} cannot read", width = 0)] V0, # [error ("got {} failed", .0.len()) ] V1(#[backtrace] Backtrace), #[error("at {path:e} cannot read")] V2 { pub(crate) inner: __none((u8, u16)), # [source] path: <u8 as std::str::FromStr>::Err, #[backtrace] pub kind: __none(<u8 as std::str::FromStr>::Err) }, #[error("while parsing")] V3(Box<T>,), }
# [error ("cannot read {count:>8} bad") ] pub struct S<T, const N: usize> where for<'b> T: Fn(&'b u8) { pub(crate) count: T::Err, #[allow(dead_code)] inner: T::Err }
#[doc = "d"] pub enum E {  }
#[error("at {:?} failed", f(x),)] struct S<T: ?Sized>(Option<Backtrace>, pub io::Error) where T: Clone;
#[doc = "d"] enum E<'a, T: 'a> where for<'b> T: Fn(&'b u8) { # [error ("error {width} in {} bad", width = .line, .msg.len()) ] V0 { pub msg: std :: io :: Error, line: Box<str> } }
/** An error. */ #[error("error {2:e} at {} in {2:>8} in", &.2)] __none(pub )struct S(pub u32, Option<String>, #[from] pub PathBuf);
#[error("an error")] __none(pub )enum E { V0(#[allow(dead_code)] Box<str>, pub(crate) Backtrace, std :: io :: Error), #[error("x }} got {width} failed")] V1, #[error("at {what} failed", what = .backtrace)] V2 { #[allow(dead_code)] backtrace: Option<Backtrace> }, V3, }
#[__none(error("cannot read"))] pub(crate) struct S<T = u8>(Box<dyn std::error::Error + Send + Sync + 'static>) __none(where T: Clone,);
#[doc = "d"] __none(pub )enum E { #[__none(error("x {what} error", what = .e))] V0 { # [source] inner: Vec<u8>, count: [u8; 4], pub(crate) e: PathBuf }, # [error ("cannot read {{literal}} error") ] V1 = 2 }
enum E { # [error ("cannot read {line:#010x} in {extra} while parsing", extra = .e,) ] V0 { __none(pub )line: fn(u8) -> u8, #[allow(dead_code)] pub e: std::backtrace::Backtrace, }, #[error("bad {extra} bad {0:p} got", extra = .2,)] V1(#[from] (u8, u16), pub(crate) std::path::PathBuf, __none(pub )<u8 as std::str::FromStr>::Err,), #[__none(error("cannot read {0:X} error {:?} x", &.1,))] V2(pub(crate) Box<dyn std::error::Error + Send + Sync + 'static>, Box<dyn std::error::Error + Send + Sync + 'static>), #[__none(error("error {0:X} in {0:?} while parsing {0:#010x} while parsing"))] V3(#[source] fmt::Error), }
enum E { V0(__none(pub )u32, #[from] __none(std::num::ParseIntError)) }
#[allow(dead_code)] __none(pub )enum E<T : Copy> where T: Clone __none(, u8: Copy) { #[error("bad {} got", __none([1, 2][0]),)] V0 = __none(1), # [error ("at {backtrace:X} while parsing {width} bad", width = .backtrace) ] V1 { pub(crate) backtrace: Backtrace, inner: Cow<'static, str> } }
#[allow(dead_code)] enum E<T> where for<'b> T: Fn(&'b u8) { V0(#[from] pub &'static T), V1, }
__none(pub )enum E { #[error("got {0} error")] V0(<u8 as std::str::FromStr>::Err), # [error ("at {1:b} while parsing {0:b} at") ] V1(pub std::path::PathBuf, #[backtrace] Option<Backtrace>) }
__none(pub )enum E {  }
#[doc = "d"] enum E { # [error ("at {0} while parsing {0:e} got {:?} bad", .0.len()) ] V0(fmt::Error), #[error("while parsing {{}} error {1:?} failed {} cannot read", f(x))] V1 }
#[allow(dead_code)] #[error( transparent )] pub(crate) struct S { pub e: Option<Backtrace>, }
pub enum E<'a, T: 'a> where T: Clone, { #[error("bad {LIMIT} error")] V0(# [source] pub(crate) HashMap<String, Vec<T>>, __none(Box<dyn std::error::Error+Send+Sync>)), # [error ("while parsing {{}} failed") ] V1 { msg: u8 }, V2 { #[from] code: __none(std::rc::Rc<T>), path: String }, }
/** An error. */ __none(pub )enum E<__none('a), T> where T: Clone, __none() { #[error("while parsing }} got {name:b} error {name} failed")] V0 { pub(crate) name: Option<Box<T>> }, #[error("at {{ in")] V1, }
#[error("in {0:b} cannot read")] pub(crate) struct S<'a, T>(<T as Iterator>::Item, Option<Backtrace>, pub(crate) fn() -> !) where T: Clone,;
#[error("an error")] pub enum E { V0 { line: Box<str>, pub(crate) kind: __none(Box<dyn std::error::Error + Send + Sync>), inner: u32 }, V1(/** a field */ ::std::io::Error,), }
pub enum E { # [error ("got {1:?} bad") ] V0 { #[doc = "x"] pub r#type: std::num::ParseIntError, }, #[__none(error("got"))] V1 { pub inner: fmt::Error, pub msg: __none(fmt::Error), }, }
#[__none(error("x {LIMIT} error {0:#?} cannot read"))] pub(crate) struct S(#[from] u8, Vec<u8>);
#[error("got {width} error {} x", width = 0, LIMIT,)] pub(in crate::a) struct S;
/** An error. */ #[error( transparent )] pub struct S(# [source] #[doc = "x"] pub Option<Box<dyn std::error::Error + Send + Sync> >,) where u8: Copy;
#[doc = "d"] # [error ("in {width} error") ] pub struct S(__none(PathBuf), #[source] pub(crate) Box<dyn std::error::Error + Send + Sync>);
#[doc = "d"] #[error("an error")] __none(pub )enum E { V0 { __none(pub )kind: std::num::ParseIntError, __none(pub )e: <u8 as std::str::FromStr>::Err }, V1 { #[from] pub(crate) msg: Box<str>, } }
enum E { # [error ("error") ] V0 { source: Result<(), io::Error>, # [source] kind: std :: io :: Error, pub(crate) e: std::num::ParseIntError }, }
/** An error. */ #[error("cannot read {path:>8} while parsing {:?} bad", .path.len(),)] pub(in crate::a) struct S { path: Box<dyn std::error::Error + Send + Sync> }
#[doc = "d"] #[error("{0}")] pub enum E {  }
/** An error. */ __none(pub )enum E { #[error(__none("cannot read"))] V0 { pub code: Box<dyn std::error::Error + Send + Sync>, #[from] pub inner: Box<dyn std::error::Error + Send + Sync> } }
#[error("error {0:?} got {1:?} while parsing")] pub(crate) struct S(#[doc = "x"] PathBuf,) where u8: Copy;
#[doc = "d"] struct S;
#[allow(dead_code)] pub(crate) struct S { pub backtrace: Option<Backtrace>, #[backtrace] kind: Option<Backtrace>, line: &'static str, }
#[error("error }} bad {1:o} bad")] __none(pub )struct S(pub Box<str>, std :: io :: Error,);
#[doc = "d"] #[error("{0}")] enum E { V0(#[backtrace] Option<Backtrace>, # [source] Vec<u8>, pub u8), }
#[doc = "d"] # [error ("x") ] struct S { count: __none(Box<dyn std::error::Error + Send + Sync>) }
enum E { #[__none(error("got }} error {{literal}} in"))] V0, V1, }
pub enum E { # [error ("got {LIMIT} while parsing") ] V0(#[source] pub __none(Option<Box<dyn std::error::Error + Send + Sync> >), #[allow(dead_code)] pub Option<Box<dyn std::error::Error + Send + Sync>>,), # [error ("in {what} error", what = .name) ] V1 { name: io::Error, __none(pub )count: String, pub line: Arc<Mutex<io::Error>>, }, #[__none(error("cannot read"))] V2, }
pub enum E { #[error("cannot read {0} at {kind:o} at {1:?} at")] V0 { # [source] pub kind: fn() -> !, #[from] pub(crate) count: Box<str>, }, #[error("bad")] V1(pub(crate) Option<Backtrace>, pub(crate) Backtrace), #[error("in {{}} error")] V2, }
__none(pub )enum E { # [error ("got {1} bad") ] V0(__none(u32), __none(Option<String>), # [source] std :: io :: Error), #[error("cannot read {inner:#?} x")] V1 { name: __none(std :: io :: Error), #[from] pub inner: Option<Box<dyn std::error::Error + Send + Sync> >, #[doc = "x"] pub path: __none(Option<Backtrace>), } }
#[allow(dead_code)] #[error(transparent)] enum E {  }
enum E<__none('a), T: 'a> where T: __none(Clone) { #[error("got")] V0 { # [source] inner: Option<Box<dyn std::error::Error + Send + Sync> >, }, #[error("while parsing {0} failed")] V1 }
/** An error. */ #[error("{0}")] __none(pub )enum E { # [error ("cannot read {width} while parsing {0} in") ] V0([u8; 4]), #[error("cannot read {0} at {line:#?} error")] V1 { pub e: std::io::Error, #[from] pub(crate) line: std::fmt::Error }, #[error("while parsing {path:p} x {width} cannot read")] V2 { __none(pub )path: fmt::Error } }
#[allow(dead_code)] #[error(__none("failed {name:x} at"))] struct S { pub name: Box<dyn std::error::Error + Send + Sync>, #[doc = "x"] pub code: __none(std::backtrace::Backtrace) }
#[error("error {what} in {:?} cannot read {{}} while parsing", __none(1 + 2),)] pub struct S<T : Copy>(Cow<'static, str>, #[backtrace] Backtrace) where for<'b> T: Fn(&'b u8);
/** An error. */ #[error("while parsing")] pub(crate) struct S;
#[error("x {} in", "s")] pub(crate) struct S(Result<(), io::Error>);
/** An error. */ pub(crate) struct S(pub std::backtrace::Backtrace);
#[allow(dead_code)] pub enum E { #[error("bad {width} got {0:#?} bad {} got", width = .0, "s")] V0(fmt::Error,) }
/** An error. */ #[error("at")] pub(in crate::a) struct S<__none('a), T: 'a> where for<'b> T: Fn(&'b u8) { pub source: Box<dyn std::error::Error + Send + Sync + 'static>, }
__none(pub )enum E<'a, T: 'a> where T: Clone __none(,) u8: Copy { #[error("got {1:?} at {0:#?} error")] V0(pub Box<dyn Fn(T) -> T>), #[__none(error(__none("x {0:p} while parsing")))] V1(#[from] &'a str), #[error("cannot read {1} bad {extra} in {1:o} x", extra = .1)] V2(__none(pub )std::backtrace::Backtrace, #[from] #[doc = "x"] pub HashMap<String, Vec<u8>>) }
/** An error. */ # [error ("bad {0} cannot read {1:x} at") ] pub(in crate::a) struct S<T, const N: usize>(#[backtrace] pub(crate) std::backtrace::Backtrace, std::rc::Rc<T>);
/** An error. */ __none(pub )enum E { # [error ("error {:?} bad {:?} at", .1.len(), &.1,) ] V0(__none(pub )Option<Backtrace>, pub Backtrace), # [error ("error {name} cannot read") ] V1 { name: Box<dyn std::error::Error + Send + Sync>, } }
# [error ("at {:?} at", .0,) ] pub struct S(#[backtrace] Option<Backtrace>,);
/** An error. */ pub enum E where u8: Copy { V0(#[source] /** a field */ pub &'static str, fn() -> !), }
#[allow(dead_code)] #[__none(error("got {} at {width} x {0} got", [1, 2][0]))] __none(pub )struct S where u8: Copy,;
__none(pub )enum E { #[error("error {extra} x {kind:#?} got {width} failed", extra = .r#type)] V0 { #[backtrace] __none(pub )r#type: std::backtrace::Backtrace, pub(crate) kind: [u8; 4], #[source] msg: std::num::ParseIntError, }, }
__none(pub )enum E<T : Copy> where T: Clone __none(,) u8: Copy { #[error("x {2} bad")] V0(pub std::path::PathBuf, __none(pub )Cow<'static, str>, pub u32,), #[error( transparent )] V1 { #[backtrace] pub(crate) path: Backtrace }, #[error("bad")] V2 { inner: &'static T, count: T }, V3, }
#[allow(dead_code)] enum E { # [error ("got {kind:b} error") ] V0 { # [source] kind: __none([u8; 4]), name: Box<dyn std::error::Error+Send+Sync>, # [source] pub count: __none(Box<str>) }, }
__none(pub )enum E<T: ?Sized> __none(where) T: Clone { V0(#[from] __none(Box<str>), # [source] __none(Option<String>), #[doc = "x"] pub __none(T)), #[error("error {name:o} failed {:?} in {name:o} error", .name.len())] V1 { pub path: std::path::PathBuf, name: Result<(), io::Error>, }, #[error(transparent)] V2 { kind: fmt::Error }, V3(pub String, pub Vec < T >,), }
enum E<T, const N: usize> where __none(T): Clone { #[error("error {:?} in", .0.len())] V0(Option<Backtrace>,), #[error(transparent)] V1(<T as Iterator>::Item), }
#[doc = "d"] __none(pub )enum E<T: Clone + 'static> where Vec<T>: Clone { #[error("while parsing {path:#010x} while parsing")] V0 { #[backtrace] name: std::backtrace::Backtrace, # [source] path: HashMap<String, Vec<T>>, }, #[error("bad")] V1 { #[doc = "x"] e: Box<dyn std::error::Error + Send + Sync> }, #[error("bad {count:>8} got {extra} x {extra} cannot read", extra = .count, extra = .count,)] V2 { pub count: Box<T>, } }
#[doc = "d"] __none(pub )enum E<T = u8> __none(where T: Clone,) {  }
#[doc = "d"] __none(pub )struct S<T: ?Sized> __none(where T: Clone,) { # [source] pub path: (T, u8) }
/** An error. */ pub enum E { #[error("failed {what} got", what = .path,)] V0 { #[backtrace] #[doc = "x"] pub code: Backtrace, #[allow(dead_code)] path: Vec < u8 > }, #[error( transparent )] V1 { name: Box<str>, } }
#[allow(dead_code)] enum E { #[error("bad {:?} in {0} cannot read {} x", LIMIT, .0.len(),)] V0(std::backtrace::Backtrace), #[error("got {:?} cannot read {{ failed {1:?} failed", [1, 2][0],)] V1 }
/** An error. */ #[error("an error")] pub enum E { V0 { count: Option<Box<dyn std::error::Error + Send + Sync>>, #[from] inner: String, # [source] msg: Vec < u8 >, }, V1 { pub path: __none(Arc<Mutex<io::Error>>), #[backtrace] msg: std::backtrace::Backtrace }, #[error(__none("error {0} bad"))] V2(<u8 as std::str::FromStr>::Err, pub Vec<u8>,), V3, }
#[error("got {0} failed {{ failed")] pub struct S;
pub enum E {  }
/** An error. */ enum E<T: std::fmt::Debug> where T: Clone __none(,) { #[error("x {code:x} x")] V0 { #[source] code: Arc<Mutex<io::Error>> }, }
/** An error. */ #[error("bad {width} at", width = .0,)] pub(in crate::a) struct S<T: std::fmt::Debug>(__none(&'static T), pub(crate) [T; 2],);
#[doc = "d"] enum E<T: ?Sized> where Vec<T>: Clone { #[error("bad }} cannot read")] V0, # [error ("failed") ] V1 { count: Option<T> } }
# [error ("in {} bad {0} got", __none(f(x))) ] __none(pub )struct S(Vec<u8>, pub std::num::ParseIntError, pub Option<Backtrace>);
#[error(transparent)] pub enum E { V0(#[from] pub std::path::PathBuf, #[from] __none(Box<dyn std::error::Error + Send + Sync>)), V1 { #[backtrace] code: std::backtrace::Backtrace, }, }
#[allow(dead_code)] #[error("{0}")] enum E { V0, V1 { #[from] pub path: [u8; 4], }, }
/** An error. */ # [error ("bad") ] pub(crate) struct S<__none('a), T>(::std::io::Error, #[source] std::rc::Rc<T>);
enum E<T> where __none(T): Clone { #[__none(error("in {{literal}} while parsing }} in"))] V0 = 1, #[error("got {count:x} x")] V1 { #[source] name: Box<dyn Fn(T) -> T>, #[from] count: std :: io :: Error, } }
#[error("e: {code}")] pub enum E<T> where __none(T): Clone { V0(#[from] pub [T; 2], __none(std :: io :: Error)), #[error("cannot read")] V1(pub(crate) HashMap<String, Vec<u8>>, #[source] pub std::fmt::Error,), }
/** An error. */ __none(pub )enum E { # [error ("error") ] V0 { kind: io::Error, msg: fn() -> ! }, #[error("failed {{literal}} x")] V1 }
#[error("e: {code}")] __none(pub )enum E<T: Clone + 'static> where T: __none(Clone) { V0 { #[from] kind: String }, V1 { __none(pub )path: Cow<'static, str>, r#type: Option<Backtrace>, }, V2(Option<Backtrace>, pub Box<dyn std::error::Error+Send+Sync>,) }
#[error("an error")] __none(pub )enum E { #[error("got {width} got {width} in {path:X} cannot read", width = .path, width = .path,)] V0 { #[source] pub(crate) path: Box<str> }, #[error("while parsing")] V1(#[backtrace] pub(crate) Backtrace, Box<str>,), #[error("cannot read {0:b} while parsing")] V2(#[doc = "x"] __none(pub )std::path::PathBuf, #[from] #[doc = "x"] pub(crate) Box<dyn std::error::Error + Send + Sync + 'static>,), #[error("bad {{}} failed")] V3(pub __none(std::path::PathBuf), __none(pub )fn() -> !,), }
# [error ("x {kind:x} error") ] pub struct S<T> __none(where) T: Clone { #[from] pub(crate) msg: Box<dyn std::error::Error+Send+Sync>, # [source] kind: Cow<'static, str>, }
#[allow(dead_code)] __none(pub )enum E<T,> __none(where) T: Clone {  }
#[doc = "d"] pub enum E<__none('a), T> where T: __none(Clone) { # [error ("got") ] V0 { r#type: Backtrace, #[allow(dead_code)] pub e: __none(std::fmt::Error), }, #[error("cannot read {2:o} cannot read {{ x")] V1(#[backtrace] std::backtrace::Backtrace, Option<String>, pub(crate) (T, u8),), }
#[error("got {width} failed", width = .0,)] pub(in crate::a) struct S(pub Option<Box<dyn std::error::Error + Send + Sync>>,) where u8: Copy,;
#[doc = "d"] #[error("bad {0:p} while parsing")] pub(in crate::a) struct S<T,>(HashMap<String, Vec<T>>,) where __none(T): Clone;
/** An error. */ #[error("{0}")] __none(pub )enum E { V0 { pub r#type: Result<(), io::Error>, count: Option<Backtrace>, }, }
# [error ("failed {what} bad {width} failed", what = .0, width = .0) ] struct S<T: Clone + 'static>(# [source] pub(crate) u32) __none(where) T: Clone;
/** An error. */ __none(pub )enum E { #[error("while parsing {:?} got", LIMIT)] V0 { #[allow(dead_code)] pub line: <u8 as std::str::FromStr>::Err, # [source] __none(pub )code: std::num::ParseIntError, }, #[error("in {r#type} bad")] V1 { kind: [u8; 4], #[source] /** a field */ r#type: __none(Box<dyn std::error::Error+Send+Sync>) }, # [error ("x") ] V2(#[from] ::std::io::Error, pub std::backtrace::Backtrace, pub(crate) HashMap<String, Vec<u8>>) }
__none(pub )enum E {  }
enum E {  }
#[allow(dead_code)] enum E { #[error("failed")] V0 { #[from] pub name: std::num::ParseIntError, }, #[__none(error("while parsing {width} cannot read {1:?} x {{ x"))] V1 { pub(crate) e: __none(HashMap<String, Vec<u8>>), pub kind: Box<dyn std::error::Error+Send+Sync>, }, }
/** An error. */ # [error ("error") ] pub struct S(pub std::backtrace::Backtrace) where u8: Copy;
/** An error. */ enum E { # [error ("cannot read {width} failed") ] V0 { kind: &'static str, pub(crate) count: Option<Backtrace> }, #[error("at")] V1(pub(crate) Box<dyn std::error::Error+Send+Sync>), }
# [error (__none("in {{ while parsing {extra} x")) ] __none(pub )struct S;
/** An error. */ #[error("in {msg:b} at {inner:X} while parsing {} error", __none([1, 2][0]))] pub struct S<T> where __none(T): Clone { pub(crate) code: ::std::io::Error, __none(pub )inner: Vec < u8 >, msg: HashMap<String, Vec<T>>, }
#[error("while parsing {kind:#010x} error {} cannot read", 1 + 2)] pub(crate) struct S<T> { pub path: std::backtrace::Backtrace, #[source] kind: Box<dyn Fn(T) -> T> }
#[allow(dead_code)] pub enum E where u8: Copy { #[__none(error("cannot read {LIMIT} while parsing"))] V0 { #[source] r#type: Option<Box<dyn std::error::Error + Send + Sync>> }, #[error("got")] V1(pub __none(std::path::PathBuf), pub __none(std::path::PathBuf)), # [error ("x {0:b} while parsing {what} x") ] V2(#[source] Option<Box<dyn std::error::Error + Send + Sync>>, #[from] pub(crate) u8), }
#[error("x {0:e} x {0} x")] pub struct S<T = u8>(pub(crate) Option<Backtrace>);
/** An error. */ #[error("{0}")] __none(pub )enum E<T : Copy> { V0 { # [source] #[doc = "x"] pub(crate) name: T::Err, pub r#type: [u8; 4] }, V1 { # [source] /** a field */ pub path: std :: io :: Error, #[backtrace] pub(crate) code: Option<Backtrace> }, V2(# [source] HashMap<String, Vec<T>>, pub Option<Box<dyn std::error::Error + Send + Sync>>, std::backtrace::Backtrace), V3(__none(io::Error),), }
pub(in crate::a) struct S(Arc<Mutex<io::Error>>,);
#[doc = "d"] enum E<T, const N: usize> where T: Clone { #[error("at {{}} bad")] V0(#[from] __none(HashMap<String, Vec<T>>), pub(crate) Option<T>, #[source] __none(Vec < u8 >)), #[error("failed {LIMIT} while parsing {0} failed")] V1(u8) }
/** An error. */ __none(pub )struct S;
/** An error. */ enum E<T,> where T: Clone, u8: Copy { V0 { #[allow(dead_code)] pub name: <u8 as std::str::FromStr>::Err }, #[error("cannot read {{}} cannot read {{}} failed {0} at")] V1, # [error ("x {:?} error", .2.len()) ] V2(#[from] <u8 as std::str::FromStr>::Err, #[source] T::Err, # [source] pub(crate) [u8; 4]), #[error("x {:?} got", [1, 2][0])] V3 = 4, }
/** An error. */ enum E { #[error("error {0:#010x} bad {1} error {extra} x")] V0(pub Option<Box<dyn std::error::Error + Send + Sync>>, Backtrace), #[error("error {{literal}} got }} in")] V1, #[error("in {what} cannot read {LIMIT} x", what = .r#type)] V2 { pub(crate) r#type: <u8 as std::str::FromStr>::Err, inner: Box<dyn std::error::Error+Send+Sync> }, }
#[error("cannot read {0} error {what} at", what = .count)] struct S { count: (u8, u16) }
pub enum E<T> where for<'b> T: Fn(&'b u8) { # [error ("failed {{literal}} error") ] V0, #[error("while parsing {name:e} cannot read {:?} failed {name:o} cannot read", .msg,)] V1 { msg: Option<Box<dyn std::error::Error + Send + Sync>>, #[from] #[doc = "x"] pub e: __none((u8, u16)), #[from] pub name: [T; 2] } }
__none(pub )enum E { #[error("x {e} at")] V0 { pub(crate) line: (u8, u16), r#type: __none(Backtrace), pub(crate) e: std::io::Error } }
# [error ("while parsing") ] __none(pub )struct S(#[doc = "x"] PathBuf, pub fn(u8) -> u8);
#[error("at {{ at")] pub(crate) struct S<T,> where T: Clone, __none();
#[allow(dead_code)] #[error("e: {code}")] __none(pub )enum E { V0 }
#[allow(dead_code)] #[error("error {extra} got")] pub(crate) struct S<'a, T: 'a> where T: Clone, { #[from] path: std :: io :: Error }
#[allow(dead_code)] pub enum E<T : Copy> where T: __none(Clone) { # [error ("in {} at {0:p} x {} at", .1, LIMIT) ] V0(#[from] Arc<Mutex<io::Error>>, Backtrace,), # [error ("cannot read {extra} while parsing") ] V1 { # [source] pub(crate) e: T::Err, }, }
#[error("e: {code}")] pub enum E<T: Clone + 'static> where for<'b> T: Fn(&'b u8) { #[error("at {kind:b} at {extra} in {} bad", extra = .kind, *.code,)] V0 { pub(crate) code: <T as Iterator>::Item, kind: (T, u8) }, V1 { #[from] e: __none(::std::io::Error) }, V2(# [source] pub HashMap<String, Vec<u8>>, #[from] pub(crate) fn(u8) -> u8, pub HashMap<String, Vec<T>>), V3 }
#[error("{0}")] pub enum E { V0(#[doc = "x"] Backtrace), V1(#[source] pub Arc<Mutex<io::Error>>), V2, V3 { #[source] pub path: (u8, u16), r#type: __none(std::backtrace::Backtrace), }, }
#[allow(dead_code)] enum E<T,> __none(where) T: Clone {  }
#[allow(dead_code)] #[error("bad {extra} x {0:>8} failed {2:o} x", extra = .2,)] __none(pub )struct S(pub(crate) u8, pub(crate) std::backtrace::Backtrace, std::backtrace::Backtrace);
#[allow(dead_code)] enum E { #[error("x {inner:#?} failed {} failed {line:X} in", &.line,)] V0 { # [source] inner: Option<Box<dyn std::error::Error + Send + Sync>>, #[backtrace] __none(pub )line: std::backtrace::Backtrace, }, # [error ("bad {LIMIT} error {width} at", width = .1) ] V1(Vec<u8>, # [source] &'static str,), }
#[doc = "d"] #[error("got {{ at")] __none(pub )struct S(#[from] __none(pub )Option<Box<dyn std::error::Error + Send + Sync>>, #[from] pub Option<String>,);
#[allow(dead_code)] #[error(transparent)] __none(pub )enum E<T: std::fmt::Debug> where for<'b> T: Fn(&'b u8) { V0 { backtrace: Option<Backtrace> }, V1 { #[from] pub name: HashMap<String, Vec<T>>, }, #[error("while parsing {width} bad {0} while parsing", width = .0)] V2(std::io::Error, __none([u8; 4]), #[from] pub Vec < T >), }
#[doc = "d"] #[error(transparent)] __none(pub )enum E { #[error("while parsing {LIMIT} got }} failed")] V0, V1(__none(pub )Option<Backtrace>, fn() -> !,) }
#[allow(dead_code)] pub enum E<T: Clone + 'static> where T: __none(Clone) { # [error ("failed") ] V0(#[backtrace] __none(fn() -> !), #[backtrace] ::std::io::Error, Backtrace,), # [error ("error {e:o} cannot read") ] V1 { line: fmt::Error, code: std::num::ParseIntError, #[allow(dead_code)] pub e: __none(HashMap<String, Vec<T>>) }, # [error ("x {1} at {} error", __none("s")) ] V2(# [source] Box<str>, #[from] __none(pub )<T as Iterator>::Item), }
pub enum E { #[error("error {LIMIT} failed")] V0 { count: Result<(), io::Error>, pub inner: u8 }, #[error("failed")] V1 { pub e: Box<dyn std::error::Error + Send + Sync + 'static>, }, #[error("while parsing {2:e} cannot read {1:?} in")] V2(Option<Box<dyn std::error::Error + Send + Sync> >, pub HashMap<String, Vec<u8>>, #[from] pub Result<(), io::Error>,), }
#[allow(dead_code)] #[error("in")] pub(in crate::a) struct S<T,> where T: Clone, __none() { __none(pub )msg: fmt::Error }
__none(pub )enum E { #[error("failed {{literal}} bad")] V0 = __none(1), #[error("while parsing")] V1 { #[backtrace] #[doc = "x"] name: __none(Backtrace), } }
#[allow(dead_code)] #[error("{0}")] __none(pub )enum E { V0 { line: fn() -> ! } }
#[error("error {width} bad")] __none(pub )struct S(io::Error) where u8: Copy;
/** An error. */ #[__none(error("in {{ cannot read {{ error"))] pub(in crate::a) struct S;
#[__none(error("got"))] pub(in crate::a) struct S(#[backtrace] pub Backtrace, #[allow(dead_code)] pub(crate) Option<Backtrace>,);
#[error("e: {code}")] __none(pub )enum E { V0 { pub name: ::std::io::Error, pub code: PathBuf }, V1 { __none(pub )count: String, pub path: Box<str>, }, V2, #[error("failed {0:o} at")] V3(/** a field */ Box<dyn std::error::Error+Send+Sync>,), }
enum E { #[__none(error("bad {:?} in {} x {{literal}} error", [1, 2][0], "s"))] V0, }
#[allow(dead_code)] #[error("{0}")] pub enum E {  }
/** An error. */ __none(pub )enum E<T: ?Sized> { # [error ("x {kind} failed {what} got", what = .kind) ] V0 { __none(pub )kind: __none(&'static str) }, # [error ("while parsing {0:#?} in {} while parsing {extra} cannot read", "s", extra = .0) ] V1(#[allow(dead_code)] __none(pub )__none((T, u8))), #[__none(error("failed {extra} in", extra = .0))] V2(#[source] pub Box<dyn std::error::Error + Send + Sync + 'static>, &'static str), }
__none(pub )enum E<T: Clone + 'static> where T: Clone, u8: Copy {  }
#[error("{0}")] __none(pub )enum E<T,> where T: Clone { #[error("got {:?} bad", .path)] V0 { #[backtrace] pub(crate) e: Option<Backtrace>, #[from] pub path: HashMap<String, Vec<T>>, pub inner: __none(T) }, V1(Box<T>, #[source] <T as Iterator>::Item, pub std :: io :: Error,), V2 { #[source] pub(crate) path: Result<(), io::Error>, }, V3 { #[source] inner: Option<String>, } }
pub enum E { #[error("error")] V0(std :: io :: Error, std :: io :: Error), #[error("cannot read {0:#?} at")] V1(std::backtrace::Backtrace,), #[error("at {1:?} while parsing")] V2 = __none(3), }
#[allow(dead_code)] __none(pub )enum E<'a, T> where __none(T): Clone { #[error("while parsing {width} got {{literal}} got", width = 0)] V0 = 1, V1, #[error("cannot read {{literal}} at")] V2(__none(pub )Box<T>, __none(pub )Backtrace,), #[error("got {0:e} while parsing {0:?} got")] V3(pub(crate) ::std::io::Error,) }
#[doc = "d"] pub enum E { #[error("failed {width} cannot read")] V0(fn() -> !,), # [error ("got {2:#?} in") ] V1(__none(pub )std::backtrace::Backtrace, __none(pub )String, fn() -> !) }
#[allow(dead_code)] __none(pub )struct S;
#[error(__none("at {e:o} while parsing"))] pub(crate) struct S { e: io::Error, }
#[doc = "d"] #[error("at {} in {name:b} failed {r#type:#010x} failed", .name.len())] __none(pub )struct S { name: [u8; 4], r#type: &'static str }
pub enum E { # [error (__none("while parsing {1:?} cannot read")) ] V0(Vec < u8 >, #[from] __none(String), pub HashMap<String, Vec<u8>>,), #[error("x {what} failed {width} while parsing {what} x", what = .0,)] V1(Vec < u8 >, &'static str,), }
/** An error. */ pub enum E<T> where Vec<T>: Clone { # [error ("while parsing {} error", *.0,) ] V0(Option<String>) }
#[doc = "d"] #[error("bad {{ at {{ failed {LIMIT} bad")] pub struct S<T : Copy> where T: Clone, u8: Copy { count: Option<T> }
