#pragma once

#include "platform/ImageWidget.h"
#include "playback/FadeWidget.h"

namespace wf {

// Fades an image in and out once, from when the component starts (see FadeWidget).
class FadeImage : public FadeWidget<ImageWidget> {};

}  // namespace wf
