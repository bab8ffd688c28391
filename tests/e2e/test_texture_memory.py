"""Loading an 8192 x 8192 texture into a video bitmap, as start-up does, raises the resident set
by no more than 1.25 times the image's RGBA size: the loader's measured test, run on a private
Xvfb with software OpenGL, where the texture lives in the process's own memory."""

import os
import subprocess
import unittest

from harness import ViewerTestCase, viewer_executable

# Seconds. The program writes its file and loads 256 MiB of pixels in a child with a display of
# its own: a few seconds, several times that under the sanitizers on a busy machine.
RUN_TIMEOUT = 300.0

TEST_NAME = "TiffLoaderPeak.Loads8192SquareWithinTheBound"


def peak_test_program():
    """The loader's measured test program, which the build puts in tests/ beside the viewer's
    bin/."""
    build = os.path.dirname(os.path.dirname(viewer_executable()))
    path = os.path.join(build, "tests", "tiff_loader_peak_test")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"{path!r} is not an executable file: build the unit tests")
    return path


class TextureMemoryTest(ViewerTestCase):
    def test_video_bitmap_load_stays_within_the_bound(self):
        xvfb = self.start_xvfb(640, 480)
        result = subprocess.run(
            [peak_test_program(), f"--gtest_filter={TEST_NAME}"],
            env=xvfb.env(LIBGL_ALWAYS_SOFTWARE="1", TIFF_LOADER_PEAK_WITH_DISPLAY="1"),
            stdin=subprocess.DEVNULL, capture_output=True, timeout=RUN_TIMEOUT)
        output = (result.stdout + result.stderr).decode(errors="replace")
        self.assertEqual(result.returncode, 0, output)
        # The one test ran: it checks that the bitmap was a video bitmap.
        self.assertIn(f"[       OK ] {TEST_NAME}", output)


if __name__ == "__main__":
    unittest.main()
