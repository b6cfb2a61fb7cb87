// The variant inherits `#[error(transparent)]` from the enum and has two
// fields: reported over the whole variant, from its first attribute.
#[derive(quenix::Error, Debug)]
#[error(transparent)]
pub enum E {
    Io(std::io::Error),
    /// Two fields cannot be forwarded to.
    #[allow(dead_code)]
    Pair(std::io::Error, std::fmt::Error),
}

fn main() {
    let _: &dyn std::error::Error = &E::Io(std::io::Error::other("x"));
}
