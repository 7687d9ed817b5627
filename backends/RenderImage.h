#pragma once

#include <string>

#include "platform/Picture.h"

namespace wf {

// PNG files of rendered frames and their comparison, for screenshots and golden images.
class RenderImage {
  public:
    // Writes an RGBA32 or RGB24 picture (rows from the bottom up) as PNG through a
    // temporary sibling renamed over `path`; throws a PlatformError naming the file.
    static void WritePng(const Picture& picture, const std::string& path);
    // The same as bytes in memory (for the gallery and tests).
    static std::string EncodePng(const Picture& picture);
    // Reads a PNG as RGBA32, rows from the bottom up; throws a PlatformError naming the
    // file when it is missing or not a PNG.
    static Picture ReadPng(const std::string& path);

    // The mean absolute difference per channel value (0-255) over all pixels of two
    // pictures of the same size in RGBA32; -1 when the sizes differ.
    static double MeanDifference(const Picture& a, const Picture& b);
    // A picture of where two pictures differ: each pixel's largest channel difference,
    // amplified, in red over a dimmed copy of `a`.
    static Picture Difference(const Picture& a, const Picture& b);
};

}  // namespace wf
