// Two from fields in one variant: reported at the second `#[from]` (before
// the rule about other fields beside the from field).
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("two")]
    Two(#[from] std::io::Error, #[from] std::fmt::Error),
}

fn main() {
    let _: &dyn std::error::Error = &E::Two(std::io::Error::other("x"), std::fmt::Error);
}
