#[derive(quenix::Error, Debug)]
pub enum E {
    #[error(transparent)]
    Io {
        #[source]
        inner: std::io::Error,
    },
}

fn main() {
    let _: &dyn std::error::Error = &E::Io { inner: std::io::Error::other("x") };
}
