#include "catalogue/ScreenAddress.h"

#include "app/LanguageCode.h"
#include "catalogue/StorySceneData.h"
#include "catalogue/StoryUISpawner.h"
#include "platform/AddressBar.h"
#include "platform/Engine.h"
#include "platform/LocationService.h"
#include "platform/Preferences.h"
#include "platform/UiLayout.h"
#include "platform/UiRect.h"
#include "platform/WebLink.h"

namespace wf {

std::string ScreenAddress::StoryIdOf(const std::string& address) {
    const std::string prefix = kStoryPrefix;
    if (address.size() > kMaxAddress || !address.starts_with(prefix)) {
        return {};
    }
    const std::string rest = address.substr(prefix.size());
    return rest.substr(0, rest.find('/'));
}

std::string ScreenAddress::Current() const {
    for (const Panel& p : panels) {
        if (p.panel && p.panel->ShownInHierarchy()) {
            return base.empty() ? p.name : base + "/" + p.name;
        }
    }
    return base;
}

void ScreenAddress::OnStart() {
    if (storyScene && base.empty()) {
        if (auto* carrier = GetEngine().FindFirst<StorySceneData>(true);
            carrier != nullptr && carrier->story) {
            base = kStoryPrefix + carrier->story->StoryId;
        }
    }
    OnUpdate();
}

void ScreenAddress::OnUpdate() {
    Engine& engine = GetEngine();
    const float dt = engine.GetTime().deltaTime;
    const double time = engine.GetTime().time;
    if (!pending_.empty()) {
        pendingFor_ += dt;
        TryOpen();
    }
    // The countdowns below end without an event: the host wakes for each.
    if (!pending_.empty() && pendingFor_ < positionWaitSeconds) {
        engine.RequestFrameAt(time + (positionWaitSeconds - pendingFor_));
    }
    if (notice_ && (noticeLeft_ -= dt) <= 0.0f) {
        notice_->Hide();
        notice_ = {};
    } else if (notice_) {
        engine.RequestFrameAt(time + noticeLeft_);
    }
    if (highlighted_ && (highlightLeft_ -= dt) <= 0.0f) {
        highlighted_->background = highlightRestore_;
        highlighted_ = {};
        engine.MarkPictureChanged();
    } else if (highlighted_) {
        engine.RequestFrameAt(time + highlightLeft_);
    }
    // Without a host's address bar (the desktop) nothing is reported, so nothing is made.
    AddressBar* bar = engine.FindService<AddressBar>();
    if (bar == nullptr || leaving_) {
        return;
    }
    const std::string now = Current();
    if (!reportedOnce_ || now != reported_) {
        reportedOnce_ = true;
        reported_ = now;
        bar->Show(now);
    }
}

void ScreenAddress::GoTo(const std::string& address) {
    if (address.size() > kMaxAddress) {
        GetEngine().GetLog().Warning("The address is too long to be one of the app's (" +
                                     std::to_string(address.size()) + " characters)");
        return;
    }
    // The host is there now: if the app stays elsewhere, the next frame reports it again.
    reported_ = address;
    const std::string now = Current();
    if (address == now) {
        return;
    }
    // A panel shown over the scene that the address is not inside of: its close control.
    for (const Panel& p : panels) {
        if (p.panel && p.panel->ShownInHierarchy() && p.close && !address.starts_with(now + "/")) {
            p.close->Press();
        }
    }
    const bool here = address == base || (!base.empty() && address.starts_with(base + "/")) ||
                      (base.empty() && !address.starts_with(kStoryPrefix));
    if (here) {
        return;  // a panel's own address is not opened from outside: only closed
    }
    if (storyScene) {
        // The scene beneath reports itself; until it is in, this one says nothing.
        leaving_ = back && back->Press();
        return;
    }
    if (address.starts_with(kStoryPrefix) && !lists.empty()) {
        pending_ = StoryIdOf(address);  // empty: no card has that name
        pendingFor_ = 0.0f;
        TryOpen();
    }
}

void ScreenAddress::TryOpen() {
    if (pending_.empty()) {
        Notify(notFound.Get());
        return;
    }
    for (const Ref<SceneObject>& blocker : blockers) {
        if (blocker && blocker->ShownInHierarchy()) {
            return;  // the first run's language and tutorial come first
        }
    }
    SceneObject* card = nullptr;
    StoriesList* list = nullptr;
    for (const Ref<StoriesList>& l : lists) {
        if (!l) {
            continue;
        }
        // The story's row is brought into view: a row far from the screen has no card.
        const size_t row = l->RowOf(pending_);
        SceneObject* found = row < l->RowCount() ? l->ShowRow(row) : nullptr;
        if (found != nullptr && found->GetComponent<StoryUISpawner>() != nullptr &&
            found->GetComponent<StoryUISpawner>()->story) {
            card = found;
            list = l.Get();
            break;
        }
    }
    if (card == nullptr) {
        // The id comes from outside (a link): logged escaped.
        GetEngine().GetLog().Info("No story \"" + LinkForLog(pending_) + "\" to open");
        pending_.clear();
        Notify(notFound.Get());
        return;
    }
    const StoriesList::StoryPtr story = card->GetComponent<StoryUISpawner>()->story;
    // A placed story is in reach only once the list has measured it from the position;
    // wait for that while a position may still come.
    if (list->storiesSource == StoriesList::Source::WithLocation && story->distance < 0.0f &&
        pendingFor_ < positionWaitSeconds) {
        const LocationService* location = GetEngine().GetServices().location;
        if (location != nullptr && location->IsEnabledByUser() &&
            location->Status() != LocationStatus::Failed) {
            return;
        }
    }
    pending_.clear();
    Reveal(*card);
    // Only a placed story can be out of reach: one told everywhere is never measured, so
    // it stays marked disabled from its import, and its card opens whatever the place.
    if (list->storiesSource == StoriesList::Source::WithLocation && story->isDisabled) {
        GetEngine().GetLog().Info("The story \"" + story->StoryId + "\" is out of reach");
        Notify(outOfReach.Get());
        return;
    }
    if (SceneObject* open = card->FindChild("Open")) {
        if (auto* button = open->GetComponent<Button>()) {
            button->Press();
        }
    }
}

void ScreenAddress::Reveal(SceneObject& card) {
    if (scroller) {
        UiRect* column = nullptr;
        const float offset =
            UiLayout::OffsetInScroller(card, &column, GetEngine().Interface().cssUnit);
        if (column != nullptr && column == scroller->GetComponent<UiRect>()) {
            column->scroll = offset;
        }
    }
    if (auto* rect = card.GetComponent<UiRect>()) {
        if (highlighted_ && highlighted_.Get() != rect) {
            highlighted_->background = highlightRestore_;
        }
        if (highlighted_.Get() != rect) {
            highlightRestore_ = rect->background;
        }
        highlighted_ = *rect;
        rect->background = highlightColor;
        highlightLeft_ = highlightSeconds;
    }
}

void ScreenAddress::Notify(SceneObject* notice) {
    for (SceneObject* other : {notFound.Get(), outOfReach.Get()}) {
        if (other != nullptr && other != notice) {
            other->Hide();
        }
    }
    if (notice == nullptr) {
        return;
    }
    notice->Show();
    notice_ = *notice;
    noticeLeft_ = noticeSeconds;
}

void ScreenAddress::Share(const std::string& copiedNote) {
    AddressBar* bar = GetEngine().FindService<AddressBar>();
    if (bar == nullptr) {
        return;
    }
    std::string title;
    if (auto* carrier = GetEngine().FindFirst<StorySceneData>(true);
        carrier != nullptr && carrier->story) {
        Engine& engine = GetEngine();
        const std::string language = engine.Prefs().GetString(kLanguagePreference);
        title = carrier->story->InLanguage(carrier->story->StoryName, language, engine.GetLog());
    }
    bar->Share(base, title, copiedNote);
}

}  // namespace wf
