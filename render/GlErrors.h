#pragma once

// Turning GL's error flags into the renderer's errors.

namespace wf {

// Drops what earlier calls left in GL's error flags, so that a check sees only its own.
void ClearGlErrors();
// Throws PlatformError when GL recorded an error since the last ClearGlErrors: a frame
// drawn with errors is not the frame the scene describes (all black where the driver
// refused every draw). `what` completes "The renderer could not …".
void RequireNoGlError(const char* what);

}  // namespace wf
