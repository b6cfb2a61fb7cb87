// No variants: no methods, `match *self {}`.
enum E {}
