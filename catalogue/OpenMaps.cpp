#include "catalogue/OpenMaps.h"

#include <cmath>

#include <fmt/format.h>

#include "platform/Engine.h"
#include "platform/LinkOpener.h"
#include "platform/LocationService.h"

namespace wf {

void OpenMaps::OnStart() {
    StartSequence(StartLocationService());
}

Sequence OpenMaps::StartLocationService() {
    Engine& engine = GetEngine();
    LocationService& location = engine.Location();
    if (!location.IsEnabledByUser()) {
        engine.GetLog().Info("User has not Enabled GPS");
        co_return;
    }
    location.Start();
    int maxWait = 20;
    // Polls once a second, for at most 20 waits, so the sequence yields instead of blocking.
    while (location.Status() == LocationStatus::Initializing && maxWait > 0) {
        co_await WaitSeconds(1);
        maxWait -= 1;
    }
    // A service that came up during the last wait still counts as timed out.
    if (maxWait < 1) {
        engine.GetLog().Info("Timed Out");
        co_return;
    }
    if (location.Status() == LocationStatus::Failed) {
        engine.GetLog().Info("Unable to determin device location");
        co_return;
    }
    const LocationReading reading = location.LastReading();
    // Keep these three assignments free of a co_await: StoriesList::OnUpdate uses the coordinates
    // once the flag is set.
    hasGPSPosition = true;
    mylat = reading.latitude;
    mylon = reading.longitude;
}

std::string OpenMaps::CoordinateText(float degrees) {
    if (!std::isfinite(degrees)) {
        return "0";
    }
    // General form turns 0.00005 into "5e-05"; the fixed form below gives "0.0000500000", cut to
    // "0.00005".
    std::string text = fmt::format("{:.7g}", degrees);
    if (text.find('e') == std::string::npos) {
        return text;
    }
    // Tiny values near the equator or the prime meridian: fixed form, trailing zeros cut.
    text = fmt::format("{:.10f}", degrees);
    while (!text.empty() && text.back() == '0') {
        text.pop_back();
    }
    if (!text.empty() && text.back() == '.') {
        text.pop_back();
    }
    // -1e-12 is cut to "-0" by here.
    return text == "-0" ? "0" : text;
}

std::string OpenMaps::PathPiece(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        // Unsigned, so that a byte such as 0xC3 indexes kHex at 12 and 3, giving "%C3"; a negative
        // char would index outside it.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || c == '.' || c == '-' || c == '+') {
            out += ch;
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0x0F];
        }
    }
    return out;
}

std::string OpenMaps::DirectionsLink() const {
    // Without a position the origin stays empty: the maps service then starts from where
    // the traveller is, where 0,0 would start in the Gulf of Guinea.
    const std::string origin =
        hasGPSPosition ? CoordinateText(mylat) + "," + CoordinateText(mylon) : std::string();
    return directionsAddress + origin + "/" + PathPiece(lat) + "," + PathPiece(lon);
}

void OpenMaps::OpenMap() {
    GetEngine().Links().Open(DirectionsLink());
}

}  // namespace wf
