/*
 * Every change to the word or the stop flag after construction happens while holding the mutex,
 * and waiters are signalled only after the lock is released. Waiters test their predicate under
 * that same mutex, so a change made between their test and their sleep is never missed. get_flags,
 * is_flag, is_zero and is_running read the atomics without locking. take_bits and run_worker build
 * on wait_for_bit; stop ends every wait and the worker loop, and reset makes the watcher run
 * again.
 */
#include "vx/bits/GAtomicBitsWatcher.h"

#include "vx/log/pp.h"
#include "vx/str/xprint.h"

namespace vx {

namespace {

// For example, word 0b0101 with mask 0b0010 gives 0b0111 when set, and 0b0101 when cleared.
std::uint32_t changed_word(std::uint32_t word, std::uint32_t mask, bool set) { return set ? (word | mask) : (word & ~mask); }

}  // namespace

GAtomicBitsWatcher::GAtomicBitsWatcher(unsigned int initial) : flags(initial) {}

unsigned int GAtomicBitsWatcher::get_flags() const { return flags.load(); }

bool GAtomicBitsWatcher::is_flag(unsigned int mask) const { return (flags.load() & mask) != 0; }

bool GAtomicBitsWatcher::is_zero() const { return flags.load() == 0; }

bool GAtomicBitsWatcher::is_running() const { return !stopped.load(); }

void GAtomicBitsWatcher::wake(NOTIFY notify) {
    if (notify == ALL) {
        condition.notify_all();
    } else {
        condition.notify_one();
    }
}

void GAtomicBitsWatcher::set_notify_flag(unsigned int mask, NOTIFY notify, bool set) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        // The load and store are separate steps, so only the mutex keeps two setters from losing
        // each other's bits.
        flags.store(changed_word(flags.load(), mask, set));
    }
    wake(notify);
}

void GAtomicBitsWatcher::set_flag(unsigned int mask, bool set) { set_notify_flag(mask, ALL, set); }

// Without only_if_changed this always wakes; with it, replacing a word by the same value wakes
// nobody.
void GAtomicBitsWatcher::wake_after_replace(std::uint32_t old, std::uint32_t value, NOTIFY notify,
                                            bool only_if_changed) {
    if (!only_if_changed) {
        wake(notify);
        return;
    }
    if (value == old) {
        return;
    }
    if (notify != ALL) {
        pp("AtomicBitsWatcher::set_min_max - notify ONE");
    }
    wake(notify);
}

void GAtomicBitsWatcher::set_all_flags(unsigned int value, NOTIFY notify, bool only_if_changed) {
    std::uint32_t old = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        old = flags.exchange(value);
    }
    wake_after_replace(old, value, notify, only_if_changed);
}

void GAtomicBitsWatcher::reset(NOTIFY notify, bool only_if_changed) {
    std::uint32_t old = 0;
    {
        std::lock_guard<std::mutex> lock(mutex);
        // Clearing stopped under the same lock as the word means no waiter sees a running watcher
        // that still has the old bits.
        stopped.store(false);
        old = flags.exchange(0);
    }
    wake_after_replace(old, 0, notify, only_if_changed);
}

void GAtomicBitsWatcher::set_bit_number(unsigned int bit, bool set, NOTIFY notify) {
    // Shifting 1 by 32 or more would be undefined for a 32-bit word, so such bits are rejected
    // here.
    if (bit > 31) {
        pp_warn("GAtomicBitsWatcher::set_bit_number, bit number out of range 0-31: '$'", bit);
        return;
    }
    bool changed = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        const std::uint32_t old = flags.load();
        // For example, setting bit 3 on word 0 gives 8 and wakes; setting it again leaves 8 and
        // wakes nobody.
        const std::uint32_t now = changed_word(old, std::uint32_t{1} << bit, set);
        flags.store(now);
        changed = now != old;
    }
    if (changed) {
        wake(notify);
    }
}

void GAtomicBitsWatcher::stop(NOTIFY notify) {
    {
        std::lock_guard<std::mutex> lock(mutex);
        stopped.store(true);
    }
    wake(notify);
}

void GAtomicBitsWatcher::wait_stateChange() {
    std::unique_lock<std::mutex> lock(mutex);
    const std::uint32_t start = flags.load();
    condition.wait(lock, [&] { return flags.load() != start || stopped.load(); });
}

void GAtomicBitsWatcher::wait_for_bit(std::unique_lock<std::mutex>& lock, unsigned int mask) {
    condition.wait(lock, [&] { return (flags.load() & mask) != 0 || stopped.load(); });
}

void GAtomicBitsWatcher::wait_until_bit_is_set(unsigned int mask) {
    std::unique_lock<std::mutex> lock(mutex);
    wait_for_bit(lock, mask);
}

unsigned int GAtomicBitsWatcher::take_bits(unsigned int mask) {
    std::uint32_t taken = 0;
    {
        std::unique_lock<std::mutex> lock(mutex);
        wait_for_bit(lock, mask);
        // Stop wins over set bits: it returns 0 and leaves the word as it is.
        if (stopped.load()) {
            return 0;
        }
        // For example, mask 0b0110 on word 0b0011 takes 0b0010 and leaves 0b0001.
        taken = flags.load() & mask;
        flags.store(flags.load() & ~mask);
    }
    // Others may wait for this change of the word.
    wake(ALL);
    return taken;
}

void GAtomicBitsWatcher::run_worker(unsigned int request, const std::function<void()>& work) {
    // take_bits returns 0 only once stopped, so the loop ends only on stop, even when request is
    // 0.
    while (take_bits(request) != 0) {
        if (work) {
            work();
        }
    }
}

}  // namespace vx
