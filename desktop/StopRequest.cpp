#include "desktop/StopRequest.h"

#include <atomic>
#include <csignal>

#include "backends/AtomicFile.h"

namespace wf::host {

namespace {

// Lock-free, so the handler's store is safe in a signal handler.
std::atomic<int> stopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

struct sigaction previousInt {};
struct sigaction previousTerm {};

extern "C" void OnStopSignal(int signal) {
    if (stopSignal.exchange(signal) != 0) {
        // Asked twice: the run did not stop in time, so the signal takes its default course.
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

}  // namespace

StopRequest::StopRequest() {
    stopSignal.store(0);
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // System calls resume, so a write in progress is not cut short by the signal.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInt);
    sigaction(SIGTERM, &action, &previousTerm);
    // A long read (a large recording or track) ends at a stop too, between its pieces.
    SetReadStopCheck(&StopRequest::Requested);
}

StopRequest::~StopRequest() {
    SetReadStopCheck(nullptr);
    sigaction(SIGINT, &previousInt, nullptr);
    sigaction(SIGTERM, &previousTerm, nullptr);
}

bool StopRequest::Requested() {
    return stopSignal.load() != 0;
}

int StopRequest::Signal() {
    return stopSignal.load();
}

int StopRequest::ExitStatus() {
    return 128 + Signal();
}

const char* StopRequest::SignalName() {
    switch (Signal()) {
        case SIGINT:
            return "SIGINT";
        case SIGTERM:
            return "SIGTERM";
        default:
            return "a signal";
    }
}

}  // namespace wf::host
