use quenix::{Error, Report};
use std::rc::Rc;

#[derive(Debug, Error)]
#[error("cache miss for {0}")]
struct CacheMiss(Rc<str>);

fn lookup() -> Result<(), CacheMiss> {
    Err(CacheMiss("key".into()))
}

fn main() -> Result<(), Report> {
    lookup()?;
    Ok(())
}
