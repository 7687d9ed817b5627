#pragma once

#include "ar/XRDetectedImageTarget.h"
#include "platform/Event.h"

namespace wf {

// Fired with a detected picture target on every frame the AR engine lists it.
using OnImageTargetDetected = Event<XRDetectedImageTarget>;

}  // namespace wf
