// One field is both the source and the backtrace: the source is asked only.
#[error("x")]
struct S {
    #[source]
    #[backtrace]
    inner: E,
}
