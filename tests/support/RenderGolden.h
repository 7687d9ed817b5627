#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "desktop/devices/GlHeadlessContext.h"
#include "render/GlRenderer.h"
#include "backends/RenderImage.h"

namespace wf::test {

// One headless renderer for a whole test program: making a GL context is slow. Null when
// this machine cannot make one; the tests then skip with the reason.
inline GlRenderer* SharedRenderer(std::string* problem = nullptr) {
    static std::string reason;
    static std::unique_ptr<GlRenderer> renderer = [] {
        try {
            return MakeHeadlessRenderer(&reason);
        } catch (const std::exception& e) {
            reason = e.what();
            return std::unique_ptr<GlRenderer>();
        }
    }();
    if (problem != nullptr) {
        *problem = reason;
    }
    return renderer.get();
}

#define WF_REQUIRE_RENDERER(var)                                                  \
    std::string var##Problem;                                                     \
    GlRenderer* var = ::wf::test::SharedRenderer(&var##Problem);                  \
    if (var == nullptr) {                                                         \
        GTEST_SKIP() << "No OpenGL ES context on this machine: " << var##Problem; \
    }

// Compares a frame with tests/golden/<name>.png. The mean difference per channel may be a
// few levels (rasterisers differ in edges and rounding); a larger one fails and leaves the
// frame and a picture of the difference in the build folder, named in the failure.
// WF_UPDATE_GOLDEN=1 rewrites the golden instead.
inline void ExpectMatchesGolden(const Picture& frame, const std::string& name,
                                double tolerance = 3.0) {
    const std::string golden = std::string(WF_SOURCE_DIR) + "/tests/golden/" + name + ".png";
    if (const char* update = std::getenv("WF_UPDATE_GOLDEN");
        update != nullptr && std::string(update) == "1") {
        RenderImage::WritePng(frame, golden);
        return;
    }
    const std::string outDir = std::string(WF_BINARY_DIR) + "/golden-diff";
    std::filesystem::create_directories(outDir);
    const std::string actual = outDir + "/" + name + "-actual.png";
    if (!std::filesystem::exists(golden)) {
        RenderImage::WritePng(frame, actual);
        ADD_FAILURE() << "No golden image " << golden << "; this frame is in " << actual
                      << " (run with WF_UPDATE_GOLDEN=1 to make the goldens)";
        return;
    }
    const Picture expected = RenderImage::ReadPng(golden);
    const double difference = RenderImage::MeanDifference(frame, expected);
    if (difference < 0.0 || difference > tolerance) {
        const std::string diff = outDir + "/" + name + "-diff.png";
        RenderImage::WritePng(frame, actual);
        RenderImage::WritePng(RenderImage::Difference(frame, expected), diff);
        ADD_FAILURE() << name << ": "
                      << (difference < 0.0
                              ? "size " + std::to_string(frame.width) + "x" +
                                    std::to_string(frame.height) + " against the golden's " +
                                    std::to_string(expected.width) + "x" +
                                    std::to_string(expected.height)
                              : "mean difference " + std::to_string(difference) +
                                    " per channel (allowed " + std::to_string(tolerance) + ")")
                      << "; frame " << actual << ", difference " << diff;
    }
}

}  // namespace wf::test
