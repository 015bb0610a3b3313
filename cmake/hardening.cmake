# SPDX-License-Identifier: MIT
# The protections Debian and the major distributions build their packages with, for the builds that are
# shipped (Release, and RelWithDebInfo, from which the test command builds the packages). Sanitizer and
# fuzz builds keep their own instrumentation instead.
include(CheckCXXCompilerFlag)
include(CheckPIESupported)

set(shipped $<CONFIG:Release,RelWithDebInfo>)
if(MINGW)
  # Address space layout randomisation (64-bit, high entropy) and no execution from data pages; the
  # stack protector's runtime (libssp) comes with MinGW-w64's GCC and links statically.
  add_compile_options($<${shipped}:-fstack-protector-strong>)
  add_link_options($<${shipped}:-fstack-protector-strong>
                   $<${shipped}:-Wl,--dynamicbase,--nxcompat,--high-entropy-va>)
  return()
endif()

set(CMAKE_POSITION_INDEPENDENT_CODE ON)
check_pie_supported(LANGUAGES CXX)
# _FORTIFY_SOURCE is set afresh, whatever the compiler's default, so the level is ours.
add_compile_options($<${shipped}:-U_FORTIFY_SOURCE> $<${shipped}:-D_FORTIFY_SOURCE=3>
                    $<${shipped}:-fstack-protector-strong>)
foreach(flag -fstack-clash-protection -fcf-protection)
  string(MAKE_C_IDENTIFIER "HAVE${flag}" have)
  check_cxx_compiler_flag(${flag} ${have})
  if(${have})
    add_compile_options($<${shipped}:${flag}>)
  endif()
endforeach()
add_link_options($<${shipped}:-Wl,-z,relro,-z,now>)
