// A field named `source` is the source without any mark, so its type must be
// an error: said at the field, in a struct, in an enum variant (whose fields
// the derive binds by reference) and for an optional source.
use quenix::Error;

#[derive(Debug, Error)]
#[error("config")]
pub struct Config {
    source: String,
}

#[derive(Debug, Error)]
pub enum Request {
    #[error("refused")]
    Refused { source: String },
    #[error("timed out")]
    TimedOut { source: Option<u32> },
}

fn main() {}
