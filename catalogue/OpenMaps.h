#pragma once

#include <string>

#include "platform/Component.h"
#include "platform/Sequence.h"

namespace wf {

// The location component: when it starts it brings up the device location service and
// records the device position once; OpenMap opens a directions link from that position to
// the destination `lat`, `lon`, or with an empty origin ("from where I am") when there is
// no position. The start scene holds one by itself for the stories list,
// and every story card carries one as its directions link.
class OpenMaps : public Component {
  public:
    static constexpr const char* kDefaultDirectionsAddress = "https://www.google.com/maps/dir/";

    std::string lat;
    std::string lon;
    bool hasGPSPosition = false;
    float mylat = 0.0f;
    float mylon = 0.0f;
    // The directions service's address; the origin and destination follow it as path
    // segments.
    std::string directionsAddress = kDefaultDirectionsAddress;

    // Handler of the directions control.
    void OpenMap();
    // The link OpenMap opens.
    std::string DirectionsLink() const;

    // A device coordinate in general form with at most seven significant digits
    // ("45", "45.12345", "-9.5"), never with an exponent.
    static std::string CoordinateText(float degrees);
    // Text as a piece of a link path: every byte but digits, '.', '-' and '+' is
    // percent-encoded, so no catalogue text can change where the link leads.
    static std::string PathPiece(const std::string& text);

  protected:
    void OnStart() override;

  private:
    Sequence StartLocationService();
};

}  // namespace wf
