#pragma once
// A plain bit word: one unsigned integer with named operations on its bits.
// It is stored byte for byte inside records (the log configuration keeps one),
// so it must stay exactly the size of its word and trivially copyable.

#include <type_traits>

namespace vx {

template <typename T>
class GBits {
    static_assert(std::is_unsigned_v<T>, "GBits needs an unsigned word type");

public:
    constexpr GBits() = default;
    constexpr GBits(T word) : bits(word) {}  // implicit: callers pass plain words

    constexpr T get() const { return bits; }
    constexpr void set(T word) { bits = word; }

    /// True when any bit of `mask` is set.
    constexpr bool is_set(T mask) const { return (bits & mask) != 0; }
    /// True when every bit of `mask` is set.
    constexpr bool is_all_set(T mask) const { return (bits & mask) == mask; }

    constexpr void set_bits(T mask) { bits = static_cast<T>(bits | mask); }
    constexpr void clear_bits(T mask) { bits = static_cast<T>(bits & ~mask); }
    constexpr void set_bits(T mask, bool on) { on ? set_bits(mask) : clear_bits(mask); }
    constexpr void toggle_bits(T mask) { bits = static_cast<T>(bits ^ mask); }

    friend constexpr bool operator==(GBits a, GBits b) { return a.bits == b.bits; }
    friend constexpr bool operator!=(GBits a, GBits b) { return a.bits != b.bits; }

private:
    T bits = 0;
};

static_assert(sizeof(GBits<unsigned int>) == sizeof(unsigned int));
static_assert(std::is_trivially_copyable_v<GBits<unsigned int>>);

}  // namespace vx
