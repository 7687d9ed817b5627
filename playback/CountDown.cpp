#include "playback/CountDown.h"

#include <string>

namespace wf {

void CountDown::Count() {
    counter->SetText(std::to_string(secs));
    StartSequence(StartCountdown());
}

Sequence CountDown::StartCountdown() {
    for (int32_t v = secs; v > 0; --v) {
        counter->SetText(std::to_string(v));
        co_await WaitSeconds(1);
    }
    // The text keeps the last number; 0 is never shown.
    panelToClose->Hide();
    secs = 3;
}

}  // namespace wf
