#pragma once

namespace wf {

// A GL ES 3.0 context that a renderer keeps alive and makes current before it draws
// (a headless one of its own on the desktop); a renderer without one draws into the
// context current on its thread (a window's or a web page's canvas).
class GlContext {
  public:
    virtual ~GlContext() = default;
    virtual bool MakeCurrent() = 0;
};

}  // namespace wf
