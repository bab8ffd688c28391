"""Shared helpers for the terrain viewer's end-to-end tests.

Each test gets a private Xvfb, runs the real executable on it with its output captured to
files, reads the screen back as raw RGB and drives the keyboard and the pointer with xdotool.
Every wait polls with a bound and names what it waited for when it gives up; every process
is started here, kept as a Popen handle and ended through that handle only.
"""

import ctypes
import os
import platform
import select
import shutil
import subprocess
import tempfile
import time
import unittest

# Seconds. Generous: software OpenGL on a busy two-core machine is slow to show a frame.
XVFB_START_TIMEOUT = 20.0
WINDOW_TIMEOUT = 30.0
PICTURE_TIMEOUT = 30.0
EXIT_TIMEOUT = 15.0
TOOL_TIMEOUT = 15.0
STOP_GRACE = 5.0
POLL_INTERVAL = 0.05

# The viewer's greys (all three channels equal).
MENU_BOX_FILL = (127, 127, 127)
BOX_OUTLINE = (63, 63, 63)
LABEL = (15, 15, 15)  # the labels, the check box's outline and its cross
POINTER_HORIZONTAL_STROKE = (191, 191, 191)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)
# glColor3f(0.8f, 0.8f, 1.0f) in an 8-bit frame buffer.
CROSSHAIR = (204, 204, 255)

# main's -1 as the shell and Popen see it.
STATUS_FAILURE = 255


def viewer_executable():
    """The built viewer; its data files lie beside it."""
    path = os.environ.get("TERRAIN_VIEWER")
    if not path:
        raise RuntimeError("TERRAIN_VIEWER must name the built terrain_viewer executable")
    if not os.access(path, os.X_OK):
        raise RuntimeError(f"TERRAIN_VIEWER={path!r} is not an executable file")
    return path


def data_file(name):
    """A data file ("noise.tif", "VeraMono.ttf") from beside the built executable."""
    return os.path.join(os.path.dirname(viewer_executable()), name)


def wait_until(predicate, timeout, what, describe=None):
    """Polls predicate until it returns something true, and returns that.

    Fails after timeout seconds with a message naming what was awaited and, when describe is
    given, describe(last result) for the state seen last.
    """
    deadline = time.monotonic() + timeout
    while True:
        result = predicate()
        if result:
            return result
        if time.monotonic() >= deadline:
            detail = f" (last seen: {describe(result)})" if describe else ""
            raise AssertionError(f"timed out after {timeout:g} s waiting for {what}{detail}")
        time.sleep(POLL_INTERVAL)


# The number of the read system call, as /proc/<pid>/syscall shows it.
READ_SYSCALL = {"x86_64": 0, "aarch64": 63}.get(platform.machine(), 0)


def blocked_reading_stdin(pid):
    """True while the process's main thread sits in read(0, ...)."""
    try:
        with open(f"/proc/{pid}/syscall") as f:
            fields = f.read().split()
    except OSError:
        return False
    return len(fields) >= 2 and fields[0] == str(READ_SYSCALL) and int(fields[1], 16) == 0


def stop_process(process, grace=STOP_GRACE):
    """Ends a process that this harness started: terminate, then kill after grace seconds."""
    if process.poll() is not None:
        return
    process.terminate()
    try:
        process.wait(grace)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait(grace)


class Screenshot:
    """A picture of the root window, or of the rectangle of it whose top-left pixel is
    (left, top), as packed 8-bit RGB rows. Coordinates passed in are the screen's."""

    def __init__(self, width, height, data, left=0, top=0):
        if len(data) != width * height * 3:
            raise AssertionError(
                f"screenshot has {len(data)} bytes, expected {width}x{height}x3")
        self.width = width
        self.height = height
        self.data = data
        self.left = left
        self.top = top

    def pixel(self, x, y):
        """(r, g, b) of the pixel in column x, row y."""
        x, y = x - self.left, y - self.top
        if not (0 <= x < self.width and 0 <= y < self.height):
            raise IndexError(f"pixel ({x + self.left}, {y + self.top}) outside the "
                             f"{self.width}x{self.height} picture at ({self.left}, {self.top})")
        i = (y * self.width + x) * 3
        return tuple(self.data[i:i + 3])

    def pixels(self, left, top, right, bottom):
        """Yields (x, y, (r, g, b)) for columns left..right-1 and rows top..bottom-1, clipped
        to the picture."""
        left, top = max(0, left - self.left), max(0, top - self.top)
        right = min(self.width, right - self.left)
        bottom = min(self.height, bottom - self.top)
        for y in range(top, bottom):
            row = self.data[(y * self.width + left) * 3:(y * self.width + right) * 3]
            for x, pixel in enumerate(zip(row[0::3], row[1::3], row[2::3]), left):
                yield x + self.left, y + self.top, pixel

    def count(self, colour, left, top, right, bottom):
        """Pixels of exactly colour in columns left..right-1 and rows top..bottom-1."""
        left, top = max(0, left - self.left), max(0, top - self.top)
        right = min(self.width, right - self.left)
        bottom = min(self.height, bottom - self.top)
        r, g, b = colour
        found = 0
        for y in range(top, bottom):
            row = self.data[(y * self.width + left) * 3:(y * self.width + right) * 3]
            found += sum(1 for pixel in zip(row[0::3], row[1::3], row[2::3])
                         if pixel == (r, g, b))
        return found

    def is_black(self):
        return self.data.count(0) == len(self.data)

    def save_png(self, path):
        """Writes the picture as a PNG, for looking at a failure."""
        subprocess.run(["convert", "-size", f"{self.width}x{self.height}", "-depth", "8",
                        "rgb:-", path], input=self.data, check=True, timeout=TOOL_TIMEOUT)


class _XImage(ctypes.Structure):
    # The leading fields of Xlib's XImage, up to the channel masks.
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p),
                ("byte_order", ctypes.c_int), ("bitmap_unit", ctypes.c_int),
                ("bitmap_bit_order", ctypes.c_int), ("bitmap_pad", ctypes.c_int),
                ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong)]


# Xlib's default handler exits the process on a protocol error; with this one a failed
# request only makes XGetImage return NULL.
_XErrorHandler = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
_ignore_x_error = _XErrorHandler(lambda display, event: 0)
_xlib = None


def _load_xlib():
    """libX11 through ctypes, for reading the screen back in milliseconds (import takes
    a fifth of a second, too slow to follow a ball)."""
    global _xlib
    if _xlib is None:
        lib = ctypes.CDLL("libX11.so.6")
        lib.XOpenDisplay.restype = ctypes.c_void_p
        lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
        lib.XDefaultRootWindow.restype = ctypes.c_ulong
        lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
        lib.XGetImage.restype = ctypes.POINTER(_XImage)
        lib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                  ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        lib.XDestroyImage.argtypes = [ctypes.POINTER(_XImage)]
        lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
        lib.XSetErrorHandler.argtypes = [_XErrorHandler]
        lib.XSetErrorHandler.restype = ctypes.c_void_p
        lib.XSetErrorHandler(_ignore_x_error)
        lib.XSelectInput.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_long]
        lib.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        lib.XConnectionNumber.argtypes = [ctypes.c_void_p]
        lib.XPending.argtypes = [ctypes.c_void_p]
        lib.XNextEvent.argtypes = [ctypes.c_void_p, ctypes.c_void_p]
        lib.XKillClient.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        _xlib = lib
    return _xlib


# From X.h.
_SUBSTRUCTURE_NOTIFY_MASK = 1 << 19
CREATE_NOTIFY, MAP_NOTIFY, CLIENT_MESSAGE = 16, 19, 33


class _XEvent(ctypes.Structure):
    # XEvent's leading fields, its 24 longs in all. The window that an event is about is the
    # sixth field for CreateNotify and MapNotify, the fifth for ClientMessage.
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong),
                ("send_event", ctypes.c_int), ("display", ctypes.c_void_p),
                ("fifth", ctypes.c_ulong), ("sixth", ctypes.c_ulong),
                ("rest", ctypes.c_long * 18)]


class WindowWatch:
    """A connection of its own that hears of every top-level window's creation, its mapping
    and the messages sent about it to the window manager, as the server handles them, and
    can cut a window's client."""

    def __init__(self, display):
        self._xlib = _load_xlib()
        self._display = self._xlib.XOpenDisplay(display.encode())
        if not self._display:
            raise AssertionError(f"cannot connect to {display} through Xlib")
        root = self._xlib.XDefaultRootWindow(self._display)
        self._xlib.XSelectInput(self._display, root, _SUBSTRUCTURE_NOTIFY_MASK)
        # Selected before this returns, so nothing that happens afterwards is missed.
        self._xlib.XSync(self._display, 0)

    def next_event(self, timeout, give_up=lambda: False):
        """(type, window) of the next such event, or None when give_up() comes true or
        timeout seconds pass first."""
        event = _XEvent()
        fd = self._xlib.XConnectionNumber(self._display)
        deadline = time.monotonic() + timeout
        while True:
            if self._xlib.XPending(self._display):
                self._xlib.XNextEvent(self._display, ctypes.byref(event))
                if event.type in (CREATE_NOTIFY, MAP_NOTIFY):
                    return event.type, event.sixth
                if event.type == CLIENT_MESSAGE:
                    return event.type, event.fifth
                continue
            remaining = deadline - time.monotonic()
            if remaining <= 0 or give_up():
                return None
            select.select([fd], [], [], min(remaining, POLL_INTERVAL))

    def kill_client(self, window):
        """Cuts the connection of the client that created window, as xkill does; returns the
        time.monotonic() at which the server has done it."""
        self._xlib.XKillClient(self._display, window)
        self._xlib.XSync(self._display, 0)
        return time.monotonic()

    def close(self):
        if self._display:
            self._xlib.XCloseDisplay(self._display)
            self._display = None


class Xvfb:
    """A private X server on a display number that it picks itself."""

    def __init__(self, width=1280, height=720, extra_args=()):
        self.width = width
        self.height = height
        self._xlib_display = None
        self._log = tempfile.TemporaryFile()
        read_fd, write_fd = os.pipe()
        try:
            # -noreset: by default the server resets when its last client leaves, and a
            # client whose connection is still being set up then (the viewer, while an
            # xdotool poll ends) is dropped, so the viewer fails to open the display.
            self.process = subprocess.Popen(
                ["Xvfb", "-displayfd", str(write_fd), "-screen", "0", f"{width}x{height}x24",
                 "-nolisten", "tcp", "-noreset", *extra_args],
                pass_fds=(write_fd,), stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                stderr=self._log)
        finally:
            os.close(write_fd)
        try:
            self.display = ":" + self._read_display_number(read_fd)
        except BaseException:
            self.stop()
            raise
        finally:
            os.close(read_fd)

    def _read_display_number(self, fd):
        # Xvfb writes the number and a newline once it accepts connections; end of file
        # before that means it died.
        deadline = time.monotonic() + XVFB_START_TIMEOUT
        text = b""
        while not text.endswith(b"\n"):
            remaining = deadline - time.monotonic()
            if remaining <= 0:
                raise AssertionError(
                    f"Xvfb gave no display number within {XVFB_START_TIMEOUT:g} s")
            readable, _, _ = select.select([fd], [], [], remaining)
            if readable:
                chunk = os.read(fd, 64)
                if not chunk:
                    self.process.wait(STOP_GRACE)
                    raise AssertionError(f"Xvfb exited with {self.process.returncode} before "
                                         f"it was ready: {self.log()[-500:]!r}")
                text += chunk
        return text.decode().strip()

    def log(self):
        self._log.seek(0)
        return self._log.read()

    def stop(self):
        if self._xlib_display:
            _load_xlib().XCloseDisplay(self._xlib_display)
            self._xlib_display = None
        stop_process(self.process)
        self._log.close()

    def kill(self, sig):
        """Ends the server with sig while its clients run; returns the time.monotonic() of
        the signal. This process's own connection goes first: Xlib would exit this process
        on finding it lost."""
        if self._xlib_display:
            _load_xlib().XCloseDisplay(self._xlib_display)
            self._xlib_display = None
        killed_at = time.monotonic()
        self.process.send_signal(sig)
        return killed_at

    def env(self, **extra):
        return dict(os.environ, DISPLAY=self.display, **extra)

    def run(self, *args, check=True):
        """Runs an X client (xdotool, xwininfo, import) on this display; returns its result."""
        result = subprocess.run(args, env=self.env(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=TOOL_TIMEOUT)
        if check and result.returncode != 0:
            raise AssertionError(
                f"{' '.join(args)} failed with {result.returncode}: {result.stderr!r}")
        return result

    def screenshot(self):
        result = self.run("import", "-window", "root", "-display", self.display,
                          "-depth", "8", "rgb:-")
        return Screenshot(self.width, self.height, result.stdout)

    def grab(self, left, top, right, bottom):
        """The rectangle of columns left..right-1 and rows top..bottom-1 (clipped to the
        screen) as a Screenshot, read straight from the server: a few milliseconds for a
        small rectangle."""
        xlib = _load_xlib()
        if not self._xlib_display:
            self._xlib_display = xlib.XOpenDisplay(self.display.encode())
            if not self._xlib_display:
                raise AssertionError(f"cannot connect to {self.display} through Xlib")
        left, top = max(0, left), max(0, top)
        right, bottom = min(self.width, right), min(self.height, bottom)
        image = xlib.XGetImage(self._xlib_display, xlib.XDefaultRootWindow(self._xlib_display),
                               left, top, right - left, bottom - top, 0xFFFFFFFF, 2)  # ZPixmap
        if not image:
            raise AssertionError(f"XGetImage of ({left}, {top})-({right}, {bottom}) failed")
        try:
            info = image.contents
            width, height, stride = info.width, info.height, info.bytes_per_line
            if info.bits_per_pixel != 32 or info.red_mask != 0xFF0000 or info.byte_order != 0:
                raise AssertionError(f"unexpected pixel format: {info.bits_per_pixel} bits, "
                                     f"red mask {info.red_mask:#x}, byte order {info.byte_order}")
            raw = ctypes.string_at(info.data, stride * height)
        finally:
            xlib.XDestroyImage(image)
        if stride != width * 4:
            raw = b"".join(raw[y * stride:y * stride + width * 4] for y in range(height))
        # Little-endian 32-bit pixels are B, G, R, unused in memory.
        rgb = bytearray(width * height * 3)
        rgb[0::3], rgb[1::3], rgb[2::3] = raw[2::4], raw[1::4], raw[0::4]
        return Screenshot(width, height, bytes(rgb), left, top)

    def wait_for_picture(self, condition, what, timeout=PICTURE_TIMEOUT, region=None):
        """Polls screenshots (of the rectangle region = (left, top, right, bottom) only, when
        given) until condition(shot) holds; returns that screenshot. On a time-out the last
        screenshot is kept as a PNG and the message names it."""
        last = []

        def satisfied():
            shot = self.grab(*region) if region else self.screenshot()
            last[:] = [shot]
            return shot if condition(shot) else None
        try:
            return wait_until(satisfied, timeout, what)
        except AssertionError as timed_out:
            fd, path = tempfile.mkstemp(prefix="terrain-viewer-e2e-", suffix=".png")
            os.close(fd)
            last[0].save_png(path)
            raise AssertionError(f"{timed_out}; last screenshot: {path}") from None

    def visible_windows(self, pid):
        """Ids of the mapped windows whose _NET_WM_PID is pid."""
        result = self.run("xdotool", "search", "--onlyvisible", "--pid", str(pid),
                          check=False)
        return result.stdout.split()

    # Input, through the XTEST extension.
    def key(self, *keys):
        """Presses and releases each key or combination, e.g. "Escape", "alt+F4"."""
        self.run("xdotool", "key", *keys)

    def key_down(self, key):
        self.run("xdotool", "keydown", key)

    def key_up(self, key):
        self.run("xdotool", "keyup", key)

    def move_pointer(self, x, y):
        self.run("xdotool", "mousemove", str(x), str(y))

    def click(self, button=1):
        self.run("xdotool", "click", str(button))


class Viewer:
    """One run of the viewer, its standard output and error captured to files."""

    def __init__(self, executable, display=None, stdin_pipe=False):
        self._output_dir = tempfile.mkdtemp(prefix="terrain-viewer-output-")
        self._stdout_path = os.path.join(self._output_dir, "stdout")
        self._stderr_path = os.path.join(self._output_dir, "stderr")
        env = dict(os.environ, LIBGL_ALWAYS_SOFTWARE="1")
        env.pop("DISPLAY", None)
        # A sanitized build preloads the GL driver so its leaks at exit can be attributed.
        preload = os.environ.get("TERRAIN_VIEWER_PRELOAD")
        if preload:
            env["LD_PRELOAD"] = preload
        if display is not None:
            env["DISPLAY"] = display
        with open(self._stdout_path, "wb") as out, open(self._stderr_path, "wb") as err:
            self.process = subprocess.Popen(
                [executable], env=env, stdout=out, stderr=err,
                stdin=subprocess.PIPE if stdin_pipe else subprocess.DEVNULL)

    @property
    def pid(self):
        return self.process.pid

    def stdout(self):
        with open(self._stdout_path, "rb") as f:
            return f.read()

    def stderr(self):
        with open(self._stderr_path, "rb") as f:
            return f.read()

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=EXIT_TIMEOUT):
        """The exit status; fails if the viewer is still running after timeout seconds."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise AssertionError(
                f"viewer still running after {timeout:g} s; stderr so far: {self.stderr()!r}"
            ) from None

    def write_stdin(self, data):
        self.process.stdin.write(data)
        self.process.stdin.flush()

    def stop(self):
        stop_process(self.process)
        if self.process.stdin:
            self.process.stdin.close()
        shutil.rmtree(self._output_dir, ignore_errors=True)


class MenuLayout:
    """The pause menu's rectangles in display pixels for a W x H display, as
    (left, top, right, bottom) floats."""

    def __init__(self, width, height):
        w, h = float(width), float(height)
        self.resume_box = (0.35 * w, 0.41 * h, 0.65 * w, 0.49 * h)
        self.y_inverted_box = (0.35 * w, 0.51 * h, 0.65 * w, 0.59 * h)
        self.check_box = ((0.65 - h * 0.07 / w) * w, 0.52 * h, (0.65 - h * 0.01 / w) * w,
                          0.58 * h)
        self.quit_box = (0.35 * w, 0.61 * h, 0.65 * w, 0.69 * h)
        # Half-length of each stroke of the pointer cross.
        self.pointer_half_stroke = h / 60
        # The crosshair's centre and the x of every centred text.
        self.half_width, self.half_height = width // 2, height // 2
        # Tops of the pointer text (menu open) and of the status line (menu closed), and the
        # font's nominal size in pixels.
        self.pointer_text_top = h * 24 / 1080
        self.status_line_top = h * 48 / 1080
        self.font_size = int(h * 24 / 1080)
        self.height = h

    def crosshair_radii(self, spread=0.0):
        """The crosshair arms' inner and outer distances from the centre, in pixels."""
        g = 1 + spread
        h = self.height
        return (h / 90) * g * h / 1440, (h / 60) * g * h / 1440

    @staticmethod
    def centre(box):
        left, top, right, bottom = box
        return round((left + right) / 2), round((top + bottom) / 2)


def menu_box_shown(shot, box):
    """True when the strip above the box's label is the plain box fill (margins leave the
    outline and the label out)."""
    left, top, right, bottom = box
    strip = (int(left) + 6, int(top) + 4, int(right) - 6, int(top + (bottom - top) * 0.2))
    area = (strip[2] - strip[0]) * (strip[3] - strip[1])
    return shot.count(MENU_BOX_FILL, *strip) >= 0.95 * area


def pointer_cross_at(shot, layout, x, y):
    """True when the pointer cross's horizontal stroke (2 px thick) is drawn through (x, y):
    both arms, left and right of the vertical stroke, carry its grey."""
    d = int(layout.pointer_half_stroke)
    left_arm = shot.count(POINTER_HORIZONTAL_STROKE, x - d + 2, y - 2, x - 2, y + 3)
    right_arm = shot.count(POINTER_HORIZONTAL_STROKE, x + 3, y - 2, x + d - 1, y + 3)
    # Each arm is about d - 4 pixels long and 2 rows thick; half of that is unmistakable.
    return left_arm >= d - 4 and right_arm >= d - 4


def crosshair_shown(shot, layout, spread=0.0):
    """True when the crosshair's four arms, at the given spread, and its centre point are
    drawn, and no crosshair colour lies elsewhere near the centre. A line on a pixel
    boundary may fall on either neighbouring row or column, so each arm is looked for in a
    band 2 pixels wide and 1 pixel longer at each end."""
    x, y = layout.half_width, layout.half_height
    r_in, r_out = layout.crosshair_radii(spread)
    near, far = int(r_in), int(r_out + 1)
    arms = [(x - far - 1, y - 1, x - near + 1, y + 1), (x + near - 1, y - 1, x + far + 1, y + 1),
            (x - 1, y - far - 1, x + 1, y - near + 1), (x - 1, y + near - 1, x + 1, y + far + 1)]
    dot = (x - 2, y - 1, x + 1, y + 2)
    if any(shot.count(CROSSHAIR, *arm) < max(1, int(r_out - r_in) - 1) for arm in arms):
        return False
    if shot.count(CROSSHAIR, *dot) < 1:
        return False
    # The arms' and the point's boxes do not overlap, so their counts add up.
    expected = sum(shot.count(CROSSHAIR, *box) for box in arms + [dot])
    reach = 3 * far
    return shot.count(CROSSHAIR, x - reach, y - reach, x + reach, y + reach) == expected


class ViewerTestCase(unittest.TestCase):
    """Starts Xvfbs and viewers that end with the test, whatever its outcome."""

    def start_xvfb(self, width=1280, height=720, extra_args=()):
        xvfb = Xvfb(width, height, extra_args)
        self.addCleanup(xvfb.stop)
        return xvfb

    def start_window_watch(self, xvfb):
        watch = WindowWatch(xvfb.display)
        self.addCleanup(watch.close)
        return watch

    def start_viewer(self, xvfb=None, executable=None, stdin_pipe=False):
        viewer = Viewer(executable or viewer_executable(),
                        display=xvfb.display if xvfb else None, stdin_pipe=stdin_pipe)
        self.addCleanup(viewer.stop)
        return viewer

    def install_copy(self, files):
        """A fresh folder with a copy of the executable and the given data files, a dict of
        name -> bytes; returns the copy's path."""
        folder = tempfile.mkdtemp(prefix="terrain-viewer-install-")
        self.addCleanup(shutil.rmtree, folder, ignore_errors=True)
        executable = os.path.join(folder, os.path.basename(viewer_executable()))
        shutil.copy2(viewer_executable(), executable)
        for name, content in files.items():
            with open(os.path.join(folder, name), "wb") as f:
                f.write(content)
        return executable

    def wait_for_window(self, xvfb, viewer, timeout=WINDOW_TIMEOUT):
        """Waits until the viewer has a mapped window; fails at once if it exits first."""
        def mapped():
            if not viewer.running():
                raise AssertionError(f"viewer exited with {viewer.process.returncode} before "
                                     f"its window was mapped; stderr: {viewer.stderr()!r}")
            return xvfb.visible_windows(viewer.pid)
        return wait_until(mapped, timeout, f"a mapped window of pid {viewer.pid}")

    def wait_for_menu(self, xvfb, viewer):
        """Waits for the first frame with the pause menu (open at start)."""
        layout = MenuLayout(xvfb.width, xvfb.height)
        self.wait_for_window(xvfb, viewer)
        xvfb.wait_for_picture(lambda shot: menu_box_shown(shot, layout.quit_box),
                              "the pause menu's Quit box")
        return layout

    def start_at_menu(self, width, height):
        """An X server of width x height and a viewer on it, showing its menu (open at start)."""
        xvfb = self.start_xvfb(width, height)
        viewer = self.start_viewer(xvfb)
        return xvfb, viewer, self.wait_for_menu(xvfb, viewer)

    def point_at(self, xvfb, layout, x, y):
        """Moves the pointer to (x, y) and waits until the viewer draws its pointer cross
        there, so a press next is tested at that position."""
        xvfb.move_pointer(x, y)
        xvfb.wait_for_picture(lambda shot: pointer_cross_at(shot, layout, x, y),
                              f"the pointer cross at ({x}, {y})")

    def assert_clean_exit(self, viewer):
        """Status 0 and nothing written to either stream."""
        status = viewer.wait_exit()
        self.assertEqual((status, viewer.stdout(), viewer.stderr()), (0, b"", b""))
