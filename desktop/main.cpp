/*
 * Passes the command line to RunCli, whose result becomes the exit status.
 */
#include "desktop/Cli.h"

int main(int argc, char** argv) {
    return wf::host::RunCli(argc, argv);
}
