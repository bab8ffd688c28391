// What loading a large TIFF costs: one load of a file through al_load_bitmap in a child process
// of its own, which reports how far its resident set rose above what it held just before the
// load, and how long the load took. A child, so that the parent's own allocations and the
// library's start-up do not blur the peak. Shared by the loader's measured test and its
// benchmark.
#pragma once

#include <allegro5/allegro.h>
#include <allegro5/allegro_image.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tiff_loader.h"

namespace measured_load {

constexpr int max_samples = 8;

struct point {
    int x, y;
};

// What the child reports. Plain data: it crosses a pipe as bytes.
struct result {
    bool reported = false;  // the child got as far as writing this
    bool set_up = false;    // the library, the loader and (when asked) the display started
    bool loaded = false;
    bool video = false;  // the bitmap is a video bitmap
    int width = 0;
    int height = 0;
    long peak_kib = 0;  // VmHWM after the load minus VmRSS just before it
    double seconds = 0;
    int samples = 0;
    std::array<std::array<unsigned char, 4>, max_samples> rgba{};  // at the asked points
    int status = -1;                                               // the child's wait status
};

inline long status_kib(const char* field) {
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) {
        return -1;
    }
    char line[256];
    long kib = -1;
    const size_t length = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, length) == 0 && line[length] == ':') {
            kib = std::strtol(line + length + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return kib;
}

// Makes VmHWM start again from the present resident set (Linux 4.0 on).
inline bool reset_peak() {
    FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) {
        return false;
    }
    const bool ok = std::fputs("5", f) >= 0;
    return std::fclose(f) == 0 && ok;
}

inline void run_child(const std::string& path, bool with_display, const std::vector<point>& points,
                      result& r) {
    if (!al_install_system(ALLEGRO_VERSION_INT, nullptr) || !al_init_image_addon() ||
        !register_tiff_loader()) {
        return;
    }
    if (with_display) {
        al_set_new_display_flags(ALLEGRO_OPENGL | ALLEGRO_WINDOWED);
        if (!al_create_display(64, 64)) {
            return;
        }
    }
    r.set_up = reset_peak();
    if (!r.set_up) {
        return;
    }
    const long before = status_kib("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    ALLEGRO_BITMAP* bitmap = al_load_bitmap(path.c_str());
    r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    r.peak_kib = status_kib("VmHWM") - before;
    if (!bitmap) {
        return;
    }
    r.loaded = true;
    r.video = (al_get_bitmap_flags(bitmap) & ALLEGRO_VIDEO_BITMAP) != 0;
    r.width = al_get_bitmap_width(bitmap);
    r.height = al_get_bitmap_height(bitmap);
    // Read back after the peak is taken: reading a video bitmap costs memory of its own.
    for (const point& p : points) {
        if (r.samples == max_samples) {
            break;
        }
        auto& c = r.rgba[static_cast<size_t>(r.samples++)];
        al_unmap_rgba(al_get_pixel(bitmap, p.x, p.y), &c[0], &c[1], &c[2], &c[3]);
    }
}

// Loads path in a fresh child process, under a 64 x 64 OpenGL window when with_display, and
// reads back the pixels at points (the first max_samples of them).
inline result load_in_child(const std::string& path, bool with_display,
                            const std::vector<point>& points = {}) {
    result r;
    int fds[2];
    if (pipe(fds) != 0) {
        return r;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        run_child(path, with_display, points, r);
        r.reported = true;
        const ssize_t written = write(fds[1], &r, sizeof r);
        // Straight out: no exit handlers, no library shutdown, no leak report on a throw-away
        // process.
        _exit(written == static_cast<ssize_t>(sizeof r) ? 0 : 1);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return r;
    }
    result got;
    size_t have = 0;
    auto* bytes = reinterpret_cast<char*>(&got);
    while (have < sizeof got) {
        const ssize_t n = read(fds[0], bytes + have, sizeof got - have);
        if (n <= 0) {
            break;
        }
        have += static_cast<size_t>(n);
    }
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (have == sizeof got) {
        r = got;
    }
    r.status = status;
    return r;
}

}  // namespace measured_load
