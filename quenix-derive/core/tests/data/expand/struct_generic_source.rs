// No display attribute: only the Error impl, with inferred bounds.
struct S<T> {
    #[source]
    e: T,
}
