/*
 * Takes any nonzero answer from the page as reduced motion.
 */
#include "web/devices/WebMotionPreference.h"

extern "C" {
// web/js/a11y.js
int wf_js_a11y_reduce_motion();
}

namespace wf {

bool WebMotionPreference::ReduceMotion() const {
    return wf_js_a11y_reduce_motion() != 0;
}

}  // namespace wf
