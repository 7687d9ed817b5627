#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "ar/VertexKernels.h"

namespace wf::test {
namespace {

// Irregular coordinates, so that a value taken from the wrong lane or vertex shows.
std::vector<float> Packed(size_t n) {
    std::vector<float> v;
    for (size_t i = 0; i < n; ++i) {
        const float f = static_cast<float>(i);
        v.push_back(std::sin(f) * 3.0f + 0.1f);
        v.push_back(std::cos(f * 1.3f) - 1.2f);
        v.push_back(f * 0.37f - 2.0f);
    }
    return v;
}

// Counts on both sides of the groups of four and eight the vector loops work in.
constexpr size_t kCounts[] = {0, 1, 3, 4, 5, 7, 8, 9, 15, 16, 17, 23, 24, 25, 1003};

// One coordinate of the plain expression, and how far a set may be from it: a fused
// multiply-add rounds once where the plain form rounds twice, so the difference is a few
// units in the last place of the largest term.
struct Expected {
    float value;
    float tolerance;
};
Expected Row(float m0, float m1, float m2, float t, float x, float y, float z) {
    const float terms = std::abs(m0 * x) + std::abs(m1 * y) + std::abs(m2 * z) + std::abs(t);
    return {m0 * x + m1 * y + m2 * z + t, 1e-5f * terms};
}

// Every set this machine can run is the one shipped somewhere, so each is held to the
// plain expression here, whichever set the machine would choose. A value taken from the
// wrong lane or vertex is off by far more than the tolerance.
TEST(VertexKernelsTest, EverySetTransformsLikeThePlainExpression) {
    const VertexKernels::Affine a{0.83f,  -0.21f, 0.52f, 0.13f, 1.4f,  -0.07f,
                                  -0.61f, 0.33f,  0.77f, 0.3f,  -1.9f, 2.25f};
    for (const VertexKernels::Set& set : VertexKernels::Runnable()) {
        for (const size_t n : kCounts) {
            const std::vector<float> src = Packed(n);
            // One float of guard past each end catches a store beyond the last vertex.
            std::vector<float> dst(3 * n + 1, 42.0f);
            set.transform(a, src.data(), dst.data(), n);
            for (size_t i = 0; i < n; ++i) {
                const float x = src[3 * i];
                const float y = src[3 * i + 1];
                const float z = src[3 * i + 2];
                const Expected lx = Row(a.m00, a.m10, a.m20, a.tx, x, y, z);
                const Expected ly = Row(a.m01, a.m11, a.m21, a.ty, x, y, z);
                const Expected lz = Row(a.m02, a.m12, a.m22, a.tz, x, y, z);
                ASSERT_NEAR(dst[3 * i], lx.value, lx.tolerance)
                    << set.name << ", " << n << " vertices, vertex " << i;
                ASSERT_NEAR(dst[3 * i + 1], ly.value, ly.tolerance)
                    << set.name << ", " << n << " vertices, vertex " << i;
                ASSERT_NEAR(dst[3 * i + 2], lz.value, lz.tolerance)
                    << set.name << ", " << n << " vertices, vertex " << i;
            }
            EXPECT_EQ(dst[3 * n], 42.0f) << set.name << ", " << n << " vertices";
        }
    }
}

TEST(VertexKernelsTest, EverySetSumsFourRunningSumsPerAxis) {
    for (const VertexKernels::Set& set : VertexKernels::Runnable()) {
        for (const size_t blocks : {0u, 1u, 2u, 3u, 250u}) {
            const std::vector<float> src = Packed(4 * blocks);
            double expected[3][4] = {};
            for (size_t i = 0; i < 4 * blocks; ++i) {
                for (int axis = 0; axis < 3; ++axis) {
                    expected[axis][i % 4] += static_cast<double>(src[3 * i + axis]);
                }
            }
            double sums[3][4];
            std::memset(sums, 0xff, sizeof sums);  // every entry must be written
            set.sum(src.data(), blocks, sums);
            for (int axis = 0; axis < 3; ++axis) {
                for (int k = 0; k < 4; ++k) {
                    EXPECT_EQ(sums[axis][k], expected[axis][k])
                        << set.name << ", " << blocks << " groups, axis " << axis << " sum " << k;
                }
            }
        }
    }
}

TEST(VertexKernelsTest, TheChosenSetIsTheLastRunnableOne) {
    const std::vector<VertexKernels::Set> sets = VertexKernels::Runnable();
    ASSERT_FALSE(sets.empty());
    EXPECT_STREQ(sets.front().name, "portable");
    EXPECT_STREQ(VertexKernels::Chosen().name, sets.back().name);
    RecordProperty("chosen", VertexKernels::Chosen().name);
}

}  // namespace
}  // namespace wf::test
