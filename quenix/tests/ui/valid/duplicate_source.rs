#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("two")]
    Two {
        #[source]
        first: std::io::Error,
        #[source]
        second: std::fmt::Error,
    },
}

fn main() {
    let _: &dyn std::error::Error = &E::Two { first: std::io::Error::other("x"), second: std::fmt::Error };
}
