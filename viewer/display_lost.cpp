#include "display_lost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <atomic>
#include <csignal>

namespace {

constexpr char lost_message[] = "lost the connection to the display\n";

std::atomic_flag ending = ATOMIC_FLAG_INIT;

// Two threads can find their connections broken at the same moment, so only the first one
// writes and ends the process; a later one waits for that end rather than writing a second
// line. Neither returns: Xlib would call exit() after a handler that returns.
int end_run_on_lost_display(Display*) {
    if (ending.test_and_set()) {
        for (;;) {
            pause();
        }
    }
    // One write, so the line cannot be torn; nothing more can be reported if it fails.
    const ssize_t written = write(STDERR_FILENO, lost_message, sizeof lost_message - 1);
    (void)written;
    // Not exit(): the library's shutdown and the exit-time finalisers would run under the
    // other threads, which still use what they tear down.
    _exit(1);
}

}  // namespace

void install_display_lost_handler() {
    XSetIOErrorHandler(end_run_on_lost_display);
    // A write to the socket of a server that has gone would otherwise kill the process with
    // SIGPIPE before Xlib sees the error; ignored, the write fails and the handler runs.
    std::signal(SIGPIPE, SIG_IGN);
}
