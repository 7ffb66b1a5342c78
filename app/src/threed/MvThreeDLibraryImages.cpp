// The 3D library's previews drawn at build time live in this library's resources; a static
// library needs at least one source of its own.
