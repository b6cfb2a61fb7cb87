// core-error: a transparent struct forwards to core's `Error::source`.
#[error(transparent)]
struct Opaque(Box<dyn std::error::Error + Send + Sync>);
