#pragma once

#include <cstddef>
#include <vector>

namespace wf {

// The two loops over a ground mesh's vertices that run every frame: the affine change of
// coordinates, and the sums behind the mean vertex. Vertices are packed floats x, y, z.
//
// The portable loops are what every machine runs; the compiler vectorises them where it
// can (arm64 loads and stores the three-float stride directly). On x86 with AVX2 and FMA
// a hand-written set is chosen at run time, because the compiler's own vectorisation of
// the three-float stride spends most of its time shuffling (bench/ARBench.cpp). The sums
// give the same bits in every set; the transform may fuse its multiplications and
// additions, so sets agree to rounding (a few units in the last place of the largest
// term), not bit for bit: the result is a visual deformation.
class VertexKernels {
  public:
    // local = m0 * x + m1 * y + m2 * z + t.
    struct Affine {
        float m00, m01, m02, m10, m11, m12, m20, m21, m22, tx, ty, tz;
    };
    // dst gets the n converted vertices.
    using TransformFn = void (*)(const Affine& a, const float* src, float* dst, size_t n);
    // Four running sums per axis over `blocks` groups of four vertices: vertex k of a group
    // goes to sums[axis][k].
    using SumFn = void (*)(const float* src, size_t blocks, double sums[3][4]);

    struct Set {
        const char* name;
        TransformFn transform;
        SumFn sum;
    };

    VertexKernels() = delete;

    // The set this machine runs.
    static const Set& Chosen();
    // Every set this machine can run, the portable one first (tests compare them all).
    static std::vector<Set> Runnable();
};

}  // namespace wf
