// Linked into every test: at exit, waits until Qt's worker threads (the thread pool's, the file dialog's folder
// reader) have really ended before the process goes on to its last clean-up.
//
// QThread::wait() returns once a thread's work is done, while the thread itself still runs its last steps in the
// C library. Under AddressSanitizer the leak check runs right after the test's static objects are gone and stops
// every thread to read its stack; a thread that vanishes under it makes the checker itself crash ("Tracer caught
// signal 11", "LeakSanitizer has encountered a fatal error"), which fails a test that passed. Waiting here, at
// most two seconds, closes that gap; a thread still alive after that is one that never ends on its own, which the
// checker handles.
#include <chrono>
#include <dirent.h>
#include <thread>

namespace {

int threadCount() {
    DIR* dir = opendir("/proc/self/task");
    if (!dir)
        return 1;
    int count = 0;
    while (const dirent* entry = readdir(dir))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(dir);
    return count;
}

struct QuietExit {
    QuietExit() = default;
    QuietExit(const QuietExit&) = delete;
    QuietExit& operator=(const QuietExit&) = delete;
    ~QuietExit() {
        using namespace std::chrono_literals;
        const auto until = std::chrono::steady_clock::now() + 2s;
        while (threadCount() > 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(5ms);
    }
} quietExit;

} // namespace
