// core-error: the error trait and `Request` by their paths in core, for a
// generic source's bound too; the backtrace stays std's.
#[error("read failed")]
struct ReadError<T> {
    #[from]
    source: T,
    backtrace: Backtrace,
}
