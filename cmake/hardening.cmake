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

# Control-flow protection (Intel CET) in the linked programs, not only in their objects. The linker
# marks a program IBT and SHSTK compatible (the note that hardening-check and the loader read) only
# when every object it links is marked. Ours are (-fcf-protection above), and so are GCC's start-up
# files and libgcc and libstdc++; Debian 12's C library is built without CET, so its start-up
# objects are not (`-Wl,-z,cet-report=warning` names them: Scrt1.o, crti.o, crtn.o). What they
# hold was read (objdump -d) and is safe to mark but for one thing:
#   - Scrt1.o's _start is entered by the kernel, not by an indirect branch, and makes only a call;
#   - crti.o and crtn.o make up _init and _fini, which only call __gmon_start__ (set for gprof
#     alone) and return; but the loader calls them indirectly (through DT_INIT and DT_FINI), and
#     they do not begin with the ENDBR64 that IBT asks of an indirect branch's target.
# So the programs name no DT_INIT or DT_FINI (-init and -fini name a function that no object
# defines, and the linker then writes neither; their work is done by .init_array and .fini_array,
# as GCC has compiled constructors for years), which leaves _init and _fini never called, and the
# linker is told the program is IBT and SHSTK compatible (-z ibt, -z shstk). tests/e2e_install.sh
# checks both in the packaged programs. Where the C library's own start-up files carry the marks
# (glibc built with --enable-cet), this changes nothing but the two unused entries.
include(CheckLinkerFlag)
check_linker_flag(CXX "LINKER:-z,ibt,-z,shstk,-init=optswitch_no_dt_init,-fini=optswitch_no_dt_fini" HAVE_LINKER_CET)
if(HAVE_fcf_protection AND HAVE_LINKER_CET)
  add_link_options($<${shipped}:-Wl,-z,ibt,-z,shstk,-init=optswitch_no_dt_init,-fini=optswitch_no_dt_fini>)
endif()
