use quenix::Error;

#[derive(Debug, Error)]
#[error("failed")]
#[error("failed again")]
pub struct Failed;

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
