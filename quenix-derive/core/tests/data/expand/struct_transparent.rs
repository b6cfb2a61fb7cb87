// Forwards source and Display to the only field.
#[error(transparent)]
struct S(E);
