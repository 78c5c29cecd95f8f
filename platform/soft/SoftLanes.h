#pragma once
// Which pixel loops the CPU drawing path is built with. Where the compiler has SSE2 (every x86-64
// build) the inner loops take four pixels at a time; elsewhere, or when RINGSIP_SOFT_SCALAR is
// defined, they take one at a time. Both give the same pixels to the bit: the tests build the
// drawing path a second time with RINGSIP_SOFT_SCALAR and compare the two.
//
// Each build lives in an inline namespace of its own (`native` or `scalar`), so that both can be
// linked into one program; code that names ringsip::soft::SoftRaster gets the one it was built
// with.
#if defined(__SSE2__) && !defined(RINGSIP_SOFT_SCALAR)
#define RINGSIP_SOFT_SSE2 1
#else
#define RINGSIP_SOFT_SSE2 0
#endif

#ifdef RINGSIP_SOFT_SCALAR
#define RINGSIP_SOFT_LANES scalar
#else
#define RINGSIP_SOFT_LANES native
#endif
