#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace wf::crash {

// A program run as a child with its standard output read through a pipe (standard error
// goes to a file), so that the test can wait for a line and then kill it at a moment of
// its choosing.
class ChildProcess {
  public:
    // Runs in `folder` when one is given (a run's relative picture paths are resolved
    // there), else in the test's own working folder.
    ChildProcess(const std::vector<std::string>& argv, const std::string& stderrFile,
                 const std::string& folder = "");
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Reads until a line equal to `line` arrives; false when the output ends first or
    // `timeoutSeconds` pass.
    bool WaitForLine(const std::string& line, double timeoutSeconds);
    // Reads the output for `seconds`, so that a child that writes much is not held up by
    // a full pipe while the test waits for its moment.
    void ReadFor(double seconds);
    // SIGKILL, as the system ends an app without warning.
    void Kill();
    // Waits for the end and reads the rest of the output; the exit status, or 128 + the
    // signal that ended it.
    int Wait();
    const std::string& Output() const { return output_; }

  private:
    bool ReadSome(int timeoutMs);

    pid_t pid_ = -1;
    int out_ = -1;
    std::string output_;
    size_t scanned_ = 0;
    int status_ = -1;
};

}  // namespace wf::crash
