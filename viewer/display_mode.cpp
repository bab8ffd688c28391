#include "display_mode.h"

#include <vector>

int choose_display_mode(int mode_count, const std::function<int(int)>& area_of) {
    // The last mode is never read, so its area entry stays empty; only rises count, so the
    // pick is the last index whose area beats the one before it, not the largest mode.
    std::vector<int> mode_areas(mode_count > 0 ? static_cast<size_t>(mode_count) : 0);
    for (int i = 0; i <= mode_count - 2; ++i) {
        mode_areas[static_cast<size_t>(i)] = area_of(i);
    }
    int chosen = 0;
    for (int i = 1; i <= mode_count - 2; ++i) {
        if (mode_areas[static_cast<size_t>(i)] > mode_areas[static_cast<size_t>(i - 1)]) {
            chosen = i;
        }
    }
    return chosen;
}
