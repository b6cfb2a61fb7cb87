// The same from type, written once before `,` and once before `)` or `}`:
// still the same type, reported at the later from field.
#[derive(quenix::Error, Debug)]
pub enum E {
    #[error("a")]
    A {
        #[from]
        source: Option<Box<dyn std::error::Error + Send + Sync>>,
    },
    #[error("b")]
    B(#[from] Option<Box<dyn std::error::Error + Send + Sync>>),
}

#[derive(quenix::Error, Debug)]
pub enum F {
    #[error("a")]
    A(#[from] Box<std::io::Error>, ),
    #[error("b")]
    B { #[from] e: Box<std::io::Error> },
}

fn main() {}
