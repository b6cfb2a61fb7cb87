// Transparent variants, one inheriting from the enum.
#[error(transparent)]
enum E {
    Io(io::Error),
    #[error("other: {inner}")]
    Other { inner: String },
}
