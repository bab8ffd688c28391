#include "display_lost.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdio>

namespace {

constexpr char lost_message[] = "lost the connection to the display\n";

std::atomic_flag ending = ATOMIC_FLAG_INIT;

// Two threads can find their connections broken at the same moment, so only the first one
// writes and ends the process; a later one waits for that end rather than writing a second
// line. Neither returns: Xlib would call exit() after an I/O-error handler that returns.
[[noreturn]] void end_run(const char* text, size_t size) {
    if (ending.test_and_set()) {
        for (;;) {
            pause();
        }
    }
    // One write, so the text cannot be torn; nothing more can be reported if it fails.
    const ssize_t written = write(STDERR_FILENO, text, size);
    (void)written;
    // Not exit(): the library's shutdown and the exit-time finalisers would run under the
    // other threads, which still use what they tear down, and the shutdown waits for a lock
    // that a thread stopped in a request may hold.
    _exit(1);
}

int end_run_on_lost_display(Display*) {
    end_run(lost_message, sizeof lost_message - 1);
}

// The libraries name only resources that they created. When the server says one of those no
// longer exists, the connection that owned it has been cut (as xkill does) while this one
// lives on: the window has gone with it.
bool names_a_vanished_resource(const XErrorEvent& error) {
    switch (error.error_code) {
        case BadWindow:
        case BadPixmap:
        case BadCursor:
        case BadFont:
        case BadDrawable:
        case BadColor:
        case BadGC:
            return true;
        default:
            return false;
    }
}

// No protocol error reaches this handler on a working display: the probes that the GL driver
// makes on purpose run under a handler of its own. Any other error is thus a fault that the
// libraries cannot go on from, fatal as under Xlib's own handler, and reported in Xlib's words.
int end_run_on_protocol_error(Display* display, XErrorEvent* error) {
    if (names_a_vanished_resource(*error)) {
        end_run(lost_message, sizeof lost_message - 1);
    }
    char description[128];
    XGetErrorText(display, error->error_code, description, sizeof description);
    char report[512];
    const int size =
        std::snprintf(report, sizeof report,
                      "X Error of failed request:  %s\n"
                      "  Major opcode of failed request:  %d\n"
                      "  Minor opcode of failed request:  %d\n"
                      "  Serial number of failed request:  %lu\n",
                      description, error->request_code, error->minor_code, error->serial);
    end_run(report, size < 0 ? 0 : std::min(static_cast<size_t>(size), sizeof report - 1));
}

}  // namespace

void install_display_lost_handler() {
    XSetIOErrorHandler(end_run_on_lost_display);
    XSetErrorHandler(end_run_on_protocol_error);
    // A write to the socket of a server that has gone would otherwise kill the process with
    // SIGPIPE before Xlib sees the error; ignored, the write fails and the handler runs.
    std::signal(SIGPIPE, SIG_IGN);
}
