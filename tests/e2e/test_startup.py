"""Start-up and shutdown of the real viewer: the two ways out of a running viewer, and the
start-up failures with their message, exit status and wait for a character."""

import os
import struct
import unittest

from harness import (STATUS_FAILURE, MenuLayout, ViewerTestCase, blocked_reading_stdin,
                     data_file, wait_until)

def read_data_file(name):
    with open(data_file(name), "rb") as f:
        return f.read()


def grey_tiff(width, height, data=bytes(16)):
    """A little-endian baseline TIFF of one 8-bit grey strip that declares width x height
    whatever the length of data."""
    short, long_ = 3, 4
    entries = [(256, long_, width), (257, long_, height), (258, short, 8), (262, short, 1),
               (273, long_, 0), (277, short, 1), (278, long_, max(height, 1)),
               (279, long_, len(data))]
    ifd_size = 2 + 12 * len(entries) + 4
    data_offset = 8 + ifd_size
    ifd = struct.pack("<H", len(entries))
    for tag, kind, value in entries:
        value = data_offset if tag == 273 else value
        # A SHORT sits in the first two bytes of the four-byte value field.
        packed = struct.pack("<HH", value, 0) if kind == short else struct.pack("<I", value)
        ifd += struct.pack("<HHI", tag, kind, 1) + packed
    ifd += struct.pack("<I", 0)
    return b"II*\0" + struct.pack("<I", 8) + ifd + data


class QuitTest(ViewerTestCase):
    """A running viewer ends with status 0 and writes nothing."""

    def test_alt_f4_quits(self):
        xvfb = self.start_xvfb(1280, 720)
        viewer = self.start_viewer(xvfb)
        self.wait_for_window(xvfb, viewer)
        xvfb.wait_for_picture(lambda shot: not shot.is_black(), "a picture that is not black")
        xvfb.key("alt+F4")
        self.assert_clean_exit(viewer)

    def test_click_in_quit_box_quits(self):
        xvfb, viewer, layout = self.start_at_menu(1280, 720)
        x, y = MenuLayout.centre(layout.quit_box)
        self.point_at(xvfb, layout, x, y)
        xvfb.click()
        self.assert_clean_exit(viewer)


class StartupFailureTest(ViewerTestCase):
    """Each failure writes exactly its one line to stderr, nothing to stdout, and exits with
    its status; only some wait for a character first."""

    def assert_failure(self, viewer, message, status):
        exit_status = viewer.wait_exit()
        self.assertEqual((viewer.stderr(), exit_status, viewer.stdout()),
                         (message, status, b""))

    def assert_waits_for_one_character(self, message, xvfb=None):
        """With standard input open, the viewer stays after its message until one character
        comes, then exits with -1: one character, not the end of input."""
        viewer = self.start_viewer(xvfb, stdin_pipe=True)
        wait_until(lambda: viewer.stderr() == message or not viewer.running(), 15.0,
                   f"the message {message!r}")
        self.assertEqual(viewer.stderr(), message)
        wait_until(lambda: blocked_reading_stdin(viewer.pid) or not viewer.running(), 15.0,
                   "the viewer blocked reading its standard input")
        self.assertTrue(viewer.running(), "the viewer did not wait for a character")
        viewer.write_stdin(b"x")
        self.assertEqual(viewer.wait_exit(), STATUS_FAILURE)

    def test_unloadable_terrain_image_exits_with_1_without_waiting(self):
        # Standard input stays open and silent: a viewer that waited would not exit.
        xvfb = self.start_xvfb(1280, 720)
        font = read_data_file("VeraMono.ttf")
        cases = {
            "missing": {},
            "truncated": {"noise.tif": read_data_file("noise.tif")[:100]},
            "garbage": {"noise.tif": os.urandom(64 * 1024)},
            "text": {"noise.tif": b"terrain height map, to be drawn later\n" * 100},
            "100000 x 100000": {"noise.tif": grey_tiff(100000, 100000)},
            "0 x 0": {"noise.tif": grey_tiff(0, 0, b"")},
        }
        for name, files in cases.items():
            with self.subTest(name):
                executable = self.install_copy({"VeraMono.ttf": font, **files})
                viewer = self.start_viewer(xvfb, executable=executable, stdin_pipe=True)
                self.assert_failure(viewer, b"Can't load terrain image\n", 1)

    def test_the_same_tiff_loads_at_a_loadable_size(self):
        # The size rows above fail for their size alone: the same file at 4 x 4 starts.
        xvfb = self.start_xvfb(1280, 720)
        executable = self.install_copy({"VeraMono.ttf": read_data_file("VeraMono.ttf"),
                                        "noise.tif": grey_tiff(4, 4, bytes(range(0, 256, 16)))})
        viewer = self.start_viewer(xvfb, executable=executable)
        self.wait_for_menu(xvfb, viewer)
        xvfb.key("alt+F4")
        self.assert_clean_exit(viewer)

    def test_no_x_display_fails_on_the_mouse(self):
        message = b"failed to initialize the mouse!\n"
        with self.subTest("standard input at its end"):
            self.assert_failure(self.start_viewer(), message, STATUS_FAILURE)
        with self.subTest("standard input open"):
            self.assert_waits_for_one_character(message)

    def test_missing_font(self):
        xvfb = self.start_xvfb(1280, 720)
        executable = self.install_copy({"noise.tif": read_data_file("noise.tif")})
        viewer = self.start_viewer(xvfb, executable=executable)
        self.assert_failure(viewer, b"failed to load font!\n", STATUS_FAILURE)

    def test_no_glx_fails_to_create_display(self):
        xvfb = self.start_xvfb(1280, 720, extra_args=("-extension", "GLX"))
        message = b"failed to create display!\n"
        with self.subTest("standard input at its end"):
            self.assert_failure(self.start_viewer(xvfb), message, STATUS_FAILURE)
        with self.subTest("standard input open"):
            self.assert_waits_for_one_character(message, xvfb)


if __name__ == "__main__":
    unittest.main()
