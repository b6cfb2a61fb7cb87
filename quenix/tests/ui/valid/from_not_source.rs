// The from field must be the source field.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("mixed")]
    Mixed {
        #[from]
        a: std::io::Error,
        #[source]
        b: std::fmt::Error,
    },
}

fn main() {
    let _: &dyn std::error::Error = &E::Mixed { a: std::io::Error::other("x"), b: std::fmt::Error };
}
