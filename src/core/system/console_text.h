#pragma once

namespace optswitch {

// Makes std::cout and std::cerr show their UTF-8 text as it is meant on a Windows console: the
// console is written in UTF-16 (WriteConsoleW), whatever its code page. Output that goes to a file
// or a pipe is the bytes the program writes, exactly (binary mode: no CR added before LF). Does nothing on other systems, whose terminals
// take UTF-8 as it is. Call once, at the start of main().
void ShowUtf8OnConsole();

} // namespace optswitch
