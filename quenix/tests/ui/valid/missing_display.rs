// One variant has a message, so every variant needs one (or transparent);
// reported over the whole variant, from its first attribute.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("first")]
    First,
    #[error(transparent)]
    Forwarding(std::io::Error),
    /// Has no message.
    #[allow(dead_code)]
    Second { code: u8 },
}

fn main() {
    let _: &dyn std::error::Error = &E::First;
    let _ = E::First.to_string();
}
