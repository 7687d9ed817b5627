#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/LocationService.h"

namespace wf {

// The device position from a running gpsd, read through libgps.
//
// Start() hands the connection to a reader thread, which connects, asks the daemon to
// watch, and keeps the latest fix under a mutex. Status() and LastReading() only read
// that state, so the frame loop never waits on the network. The thread sleeps in poll()
// on the daemon's socket and a wake-up pipe, so stopping it is immediate; a thread that
// is still inside libgps's blocking connect (a far host that does not answer) is left to
// finish on its own with the state it shares, so that quitting never hangs on it.
//
// Status: Stopped until started; Initializing until the first report with a position;
// Running from then on (a later report without a fix keeps the last position); Failed
// when the daemon cannot be reached or the connection drops, with the last fix still
// readable. There is no reconnect: Reset() and Start() again for that.
class GpsdLocation : public LocationService {
  public:
    struct Endpoint {
        std::string host = "localhost";
        std::string port = "2947";
    };

    // Reads "HOST", "HOST:PORT", ":PORT" or "[IPV6]:PORT"; an empty text or a missing
    // part takes the default (localhost, 2947). Throws PlatformError for a port that is
    // not a number from 1 to 65535 or an unclosed bracket.
    static Endpoint ParseEndpoint(const std::string& text);

    // localhost:2947, gpsd's own default.
    GpsdLocation();
    explicit GpsdLocation(Endpoint endpoint);
    ~GpsdLocation() override;
    GpsdLocation(const GpsdLocation&) = delete;
    GpsdLocation& operator=(const GpsdLocation&) = delete;

    // The daemon is the desktop's location setting: configuring it is enabling it.
    bool IsEnabledByUser() const override { return true; }
    // Starts the reader thread; does nothing when it was already started.
    void Start() override;
    LocationStatus Status() const override;
    LocationReading LastReading() const override;

    // Stops the reader thread and closes the connection; the service is Stopped with no
    // position until it is started again (a new run of the app on the same desktop).
    void Reset();

    // Connection problems since the last call ("gpsd at localhost:2947: ..."), for the
    // host to log on its own thread.
    std::vector<std::string> TakeProblems();
    // How many position reports (with or without a fix) the daemon has sent.
    int ReportCount() const;
    // Counts every change the reader thread records; with WaitForUpdate a caller can
    // block until the daemon says something, without stepping frames or polling.
    std::uint64_t UpdateCount() const;
    // Waits until UpdateCount() exceeds `seen` or the deadline passes; false on the deadline.
    bool WaitForUpdate(std::uint64_t seen, std::chrono::steady_clock::time_point deadline) const;

    const Endpoint& Where() const { return endpoint_; }
    // "gpsd at HOST:PORT"
    std::string Describe() const;

  private:
    struct Shared;  // what the reader thread and the callers share, under its mutex

    // The reader thread's body; it keeps `shared` alive for as long as it runs.
    static void ReadReports(Endpoint endpoint, std::shared_ptr<Shared> shared);
    void StopThread();

    Endpoint endpoint_;
    std::thread reader_;
    std::shared_ptr<Shared> shared_;
};

}  // namespace wf
