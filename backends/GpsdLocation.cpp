#include "backends/GpsdLocation.h"

#include <gps.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <fcntl.h>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <memory>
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
    if (reader_.joinable()) {
        return;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        Fail(fmt::format("cannot start the reader: {}", std::strerror(errno)));
        return;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    {
        std::lock_guard lock(mutex_);
        status_ = LocationStatus::Initializing;
        ++updates_;
    }
    changed_.notify_all();
    reader_ = std::thread([this] { Run(); });
}

void GpsdLocation::StopThread() {
    if (reader_.joinable()) {
        const char byte = 0;
        // The pipe has room for this one byte; a failure would only mean the thread has
        // already ended, which join() then sees at once.
        [[maybe_unused]] const auto written = write(wakeWrite_, &byte, 1);
        reader_.join();
    }
    if (wakeRead_ >= 0) {
        close(wakeRead_);
        close(wakeWrite_);
        wakeRead_ = wakeWrite_ = -1;
    }
}

void GpsdLocation::Reset() {
    StopThread();
    {
        std::lock_guard lock(mutex_);
        status_ = LocationStatus::Stopped;
        reading_ = {};
        reports_ = 0;
        ++updates_;
    }
    changed_.notify_all();
}

LocationStatus GpsdLocation::Status() const {
    std::lock_guard lock(mutex_);
    return status_;
}

LocationReading GpsdLocation::LastReading() const {
    std::lock_guard lock(mutex_);
    return reading_;
}

std::vector<std::string> GpsdLocation::TakeProblems() {
    std::lock_guard lock(mutex_);
    return std::exchange(problems_, {});
}

int GpsdLocation::ReportCount() const {
    std::lock_guard lock(mutex_);
    return reports_;
}

std::uint64_t GpsdLocation::UpdateCount() const {
    std::lock_guard lock(mutex_);
    return updates_;
}

bool GpsdLocation::WaitForUpdate(std::uint64_t seen,
                                 std::chrono::steady_clock::time_point deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [&] { return updates_ > seen; });
}

void GpsdLocation::Fail(const std::string& why) {
    {
        std::lock_guard lock(mutex_);
        status_ = LocationStatus::Failed;
        problems_.push_back(fmt::format("{}: {}", Describe(), why));
        ++updates_;
    }
    changed_.notify_all();
}

void GpsdLocation::Run() {
    BlockBrokenPipe();
    // gps_data_t is large (tens of kilobytes of satellite and AIS tables): keep it off
    // the thread's stack.
    auto data = std::make_unique<gps_data_t>();
    std::memset(data.get(), 0, sizeof(gps_data_t));
    if (gps_open(endpoint_.host.c_str(), endpoint_.port.c_str(), data.get()) != 0) {
        Fail(fmt::format("cannot connect: {}", gps_errstr(errno)));
        return;
    }
    const bool watching = gps_stream(data.get(), WATCH_ENABLE | WATCH_JSON, nullptr) == 0;
    DiscardBrokenPipe();
    if (!watching) {
        Fail("cannot ask the daemon to watch");
        gps_close(data.get());
        return;
    }

    for (;;) {
        pollfd fds[2] = {{data->gps_fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            Fail(fmt::format("cannot wait for reports: {}", std::strerror(errno)));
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
            if ((data->set & ERROR_SET) != 0) {
                const std::string message(data->error, strnlen(data->error, sizeof data->error));
                std::lock_guard lock(mutex_);
                problems_.push_back(fmt::format("{} says: {}", Describe(), message));
            }
            if ((data->set & MODE_SET) == 0) {
                continue;  // not a position report (version, devices, sky view ...)
            }
            {
                std::lock_guard lock(mutex_);
                ++reports_;
                if (HasPosition(*data)) {
                    reading_ = {static_cast<float>(data->fix.latitude),
                                static_cast<float>(data->fix.longitude)};
                    status_ = LocationStatus::Running;
                }
                ++updates_;
            }
            changed_.notify_all();
        } while (gps_waiting(data.get(), 0));
        if (lost) {
            Fail("the connection was lost");
            break;
        }
    }
    gps_close(data.get());
}

}  // namespace wf
