// From per from-variant, an optional one and one capturing a backtrace.
enum E {
    #[error("io")]
    Io {
        #[from]
        source: io::Error,
        backtrace: std::backtrace::Backtrace,
    },
    #[error("fmt")]
    Fmt(#[from] Option<fmt::Error>),
    #[error("none")]
    None,
}
