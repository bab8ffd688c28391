"""Loading TIFF textures into video bitmaps, as start-up does, on a private Xvfb with software
OpenGL, where the texture lives in the process's own memory: an 8192 x 8192 image raises the
resident set by no more than 1.25 times its RGBA size (the loader's measured test), and every
layout of the loader's test table gives libtiff's own pixels (its video-bitmap tests)."""

import os
import subprocess
import unittest

from harness import ViewerTestCase, viewer_executable

# Seconds. A program writes its files and loads up to 256 MiB of pixels under a display of its
# own: a few seconds, several times that under the sanitizers on a busy machine.
RUN_TIMEOUT = 300.0

PEAK_TEST = "TiffLoaderPeak.Loads8192SquareWithinTheBound"
VIDEO_LAYOUT_TESTS = "Layouts/TiffLoaderVideoLayout.*"


def unit_test_program(name):
    """A unit test program, which the build puts in tests/ beside the viewer's bin/."""
    build = os.path.dirname(os.path.dirname(viewer_executable()))
    path = os.path.join(build, "tests", name)
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{path!r} is not an executable file: build the unit tests")
    return path


class TextureMemoryTest(ViewerTestCase):
    def run_with_display(self, program, test_filter, **env):
        """Runs the tests of a unit test program on a fresh Xvfb; returns their output, having
        checked that they passed."""
        xvfb = self.start_xvfb(640, 480)
        result = subprocess.run(
            [unit_test_program(program), f"--gtest_filter={test_filter}"],
            env=xvfb.env(LIBGL_ALWAYS_SOFTWARE="1", **env),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_TIMEOUT)
        output = (result.stdout + result.stderr).decode(errors="replace")
        self.assertEqual(result.returncode, 0, output)
        return output

    def test_video_bitmap_load_stays_within_the_bound(self):
        output = self.run_with_display("tiff_loader_peak_test", PEAK_TEST,
                                       TIFF_LOADER_PEAK_WITH_DISPLAY="1")
        # The one test ran: it checks that the bitmap was a video bitmap.
        self.assertIn(f"[       OK ] {PEAK_TEST}", output)

    def test_every_layout_loads_into_a_video_bitmap_as_libtiff_reads_it(self):
        output = self.run_with_display("tiff_loader_test", VIDEO_LAYOUT_TESTS,
                                       TIFF_LOADER_TEST_WITH_DISPLAY="1")
        # They ran, none skipped: each checks that its bitmap was a video bitmap.
        self.assertNotIn("[  SKIPPED ]", output)
        self.assertRegex(output, r"\[  PASSED  \] [1-9][0-9]* tests?\.")


if __name__ == "__main__":
    unittest.main()
