#include "util/helper_threads.hpp"

#include <thread>

namespace spreadsheet::helperThreads {

bool pay() {
    // Asked once: the answer costs a system call and does not change while the program runs.
    static const bool moreThanOneCore = std::thread::hardware_concurrency() > 1;
    return moreThanOneCore;
}

}  // namespace spreadsheet::helperThreads
