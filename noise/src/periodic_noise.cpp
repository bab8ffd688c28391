#include "noise/periodic_noise.h"

#include "exact_float.h"
#include "noise/gradient_noise.h"
#include "noise_internal.h"

namespace {

using noise_detail::axis_cell;

// Low byte of the truncating remainder, so a negative cell index gives a negative remainder
// whose byte reads another table entry (cell -1 with period 4 gives 255, not 3). Periods -1, 0
// and 1 give index 0 without dividing: 0 acts as 1, and INT_MIN % -1 would trap.
int periodic_index(int cell, int period) {
    if (period >= -1 && period <= 1) {
        return 0;
    }
    return noise_detail::low_byte(cell % period);
}

// Both corners of each axis take their byte from their own remainder, once per call; at the end
// of a period (cell index + 1 = period) the second corner's byte is therefore 0.
template <int dims>
void periodic_keys(const float (&coordinates)[dims], const int (&periods)[dims],
                   axis_cell (&cells)[dims], int (&keys)[dims][2]) {
    for (int a = 0; a < dims; ++a) {
        cells[a] = noise_detail::locate(coordinates[a]);
        keys[a][0] = periodic_index(cells[a].index, periods[a]);
        keys[a][1] = periodic_index(noise_detail::next_cell(cells[a].index), periods[a]);
    }
}

}  // namespace

float periodic_noise_1d(float x, int px, int seed) {
    axis_cell cells[1];
    int keys[1][2];
    periodic_keys({x}, {px}, cells, keys);
    int hashes[2];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_1d_from(cells[0], hashes);
}

// Unlike noise_2d, the chain takes in no second bytes of the cell indices, so this is a
// different field from noise_2d even inside the first period.
float periodic_noise_2d(float x, float y, int px, int py, int seed) {
    axis_cell cells[2];
    int keys[2][2];
    periodic_keys({x, y}, {px, py}, cells, keys);
    int hashes[4];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_2d_from(cells[0], cells[1], hashes);
}

float periodic_noise_3d(float x, float y, float z, int px, int py, int pz, int seed) {
    axis_cell cells[3];
    int keys[3][2];
    periodic_keys({x, y, z}, {px, py, pz}, cells, keys);
    int hashes[8];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_3d_from(cells, hashes);
}

float periodic_noise_4d(float x, float y, float z, float w, int px, int py, int pz, int pw,
                        int seed) {
    axis_cell cells[4];
    int keys[4][2];
    periodic_keys({x, y, z, w}, {px, py, pz, pw}, cells, keys);
    int hashes[16];
    noise_detail::chain_hashes(noise_detail::seed_base(seed), keys, hashes);
    return noise_detail::noise_4d_from(cells, hashes);
}
