use quenix::Error;

pub struct Opaque;

impl std::fmt::Display for Opaque {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("opaque")
    }
}

#[derive(Error)]
#[error("value {0:?}")]
pub struct Failed(Opaque);

impl std::fmt::Debug for Failed {
    fn fmt(&self, f: &mut std::fmt::Formatter) -> std::fmt::Result {
        f.write_str("Failed")
    }
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
