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

// Either seeding replaces the whole block; the rest of the current block is never returned.
void mt_seed(std::uint32_t seed);
// Reads key[0] to key[length - 1]; a key longer than 624 words is taken in full. A length
// below 1 reads no key (it may be null) and seeds as mt_seed(19650218), the array seeding's
// base seed, alone.
void mt_seed_by_array(const std::uint32_t* key, int length);
// Before any seeding, the first draw seeds with 5489.
std::uint32_t mt_next_u32();
double mt_next_real();    // [0, 1], both ends included
double mt_next_real53();  // [0, 1) with 53-bit resolution, from two outputs
