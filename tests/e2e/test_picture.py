"""The picture on the screen at two display sizes: the pause menu over the terrain at start,
the crosshair and status line once it is closed, the wireframe mode, the menu opened again
and the check box's cross cleared by a click."""

import unittest

from harness import (BLACK, BOX_OUTLINE, CROSSHAIR, LABEL, MENU_BOX_FILL, WHITE, MenuLayout,
                     ViewerTestCase, crosshair_shown, menu_box_shown, pointer_cross_at)

MENU_GREYS = (MENU_BOX_FILL, BOX_OUTLINE, LABEL)


def rect(box):
    """A layout box as whole pixels: the pixels whose centres lie inside it."""
    left, top, right, bottom = box
    return round(left), round(top), round(right), round(bottom)


def inset(box, margin):
    """The layout box's pixels less margin on every side (more, for a negative margin)."""
    left, top, right, bottom = rect(box)
    return left + margin, top + margin, right - margin, bottom - margin


def area(region):
    left, top, right, bottom = region
    return (right - left) * (bottom - top)


def outline_bands(box):
    """For each edge of the box, the band 4 pixels across the edge and the middle 80 % of its
    length; a 2-pixel outline covers two of the four rows or columns."""
    l, t, r, b = rect(box)
    dx, dy = (r - l) // 10, (b - t) // 10
    return [(l + dx, t - 2, r - dx, t + 2), (l + dx, b - 2, r - dx, b + 2),
            (l - 2, t + dy, l + 2, b - dy), (r - 2, t + dy, r + 2, b - dy)]


def outline_drawn(shot, box, colour):
    return all(shot.count(colour, *band) >= 0.95 * 2 * max(band[2] - band[0], band[3] - band[1])
               for band in outline_bands(box))


def diagonal_points(check_box):
    """Points on the check box's two diagonals, clear of its outline and of a pointer cross
    at its centre."""
    left, top, right, bottom = check_box
    points = []
    for f in (0.2, 0.3, 0.7, 0.8):
        x = left + f * (right - left)
        points.append((round(x), round(top + f * (bottom - top))))
        points.append((round(x), round(bottom - f * (bottom - top))))
    return points


def cross_pixels(shot, check_box):
    """How many of the diagonal points have the cross's grey within a pixel of them."""
    return sum(1 for x, y in diagonal_points(check_box)
               if shot.count(LABEL, x - 1, y - 1, x + 2, y + 2) > 0)


def white_extent(shot, region):
    """(left, top, right, bottom) of the white pixels in region, or None."""
    found = [(x, y) for x, y, pixel in shot.pixels(*region) if pixel == WHITE]
    if not found:
        return None
    xs, ys = [x for x, _ in found], [y for _, y in found]
    return min(xs), min(ys), max(xs) + 1, max(ys) + 1


def changed_pixels(shot, other, region):
    return sum(1 for a, b in zip(shot.pixels(*region), other.pixels(*region)) if a != b)


def terrain_pixels(shot, region):
    """Pixels of region that are neither the black sky nor a grey of the menu."""
    return sum(1 for _, _, pixel in shot.pixels(*region)
               if pixel != BLACK and pixel not in MENU_GREYS)


class PictureChecks:
    """The checks, for a display of WIDTH x HEIGHT; the subclasses below pick the sizes."""

    WIDTH = HEIGHT = None

    def setUp(self):
        w, h = self.WIDTH, self.HEIGHT
        self.xvfb, self.viewer, self.layout = self.start_at_menu(w, h)
        # Away from every box, so that the pointer cross covers nothing that is checked.
        self.parking = (w // 8, h // 2)
        self.point_at(self.xvfb, self.layout, *self.parking)
        # Terrain only: left of the held object, below the menu and the horizon.
        self.terrain_region = (0, int(0.85 * h), int(0.3 * w), h)
        self.sky_region = (0, int(0.1 * h), w, int(0.38 * h))
        self.font = self.layout.font_size

    def full_shot(self):
        return self.xvfb.grab(0, 0, self.WIDTH, self.HEIGHT)

    def assert_text_line(self, shot, top, what):
        """White text in the band from top to 1.25 font sizes below it, centred on the
        display's half width."""
        band = (0, int(top) - 1, self.WIDTH, int(top + 1.25 * self.font))
        extent = white_extent(shot, band)
        self.assertIsNotNone(extent, f"no white {what} in rows {band[1]}..{band[3]}")
        centre = (extent[0] + extent[2]) / 2
        self.assertAlmostEqual(centre, self.layout.half_width, delta=self.font / 2,
                               msg=f"{what} spans x {extent[0]}..{extent[2]}")
        # A text line of the font, not a few stray pixels.
        self.assertGreater(extent[3] - extent[1], self.font / 2, f"{what}: {extent}")
        return band

    def assert_label(self, shot, box, name):
        """The label's grey glyphs centred in the box: on the display's half width, their
        line starting half a font size above the box's vertical centre."""
        _, top, _, bottom = rect(box)
        x = self.layout.half_width
        region = (x - self.WIDTH // 10, top + 3, x + self.WIDTH // 10, bottom - 3)
        glyphs = [(px, py) for px, py, pixel in shot.pixels(*region) if pixel == LABEL]
        self.assertGreater(len(glyphs), self.font, f"{name} label")
        xs, ys = [px for px, _ in glyphs], [py for _, py in glyphs]
        self.assertAlmostEqual((min(xs) + max(xs) + 1) / 2, x, delta=self.font / 2,
                               msg=f"{name} label spans x {min(xs)}..{max(xs)}")
        line_top = (box[1] + box[3]) / 2 - self.HEIGHT * 12 / 1080
        self.assertGreaterEqual(min(ys), line_top, f"{name} label's top")
        self.assertLessEqual(max(ys), line_top + 1.25 * self.font, f"{name} label's bottom")

    def assert_menu(self, shot):
        """The three boxes, their labels and the crossed check box."""
        layout = self.layout
        for name, box in (("Resume", layout.resume_box), ("y Inverted", layout.y_inverted_box),
                          ("Quit", layout.quit_box)):
            with self.subTest(box=name):
                left, top, right, bottom = rect(box)
                # The left quarter lies clear of the centred label and of the check box.
                fill = (left + 3, top + 3, left + (right - left) // 4, bottom - 3)
                self.assertEqual(shot.count(MENU_BOX_FILL, *fill), area(fill), f"{name} fill")
                self.assertTrue(outline_drawn(shot, box, BOX_OUTLINE), f"{name} outline")
                self.assert_label(shot, box, name)
        check_box = layout.check_box
        self.assertTrue(outline_drawn(shot, check_box, LABEL), "check box outline")
        self.assertEqual(cross_pixels(shot, check_box), len(diagonal_points(check_box)),
                         "the check box is not crossed")
        # Between the diagonals the box's fill shows: thin lines, not a filled square.
        left, top, right, bottom = check_box
        for fx, fy in ((0.5, 0.2), (0.5, 0.8), (0.2, 0.5), (0.8, 0.5)):
            x, y = round(left + fx * (right - left)), round(top + fy * (bottom - top))
            self.assertEqual(shot.count(MENU_BOX_FILL, x - 1, y - 1, x + 2, y + 2), 9,
                             f"fill between the diagonals at ({x}, {y})")

    def assert_terrain_below_black_sky(self, shot):
        self.assertGreater(terrain_pixels(shot, self.terrain_region),
                           0.75 * area(self.terrain_region), "terrain in the lower part")
        self.assertEqual(shot.count(BLACK, *self.sky_region), area(self.sky_region),
                         "black sky")

    def wait_for_crosshair(self, what):
        r = 4 * self.layout.crosshair_radii()[1]
        x, y = self.layout.half_width, self.layout.half_height
        return self.xvfb.wait_for_picture(lambda shot: crosshair_shown(shot, self.layout),
                                          what, region=(int(x - r), int(y - r),
                                                        int(x + r), int(y + r)))

    def test_menu_over_terrain_at_start_and_check_box_click(self):
        shot = self.full_shot()
        self.assert_menu(shot)
        self.assert_terrain_below_black_sky(shot)
        band = self.assert_text_line(shot, self.layout.pointer_text_top, "pointer text")
        # Menu open: no status line below the pointer text, and no crosshair.
        below = (0, band[3], self.WIDTH, round(self.layout.resume_box[1]) - 3)
        self.assertIsNone(white_extent(shot, below), "white below the pointer text")
        self.assertEqual(shot.count(CROSSHAIR, 0, 0, self.WIDTH, self.HEIGHT), 0, "crosshair")

        check_box = self.layout.check_box
        region = inset(check_box, -4)
        centre = MenuLayout.centre(check_box)
        self.point_at(self.xvfb, self.layout, *centre)
        for crossed in (False, True):
            self.xvfb.click()
            shot = self.xvfb.wait_for_picture(
                lambda shot: cross_pixels(shot, check_box) ==
                (len(diagonal_points(check_box)) if crossed else 0),
                "the check box's cross " + ("back" if crossed else "cleared"), region=region)
            self.assertTrue(outline_drawn(shot, check_box, LABEL), "check box outline")
            self.assertTrue(pointer_cross_at(shot, self.layout, *centre), "pointer cross")

    def test_closed_menu_wireframe_and_menu_again(self):
        layout = self.layout
        menu_shot = self.full_shot()
        self.xvfb.key("Escape")
        self.wait_for_crosshair("the crosshair at rest after Escape")
        shot = self.full_shot()

        band = self.assert_text_line(shot, layout.status_line_top, "status line")
        self.assertIsNone(white_extent(shot, (0, 0, self.WIDTH, band[1])),
                          "white above the status line (the pointer text)")
        self.assertIsNone(white_extent(shot, (0, band[3], self.WIDTH, int(0.38 * self.HEIGHT))),
                          "white below the status line")
        self.assert_terrain_below_black_sky(shot)
        # The camera has not moved: the terrain is the very picture seen under the menu.
        self.assertEqual(changed_pixels(shot, menu_shot, self.terrain_region), 0,
                         "terrain pixels changed by closing the menu")
        # No box is left: their left parts (clear of the crosshair) show the black sky.
        boxes = (round(layout.resume_box[0]) - 2, round(layout.resume_box[1]) - 2,
                 round(0.45 * self.WIDTH), round(layout.quit_box[3]) + 2)
        self.assertEqual(shot.count(BLACK, *boxes), area(boxes), "menu boxes left")
        self.assertFalse(pointer_cross_at(shot, layout, *self.parking), "pointer cross left")

        lower = (0, int(0.85 * self.HEIGHT), self.WIDTH, self.HEIGHT)
        filled_black = shot.count(BLACK, *lower)
        self.xvfb.key("f")
        wire = self.xvfb.wait_for_picture(
            lambda shot: shot.count(BLACK, *lower) > filled_black + 0.5 * area(lower),
            "the terrain drawn as lines", region=lower)
        self.assertGreater(terrain_pixels(wire, lower), 0.03 * area(lower), "terrain lines")
        shot = self.full_shot()
        self.assertTrue(crosshair_shown(shot, layout), "crosshair in wireframe mode")
        self.assert_text_line(shot, layout.status_line_top, "status line in wireframe mode")

        self.xvfb.key("f")
        self.xvfb.wait_for_picture(
            lambda shot: changed_pixels(shot, menu_shot, self.terrain_region) == 0,
            "the filled terrain back", region=self.terrain_region)

        self.xvfb.key("Escape")
        shot = self.xvfb.wait_for_picture(
            lambda shot: all(menu_box_shown(shot, box) for box in
                             (layout.resume_box, layout.y_inverted_box, layout.quit_box)),
            "the menu back", region=(0, 0, self.WIDTH, self.HEIGHT))
        self.assert_menu(shot)
        self.assertEqual(shot.count(CROSSHAIR, 0, 0, self.WIDTH, self.HEIGHT), 0, "crosshair")
        self.assert_text_line(shot, layout.pointer_text_top, "pointer text")
        # The pointer's re-centring while the menu was closed was no motion: the pointer
        # cross stands where the last motion put it.
        self.assertTrue(pointer_cross_at(shot, layout, *self.parking), "pointer cross")


class Picture1920x1080Test(PictureChecks, ViewerTestCase):
    WIDTH, HEIGHT = 1920, 1080


class Picture1280x720Test(PictureChecks, ViewerTestCase):
    WIDTH, HEIGHT = 1280, 720


if __name__ == "__main__":
    unittest.main()
