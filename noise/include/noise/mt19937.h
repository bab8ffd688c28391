// The 32-bit Mersenne Twister MT19937 with one state for the whole process.
// Not thread-safe: use it from one thread at a time.
#pragma once

#include <cstdint>

struct mt_generator_state {
    std::uint32_t words[624];
    // 0..623: next word to temper; 624: block used up; 625: never seeded.
    std::int32_t index;
};

// The process-wide state; starts never seeded (words 0, index 625).
extern mt_generator_state mt_state;

void mt_seed(std::uint32_t seed);
void mt_seed_by_array(const std::uint32_t* key, int length);
std::uint32_t mt_next_u32();
double mt_next_real();    // [0, 1], both ends included
double mt_next_real53();  // [0, 1) with 53-bit resolution, from two outputs
