// The set where Windows file systems decide.
