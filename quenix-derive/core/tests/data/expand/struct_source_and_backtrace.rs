// A source and a distinct optional backtrace.
#[error("x {0}")]
struct S(#[source] E, #[backtrace] Option<std::backtrace::Backtrace>);
