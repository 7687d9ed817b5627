#pragma once

#include "platform/Component.h"

namespace wf {

// Marks an object as the selected one; it has no behaviour of its own.
class Selected : public Component {};

}  // namespace wf
