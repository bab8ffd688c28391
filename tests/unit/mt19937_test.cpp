#include "noise/mt19937.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

// Published outputs of the generator's reference: the first five after seeding by this key,
// and the 10,000th after seeding with 5489.
const std::uint32_t published_key[] = {0x123, 0x234, 0x345, 0x456};
const std::uint32_t published_key_outputs[] = {1067595299u, 955945823u, 477289528u, 4107218783u,
                                               4228976476u};
constexpr std::uint32_t output_10000_of_seed_5489 = 4123659995u;

std::uint32_t draw_10000th() {
    std::uint32_t value = 0;
    for (int n = 0; n < 10000; ++n) {
        value = mt_next_u32();
    }
    return value;
}

void expect_published_key_outputs() {
    for (std::uint32_t expected : published_key_outputs) {
        EXPECT_EQ(mt_next_u32(), expected);
    }
}

// Inverts `y ^= (y << shift) & mask` (or the right shift, mask all ones) by fixed-point
// iteration: each pass recovers `shift` more bits.
std::uint32_t undo_left(std::uint32_t y, int shift, std::uint32_t mask) {
    std::uint32_t x = y;
    for (int bits = 0; bits < 32; bits += shift) {
        x = y ^ ((x << shift) & mask);
    }
    return x;
}

std::uint32_t undo_right(std::uint32_t y, int shift) {
    std::uint32_t x = y;
    for (int bits = 0; bits < 32; bits += shift) {
        x = y ^ (x >> shift);
    }
    return x;
}

// The word whose tempered output is `output`, so a test can place a chosen output in the block.
std::uint32_t untemper(std::uint32_t output) {
    std::uint32_t y = undo_right(output, 18);
    y = undo_left(y, 15, 0xefc60000u);
    y = undo_left(y, 7, 0x9d2c5680u);
    return undo_right(y, 11);
}

// Every test starts from the never-seeded state the process starts in.
class Mt19937 : public ::testing::Test {
  protected:
    void SetUp() override {
        mt_state = mt_generator_state{};
        mt_state.index = 625;
    }

    // The next draws return these outputs, without regenerating the block first.
    static void place_outputs(std::initializer_list<std::uint32_t> outputs) {
        int index = 624 - static_cast<int>(outputs.size());
        mt_state.index = index;
        for (std::uint32_t output : outputs) {
            mt_state.words[index++] = untemper(output);
        }
    }
};

TEST_F(Mt19937, SeedByArrayGivesThePublishedOutputs) {
    mt_seed_by_array(published_key, 4);
    EXPECT_EQ(mt_state.words[0], 0x80000000u);
    EXPECT_EQ(mt_state.index, 624);
    expect_published_key_outputs();
}

TEST_F(Mt19937, NeverSeededDrawsAsSeed5489) {
    EXPECT_EQ(draw_10000th(), output_10000_of_seed_5489);
    mt_seed(5489u);
    EXPECT_EQ(draw_10000th(), output_10000_of_seed_5489);
}

// The rest of the old block is discarded: the new seed's sequence starts over.
TEST_F(Mt19937, ReseedingMidBlockRestartsTheSequence) {
    mt_seed_by_array(published_key, 4);
    for (int n = 0; n < 100; ++n) {
        mt_next_u32();
    }
    mt_seed_by_array(published_key, 4);
    expect_published_key_outputs();

    mt_seed(1u);
    for (int n = 0; n < 7; ++n) {
        mt_next_u32();
    }
    mt_seed(5489u);
    EXPECT_EQ(draw_10000th(), output_10000_of_seed_5489);
}

TEST_F(Mt19937, SeedByArraySetsWordZeroWhateverTheKey) {
    const std::vector<std::uint32_t> long_key(1000, 0xdeadbeefu);
    const std::vector<std::vector<std::uint32_t>> keys = {
        {0u}, {0xffffffffu}, {0u, 0u, 0u}, {published_key, published_key + 4}, long_key};
    for (const auto& key : keys) {
        mt_seed_by_array(key.data(), static_cast<int>(key.size()));
        EXPECT_EQ(mt_state.words[0], 0x80000000u) << "key of " << key.size() << " words";
        EXPECT_EQ(mt_state.index, 624);
    }
}

// A key longer than the block is taken in full: its last words still change the state.
TEST_F(Mt19937, LongKeyIsConsumedInFull) {
    std::vector<std::uint32_t> key(700);
    for (std::size_t n = 0; n < key.size(); ++n) {
        key[n] = static_cast<std::uint32_t>(n * 2654435761u);
    }
    mt_seed_by_array(key.data(), 700);
    const mt_generator_state original = mt_state;
    for (std::size_t changed : {624u, 699u}) {
        std::vector<std::uint32_t> other = key;
        other[changed] ^= 1u;
        mt_seed_by_array(other.data(), 700);
        bool differs = false;
        for (int n = 0; n < 624; ++n) {
            differs = differs || mt_state.words[n] != original.words[n];
        }
        EXPECT_TRUE(differs) << "word " << changed << " of the key was ignored";
    }
}

// A length below 1 reads no key and seeds with the array seeding's base seed alone.
TEST_F(Mt19937, EmptyKeySeedsWithTheBaseSeedOnly) {
    mt_seed(19650218u);
    std::uint32_t expected[5];
    for (std::uint32_t& value : expected) {
        value = mt_next_u32();
    }
    for (int length : {0, -3}) {
        mt_seed_by_array(nullptr, length);
        for (std::uint32_t value : expected) {
            EXPECT_EQ(mt_next_u32(), value) << "length " << length;
        }
    }
}

TEST_F(Mt19937, RealClosedIntervalReachesBothEnds) {
    place_outputs({0u, 0xffffffffu, 0xffffffffu});
    EXPECT_EQ(mt_next_u32(), 0u);
    EXPECT_EQ(mt_next_u32(), 0xffffffffu);  // the placement itself is right
    EXPECT_EQ(mt_next_real(), 1.0);
    place_outputs({0u});
    EXPECT_EQ(mt_next_real(), 0.0);
}

TEST_F(Mt19937, Real53TakesTwoOutputsFirstAsTheHighPart) {
    mt_seed(5489u);
    const std::uint32_t first = mt_next_u32();
    const std::uint32_t second = mt_next_u32();
    const std::uint32_t third = mt_next_u32();
    mt_seed(5489u);
    const double expected =
        (static_cast<double>(first >> 5) * 67108864.0 + static_cast<double>(second >> 6)) /
        9007199254740992.0;
    EXPECT_EQ(mt_next_real53(), expected);
    EXPECT_EQ(mt_next_u32(), third);

    // The largest outputs give the largest value, 1 - 2^-53: the interval is open at 1.
    place_outputs({0xffffffffu, 0xffffffffu});
    const double largest = mt_next_real53();
    EXPECT_EQ(largest, 1.0 - 1.0 / 9007199254740992.0);
    EXPECT_LT(largest, 1.0);
}

}  // namespace
