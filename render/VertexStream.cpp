// Vertex arrays over interleaved floats.

#include "render/VertexStream.h"

#include <GLES3/gl3.h>

#include <vector>

namespace wf {

// Describes interleaved float vertices to GL and streams them through one buffer. The constructor
// records the attribute layout in the vertex array once, so Upload and Bind need not repeat it.
// PointAttributes sums the sizes before it points anything, since every pointer needs the whole
// vertex's stride.
size_t VertexStream::PointAttributes(std::span<const Attribute> attributes) {
    size_t floats = 0;
    for (const Attribute& a : attributes) {
        floats += static_cast<size_t>(a.size);
    }
    // Sizes 2, 0 and 4 give a stride of 24 bytes, with the first attribute at byte 0 and the third
    // at byte 8.
    const auto stride = static_cast<GLsizei>(floats * sizeof(float));
    size_t offset = 0;
    for (const Attribute& a : attributes) {
        if (a.size == 0) {
            glDisableVertexAttribArray(a.location);
            continue;
        }
        glEnableVertexAttribArray(a.location);
        glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<void*>(offset * sizeof(float)));
        offset += static_cast<size_t>(a.size);
    }
    return floats;
}

VertexStream::VertexStream(std::initializer_list<Attribute> attributes) {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &vbo_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    floats_ = PointAttributes(std::span(attributes.begin(), attributes.size()));
    glBindVertexArray(0);
}

VertexStream::~VertexStream() {
    glDeleteBuffers(1, &vbo_);
    glDeleteVertexArrays(1, &vao_);
}

void VertexStream::Upload(const float* data, size_t floats) {
    glBindVertexArray(vao_);
    // The vertex array does not hold this binding, and glBufferData fills whichever buffer is
    // bound here.
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(floats * sizeof(float)), data,
                 GL_STREAM_DRAW);
}

void VertexStream::Bind() const {
    glBindVertexArray(vao_);
}

}  // namespace wf
