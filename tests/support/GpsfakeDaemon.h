#pragma once

#include <sys/types.h>
#include <string>

namespace wf::test {

// A real gpsd for tests: gpsfake (Debian's gpsd-clients) replaying an NMEA log over and
// over on a free loopback port, until the object is destroyed.
//
// gpsfake and its gpsd run in a process group under a small watchdog, which ends the
// whole group as soon as the test closes its end of a pipe; the kernel closes it too when
// the test process dies in any way, so a killed test run leaves no daemon behind.
class GpsfakeDaemon {
  public:
    // Where gpsfake is, or empty when it (or gpsd) is not installed.
    static std::string Program();

    GpsfakeDaemon() = default;
    ~GpsfakeDaemon() { Stop(); }
    GpsfakeDaemon(const GpsfakeDaemon&) = delete;
    GpsfakeDaemon& operator=(const GpsfakeDaemon&) = delete;

    // Starts the daemon on `log` and returns once it accepts connections; empty, or what
    // went wrong. `output` is the file that gpsfake's own output goes to.
    std::string Start(const std::string& log, const std::string& output);
    // Ends gpsfake and its daemon at once (clients see the connection drop).
    void Stop();

    const std::string& Port() const { return port_; }
    // What gpsfake and gpsd printed.
    std::string Output() const;

  private:
    std::string output_;
    std::string port_;
    pid_t watchdog_ = -1;
    int lifeline_ = -1;
};

}  // namespace wf::test
