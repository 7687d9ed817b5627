#include "platform/Widget.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Engine.h"
#include "platform/MotionPreference.h"

namespace wf {

// The widgets of one engine that are cross-fading, advanced once a frame. A widget leaves
// the list when its fade ends, is replaced by a direct SetOpacity, or the widget is gone.
class OpacityFades {
  public:
    static OpacityFades& Of(Engine& engine) {
        if (auto* fades = engine.FindService<OpacityFades>()) {
            return *fades;
        }
        // The frame system owns the list; the service slot only points at it. Both go
        // with the engine.
        auto fades = std::make_shared<OpacityFades>();
        engine.ProvideService<OpacityFades>(fades.get());
        engine.AddFrameSystem([fades](Engine& e) {
            // A running fade changes the picture every frame until it ends (while game
            // time stands still it changes nothing).
            if (fades->Advance(e.GetTime().time) && e.GetTime().timeScale > 0.0f) {
                e.MarkPictureChanged();
                e.RequestFrame();
            }
        });
        return *fades;
    }

    void Add(Widget& widget) {
        if (!widget.fadeListed_) {
            widget.fadeListed_ = true;
            fading_.push_back(std::static_pointer_cast<Widget>(widget.shared_from_this()));
        }
    }

    // Returns whether a fade ran in this frame.
    bool Advance(double now) {
        if (fading_.empty()) {
            return false;
        }
        auto it =
            std::remove_if(fading_.begin(), fading_.end(), [now](const std::weak_ptr<Widget>& w) {
                const auto widget = w.lock();
                if (!widget) {
                    return true;
                }
                if (!widget->fading_) {
                    widget->fadeListed_ = false;
                    return true;
                }
                const double share = widget->fadeSeconds_ > 0.0
                                         ? (now - widget->fadeStart_) / widget->fadeSeconds_
                                         : 1.0;
                if (share >= 1.0) {
                    widget->opacity_ = widget->fadeTo_;
                    widget->fading_ = false;
                    widget->fadeListed_ = false;
                    return true;
                }
                const float t = static_cast<float>(std::max(share, 0.0));
                widget->opacity_ = widget->fadeFrom_ + (widget->fadeTo_ - widget->fadeFrom_) * t;
                return false;
            });
        fading_.erase(it, fading_.end());
        return true;
    }

  private:
    std::vector<std::weak_ptr<Widget>> fading_;
};

void Widget::CrossFadeOpacity(float target, float seconds) {
    Engine& engine = GetEngine();
    // A phone set to reduce motion gets the end of the fade at once.
    if (seconds <= 0.0f || MotionPreference::Reduced(engine)) {
        SetOpacity(target);
        return;
    }
    fadeFrom_ = opacity_;
    fadeTo_ = target;
    fadeStart_ = engine.GetTime().time;
    fadeSeconds_ = seconds;
    fading_ = true;
    OpacityFades::Of(engine).Add(*this);
    engine.RequestFrame();
}

}  // namespace wf
