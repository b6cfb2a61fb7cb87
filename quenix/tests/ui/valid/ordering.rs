// The first fault on the road is the one reported, once per item.

// Model building (reading every attribute) comes before validation: the
// malformed attribute of the last variant wins over the misplaced `#[from]`
// of the first.
#[derive(quenix::Error, Debug)]
pub enum ModelFirst {
    #[error("a")]
    #[from]
    A(std::io::Error),
    #[error("b")]
    B(#[source(inner)] std::fmt::Error),
}

// Every variant is checked before the from types are compared: the missing
// message of the last variant wins over the repeated from type.
#[derive(quenix::Error, Debug)]
pub enum VariantsFirst {
    #[error("a")]
    A(#[from] std::io::Error),
    #[error("b")]
    B(#[from] std::io::Error),
    C,
}

// A variant's own rules come before its missing message.
#[derive(quenix::Error, Debug)]
pub enum OwnRulesFirst {
    #[error("a")]
    A,
    B(#[from] std::io::Error, u8),
}

// Across fields, a second `#[from]` is found before the from field is
// compared with the source field.
#[derive(quenix::Error, Debug)]
pub enum DuplicateFirst {
    #[error("a")]
    A {
        #[from]
        a: std::io::Error,
        #[source]
        b: std::fmt::Error,
        #[from]
        c: std::num::ParseIntError,
    },
}

fn main() {}
