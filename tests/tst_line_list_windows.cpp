// SPDX-License-Identifier: MIT
// Loading and saving lines where Windows file systems decide.
