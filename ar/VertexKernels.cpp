#include "ar/VertexKernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WF_VERTEX_KERNELS_AVX2 1
#endif

namespace wf {

namespace {

void TransformPortable(const VertexKernels::Affine& a, const float* __restrict src,
                       float* __restrict dst, float* __restrict uv, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        const float x = src[3 * i];
        const float y = src[3 * i + 1];
        const float z = src[3 * i + 2];
        const float lx = a.m00 * x + a.m10 * y + a.m20 * z + a.tx;
        const float lz = a.m02 * x + a.m12 * y + a.m22 * z + a.tz;
        dst[3 * i] = lx;
        dst[3 * i + 1] = a.m01 * x + a.m11 * y + a.m21 * z + a.ty;
        dst[3 * i + 2] = lz;
        uv[2 * i] = lx;
        uv[2 * i + 1] = lz;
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
// (the lower half vertices 0-3, the upper 4-7), so that regrouping into x, y and z takes
// blends and in-lane permutations, which are cheap, rather than lane-crossing ones. In a
// half, with A = x0 y0 z0 x1, B = y1 z1 x2 y2, C = z2 x3 y3 z3: x = A0 A3 B2 C1,
// y = A1 B0 B3 C2, z = A2 B1 C0 C3; results go back the same way reversed.
__attribute__((target("avx2"))) void TransformAvx2(const VertexKernels::Affine& a,
                                                   const float* __restrict src,
                                                   float* __restrict dst, float* __restrict uv,
                                                   size_t n) {
    const __m256 m00 = _mm256_set1_ps(a.m00), m01 = _mm256_set1_ps(a.m01);
    const __m256 m02 = _mm256_set1_ps(a.m02), m10 = _mm256_set1_ps(a.m10);
    const __m256 m11 = _mm256_set1_ps(a.m11), m12 = _mm256_set1_ps(a.m12);
    const __m256 m20 = _mm256_set1_ps(a.m20), m21 = _mm256_set1_ps(a.m21);
    const __m256 m22 = _mm256_set1_ps(a.m22), tx = _mm256_set1_ps(a.tx);
    const __m256 ty = _mm256_set1_ps(a.ty), tz = _mm256_set1_ps(a.tz);
    constexpr int kX = _MM_SHUFFLE(1, 2, 3, 0);  // lanes 0 3 2 1, its own inverse
    constexpr int kY = _MM_SHUFFLE(2, 3, 0, 1);  // lanes 1 0 3 2, its own inverse
    constexpr int kZ = _MM_SHUFFLE(3, 0, 1, 2);  // lanes 2 1 0 3, its own inverse
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const float* s = src + 3 * i;
        const __m256 l0 = _mm256_loadu_ps(s);
        const __m256 l1 = _mm256_loadu_ps(s + 8);
        const __m256 l2 = _mm256_loadu_ps(s + 16);
        // Floats 0-3 | 12-15, 4-7 | 16-19, 8-11 | 20-23.
        const __m256 A = _mm256_blend_ps(l0, l1, 0xF0);
        const __m256 B = _mm256_permute2f128_ps(l0, l2, 0x21);
        const __m256 C = _mm256_blend_ps(l1, l2, 0xF0);
        const __m256 x =
            _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(A, B, 0x44), C, 0x22), kX);
        const __m256 y =
            _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(A, B, 0x99), C, 0x44), kY);
        const __m256 z =
            _mm256_permute_ps(_mm256_blend_ps(_mm256_blend_ps(A, B, 0x22), C, 0x99), kZ);
        const __m256 lx =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m00, x), _mm256_mul_ps(m10, y)),
                                        _mm256_mul_ps(m20, z)),
                          tx);
        const __m256 ly =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m01, x), _mm256_mul_ps(m11, y)),
                                        _mm256_mul_ps(m21, z)),
                          ty);
        const __m256 lz =
            _mm256_add_ps(_mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(m02, x), _mm256_mul_ps(m12, y)),
                                        _mm256_mul_ps(m22, z)),
                          tz);
        const __m256 px = _mm256_permute_ps(lx, kX);
        const __m256 py = _mm256_permute_ps(ly, kY);
        const __m256 pz = _mm256_permute_ps(lz, kZ);
        const __m256 o0 = _mm256_blend_ps(_mm256_blend_ps(px, py, 0x22), pz, 0x44);
        const __m256 o1 = _mm256_blend_ps(_mm256_blend_ps(px, py, 0x99), pz, 0x22);
        const __m256 o2 = _mm256_blend_ps(_mm256_blend_ps(px, py, 0x44), pz, 0x99);
        float* d = dst + 3 * i;
        _mm256_storeu_ps(d, _mm256_permute2f128_ps(o0, o1, 0x20));
        _mm256_storeu_ps(d + 8, _mm256_blend_ps(o2, o0, 0xF0));
        _mm256_storeu_ps(d + 16, _mm256_permute2f128_ps(o1, o2, 0x31));
        // Per half: vertices 0 1 in the low pair, 2 3 in the high one.
        const __m256 low = _mm256_unpacklo_ps(lx, lz);
        const __m256 high = _mm256_unpackhi_ps(lx, lz);
        _mm256_storeu_ps(uv + 2 * i, _mm256_permute2f128_ps(low, high, 0x20));
        _mm256_storeu_ps(uv + 2 * i + 8, _mm256_permute2f128_ps(low, high, 0x31));
    }
    TransformPortable(a, src + 3 * i, dst + 3 * i, uv + 2 * i, n - i);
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
constexpr VertexKernels::Set kAvx2{"avx2", TransformAvx2, SumAvx2};

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}
#endif

}  // namespace

const VertexKernels::Set& VertexKernels::Chosen() {
#ifdef WF_VERTEX_KERNELS_AVX2
    if (HasAvx2()) {
        return kAvx2;
    }
#endif
    return kPortable;
}

std::vector<VertexKernels::Set> VertexKernels::Runnable() {
    std::vector<Set> sets{kPortable};
#ifdef WF_VERTEX_KERNELS_AVX2
    if (HasAvx2()) {
        sets.push_back(kAvx2);
    }
#endif
    return sets;
}

}  // namespace wf
