// Placeholders name fields in any script: each passes the field's own
// identifier at the format string's span. A name that is no field's is left
// in the format string, for the write macro to capture.
#[error("{größe} / {имя:?} / {λ:.2} / {名前} ≤ {MAX_GRÖSSE}")]
pub struct Messwert {
    größe: u64,
    имя: String,
    λ: f64,
    名前: String,
}
