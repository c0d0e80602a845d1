// The one source of the library targets that compile the shared precompiled headers.
