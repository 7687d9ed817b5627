// The interface's flat quads: split into plain and rounded pieces, and drawn.

#include "render/QuadPainter.h"

#include <GLES3/gl3.h>

#include <algorithm>
#include <cmath>
#include <iterator>

#include "render/PipelineState.h"
#include "render/RenderPrograms.h"

namespace wf {

namespace {

// Turns interface rectangles, glyph quads and the backdrop gradient into triangles in frame
// pixels, y upwards, and draws them. BeginFrame gives the size and the bare flag that later draws
// read. Draw has Split sort a quad's pieces into plain_ and edges_, uploads them together and
// makes at most two draw calls, so that blending and rounding are paid for only where needed. All
// draws share one vertex stream with this many floats a vertex, so each upload is drawn before the
// next replaces it. GL state goes through state_, and EndPass puts it back to the default.
constexpr size_t kVertexFloats = 8;  // position xy, uv, colour rgba

// Appends the two triangles of the axis-aligned rectangle [lo, hi] of a quad over `box`
// whose texture runs from uvMin to uvMax; nothing when the rectangle is empty.
void AppendRect(std::vector<float>& data, const UiBox& box, glm::vec2 uvMin, glm::vec2 uvMax,
                glm::vec2 lo, glm::vec2 hi, glm::vec4 color) {
    // Split counts on this: with a radius of half the height, the strips between the corners have
    // no height and drop out. Written as a negation, it turns away NaN as well.
    if (!(hi.x > lo.x && hi.y > lo.y)) {
        return;
    }
    // The floor avoids dividing by zero for a box without width or height.
    const glm::vec2 uvPerPixel = (uvMax - uvMin) / glm::max(box.max - box.min, glm::vec2(1e-6f));
    auto uvAt = [&](glm::vec2 p) { return uvMin + (p - box.min) * uvPerPixel; };
    const glm::vec2 corners[4] = {lo, {hi.x, lo.y}, hi, {lo.x, hi.y}};
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        const glm::vec2 p = corners[i];
        // A rectangle that is the whole box takes the given coordinates exactly, free of rounding.
        // A piece gets its share: x = 110 in a box from 100 to 200 lies a tenth of the way from
        // uvMin to uvMax.
        const glm::vec2 uv =
            lo == box.min && hi == box.max
                ? glm::vec2(i == 1 || i == 2 ? uvMax.x : uvMin.x, i >= 2 ? uvMax.y : uvMin.y)
                : uvAt(p);
        data.insert(data.end(), {p.x, p.y, uv.x, uv.y, color.r, color.g, color.b, color.a});
    }
}

// A turned element (a spinner) turns about its centre.
void AppendTurned(std::vector<float>& data, const QuadPainter::Quad& quad) {
    const UiBox& box = quad.box;
    const glm::vec4 color = quad.color;
    const glm::vec2 centre = (box.min + box.max) * 0.5f;
    const float a = glm::radians(quad.angleDegrees);
    const float c = std::cos(a);
    const float sn = std::sin(a);
    glm::vec2 corners[4] = {box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
    for (auto& p : corners) {
        const glm::vec2 d = p - centre;
        // A positive angle turns counter-clockwise: at 90 degrees a corner offset of (10, 0)
        // becomes (0, 10).
        p = centre + glm::vec2(d.x * c - d.y * sn, d.x * sn + d.y * c);
    }
    const glm::vec2 uvMin = quad.uvMin;
    const glm::vec2 uvMax = quad.uvMax;
    // Coordinates belong to the unturned corners, so the picture turns with its quad.
    const glm::vec2 uv[4] = {uvMin, {uvMax.x, uvMin.y}, uvMax, {uvMin.x, uvMax.y}};
    for (const int i : {0, 1, 2, 0, 2, 3}) {
        data.insert(data.end(), {corners[i].x, corners[i].y, uv[i].x, uv[i].y, color.r, color.g,
                                 color.b, color.a});
    }
}

}  // namespace

// The attribute sizes 2, 2 and 4 have to add up to kVertexFloats, in the order the vertices are
// written.
QuadPainter::QuadPainter(const RenderPrograms& programs, PipelineState& state)
    : programs_(programs), state_(state), vertices_({{0, 2}, {1, 2}, {2, 4}}) {}

void QuadPainter::BeginFrame(glm::ivec2 size, bool bare) {
    size_ = size;
    bare_ = bare;
}

glm::ivec4 QuadPainter::ScissorBox(const UiBox& clip) const {
    // Rounds outwards, so a pixel the clip only partly covers is kept: 10.4 to 50.2 becomes 10 to
    // 51, a width of 41.
    const glm::ivec2 lo = glm::ivec2(glm::floor(glm::max(clip.min, glm::vec2(0.0f))));
    const glm::ivec2 hi = glm::ivec2(glm::ceil(glm::min(clip.max, glm::vec2(size_))));
    // A clip wholly outside the frame would give a negative size, which glScissor rejects; it
    // becomes 0 and nothing shows.
    return {lo.x, lo.y, std::max(0, hi.x - lo.x), std::max(0, hi.y - lo.y)};
}

void QuadPainter::Split(const Quad& quad, float radius) {
    const UiBox& box = quad.box;
    const glm::vec2 uvMin = quad.uvMin;
    const glm::vec2 uvMax = quad.uvMax;
    const glm::vec4 color = quad.color;
    // Turned quads are drawn with square corners, as the pieces below are cut along the axes.
    if (quad.angleDegrees != 0.0f) {
        AppendTurned(plain_, quad);
        return;
    }
    if (radius < 1.0f) {
        // Under a pixel of rounding the whole quad goes to the rounding program.
        AppendRect(radius > 0.0f ? edges_ : plain_, box, uvMin, uvMax, box.min, box.max, color);
        return;
    }
    // Only the corners and a pixel along each edge can be partly covered: they go to the
    // rounding program, the rest (most of a panel's pixels) to the plain one. The pieces
    // share their edges, so every pixel is drawn once.
    const glm::vec2 lo = box.min;
    const glm::vec2 hi = box.max;
    const float r = radius;
    // For a box of 100 by 40 with radius 10, the corners take 400 pixels, the edge strips 160 +
    // 40, and the plain parts 3040 + 360: together the box's 4000, with no overlap that would
    // blend twice.
    for (const glm::vec2 c :
         {lo, glm::vec2(hi.x - r, lo.y), glm::vec2(lo.x, hi.y - r), hi - glm::vec2(r)}) {
        AppendRect(edges_, box, uvMin, uvMax, c, c + glm::vec2(r), color);
    }
    AppendRect(edges_, box, uvMin, uvMax, {lo.x + r, lo.y}, {hi.x - r, lo.y + 1.0f}, color);
    AppendRect(edges_, box, uvMin, uvMax, {lo.x + r, hi.y - 1.0f}, {hi.x - r, hi.y}, color);
    AppendRect(edges_, box, uvMin, uvMax, {lo.x, lo.y + r}, {lo.x + 1.0f, hi.y - r}, color);
    AppendRect(edges_, box, uvMin, uvMax, {hi.x - 1.0f, lo.y + r}, {hi.x, hi.y - r}, color);
    AppendRect(plain_, box, uvMin, uvMax, {lo.x + r, lo.y + 1.0f}, {hi.x - r, hi.y - 1.0f}, color);
    AppendRect(plain_, box, uvMin, uvMax, {lo.x + 1.0f, lo.y + r}, {lo.x + r, hi.y - r}, color);
    AppendRect(plain_, box, uvMin, uvMax, {hi.x - r, lo.y + r}, {hi.x - 1.0f, hi.y - r}, color);
}

bool QuadPainter::Draw(const Quad& quad) {
    const UiBox& box = quad.box;
    // Leaves before any GL call, and the caller does not count the draw.
    if (box.Empty() || box.Intersect(quad.clip).Empty() || quad.color.a <= 0.0f) {
        return false;
    }
    plain_.clear();
    edges_.clear();
    // At most half the shorter side, or opposite corners would overlap: 30 asked for on a box of
    // 100 by 40 becomes 20.
    const float radius = quad.angleDegrees != 0.0f
                             ? 0.0f
                             : std::min(quad.radius, std::min(box.Width(), box.Height()) * 0.5f);
    Split(quad, radius);
    const bool textured = quad.texture != 0 && !bare_;
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, textured ? quad.texture : 0);
    // One upload for both parts: the plain pixels first, then the rounded edges.
    const auto plainVertices = static_cast<GLsizei>(plain_.size() / kVertexFloats);
    // Both counts are taken before the edges are appended to plain_. With three plain pieces and
    // eight edge pieces the edges start at vertex 18 and run for 48.
    const auto edgeVertices = static_cast<GLsizei>(edges_.size() / kVertexFloats);
    plain_.insert(plain_.end(), edges_.begin(), edges_.end());
    vertices_.Upload(plain_.data(), plain_.size());
    Pipeline pipeline;
    pipeline.scissor = true;
    pipeline.scissorBox = ScissorBox(quad.clip);
    if (plainVertices > 0) {
        pipeline.program = programs_.UiProgram(textured ? UiProgramKind::Picture
                                                        : UiProgramKind::Plain).id;
        // What covers the pixels behind it whole (the camera picture, an opaque panel's
        // inside) needs no blending.
        const bool covers =
            quad.color.a >= 1.0f && (quad.texture == 0 || quad.opaqueTexture);
        // A picture not marked opaque is blended even at full alpha, since its own pixels may be
        // see-through.
        pipeline.blend = bare_ || covers ? BlendMode::Off : BlendMode::Alpha;
        state_.Apply(pipeline);
        glDrawArrays(GL_TRIANGLES, 0, plainVertices);
    }
    if (edgeVertices > 0) {
        // The bare frame draws the same pieces in their flat colour.
        const UiProgramKind kind = bare_      ? UiProgramKind::Plain
                                   : textured ? UiProgramKind::RoundedPicture
                                              : UiProgramKind::RoundedPlain;
        const RenderPrograms::Ui& program = programs_.UiProgram(kind);
        pipeline.program = program.id;
        // Edges blend even in an opaque colour, because the rounding leaves their outer pixels
        // partly covered.
        pipeline.blend = bare_ ? BlendMode::Off : BlendMode::Alpha;
        state_.Apply(pipeline);
        if (!bare_) {
            // Set after Apply, as glUniform writes to the program in use. The rectangle is the
            // whole box rather than the piece, so that all pieces round as one shape, with the
            // radius Split cut them by.
            glUniform2f(program.rectMin, box.min.x, box.min.y);
            glUniform2f(program.rectMax, box.max.x, box.max.y);
            glUniform1f(program.radius, radius);
        }
        glDrawArrays(GL_TRIANGLES, plainVertices, edgeVertices);
    }
    glBindVertexArray(0);
    return true;
}

// Fills the whole frame with blending off, replacing the colour there. The lower corners carry
// `bottom` and the upper ones `top`, and GL blends between them.
void QuadPainter::DrawGradient(glm::vec4 top, glm::vec4 bottom) {
    const glm::vec2 s(size_);
    const float data[] = {
        0,   0,   0, 0, bottom.r, bottom.g, bottom.b, bottom.a,
        s.x, 0,   0, 0, bottom.r, bottom.g, bottom.b, bottom.a,
        s.x, s.y, 0, 0, top.r,    top.g,    top.b,    top.a,
        0,   0,   0, 0, bottom.r, bottom.g, bottom.b, bottom.a,
        s.x, s.y, 0, 0, top.r,    top.g,    top.b,    top.a,
        0,   s.y, 0, 0, top.r,    top.g,    top.b,    top.a,
    };
    Pipeline pipeline;
    pipeline.program = programs_.UiProgram(UiProgramKind::Plain).id;
    state_.Apply(pipeline);
    vertices_.Upload(data, std::size(data));
    glDrawArrays(GL_TRIANGLES, 0, 6);
    glBindVertexArray(0);
}

// Expects vertices in this painter's layout, already placed in frame pixels; glyphs outside `clip`
// are cut by the scissor alone.
void QuadPainter::DrawGlyphs(const std::vector<float>& vertices, const UiBox& clip,
                             unsigned atlas) {
    Pipeline pipeline;
    pipeline.scissor = true;
    pipeline.scissorBox = ScissorBox(clip);
    pipeline.program =
        programs_.UiProgram(bare_ ? UiProgramKind::Plain : UiProgramKind::Glyphs).id;
    pipeline.blend = bare_ ? BlendMode::Off : BlendMode::Alpha;
    state_.Apply(pipeline);
    glActiveTexture(GL_TEXTURE0);
    // A bare frame leaves the atlas out, so each glyph shows as a solid block of its colour.
    glBindTexture(GL_TEXTURE_2D, bare_ ? 0 : atlas);
    vertices_.Upload(vertices.data(), vertices.size());
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(vertices.size() / kVertexFloats));
    glBindVertexArray(0);
}

void QuadPainter::EndPass() {
    // The default pipeline also lets go of the program and switches scissoring off, so the last
    // clip cannot cut what is drawn next.
    state_.Apply(Pipeline{});
}

}  // namespace wf
