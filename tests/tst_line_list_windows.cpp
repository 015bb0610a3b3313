// Loading and saving lines where Windows file systems decide.
