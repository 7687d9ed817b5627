#pragma once

#include <memory>
#include <string>
#include <utility>

#include "backends/LinkOpeners.h"

namespace wf::host {

// The phone's link opener in a host: every link the app opens is recorded (the run
// script's `links` reads them back) and, once a desktop opener is given, handed on to it
// too. The record comes first, so a link the desktop refuses is still in the transcript.
class ForwardingLinkOpener : public LinkOpener {
  public:
    explicit ForwardingLinkOpener(RecordingLinkOpener& record) : record_(record) {}

    void SetDesktop(std::unique_ptr<LinkOpener> desktop) { desktop_ = std::move(desktop); }
    bool HasDesktop() const { return desktop_ != nullptr; }

    void Open(const std::string& url) override {
        record_.Open(url);
        if (desktop_) {
            desktop_->Open(url);
        }
    }

  private:
    RecordingLinkOpener& record_;
    std::unique_ptr<LinkOpener> desktop_;
};

}  // namespace wf::host
