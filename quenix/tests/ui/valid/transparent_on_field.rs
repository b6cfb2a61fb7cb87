#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("inner")]
    Inner(#[error(transparent)] std::io::Error),
}

fn main() {
    let _: &dyn std::error::Error = &E::Inner(std::io::Error::other("x"));
}
