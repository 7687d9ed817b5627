#include "backends/XRFrameMapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wf {

namespace {

bool Finite(const glm::vec2& v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}
bool Finite(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool Finite(const glm::quat& q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

// z of the cross product of two vectors of the (x, z) plane, as if they were (x, y).
float Cross(const glm::vec2& a, const glm::vec2& b) {
    return a.x * b.y - a.y * b.x;
}

// Inside triangle abc (which turns the way `turn`, +1 or -1, says) or on its edges, but
// not on a corner: a vertex on the cut edge of an ear would leave an outline that touches
// itself there.
bool Inside(const glm::vec2& p, const glm::vec2& a, const glm::vec2& b, const glm::vec2& c,
            float turn) {
    if (p == a || p == b || p == c) {
        return false;
    }
    return Cross(b - a, p - a) * turn >= 0.0f && Cross(c - b, p - b) * turn >= 0.0f &&
           Cross(a - c, p - c) * turn >= 0.0f;
}

// Cuts off the first ear of what is `left` of the outline (a corner that turns the
// outline's way with no other corner inside it) into `out`; false when there is none.
bool ClipEar(const std::vector<glm::vec2>& polygon, float turn, float flat, std::vector<int>& left,
             std::vector<int>& out) {
    const size_t m = left.size();
    for (size_t i = 0; i < m; ++i) {
        const int a = left[(i + m - 1) % m];
        const int b = left[i];
        const int c = left[(i + 1) % m];
        const glm::vec2 pa = polygon[static_cast<size_t>(a)];
        const glm::vec2 pb = polygon[static_cast<size_t>(b)];
        const glm::vec2 pc = polygon[static_cast<size_t>(c)];
        if (Cross(pb - pa, pc - pb) * turn <= flat) {
            continue;  // a reflex or flat corner is no ear
        }
        bool empty = true;
        for (const int j : left) {
            if (j != a && j != b && j != c &&
                Inside(polygon[static_cast<size_t>(j)], pa, pb, pc, turn)) {
                empty = false;
                break;
            }
        }
        if (empty) {
            out.insert(out.end(), {a, b, c});
            left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    return false;
}

}  // namespace

XRPose XRFrameMapping::PoseFromWebXR(const glm::vec3& position, const glm::quat& orientation) {
    return {PointFromWebXR(position), glm::normalize(RotationFromWebXR(orientation))};
}

glm::mat4 XRFrameMapping::ProjectionFromWebXR(const glm::mat4& projection) {
    // Our view-space point is WebXR's with z negated: project it as WebXR's.
    glm::mat4 m = projection;
    m[2] = -m[2];
    return m;
}

float XRFrameMapping::VerticalFieldOfView(const glm::mat4& projection) {
    const float m11 = projection[1][1];
    const float m21 = projection[2][1];
    if (!(m11 > 0.0f) || !std::isfinite(m11) || !std::isfinite(m21) ||
        std::abs(std::abs(projection[2][3]) - 1.0f) > 1e-3f || std::abs(projection[3][3]) > 1e-3f) {
        return 0.0f;
    }
    // tan of the angles above and below the axis: (1 + m21) / m11 and (1 - m21) / m11.
    const float up = std::atan((1.0f + m21) / m11);
    const float down = std::atan((1.0f - m21) / m11);
    return glm::degrees(up + down);
}

glm::quat XRFrameMapping::ImageRotationFromWebXR(const glm::quat& orientation) {
    // In device terms the picture's y is its normal and its z points to its top; a quarter
    // turn about x brings our z into the picture and our y to its top.
    const glm::quat quarter = glm::angleAxis(std::numbers::pi_v<float> * 0.5f, glm::vec3(1, 0, 0));
    return glm::normalize(RotationFromWebXR(orientation) * quarter);
}

float XRFrameMapping::SignedArea(const std::vector<glm::vec2>& polygon) {
    double twice = 0.0;
    for (size_t i = 0; i < polygon.size(); ++i) {
        const glm::vec2& a = polygon[i];
        const glm::vec2& b = polygon[(i + 1) % polygon.size()];
        twice += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return static_cast<float>(twice * 0.5);
}

std::vector<int> XRFrameMapping::Triangulate(const std::vector<glm::vec2>& polygon) {
    std::vector<int> out;
    if (polygon.size() < 3 || polygon.size() > kMaxPolygonPoints) {
        return out;
    }
    for (const auto& p : polygon) {
        if (!Finite(p)) {
            return out;
        }
    }
    const float area = SignedArea(polygon);
    if (!(std::abs(area) > 1e-9f)) {
        return out;
    }
    const float turn = area > 0.0f ? 1.0f : -1.0f;
    // Corners flatter than this (relative to the polygon's size) add no area.
    const float flat = 1e-7f * std::abs(area);

    std::vector<int> left(polygon.size());
    for (size_t i = 0; i < left.size(); ++i) {
        left[i] = static_cast<int>(i);
    }
    out.reserve((polygon.size() - 2) * 3);
    while (left.size() > 3) {
        if (ClipEar(polygon, turn, flat, left, out)) {
            continue;
        }
        const size_t m = left.size();
        // No ear: what is left is flat corners (drop one, it covers nothing) or an outline
        // that crosses itself, which gets a fan rather than nothing.
        bool dropped = false;
        for (size_t i = 0; i < m; ++i) {
            const glm::vec2 pa = polygon[static_cast<size_t>(left[(i + m - 1) % m])];
            const glm::vec2 pb = polygon[static_cast<size_t>(left[i])];
            const glm::vec2 pc = polygon[static_cast<size_t>(left[(i + 1) % m])];
            if (std::abs(Cross(pb - pa, pc - pb)) <= flat) {
                left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
                dropped = true;
                break;
            }
        }
        if (!dropped) {
            for (size_t i = 1; i + 1 < m; ++i) {
                out.insert(out.end(), {left[0], left[i], left[i + 1]});
            }
            return out;
        }
    }
    const glm::vec2 pa = polygon[static_cast<size_t>(left[0])];
    const glm::vec2 pb = polygon[static_cast<size_t>(left[1])];
    const glm::vec2 pc = polygon[static_cast<size_t>(left[2])];
    if (std::abs(Cross(pb - pa, pc - pb)) > flat) {
        out.insert(out.end(), {left[0], left[1], left[2]});
    }
    return out;
}

glm::quat XRFrameMapping::RotationOntoNormal(const glm::vec3& normal) {
    const float len = glm::length(normal);
    if (!(len > 1e-6f) || !std::isfinite(len)) {
        return {1, 0, 0, 0};
    }
    const glm::vec3 n = normal / len;
    const glm::vec3 up(0, 1, 0);
    const float d = glm::dot(up, n);
    if (d < -0.999999f) {
        // Straight down: any half turn about a horizontal axis will do.
        return glm::angleAxis(std::numbers::pi_v<float>, glm::vec3(1, 0, 0));
    }
    // The half-way quaternion: (1 + cos a, sin a * axis), normalised.
    const glm::vec3 axis = glm::cross(up, n);
    return glm::normalize(glm::quat(1.0f + d, axis.x, axis.y, axis.z));
}

bool XRFrameMapping::IsHorizontalNormal(const glm::vec3& normal) {
    const float len = glm::length(normal);
    return len > 1e-6f && std::abs(normal.y / len) >= std::cos(glm::radians(25.0f));
}

std::optional<XRFrameMapping::SurfaceGeometry> XRFrameMapping::PlaneGeometry(
    const XRPose& devicePose, const std::vector<glm::vec2>& polygon, XRSurface::Type type) {
    if (polygon.size() < 3 || polygon.size() > kMaxPolygonPoints || !Finite(devicePose.position) ||
        !Finite(devicePose.rotation) || !IsUsableRotation(devicePose.rotation)) {
        return std::nullopt;
    }
    // The outline in the plane's own space, our handedness: (x, -z) of WebXR's, without
    // repeated points (nor a closing copy of the first).
    std::vector<glm::vec2> local;
    local.reserve(polygon.size());
    for (const auto& p : polygon) {
        if (!Finite(p)) {
            return std::nullopt;
        }
        const glm::vec2 q(p.x, -p.y);
        if (local.empty() || glm::length(q - local.back()) > 1e-6f) {
            local.push_back(q);
        }
    }
    while (local.size() > 1 && glm::length(local.front() - local.back()) <= 1e-6f) {
        local.pop_back();
    }
    if (local.size() < 3) {
        return std::nullopt;
    }
    // Start the outline at its widest corner, so the first three vertices span the plane.
    size_t start = 0;
    float widest = -1.0f;
    for (size_t i = 0; i < local.size(); ++i) {
        const glm::vec2& a = local[i];
        const glm::vec2& b = local[(i + 1) % local.size()];
        const glm::vec2& c = local[(i + 2) % local.size()];
        const float w = std::abs(Cross(b - a, c - a));
        if (w > widest) {
            widest = w;
            start = i;
        }
    }
    std::rotate(local.begin(), local.begin() + static_cast<std::ptrdiff_t>(start), local.end());

    std::vector<int> triangles = Triangulate(local);
    if (triangles.empty()) {
        return std::nullopt;
    }
    const float signedArea = SignedArea(local);
    // A triangle faces up (its cross product (b - a) x (c - a) along +y) when it turns
    // from +z toward +x: the other way round from a positive area.
    if (signedArea > 0.0f) {
        for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
            std::swap(triangles[i + 1], triangles[i + 2]);
        }
    }

    SurfaceGeometry g;
    const glm::quat r = glm::normalize(devicePose.rotation);
    g.normal = glm::normalize(r * glm::vec3(0, 1, 0));
    g.rotation = RotationOntoNormal(g.normal);
    if (type == XRSurface::Type::UNSPECIFIED) {
        if (IsHorizontalNormal(g.normal)) {
            type = XRSurface::Type::HORIZONTAL_PLANE;
        } else if (std::abs(g.normal.y) <= std::sin(glm::radians(25.0f))) {
            type = XRSurface::Type::VERTICAL_PLANE;
        }
    }
    g.type = type;
    g.vertices.reserve(local.size());
    for (const auto& q : local) {
        g.vertices.push_back(devicePose.position + r * glm::vec3(q.x, 0.0f, q.y));
    }
    g.triangles = std::move(triangles);
    g.normals.assign(local.size(), g.normal);
    g.uvs = std::move(local);
    g.area = std::abs(signedArea);
    return g;
}

XRFrameMapping::SurfaceGeometry XRFrameMapping::Rectangle(const glm::vec2& min,
                                                          const glm::vec2& max, float y) {
    SurfaceGeometry g;
    g.type = XRSurface::Type::HORIZONTAL_PLANE;
    g.vertices = {{min.x, y, min.y}, {max.x, y, min.y}, {max.x, y, max.y}, {min.x, y, max.y}};
    g.triangles = {0, 2, 1, 0, 3, 2};
    g.normals.assign(4, glm::vec3(0, 1, 0));
    for (const auto& v : g.vertices) {
        g.uvs.emplace_back(v.x, v.z);
    }
    g.area = std::abs((max.x - min.x) * (max.y - min.y));
    return g;
}

std::optional<float> XRFrameMapping::RayHitDistance(const glm::vec3& origin,
                                                    const glm::vec3& direction,
                                                    const std::vector<glm::vec3>& vertices,
                                                    const std::vector<int>& triangles,
                                                    float maxDistance) {
    std::optional<float> best;
    for (size_t i = 0; i + 2 < triangles.size(); i += 3) {
        const auto at = [&](size_t k) -> const glm::vec3* {
            const int index = triangles[i + k];
            return index >= 0 && static_cast<size_t>(index) < vertices.size()
                       ? &vertices[static_cast<size_t>(index)]
                       : nullptr;
        };
        const glm::vec3* a = at(0);
        const glm::vec3* b = at(1);
        const glm::vec3* c = at(2);
        if (a == nullptr || b == nullptr || c == nullptr) {
            continue;
        }
        // Moller and Trumbore's test.
        const glm::vec3 e1 = *b - *a;
        const glm::vec3 e2 = *c - *a;
        const glm::vec3 p = glm::cross(direction, e2);
        const float det = glm::dot(e1, p);
        if (std::abs(det) < 1e-12f) {
            continue;
        }
        const float inv = 1.0f / det;
        const glm::vec3 s = origin - *a;
        const float u = glm::dot(s, p) * inv;
        if (u < 0.0f || u > 1.0f) {
            continue;
        }
        const glm::vec3 q = glm::cross(s, e1);
        const float v = glm::dot(direction, q) * inv;
        if (v < 0.0f || u + v > 1.0f) {
            continue;
        }
        const float t = glm::dot(e2, q) * inv;
        if (t > 0.0f && t <= maxDistance && (!best || t < *best)) {
            best = t;
        }
    }
    return best;
}

}  // namespace wf
