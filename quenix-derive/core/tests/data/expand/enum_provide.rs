// Every kind of provide arm.
enum E {
    #[error("a")]
    ByType {
        #[source]
        e: Inner,
        bt: std::backtrace::Backtrace,
    },
    #[error("b")]
    Same(#[source] #[backtrace] Inner),
    #[error("c")]
    Marked {
        #[source]
        e: Inner,
        #[backtrace]
        bt: Backtrace,
    },
    #[error("d")]
    Own {
        #[backtrace]
        bt: Option<Backtrace>,
    },
    #[error(transparent)]
    Io(#[from] io::Error),
    #[error("e")]
    Plain,
}
