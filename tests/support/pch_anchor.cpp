// The one source of the target that builds the precompiled header every test executable reuses.
