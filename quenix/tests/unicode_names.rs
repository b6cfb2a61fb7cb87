//! Placeholders name fields in any script, as the same format string does in
//! a hand-written `format!`: Latin with diacritics, Cyrillic, Greek, CJK,
//! mixed with ASCII names and raw identifiers, in structs and enums.

#![deny(warnings, unused_qualifications, clippy::all)]

use quenix::Error;

#[derive(Debug, Error)]
#[error("größe {größe}")]
struct Größe {
    größe: u64,
}

#[derive(Debug, Error)]
#[error("{имя}: {λόγος:?} / {名前:>4} / {straße_2:#x}")]
struct Scripts {
    имя: &'static str,
    λόγος: &'static str,
    名前: &'static str,
    straße_2: u32,
}

// ASCII names, raw ones and names of other scripts in one message.
#[derive(Debug, Error)]
#[error("{r#type} {über} {code} {über:?} {r#type:?}")]
struct Mixed {
    r#type: &'static str,
    über: char,
    code: u8,
}

// A name that is no field's is captured from the scope by the write macro.
const MAX_GRÖSSE: u64 = 64;

#[derive(Debug, Error)]
#[error("{größe} ≤ {MAX_GRÖSSE}")]
struct Bounded {
    größe: u64,
}

#[derive(Debug, Error)]
enum Fehler {
    #[error("zu groß: {größe}")]
    ZuGroß { größe: u64 },
    #[error("не найдено: {имя}")]
    НеНайдено { имя: String },
    #[error("{0} of {MAX_GRÖSSE}")]
    Other(u8),
}

// A generic field named beyond ASCII still gets the bound its placeholder
// asks for.
#[derive(Debug, Error)]
#[error("{wärme:?}")]
struct Generisch<T> {
    wärme: T,
}

// Devanagari vowel signs continue a name without starting one.
#[derive(Debug, Error)]
#[error("{मान:?} {値}")]
struct Marks<T: std::fmt::Display> {
    मान: Vec<T>,
    値: T,
}

#[test]
fn names_of_every_script_read_as_rust_reads_them() {
    assert_eq!(Größe { größe: 3 }.to_string(), "größe 3");
    let scripts = Scripts {
        имя: "a",
        λόγος: "b",
        名前: "c",
        straße_2: 255,
    };
    assert_eq!(
        scripts.to_string(),
        format!("{}: {:?} / {:>4} / {:#x}", "a", "b", "c", 255)
    );
    let mixed = Mixed {
        r#type: "t",
        über: 'ü',
        code: 7,
    };
    assert_eq!(mixed.to_string(), "t ü 7 'ü' \"t\"");
    assert_eq!(Bounded { größe: 5 }.to_string(), "5 ≤ 64");
    assert_eq!(Fehler::ZuGroß { größe: 9 }.to_string(), "zu groß: 9");
    assert_eq!(
        Fehler::НеНайдено { имя: "x".into() }.to_string(),
        "не найдено: x"
    );
    assert_eq!(Fehler::Other(1).to_string(), "1 of 64");
    assert_eq!(Generisch { wärme: [1u8, 2] }.to_string(), "[1, 2]");
    assert_eq!(
        Marks {
            मान: vec![1],
            値: 2
        }
        .to_string(),
        "[1] 2"
    );
}
