// core-error: a transparent arm, a source arm, and the bound of a
// transparent generic variant.
enum E<T> {
    #[error(transparent)]
    Inner(T),
    #[error("io")]
    Io(#[from] io::Error),
}
