#include "ar/VertexKernels.h"

// x86 only: the arm64 and web builds take the portable loops.
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#define WF_VERTEX_KERNELS_AVX2 1
#endif

namespace wf {

namespace {

void TransformPortable(const VertexKernels::Affine& a, const float* __restrict src,
                       float* __restrict dst, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[3 * i];
        const float y = src[3 * i + 1];
        const float z = src[3 * i + 2];
        dst[3 * i] = a.m00 * x + a.m10 * y + a.m20 * z + a.tx;
        dst[3 * i + 1] = a.m01 * x + a.m11 * y + a.m21 * z + a.ty;
        dst[3 * i + 2] = a.m02 * x + a.m12 * y + a.m22 * z + a.tz;
    }
}

void SumPortable(const float* src, size_t blocks, double sums[3][4]) {
    double s[12] = {};
    for (size_t b = 0; b < blocks; ++b) {
        const float* p = src + 12 * b;
        for (int j = 0; j < 12; ++j) {
            s[j] += static_cast<double>(p[j]);
        }
    }
    // Float j of a group of twelve is axis j % 3 of vertex j / 3.
    for (int j = 0; j < 12; ++j) {
        sums[j % 3][j / 3] = s[j];
    }
}

#ifdef WF_VERTEX_KERNELS_AVX2
// Eight vertices per step, each 128-bit half of a register holding its own group of four
// (the lower half vertices 0-3, the upper 4-7), so that the work inside a half takes
// in-lane shuffles and blends, which are cheap, rather than lane-crossing ones. In a half,
// A = x0 y0 z0 x1, B = y1 z1 x2 y2, C = z2 x3 y3 z3. The results are formed in that same
// layout rather than as separate x, y and z: each output lane is its own row of the
// matrix times its vertex, so every output register is one fused sum of three products,
// an input register and two regroupings of the inputs, each lane with its own
// coefficient. That halves the shuffles of splitting into x, y and z and merging back.
// The same four coefficients in both halves.
__attribute__((target("avx2,fma"))) inline __m256 Lanes(const float (&k)[4]) {
    return _mm256_setr_ps(k[0], k[1], k[2], k[3], k[0], k[1], k[2], k[3]);
}

// The coefficients of an output register whose four lanes are rows first, first + 1, ...
// of the matrix, modulo 3 (A's outputs start at row 0, B's at 1, C's at 2). Lane row r is
// m[r][r] times input axis r (`same`), plus m[r + 1][r] times axis r + 1 (`next`), plus
// m[r + 2][r] times axis r + 2 (`last`), plus t[r].
struct RowCoefficients {
    __m256 t, same, next, last;
};

__attribute__((target("avx2,fma"))) inline RowCoefficients RowsFrom(const VertexKernels::Affine& a,
                                                                    int first) {
    const float m[3][3] = {{a.m00, a.m01, a.m02}, {a.m10, a.m11, a.m12}, {a.m20, a.m21, a.m22}};
    const float t[3] = {a.tx, a.ty, a.tz};
    float k[4][4];  // t, same, next, last, each by lane
    for (int lane = 0; lane < 4; ++lane) {
        const int r = (first + lane) % 3;
        k[0][lane] = t[r];
        for (int shift = 0; shift < 3; ++shift) {
            k[1 + shift][lane] = m[(r + shift) % 3][r];
        }
    }
    return {Lanes(k[0]), Lanes(k[1]), Lanes(k[2]), Lanes(k[3])};
}

__attribute__((target("avx2,fma"))) void TransformAvx2(const VertexKernels::Affine& a,
                                                       const float* __restrict src,
                                                       float* __restrict dst, size_t n) {
    // oA = (X0 Y0 Z0 X1) from A, (A1 A2 A0 B0) = (y0 z0 x0 y1), (A2 A0 A1 B1) = (z0 x0 y0 z1).
    const RowCoefficients ka = RowsFrom(a, 0);
    // oB = (Y1 Z1 X2 Y2) from B, (B1 A3 B3 C0) = (z1 x1 y2 z2), (A3 B0 C0 B2) = (x1 y1 z2 x2).
    const RowCoefficients kb = RowsFrom(a, 1);
    // oC = (Z2 X3 Y3 Z3) from C, (B2 C2 C3 C1) = (x2 y3 z3 x3), (B3 C3 C1 C2) = (y2 z3 x3 y3).
    const RowCoefficients kc = RowsFrom(a, 2);
    // Each step reads the next group's floats before it writes its own results: where the
    // output lies a few bytes past the input modulo 4 KiB, a read after a write to the same
    // low address bits waits for that write (the processor cannot yet tell them apart).
    size_t i = 0;
    __m256 next0 = _mm256_setzero_ps();
    __m256 next1 = next0;
    __m256 next2 = next0;
    if (n >= 8) {
        next0 = _mm256_loadu_ps(src);
        next1 = _mm256_loadu_ps(src + 8);
        next2 = _mm256_loadu_ps(src + 16);
    }
    for (; i + 8 <= n; i += 8) {
        const __m256 l0 = next0;
        const __m256 l1 = next1;
        const __m256 l2 = next2;
        if (i + 16 <= n) {
            const float* s = src + 3 * i + 24;
            next0 = _mm256_loadu_ps(s);
            next1 = _mm256_loadu_ps(s + 8);
            next2 = _mm256_loadu_ps(s + 16);
        }
        // Floats 0-3 | 12-15, 4-7 | 16-19, 8-11 | 20-23.
        const __m256 A = _mm256_blend_ps(l0, l1, 0xF0);
        const __m256 B = _mm256_permute2f128_ps(l0, l2, 0x21);
        const __m256 C = _mm256_blend_ps(l1, l2, 0xF0);

        const __m256 ab = _mm256_unpacklo_ps(A, B);  // A0 B0 A1 B1
        const __m256 oA = _mm256_fmadd_ps(
            ka.last, _mm256_shuffle_ps(A, ab, _MM_SHUFFLE(3, 2, 0, 2)),
            _mm256_fmadd_ps(ka.next, _mm256_shuffle_ps(A, ab, _MM_SHUFFLE(1, 0, 2, 1)),
                            _mm256_fmadd_ps(ka.same, A, ka.t)));
        const __m256 p = _mm256_blend_ps(B, A, 0x88);  // B0 B1 B2 A3
        const __m256 q = _mm256_blend_ps(B, C, 0x11);  // C0 B1 B2 B3
        const __m256 oB = _mm256_fmadd_ps(
            kb.last, _mm256_shuffle_ps(p, q, _MM_SHUFFLE(2, 0, 0, 3)),
            _mm256_fmadd_ps(kb.next, _mm256_shuffle_ps(p, q, _MM_SHUFFLE(0, 3, 3, 1)),
                            _mm256_fmadd_ps(kb.same, B, kb.t)));
        const __m256 bc = _mm256_unpackhi_ps(B, C);  // B2 C2 B3 C3
        const __m256 oC = _mm256_fmadd_ps(
            kc.last, _mm256_shuffle_ps(bc, C, _MM_SHUFFLE(2, 1, 3, 2)),
            _mm256_fmadd_ps(kc.next, _mm256_shuffle_ps(bc, C, _MM_SHUFFLE(1, 3, 1, 0)),
                            _mm256_fmadd_ps(kc.same, C, kc.t)));

        float* d = dst + 3 * i;
        _mm256_storeu_ps(d, _mm256_permute2f128_ps(oA, oB, 0x20));
        _mm256_storeu_ps(d + 8, _mm256_blend_ps(oC, oA, 0xF0));
        _mm256_storeu_ps(d + 16, _mm256_permute2f128_ps(oB, oC, 0x31));
    }
    TransformPortable(a, src + 3 * i, dst + 3 * i, n - i);
}

// Twelve double lanes, one per float of a group of four vertices.
__attribute__((target("avx2"))) void SumAvx2(const float* src, size_t blocks, double sums[3][4]) {
    __m256d acc0 = _mm256_setzero_pd();
    __m256d acc1 = _mm256_setzero_pd();
    __m256d acc2 = _mm256_setzero_pd();
    for (size_t b = 0; b < blocks; ++b) {
        const float* s = src + 12 * b;
        acc0 = _mm256_add_pd(acc0, _mm256_cvtps_pd(_mm_loadu_ps(s)));
        acc1 = _mm256_add_pd(acc1, _mm256_cvtps_pd(_mm_loadu_ps(s + 4)));
        acc2 = _mm256_add_pd(acc2, _mm256_cvtps_pd(_mm_loadu_ps(s + 8)));
    }
    alignas(32) double lanes[12];
    _mm256_store_pd(lanes, acc0);
    _mm256_store_pd(lanes + 4, acc1);
    _mm256_store_pd(lanes + 8, acc2);
    for (int j = 0; j < 12; ++j) {
        sums[j % 3][j / 3] = lanes[j];
    }
}
#endif

constexpr VertexKernels::Set kPortable{"portable", TransformPortable, SumPortable};
#ifdef WF_VERTEX_KERNELS_AVX2
constexpr VertexKernels::Set kAvx2{"avx2-fma", TransformAvx2, SumAvx2};

bool HasAvx2Fma() {
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma");
    return has;
}
#endif

}  // namespace

const VertexKernels::Set& VertexKernels::Chosen() {
#ifdef WF_VERTEX_KERNELS_AVX2
    if (HasAvx2Fma()) {
        return kAvx2;
    }
#endif
    return kPortable;
}

std::vector<VertexKernels::Set> VertexKernels::Runnable() {
    std::vector<Set> sets{kPortable};
#ifdef WF_VERTEX_KERNELS_AVX2
    if (HasAvx2Fma()) {
        sets.push_back(kAvx2);
    }
#endif
    return sets;
}

}  // namespace wf
