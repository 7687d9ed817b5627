#pragma once

// A vertex array over one buffer of interleaved floats that a pass refills as it draws
// (the interface's quads, the ground's shadows, the frame's line ribbons), and the one
// way the renderer points a vertex array's attributes into such a buffer (the meshes'
// arrays too). Made and freed with a GL context current.

#include <cstddef>
#include <initializer_list>
#include <span>

namespace wf {

class VertexStream {
  public:
    // One attribute of a vertex: its location and how many floats it has. The floats of a
    // vertex are its attributes one after another, in the order given; an attribute of
    // size 0 takes no floats and is switched off (the program reads its constant value).
    struct Attribute {
        unsigned location = 0;
        int size = 0;
    };

    explicit VertexStream(std::initializer_list<Attribute> attributes);
    ~VertexStream();
    VertexStream(const VertexStream&) = delete;
    VertexStream& operator=(const VertexStream&) = delete;

    // Binds the vertex array and fills the buffer with `floats` floats (streamed: a
    // frame's vertices are drawn once or twice, then replaced).
    void Upload(const float* data, size_t floats);
    // Binds the vertex array with what was uploaded last.
    void Bind() const;
    size_t VertexFloats() const { return floats_; }

    // Points the bound vertex array's attributes into the buffer bound to GL_ARRAY_BUFFER;
    // returns the floats a vertex has.
    static size_t PointAttributes(std::span<const Attribute> attributes);

  private:
    unsigned vao_ = 0, vbo_ = 0;
    size_t floats_ = 0;
};

}  // namespace wf
