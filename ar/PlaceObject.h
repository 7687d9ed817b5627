#pragma once

#include <glm/glm.hpp>

#include "platform/Component.h"
#include "platform/Event.h"
#include "platform/Ref.h"
#include "platform/SceneObject.h"

namespace wf {

// Places a copy of objectTemplate where a single tap meets the ground (the "Surface"
// layer), or, when it meets none, distanceFromCamera in front of the camera under the
// finger. Every tap adds a further object, and raises onPlaced once it stands.
class PlaceObject : public Component {
  public:
    float distanceFromCamera = 1.0f;
    float heightAdjustment = 0.0f;
    Template objectTemplate;  // a unit cube when empty
    float objectScale = 1.0f;
    Event<> onPlaced;

    // The object placed last, or nullptr.
    SceneObject* LastPlaced() const { return myObj.Get(); }
    // How many objects this component has placed (run scripts and hints read it).
    int PlacedCount() const { return placedCount_; }

  protected:
    void OnUpdate() override;

  private:
    void CreateObject(const glm::vec3& place);

    Ref<SceneObject> myObj;
    int placedCount_ = 0;
};

}  // namespace wf
