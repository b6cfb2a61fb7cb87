// The typical enum: a from variant and a named variant.
enum FetchError {
    #[error("connection lost")]
    Lost(#[from] io::Error),
    #[error("bad status {code}")]
    Status { code: u16 },
}
