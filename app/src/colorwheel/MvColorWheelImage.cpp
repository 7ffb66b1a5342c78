// The colour wheel picture drawn at build time lives in this library's resources; a static library
// needs at least one source of its own.
