// SPDX-License-Identifier: MIT
#pragma once

// Which version of a byte finder this machine runs: AVX-512 (with its byte permutes) or AVX2 where the
// CPU has it, SSE2 on every x86 build (all x86-64 CPUs have it), and one byte at a time elsewhere. The finders that use these include this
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

// AVX-512 with byte and word operations and byte permutes across the whole register (VBMI); the
// check also asks whether the system saves the wide registers.
inline bool CpuHasAvx512Vbmi()
{
#ifdef OPTSWITCH_X86_VECTORS
    return __builtin_cpu_supports("avx512bw") && __builtin_cpu_supports("avx512vbmi");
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

// The AVX-512 version when this CPU can run it, else null.
template <class Finder>
Finder IfCpuHasAvx512Vbmi(Finder avx512)
{
    return CpuHasAvx512Vbmi() ? avx512 : nullptr;
}

// The fastest version that is there, given fastest first: all but the last (the bytewise one) are
// null where this machine cannot run them.
template <class Finder, class... Slower>
Finder Fastest(Finder fastest, Slower... slower)
{
    if constexpr (sizeof...(slower) == 0)
        return fastest;
    else
        return fastest ? fastest : Fastest<Finder>(slower...);
}

} // namespace optswitch::vector_choice
