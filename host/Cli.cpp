#include "host/Cli.h"

#include <cstdio>
#include <string>

namespace wf::host {

int RunCli(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: wayfable <demo|run SCRIPT> [options]\n");
        return 2;
    }
    const std::string command = argv[1];
    std::fprintf(stderr, "wayfable: unknown command \"%s\"\n", command.c_str());
    return 2;
}

}  // namespace wf::host
