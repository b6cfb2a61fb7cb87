// A variant with its own `#[error(transparent)]` inherits the enum's message,
// so it has both: reported at the enum's display attribute.
#[derive(quenix::Error, Debug)]
#[error("failed: {0}")]
pub enum E {
    Plain(u8),
    #[error(transparent)]
    Forwarding(std::io::Error),
}

fn main() {
    let _: &dyn std::error::Error = &E::Plain(1);
}
