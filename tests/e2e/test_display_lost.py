"""The X server going away under a running viewer, or the connection that created the viewer's
window cut (as xkill does) during start-up or in flight: whichever of the viewer's threads
finds out, the process ends within two seconds with status 1 and one line on standard error.
A SIGTERM to the viewer itself still ends it by the signal."""

import signal
import subprocess
import time
import unittest
from collections import Counter

from harness import (CLIENT_MESSAGE, CREATE_NOTIFY, MAP_NOTIFY, WINDOW_TIMEOUT, ViewerTestCase,
                     crosshair_shown)

WIDTH, HEIGHT = 800, 600
LOST_MESSAGE = b"lost the connection to the display\n"
# Seconds from the signal to the server until the viewer has ended.
EXIT_DEADLINE = 2.0
# How long a run is watched after the kill before it counts as hung.
HANG_BOUND = 5.0
# The crash or hang was a race between the drawing thread and the library's X event
# thread; one run in a case proves little.
RUNS_PER_CASE = 10

# (name, signal to the server, menu open when it dies). Either way W is held and the pointer
# has just moved, so the viewer is drawing and warping or moving its pointer cross.
CASES = [
    ("killed, menu open", signal.SIGKILL, True),
    ("killed, flying", signal.SIGKILL, False),
    ("terminated, menu open", signal.SIGTERM, True),
    ("terminated, flying", signal.SIGTERM, False),
]


def await_window_event(watch, viewer, wanted, what):
    """The window of the first event (type, window) for which wanted holds."""
    deadline = time.monotonic() + WINDOW_TIMEOUT
    while True:
        event = watch.next_event(deadline - time.monotonic(), give_up=lambda: not viewer.running())
        if event is None:
            raise AssertionError(f"no {what} within {WINDOW_TIMEOUT:g} s; viewer status "
                                 f"{viewer.process.poll()}, stderr {viewer.stderr()!r}")
        if wanted(event):
            return event[1]


def window_created(xvfb, watch, viewer):
    return await_window_event(watch, viewer, lambda event: event[0] == CREATE_NOTIFY,
                              "window created")


def window_mapped_and_asking_to_stay_above(xvfb, watch, viewer):
    """The moment the library, once the window is mapped, asks the window manager again to
    keep it above the others: the OpenGL side has yet to take the window as its drawable."""
    window = window_created(xvfb, watch, viewer)
    await_window_event(watch, viewer, lambda event: event == (MAP_NOTIFY, window),
                       "map of the window")
    return await_window_event(watch, viewer, lambda event: event == (CLIENT_MESSAGE, window),
                              "message about the mapped window")


# (name, moment(xvfb, watch, viewer): waits for the moment of the cut, returns the window).
STARTUP_CUTS = [
    ("as the window is created", window_created),
    ("as the mapped window asks to stay above", window_mapped_and_asking_to_stay_above),
]


def describe_end(status, elapsed):
    if status is None:
        return f"still running {HANG_BOUND:g} s after the kill"
    end = f"killed by {signal.Signals(-status).name}" if status < 0 else f"status {status}"
    return end if elapsed <= EXIT_DEADLINE else f"{end} after {elapsed:.2f} s"


class DisplayLostTest(ViewerTestCase):

    def bring_into_state(self, xvfb, viewer, menu_open):
        """Shows the menu, or closes it and waits for the crosshair; then holds W and moves
        the pointer, and waits until the picture shows that."""
        layout = self.wait_for_menu(xvfb, viewer)
        if menu_open:
            xvfb.key_down("w")
            self.point_at(xvfb, layout, WIDTH // 4, HEIGHT // 4)
            return
        xvfb.key("Escape")
        x, y = layout.half_width, layout.half_height
        r = int(4 * layout.crosshair_radii()[1])
        xvfb.wait_for_picture(lambda shot: crosshair_shown(shot, layout),
                              "the crosshair after Escape", region=(x - r, y - r, x + r, y + r))
        xvfb.key_down("w")
        # The status line's numbers change while the camera flies and turns.
        status_line = (0, int(layout.status_line_top), WIDTH,
                       int(layout.status_line_top) + 2 * layout.font_size)
        before = xvfb.grab(*status_line).data
        xvfb.move_pointer(x + 40, y + 10)
        xvfb.wait_for_picture(lambda shot: shot.data != before, "the status line changing",
                              region=status_line)

    def lose_display_once(self, sig, menu_open):
        """One run: (status or None if still running, seconds from kill to end, stderr)."""
        xvfb = self.start_xvfb(WIDTH, HEIGHT)
        viewer = self.start_viewer(xvfb)
        try:
            self.bring_into_state(xvfb, viewer, menu_open)
            return self.end_of_run(viewer, xvfb.kill(sig))
        finally:
            viewer.stop()
            xvfb.stop()

    def cut_window_connection_once(self, moment):
        """One run that cuts the client of the window that moment(xvfb, watch, viewer)
        returns, once it has returned; the result as lose_display_once gives it."""
        xvfb = self.start_xvfb(WIDTH, HEIGHT)
        watch = self.start_window_watch(xvfb)
        viewer = self.start_viewer(xvfb)
        try:
            return self.end_of_run(viewer, watch.kill_client(moment(xvfb, watch, viewer)))
        finally:
            viewer.stop()
            watch.close()
            xvfb.stop()

    @staticmethod
    def end_of_run(viewer, cut_at):
        try:
            status = viewer.process.wait(HANG_BOUND)
        except subprocess.TimeoutExpired:
            status = None
        return status, time.monotonic() - cut_at, viewer.stderr()

    def test_losing_the_server_ends_the_viewer_with_status_1(self):
        for name, sig, menu_open in CASES:
            with self.subTest(name):
                self.assert_every_run_lost(
                    [self.lose_display_once(sig, menu_open) for _ in range(RUNS_PER_CASE)])

    def test_cutting_the_window_connection_during_start_up_ends_the_viewer_with_status_1(self):
        for name, moment in STARTUP_CUTS:
            with self.subTest(name):
                self.assert_every_run_lost(
                    [self.cut_window_connection_once(moment) for _ in range(RUNS_PER_CASE)])

    def test_cutting_the_window_connection_in_flight_ends_the_viewer_with_status_1(self):
        def flying(xvfb, watch, viewer):
            self.bring_into_state(xvfb, viewer, menu_open=False)
            return int(xvfb.visible_windows(viewer.pid)[0])
        self.assert_every_run_lost(
            [self.cut_window_connection_once(flying) for _ in range(RUNS_PER_CASE)])

    def assert_every_run_lost(self, runs):
        """runs: (status or None, seconds from the cut to the end, stderr) for each run."""
        bad = Counter(f"{describe_end(status, elapsed)}, stderr {stderr!r}"
                      for status, elapsed, stderr in runs
                      if (status, stderr) != (1, LOST_MESSAGE) or elapsed > EXIT_DEADLINE)
        if bad:
            self.fail(f"{sum(bad.values())} of {len(runs)} runs did not end within "
                      f"{EXIT_DEADLINE:g} s with status 1 and {LOST_MESSAGE!r}: "
                      + "; ".join(f"{n} x {what}" for what, n in bad.items()))

    def test_sigterm_to_the_viewer_ends_it_by_the_signal(self):
        xvfb, viewer, _ = self.start_at_menu(WIDTH, HEIGHT)
        viewer.process.send_signal(signal.SIGTERM)
        self.assertEqual((viewer.wait_exit(EXIT_DEADLINE), viewer.stderr()),
                         (-signal.SIGTERM, b""))


if __name__ == "__main__":
    unittest.main()
