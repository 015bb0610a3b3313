// SPDX-License-Identifier: MIT
// Profiles where Windows file systems decide.
