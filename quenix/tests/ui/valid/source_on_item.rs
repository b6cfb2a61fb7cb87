// `#[source]` on a variant, not on one of its fields.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("fine")]
    Fine,
    #[error("wrong")]
    #[source]
    Wrong(std::io::Error),
}

fn main() {
    let _: &dyn std::error::Error = &E::Fine;
}
