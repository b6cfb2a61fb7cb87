use quenix::Error;

#[derive(Debug, Error)]
#[error(transparent)]
#[error(transparent)]
pub struct Failed(std::io::Error);

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
