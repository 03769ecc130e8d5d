/*
 * Passes the arguments after the program's name, none when argc is 0, to cmdline_run and returns
 * its status.
 */
#include "app/command_line.h"
#include "platform/allocator.h"
#include "platform/install_layout.h"

int main(int argc, char** argv) {
    allocator_reuse_freed_blocks();
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    return cmdline_run(args, install_program_folder());
}
