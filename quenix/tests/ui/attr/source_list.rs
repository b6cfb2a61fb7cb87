use quenix::Error;

#[derive(Debug, Error)]
#[error("failed")]
pub struct Failed {
    #[source(io)]
    cause: std::io::Error,
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
