/*
 * Exercises GBits as a mask holder: is_set is true when any bit of the mask is set, is_all_set
 * only when every bit is, and a zero mask never counts as set.
 */
#include "vx/bits/GBits.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(GBits, SettingClearingAndTestingMasks) {
    vx::GBits<unsigned int> bits(0x40);
    bits.set_bits(0x180);
    EXPECT_EQ(bits.get(), 0x1C0u);
    EXPECT_TRUE(bits.is_set(0x100));
    EXPECT_TRUE(bits.is_set(0x300));  // any of the mask
    EXPECT_FALSE(bits.is_all_set(0x300));
    EXPECT_TRUE(bits.is_all_set(0x1C0));
    EXPECT_FALSE(bits.is_set(0));

    bits.clear_bits(0x140);
    EXPECT_EQ(bits.get(), 0x80u);
    bits.set_bits(0x100000, true);
    bits.set_bits(0x80, false);
    EXPECT_EQ(bits.get(), 0x100000u);
    // Here 0x100000 is set and 0x1 is clear, so toggling 0x100001 leaves only 0x1.
    bits.toggle_bits(0x100001);
    EXPECT_EQ(bits.get(), 0x1u);
    EXPECT_EQ(bits, vx::GBits<unsigned int>(1));
    EXPECT_NE(bits, vx::GBits<unsigned int>(0));

    vx::GBits<std::uint8_t> small(0xF0);
    small.clear_bits(0x80);
    small.toggle_bits(0xFF);
    // 0xF0 without 0x80 is 0x70; toggling all eight bits of that gives 0x8F.
    EXPECT_EQ(small.get(), 0x8Fu);
}

}  // namespace
