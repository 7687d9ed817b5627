#pragma once

namespace wf {

class Preferences;
class FileSystem;
class Resources;
class LocationService;
class Compass;
class Clock;
class LinkOpener;
class Permissions;
class ScreenService;
class GallerySaver;
class FrameCapture;
class AudioOutput;
class DeviceLocale;

// The device services the host hands to the engine. The host owns them; tests and
// headless runs pass simulated backends, the desktop host real ones. A slot left empty
// makes the call that needs it fail with a PlatformError.
struct Services {
    Preferences* preferences = nullptr;
    FileSystem* files = nullptr;
    Resources* resources = nullptr;
    LocationService* location = nullptr;
    Compass* compass = nullptr;
    Clock* clock = nullptr;
    LinkOpener* links = nullptr;
    Permissions* permissions = nullptr;
    ScreenService* screen = nullptr;
    GallerySaver* gallery = nullptr;
    FrameCapture* frameCapture = nullptr;
    AudioOutput* audio = nullptr;
    // Optional: without it the phone is taken to have said nothing about its languages.
    DeviceLocale* locale = nullptr;
};

}  // namespace wf
