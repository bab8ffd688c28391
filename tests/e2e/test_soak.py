"""A minute of scripted input on the real viewer: it keeps running and drawing, its memory stays
flat, and Alt+F4 still ends it cleanly."""

import os
import random
import sys
import time
import unittest

from harness import LABEL, ViewerTestCase, menu_box_shown

WIDTH, HEIGHT = 1280, 720
SEED = 20240611

# Seconds of script time, counted from the first picture of the menu. A fixed warm-up runs
# every mode once and the random input follows; the baseline sample waits until one-time
# allocations (glyph caches, the software renderer's shader variants) are done and the resident
# set, which swings by 0.5 MiB several times a second in the first seconds, has settled.
BASELINE_AT = 15.0
SOAK_SECONDS = 60.0
CHECKPOINT_INTERVAL = 10.0

# Pause between two scripted inputs, seconds: the input's own rhythm, which also decides how
# long a key stays held.
STEP_PAUSE = (0.03, 0.35)

# Allowed growth of the resident set from the baseline to the end, KiB. After it has settled it
# still moves, up and down, in steps of 516 KiB: anonymous blocks of the allocator and the
# software renderer that are held or released when a sample is taken. Runs here ended up to
# three steps (1.5 MiB) above the baseline; the margin is twice that. Over the 60 s between the
# samples the viewer runs 7200 ticks (120 per second, whatever the load) and draws at most one
# frame per tick, about 110 per second on an idle machine and fewer on a busy one: 3 MiB is 430
# bytes per tick, or 1 KiB per frame at 52 frames per second; 1 KiB per frame at 110 would
# add 6.6 MiB.
RSS_MARGIN_KIB = 3072

# A sanitized build keeps freed blocks in quarantine, so its resident set says nothing of leaks.
SANITIZED = os.environ.get("TERRAIN_SANITIZED") == "1"

HELD_KEYS = ("w", "a", "s", "d", "Control_L", "Alt_L")
TAPPED_KEYS = ("f", "r", "p")

# How often the random part picks each kind of step.
STEP_WEIGHTS = {"hold": 6, "tap": 3, "escape": 2, "move_large": 3, "move_small": 5, "click": 3}

# Pixels kept between any pointer position and the Quit box, which the script never clicks.
QUIT_GUARD = 12


def resident_kib(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1])
    raise AssertionError(f"no VmRSS in /proc/{pid}/status")


def inside(box, x, y, margin=0):
    left, top, right, bottom = box
    return left - margin <= x <= right + margin and top - margin <= y <= bottom + margin


def menu_state_shown(shot, layout):
    """True with the menu drawn, False with neither box drawn, None in between."""
    resume = menu_box_shown(shot, layout.resume_box)
    quit_box = menu_box_shown(shot, layout.quit_box)
    return resume if resume == quit_box else None


def check_box_crossed(shot, layout):
    """True when the check box's inside carries the cross's grey (its outline left out)."""
    left, top, right, bottom = (int(v) for v in layout.check_box)
    area = (left + 4, top + 4, right - 3, bottom - 3)
    size = (area[2] - area[0]) * (area[3] - area[1])
    # The two diagonals, 2 px thick, cover about a sixth of the square; an empty box none.
    return shot.count(LABEL, *area) >= size // 20


class InputScript:
    """Drives the viewer and keeps the part of its state that decides where a press acts: the
    menu (open at start, toggled by Escape, closed by the Resume box), the check box's cross
    and the held keys. Every change of the menu or the cross is awaited on screen before the
    next input, so a press never lands in a state the script does not know."""

    def __init__(self, test, xvfb, viewer, layout):
        self.test = test
        self.xvfb = xvfb
        self.viewer = viewer
        self.layout = layout
        self.rng = random.Random(SEED)
        self.menu_open = True
        self.crossed = True
        self.held = []
        self.pointer = (0, 0)
        self.step = "start-up"
        self.start = time.monotonic()

    # Timing and checks.
    def elapsed(self):
        return time.monotonic() - self.start

    def pace(self, script_time):
        """Waits for the moment of the next input; a late script goes on at once."""
        delay = self.start + script_time - time.monotonic()
        if delay > 0:
            time.sleep(delay)

    def assert_running(self):
        if not self.viewer.running():
            raise AssertionError(
                f"the viewer exited early, with status {self.viewer.process.returncode}, "
                f"{self.elapsed():.1f} s into the script at step {self.step!r}: it must run "
                f"until Alt+F4 (a press in the Quit box would end it, and the script never "
                f"points there); stderr: {self.viewer.stderr()!r}")

    def await_picture(self, condition, what):
        """Waits for condition on the menu's rectangle of the screen."""
        def shown(shot):
            self.assert_running()
            return condition(shot)
        left, top, _, _ = self.layout.resume_box
        _, _, right, bottom = self.layout.quit_box
        region = (int(left) - 2, int(top) - 2, int(right) + 3, int(bottom) + 3)
        self.xvfb.wait_for_picture(shown, f"{what} after step {self.step!r}", region=region)

    def await_menu(self):
        want = self.menu_open
        self.await_picture(lambda shot: menu_state_shown(shot, self.layout) == want,
                           "the menu open" if want else "the menu closed")

    def await_cross(self):
        want = self.crossed
        self.await_picture(
            lambda shot: (menu_state_shown(shot, self.layout) is True
                          and check_box_crossed(shot, self.layout) == want),
            "the check box crossed" if want else "the check box empty")

    def checkpoint(self):
        """A picture that is not all black and a resident-set sample, in KiB."""
        self.assert_running()
        shot = self.xvfb.screenshot()
        if shot.is_black():
            self.test.fail(f"an all-black picture {self.elapsed():.1f} s into the script")
        return resident_kib(self.viewer.pid)

    # Inputs.
    def safe_point(self, x, y):
        x = min(max(x, 0), WIDTH - 1)
        y = min(max(y, 0), HEIGHT - 1)
        return None if inside(self.layout.quit_box, x, y, QUIT_GUARD) else (x, y)

    def move(self, x, y):
        self.test.assertIsNotNone(self.safe_point(x, y), "the script aimed near the Quit box")
        self.xvfb.move_pointer(x, y)
        self.pointer = (x, y)

    def move_large(self):
        while True:
            target = self.safe_point(self.rng.randrange(WIDTH), self.rng.randrange(HEIGHT))
            if target:
                return self.move(*target)

    def move_small(self):
        # With the menu closed each frame puts the pointer back at the centre.
        x, y = self.pointer if self.menu_open else (WIDTH // 2, HEIGHT // 2)
        while True:
            target = self.safe_point(x + self.rng.randint(-8, 8), y + self.rng.randint(-8, 8))
            if target:
                return self.move(*target)

    def point_into(self, box, fraction):
        """A random point in the middle fraction of box."""
        left, top, right, bottom = box
        inset_x = (right - left) * (1 - fraction) / 2
        inset_y = (bottom - top) * (1 - fraction) / 2
        self.move(round(self.rng.uniform(left + inset_x, right - inset_x)),
                  round(self.rng.uniform(top + inset_y, bottom - inset_y)))

    def hold(self, key=None):
        key = key or self.rng.choice(HELD_KEYS)
        if key in self.held:
            self.xvfb.key_up(key)
            self.held.remove(key)
        else:
            self.xvfb.key_down(key)
            self.held.append(key)

    def tap(self, key=None):
        self.xvfb.key(key or self.rng.choice(TAPPED_KEYS))

    def escape(self):
        self.xvfb.key("Escape")
        self.menu_open = not self.menu_open
        self.await_menu()

    def click(self, target=None):
        if not self.menu_open:
            # A throw, wherever the pointer is.
            self.xvfb.click()
            return
        target = target or self.rng.choice(("check box", "Resume"))
        if target == "check box":
            self.point_into(self.layout.check_box, 0.6)
            self.xvfb.click()
            self.crossed = not self.crossed
            self.await_cross()
        else:
            self.point_into(self.layout.resume_box, 0.8)
            self.xvfb.click()
            self.menu_open = False
            self.await_menu()

    def run(self, name, *args):
        self.step = " ".join(str(part) for part in (name, *args))
        self.assert_running()
        getattr(self, name)(*args)

    def release_all(self):
        for key in list(self.held):
            self.hold(key)


class SoakTest(ViewerTestCase):

    def test_a_minute_of_scripted_input(self):
        xvfb, viewer, layout = self.start_at_menu(WIDTH, HEIGHT)
        script = InputScript(self, xvfb, viewer, layout)

        # Every mode once: both cross states, wireframe with the menu open and closed, movement
        # with Ctrl and backwards (minus signs in the status line), a throw, slow mode, the
        # reset, the menu closed by Escape and by Resume.
        warm_up = [("move", 700, 200), ("click", "check box"), ("click", "check box"),
                   ("tap", "f"), ("escape",), ("hold", "w"), ("hold", "Control_L"),
                   ("move", 600, 300), ("click",), ("tap", "r"), ("tap", "f"), ("hold", "w"),
                   ("hold", "s"), ("hold", "a"), ("move", 680, 420), ("move", 640, 360),
                   ("hold", "s"), ("hold", "a"), ("hold", "Control_L"), ("tap", "r"),
                   ("tap", "p"), ("escape",), ("click", "Resume"), ("escape",)]
        at = 0.0
        for step in warm_up:
            script.pace(at)
            script.run(*step)
            at += 0.15
        self.assertLess(at, BASELINE_AT)

        names = list(STEP_WEIGHTS)
        weights = [STEP_WEIGHTS[name] for name in names]
        samples = []
        next_checkpoint = BASELINE_AT
        end = BASELINE_AT + SOAK_SECONDS
        while at < end:
            if at >= next_checkpoint:
                script.pace(next_checkpoint)
                samples.append((next_checkpoint, script.checkpoint()))
                next_checkpoint += CHECKPOINT_INTERVAL
            script.pace(at)
            script.run(script.rng.choices(names, weights)[0])
            at += script.rng.uniform(*STEP_PAUSE)
        script.release_all()
        script.pace(end)
        samples.append((end, script.checkpoint()))

        script.step = "Alt+F4"
        xvfb.key_down("Alt_L")
        xvfb.key("F4")
        xvfb.key_up("Alt_L")
        figures = ", ".join(f"{t:g} s: {kib} KiB" for t, kib in samples)
        print(f"resident set over the soak: {figures}; {script.elapsed():.1f} s of script",
              file=sys.stderr)
        status = viewer.wait_exit()
        self.assertEqual((status, viewer.stdout(), viewer.stderr()), (0, b"", b""))
        if SANITIZED:
            return  # the sanitizer's quarantine holds freed memory; LeakSanitizer checks instead
        self.assertLessEqual(samples[-1][1] - samples[0][1], RSS_MARGIN_KIB,
                             f"the resident set grew during the soak: {figures}")


if __name__ == "__main__":
    unittest.main()
