// Ending the run when the connection to the X server is lost.
#pragma once

// Replaces Xlib's fatal I/O-error handler, which calls exit() on whichever thread found the
// connection broken: the library's shutdown would then run under a frame being drawn, and the
// drawing thread and the library's event thread could both be exiting at once. The process
// instead writes one line to stderr and ends with status 1 at once. One handler serves all of
// the process's connections and needs none of them open. Xlib's protocol-error handler is
// replaced too: cutting the connection that owns the window makes the server refuse the
// others' requests on it, and Xlib's handler would call exit() while the creation of the
// display holds a lock that the library's shutdown waits for. Those refusals end the run as
// a lost connection does; any other protocol error ends it with Xlib's description, also at
// once. SIGPIPE is ignored from here on, so that a write to a vanished server reaches the
// handler instead of killing the process.
void install_display_lost_handler();
