use quenix::{Error, Report};
use std::rc::Rc;

#[derive(Debug, Error)]
#[error("cache miss for {0}")]
struct CacheMiss(Rc<str>);

fn main() {
    let report = Report::from(CacheMiss("key".into()));
    println!("{report}");
}
