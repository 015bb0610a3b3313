// SPDX-License-Identifier: MIT
#pragma once

// Which version of a byte finder this machine runs: AVX2 where the CPU has it, SSE2 on every x86 build
// (all x86-64 CPUs have it), and one byte at a time elsewhere. The finders that use these include this
// header for the x86 intrinsics and for OPTSWITCH_X86_VECTORS.

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define OPTSWITCH_X86_VECTORS 1
#include <immintrin.h>
#endif

namespace optswitch::vector_choice {

inline bool CpuHasAvx2()
{
#ifdef OPTSWITCH_X86_VECTORS
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// The AVX2 version when this CPU can run it, else null.
template <class Finder>
Finder IfCpuHasAvx2(Finder avx2)
{
    return CpuHasAvx2() ? avx2 : nullptr;
}

// The fastest version that is there: avx2 and sse2 are null where this machine cannot run them.
template <class Finder>
Finder Fastest(Finder avx2, Finder sse2, Finder bytewise)
{
    return avx2 ? avx2 : sse2 ? sse2
                              : bytewise;
}

} // namespace optswitch::vector_choice
