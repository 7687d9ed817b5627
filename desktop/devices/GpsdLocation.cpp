#include "desktop/devices/GpsdLocation.h"

#include <gps.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include <fmt/format.h>

#include "platform/PlatformError.h"

namespace wf {

namespace {

bool IsPort(const std::string& text) {
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return !text.empty() && ec == std::errc() && ptr == end && value >= 1 && value <= 65535;
}

// A fix is usable when the daemon says it has at least two dimensions and both
// coordinates are real numbers on the globe; gpsd writes NaN for what it does not know.
bool HasPosition(const gps_data_t& data) {
    const gps_fix_t& fix = data.fix;
    return (data.set & LATLON_SET) != 0 && fix.mode >= MODE_2D && std::isfinite(fix.latitude) &&
           std::isfinite(fix.longitude) && std::fabs(fix.latitude) <= 90.0 &&
           std::fabs(fix.longitude) <= 180.0;
}

// libgps writes to the socket with plain send(); if the daemon has just gone away that
// raises SIGPIPE, which would end the whole program. The reader thread blocks the
// signal for itself and discards any that is left pending after a write.
void BlockBrokenPipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void DiscardBrokenPipe() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGPIPE);
    const timespec zero{0, 0};
    while (sigtimedwait(&set, nullptr, &zero) == SIGPIPE) {
    }
}

}  // namespace

GpsdLocation::Endpoint GpsdLocation::ParseEndpoint(const std::string& text) {
    Endpoint endpoint;
    std::string host;
    std::string port;
    if (!text.empty() && text.front() == '[') {
        const auto close = text.find(']');
        if (close == std::string::npos) {
            throw PlatformError(fmt::format("gpsd address \"{}\": no closing ]", text));
        }
        host = text.substr(1, close - 1);
        const std::string rest = text.substr(close + 1);
        if (!rest.empty()) {
            if (rest.front() != ':') {
                throw PlatformError(
                    fmt::format("gpsd address \"{}\": expected :PORT after ]", text));
            }
            port = rest.substr(1);
        }
    } else {
        const auto colon = text.find(':');
        // More than one colon without brackets is a bare IPv6 address.
        if (colon != std::string::npos && text.find(':', colon + 1) == std::string::npos) {
            host = text.substr(0, colon);
            port = text.substr(colon + 1);
        } else {
            host = text;
        }
    }
    if (!host.empty()) {
        endpoint.host = host;
    }
    if (!port.empty()) {
        if (!IsPort(port)) {
            throw PlatformError(fmt::format(
                "gpsd address \"{}\": the port must be a number from 1 to 65535", text));
        }
        endpoint.port = port;
    }
    return endpoint;
}

struct GpsdLocation::Shared {
    Shared(std::string describe, int wakeRead, int wakeWrite)
        : describe(std::move(describe)), wakeRead(wakeRead), wakeWrite(wakeWrite) {}
    ~Shared() {
        close(wakeRead);
        close(wakeWrite);
    }

    const std::string describe;
    const int wakeRead;
    const int wakeWrite;

    std::mutex mutex;
    std::condition_variable changed;
    LocationStatus status = LocationStatus::Initializing;
    LocationReading reading{};
    int reports = 0;
    std::uint64_t updates = 0;
    std::vector<std::string> problems;
    bool connecting = true;
    bool abandoned = false;  // the owner stopped waiting for a connect that hangs

    // Records a change and wakes whoever waits for one; called with `mutex` held.
    void Changed() {
        ++updates;
        changed.notify_all();
    }
    void Fail(const std::string& why) {
        std::lock_guard lock(mutex);
        status = LocationStatus::Failed;
        problems.push_back(fmt::format("{}: {}", describe, why));
        Changed();
    }
};

GpsdLocation::GpsdLocation() : GpsdLocation(Endpoint{}) {}

GpsdLocation::GpsdLocation(Endpoint endpoint) : endpoint_(std::move(endpoint)) {}

GpsdLocation::~GpsdLocation() {
    StopThread();
}

std::string GpsdLocation::Describe() const {
    const bool v6 = endpoint_.host.find(':') != std::string::npos;
    return v6 ? fmt::format("gpsd at [{}]:{}", endpoint_.host, endpoint_.port)
              : fmt::format("gpsd at {}:{}", endpoint_.host, endpoint_.port);
}

void GpsdLocation::Start() {
    if (shared_ && reader_.joinable()) {
        return;
    }
    // Counts go on across a Reset, so that a waiter's last seen count stays meaningful.
    const std::uint64_t updates = shared_ ? UpdateCount() : 0;
    std::vector<std::string> problems = shared_ ? TakeProblems() : std::vector<std::string>{};
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw PlatformError(
            fmt::format("{}: cannot start the reader: {}", Describe(), std::strerror(errno)));
    }
    shared_ = std::make_shared<Shared>(Describe(), fds[0], fds[1]);
    shared_->problems = std::move(problems);
    {
        std::lock_guard lock(shared_->mutex);
        shared_->updates = updates;
        shared_->Changed();
    }
    reader_ = std::thread(ReadReports, endpoint_, shared_);
}

void GpsdLocation::StopThread() {
    if (!reader_.joinable()) {
        return;
    }
    bool abandon = false;
    {
        std::lock_guard lock(shared_->mutex);
        abandon = shared_->connecting;
        shared_->abandoned = abandon;
    }
    if (abandon) {
        reader_.detach();
        return;
    }
    const char byte = 0;
    // The pipe has room for this one byte; the thread wakes from poll() at once.
    [[maybe_unused]] const auto written = write(shared_->wakeWrite, &byte, 1);
    reader_.join();
}

void GpsdLocation::Reset() {
    StopThread();
    if (shared_) {
        std::lock_guard lock(shared_->mutex);
        shared_->status = LocationStatus::Stopped;
        shared_->reading = {};
        shared_->reports = 0;
        shared_->Changed();
    }
}

LocationStatus GpsdLocation::Status() const {
    if (!shared_) {
        return LocationStatus::Stopped;
    }
    std::lock_guard lock(shared_->mutex);
    return shared_->status;
}

LocationReading GpsdLocation::LastReading() const {
    if (!shared_) {
        return {};
    }
    std::lock_guard lock(shared_->mutex);
    return shared_->reading;
}

std::vector<std::string> GpsdLocation::TakeProblems() {
    if (!shared_) {
        return {};
    }
    std::lock_guard lock(shared_->mutex);
    return std::exchange(shared_->problems, {});
}

int GpsdLocation::ReportCount() const {
    if (!shared_) {
        return 0;
    }
    std::lock_guard lock(shared_->mutex);
    return shared_->reports;
}

std::uint64_t GpsdLocation::UpdateCount() const {
    if (!shared_) {
        return 0;
    }
    std::lock_guard lock(shared_->mutex);
    return shared_->updates;
}

bool GpsdLocation::WaitForUpdate(std::uint64_t seen,
                                 std::chrono::steady_clock::time_point deadline) const {
    if (!shared_) {
        return false;  // nothing can change before Start
    }
    std::unique_lock lock(shared_->mutex);
    return shared_->changed.wait_until(lock, deadline, [&] { return shared_->updates > seen; });
}

void GpsdLocation::ReadReports(Endpoint endpoint, std::shared_ptr<Shared> shared) {
    BlockBrokenPipe();
    // gps_data_t is large (tens of kilobytes of satellite and AIS tables): keep it off
    // the thread's stack.
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof(gps_data_t));
    const bool connected = gps_open(endpoint.host.c_str(), endpoint.port.c_str(), data.get()) == 0;
    const int openError = errno;
    {
        std::lock_guard lock(shared->mutex);
        shared->connecting = false;
        if (shared->abandoned) {
            if (connected) {
                gps_close(data.get());
            }
            return;
        }
    }
    if (!connected) {
        shared->Fail(fmt::format("cannot connect: {}", gps_errstr(openError)));
        return;
    }
    const bool watching = gps_stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) == 0;
    DiscardBrokenPipe();
    if (!watching) {
        shared->Fail("cannot ask the daemon to watch");
        gps_close(data.get());
        return;
    }

    for (;;) {
        pollfd fds[2] = {{data->gps_fd, POLLIN, 0}, {shared->wakeRead, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            shared->Fail(fmt::format("cannot wait for reports: {}", std::strerror(errno)));
            break;
        }
        if (fds[1].revents != 0) {
            break;  // Reset() or the destructor
        }
        if (fds[0].revents == 0) {
            continue;
        }
        bool lost = false;
        // One read takes one message; others may already sit in libgps's buffer, where
        // poll() cannot see them, so read until the library has nothing waiting.
        do {
            if (gps_read(data.get(), nullptr, 0) < 0) {
                lost = true;
                break;
            }
            std::lock_guard lock(shared->mutex);
            if ((data->set & ERROR_SET) != 0) {
                const std::string message(data->error, strnlen(data->error, sizeof data->error));
                shared->problems.push_back(fmt::format("{} says: {}", shared->describe, message));
            }
            if ((data->set & MODE_SET) == 0) {
                continue;  // not a position report (version, devices, sky view ...)
            }
            ++shared->reports;
            if (HasPosition(*data)) {
                shared->reading = {static_cast<float>(data->fix.latitude),
                                   static_cast<float>(data->fix.longitude)};
                shared->status = LocationStatus::Running;
            }
            shared->Changed();
        } while (gps_waiting(data.get(), 0));
        if (lost) {
            shared->Fail("the connection was lost");
            break;
        }
    }
    gps_close(data.get());
}

}  // namespace wf
