// Profiles where Windows file systems decide.
