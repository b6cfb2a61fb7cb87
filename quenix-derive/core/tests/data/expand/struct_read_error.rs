// A from source and a backtrace found by its type.
#[error("read failed")]
struct ReadError {
    #[from]
    source: io::Error,
    backtrace: Backtrace,
}
