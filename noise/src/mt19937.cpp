#include "noise/mt19937.h"

#include "exact_float.h"

mt_generator_state mt_state = {{}, 625};

namespace {

constexpr int block_size = 624;
constexpr int twist_offset = 397;
constexpr std::int32_t block_used_up = 624;
constexpr std::int32_t never_seeded = 625;
constexpr std::uint32_t matrix_word = 0x9908b0dfu;
constexpr std::uint32_t upper_mask = 0x80000000u;
constexpr std::uint32_t lower_mask = 0x7fffffffu;

// Each word of the block is spread into the next by this recurrence, with its own multiplier
// for integer seeding and for the two passes of array seeding.
std::uint32_t spread(std::uint32_t previous, std::uint32_t multiplier) {
    return (previous ^ (previous >> 30)) * multiplier;
}

// In place and ascending: from k = 227 on, the word at k + 397 has already been regenerated,
// and so has word 0 when k = 623.
void regenerate_block() {
    std::uint32_t* words = mt_state.words;
    for (int k = 0; k < block_size; ++k) {
        const std::uint32_t y =
            (words[k] & upper_mask) | (words[(k + 1) % block_size] & lower_mask);
        words[k] =
            words[(k + twist_offset) % block_size] ^ (y >> 1) ^ ((y & 1u) != 0 ? matrix_word : 0u);
    }
}

std::uint32_t temper(std::uint32_t y) {
    y ^= y >> 11;
    y ^= (y << 7) & 0x9d2c5680u;
    y ^= (y << 15) & 0xefc60000u;
    y ^= y >> 18;
    return y;
}

// Array seeding walks i over 1..623; word 0 takes word 623 each time the walk wraps.
int next_array_position(int i) {
    if (++i < block_size) {
        return i;
    }
    mt_state.words[0] = mt_state.words[block_size - 1];
    return 1;
}

}  // namespace

void mt_seed(std::uint32_t seed) {
    std::uint32_t* words = mt_state.words;
    words[0] = seed;
    for (int i = 1; i < block_size; ++i) {
        words[i] = spread(words[i - 1], 1812433253u) + static_cast<std::uint32_t>(i);
    }
    mt_state.index = block_used_up;
}

void mt_seed_by_array(const std::uint32_t* key, int length) {
    mt_seed(19650218u);
    if (length < 1) {
        return;
    }
    std::uint32_t* words = mt_state.words;
    int i = 1;
    int j = 0;
    // A key longer than the block is taken in full, a shorter one cyclically.
    for (int k = length > block_size ? length : block_size; k > 0; --k) {
        words[i] =
            (words[i] ^ spread(words[i - 1], 1664525u)) + key[j] + static_cast<std::uint32_t>(j);
        i = next_array_position(i);
        if (++j >= length) {
            j = 0;
        }
    }
    for (int k = block_size - 1; k > 0; --k) {
        words[i] = (words[i] ^ spread(words[i - 1], 1566083941u)) - static_cast<std::uint32_t>(i);
        i = next_array_position(i);
    }
    // Guarantees a nonzero state whatever the key.
    words[0] = upper_mask;
}

std::uint32_t mt_next_u32() {
    if (mt_state.index >= block_used_up) {
        if (mt_state.index == never_seeded) {
            mt_seed(5489u);
        }
        regenerate_block();
        mt_state.index = 0;
    }
    return temper(mt_state.words[mt_state.index++]);
}

double mt_next_real() {
    return static_cast<double>(mt_next_u32()) * (1.0 / 4294967295.0);
}

double mt_next_real53() {
    // Two statements, so the first output is the one that supplies the high 27 bits.
    const std::uint32_t high = mt_next_u32() >> 5;
    const std::uint32_t low = mt_next_u32() >> 6;
    return (static_cast<double>(high) * 67108864.0 + static_cast<double>(low)) *
           (1.0 / 9007199254740992.0);  // 2^26 and 2^-53: exact in double
}
