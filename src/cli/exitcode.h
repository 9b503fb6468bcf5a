#pragma once

namespace songtao::cli {

// What a command's exit status says, for scripts and the system's scheduler.
enum ExitCode : int {
    kDone = 0,
    kRefused = 1, // a rule of the library refused it; the message says which
    kUsage = 2, // wrong arguments
    kDataFault = 3, // the data could not be read or written
};

} // namespace songtao::cli
