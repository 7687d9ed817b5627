#pragma once

#include "platform/TextLabel.h"
#include "playback/FadeWidget.h"

namespace wf {

// Fades a text in and out once, from when the component starts (see FadeWidget).
class FadeText : public FadeWidget<TextLabel> {};

}  // namespace wf
