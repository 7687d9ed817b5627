#pragma once

#include <string>

#include <glm/glm.hpp>

namespace wf::host {

struct PreviewOptions {
    // The phone's folders. By default the desktop's own (XDG cache, config and pictures
    // folders), so settings and pictures stay like a real app's; `device` puts all three
    // under one folder instead, and each can be set on its own.
    std::string device;
    std::string cache;
    std::string preferences;
    std::string pictures;
    std::string gps;               // "gpsd" or "gpsd=HOST:PORT": positions from a running gpsd
    int frames = 0;                // stop after this many frames (0: until the window closes)
    std::string screenshot;        // with frames: save the last frame here as PNG
    std::string recording;         // an AR recording (JSON Lines) instead of the built-in one
    std::string track;             // a walk (GPX or NMEA) replayed as the phone's position
    glm::ivec2 screen{720, 1280};  // the phone's screen in pixels
};

// `wayfable preview`: the app in a resizable window, from its start scene. The mouse acts
// as a finger; returns the exit status.
int RunPreview(const PreviewOptions& options);

}  // namespace wf::host
