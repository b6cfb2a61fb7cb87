use quenix::Error;

#[derive(Debug, Error)]
#[error("value {r#}")]
pub struct Failed {
    r#type: u8,
}

fn assert_error<E: std::error::Error>() {}

fn main() {
    assert_error::<Failed>();
}
