"""The held object and the thrown ball as seen from the start position with the menu closed,
at two display sizes. The pointer is never moved once the menu is closed: pointer motion
would turn the camera."""

import time
import unittest

from harness import BLACK, WHITE, ViewerTestCase, crosshair_shown, wait_until
# (0.4, 0.3, 0.3) in an 8-bit frame buffer: 0.3 * 255 is 76.5, which rounds either way
# across the interpolated triangles.
BOX_2_BROWNS = ((102, 76, 76), (102, 77, 77))
# The ball must stay away from the centre this long before the test counts it gone; it flickers
# once it is smaller than a pixel.
GONE_FOR = 0.5


def held_box_1_colour(pixel):
    """Box 1's vertex colours run from 0.2 to 0.7 in each channel (51 to 179); greys are
    left out, as the edges of the white text have them."""
    return (all(50 <= c <= 179 for c in pixel) and pixel not in BOX_2_BROWNS
            and len(set(pixel)) > 1)


class ThrowChecks:
    """The checks, for a display of WIDTH x HEIGHT; the subclasses below pick the sizes."""

    WIDTH = HEIGHT = None

    def setUp(self):
        self.xvfb, self.viewer, self.layout = self.start_at_menu(self.WIDTH, self.HEIGHT)
        self.xvfb.key("Escape")
        x, y = self.layout.half_width, self.layout.half_height
        r = int(4 * self.layout.crosshair_radii()[1])
        # The crosshair at rest: the camera is still.
        self.xvfb.wait_for_picture(lambda shot: crosshair_shown(shot, self.layout),
                                   "the crosshair at rest after Escape",
                                   region=(x - r, y - r, x + r, y + r))
        # The square around the centre that the ball crosses first: it starts near the centre
        # and seems to shrink into it as it flies off, then drops out of the square's bottom.
        d = self.HEIGHT // 20
        self.centre_region = (x - d, y - d, x + d, y + d)

    def white_in_centre(self):
        shot = self.xvfb.grab(*self.centre_region)
        return [(x, y) for x, y, pixel in shot.pixels(*self.centre_region) if pixel == WHITE]

    def wait_for_empty_centre(self, what):
        """Waits until no white has been seen near the centre for GONE_FOR seconds; returns
        the white pixels of every grab that had some, with its time."""
        sightings = []
        last_seen = [time.monotonic()]

        def gone():
            white = self.white_in_centre()
            now = time.monotonic()
            if white:
                sightings.append((now, white))
                last_seen[0] = now
            return now - last_seen[0] >= GONE_FOR
        wait_until(gone, 30.0, what, lambda _: f"{len(sightings[-1][1])} white pixels "
                   f"last seen" if sightings else "no white")
        return sightings

    def test_held_object_right_of_and_below_the_centre(self):
        w, h = self.WIDTH, self.HEIGHT
        x, y = self.layout.half_width, self.layout.half_height
        shot = self.xvfb.grab(0, 0, w, h)

        brown = [(px, py) for px, py, pixel in shot.pixels(0, 0, w, h) if pixel in BOX_2_BROWNS]
        self.assertGreater(len(brown), 0.05 * (w // 2) * (h // 2), "box 2's brown")
        outside = [(px, py) for px, py in brown if px < x or py < y]
        self.assertFalse(outside, f"box 2's brown outside the lower right quadrant, at "
                         f"{len(outside)} pixels such as {outside[:3]}")
        # Box 2 reaches back to the plane of the eye: out of the bottom edge of the screen.
        self.assertTrue(any(py == h - 1 for _, py in brown), "box 2 at the bottom edge")

        # Box 1, in the rows above the terrain: its three visible faces run from green (far
        # top corner) through red and blue to magenta, in 8-bit steps.
        region = (0, 0, w, int(0.74 * h))
        box_1 = [(px, py, pixel) for px, py, pixel in shot.pixels(*region)
                 if held_box_1_colour(pixel)]
        self.assertGreater(len(box_1), 0.01 * (w // 2) * (h // 2), "box 1's pixels")
        outside = [p for p in box_1 if p[0] < x or p[1] < y]
        self.assertFalse(outside, f"box 1's colours outside the lower right quadrant, at "
                         f"{len(outside)} pixels such as {outside[:3]}")
        self.assertLess(min(py for _, py, _ in box_1), min(py for _, py in brown),
                        "box 1 above box 2")
        colours = [pixel for _, _, pixel in box_1]
        for channel, name in enumerate(("red", "green", "blue")):
            dominant = sum(1 for c in colours
                           if all(c[channel] >= c[k] + 50 for k in range(3) if k != channel))
            self.assertGreater(dominant, 0.005 * len(colours), f"box 1's {name} part")
        self.assertGreater(len(set(colours)), 500, "box 1's shading")
        # Nothing of the held object in the upper half: the black sky above the crosshair.
        sky = (0, int(0.1 * h), w, y - 2 * int(self.layout.crosshair_radii()[1]))
        self.assertEqual(shot.count(BLACK, *sky), (sky[2] - sky[0]) * (sky[3] - sky[1]))

    def test_clicked_ball_flies_away_from_the_centre(self):
        x, y = self.layout.half_width, self.layout.half_height
        # The ball launched by itself at start has to be out of the way first.
        self.wait_for_empty_centre("the first ball gone from the centre")
        self.xvfb.click()
        wait_until(self.white_in_centre, 30.0, "the thrown ball near the centre")
        sightings = self.wait_for_empty_centre("the thrown ball gone from the centre")

        first, last = sightings[0][1], sightings[-1][1]
        for _, white in sightings:
            # The ball leaves 0.1 right of and below the line of sight, and sinks.
            astray = [(px, py) for px, py in white if px < x - 1 or py < y - 1]
            self.assertFalse(astray, f"white left of or above the centre ({x}, {y}) at "
                             f"{len(astray)} pixels such as {astray[:3]}")
        first_top, last_top = min(py for _, py in first), min(py for _, py in last)
        self.assertLessEqual(first_top - y, self.HEIGHT // 40, "the ball's first top row")
        self.assertGreaterEqual(last_top - first_top, self.HEIGHT // 54,
                                "the ball did not fall away")
        self.assertLessEqual(len(last), len(first), "the ball grew")


class Throw1920x1080Test(ThrowChecks, ViewerTestCase):
    WIDTH, HEIGHT = 1920, 1080


class Throw1280x720Test(ThrowChecks, ViewerTestCase):
    WIDTH, HEIGHT = 1280, 720


if __name__ == "__main__":
    unittest.main()
