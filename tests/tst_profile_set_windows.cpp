// SPDX-License-Identifier: MIT
// The set where Windows file systems decide.
