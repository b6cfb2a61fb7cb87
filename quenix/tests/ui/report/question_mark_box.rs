use quenix::Report;
use std::error::Error;

fn parse(text: &str) -> Result<u16, Box<dyn Error + Send + Sync>> {
    Ok(text.parse()?)
}

fn main() -> Result<(), Report> {
    parse("80x")?;
    Ok(())
}
