// GL's error flags read into the renderer's errors.

#include "render/GlErrors.h"

#include <GLES3/gl3.h>

#include <fmt/format.h>

#include "platform/PlatformError.h"

namespace wf {

void ClearGlErrors() {
    // The bound matters because a lost or missing context may report an error on every read, which
    // would otherwise loop forever.
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; ++i) {
    }
}

void RequireNoGlError(const char* what) {
    if (const GLenum error = glGetError(); error != GL_NO_ERROR) {
        // Only the first error is named; any others are dropped before the throw.
        ClearGlErrors();
        throw PlatformError(fmt::format("The renderer could not {}: GL error 0x{:04X}", what,
                                        static_cast<unsigned>(error)));
    }
}

}  // namespace wf
