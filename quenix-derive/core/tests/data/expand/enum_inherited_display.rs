// Every variant inherits the enum's message; `{0}` is each variant's own.
#[error("failed: {0}")]
enum E {
    A(u8),
    B(String, u8),
}
