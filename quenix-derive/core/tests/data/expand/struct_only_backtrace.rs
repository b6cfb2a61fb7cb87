// A backtrace and no source.
#[error("x")]
struct S {
    backtrace: Backtrace,
}
