use quenix::Error;

#[derive(Debug, Error)]
#[error("failed")]
pub struct Failed {
    #[source]
    code: u16,
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
