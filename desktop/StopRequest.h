#pragma once

namespace wf::host {

// A stop asked for by SIGINT (Ctrl-C) or SIGTERM while a run goes on. The handler only
// records the signal, as a handler may do nothing else safely; the run looks at it between
// script lines (and frames) and ends the way it ends on a fault, so that its temporary
// phone folder is removed. A file being read stops between its pieces too (the read stop
// check of backends/AtomicFile.h is set while a StopRequest lives); no read waits on a
// pipe or a device. A second signal before the run has stopped ends the process at once,
// for a run that no longer looks.
class StopRequest {
  public:
    // Installs the handlers and forgets any earlier stop; the destructor puts the previous
    // handlers back.
    StopRequest();
    ~StopRequest();
    StopRequest(const StopRequest&) = delete;
    StopRequest& operator=(const StopRequest&) = delete;

    // Whether a stop was asked for, and by which signal (0: none).
    static bool Requested();
    static int Signal();
    // The exit status of a stopped run: 128 plus the signal's number (130, 143).
    static int ExitStatus();
    // The signal's name as a user knows it ("SIGINT").
    static const char* SignalName();
};

}  // namespace wf::host
