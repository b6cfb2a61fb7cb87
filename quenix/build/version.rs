//! Whether the compiler predates `core::error::Error` (Rust 1.81), which the
//! `core-error` feature and the crate without `std` need. The build script
//! compiles this only with those features; `tests/build_script.rs` includes
//! it too.

/// Whether `release`, the compiler's version as `rustc -vV` gives it
/// (`1.95.0`, `1.80.0-nightly`), names one before Rust 1.81. False when
/// there is none or it does not say, so that the compiler has the last word.
pub fn before_1_81(release: Option<&str>) -> bool {
    let Some(release) = release else {
        return false;
    };
    let v = release.as_bytes();
    if v.len() < 2 || v[0] != b'1' || v[1] != b'.' {
        return false;
    }
    // `1.<minor>.<patch>…`, the minor read up to four digits.
    let mut end = 2;
    let mut minor = 0;
    while end < v.len() && end < 6 && v[end].is_ascii_digit() {
        minor = minor * 10 + (v[end] - b'0') as u32;
        end += 1;
    }
    end > 2 && minor < 81
}
