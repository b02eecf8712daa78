#pragma once
// A 32-bit flag word shared between threads: readers never block, setters
// change bits under a mutex and wake waiters, waiters block until the word
// changes, until chosen bits are set, or until the watcher is stopped.
//
// A worker that serves requests uses run_worker (or take_bits): it takes a
// request bit in the same hold of the mutex in which it finds it set, so a
// request made while the worker is busy is found on its next round.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

namespace vx {

class GAtomicBitsWatcher {
public:
    /// Whom a setter wakes; any value but ALL wakes one waiter.
    enum NOTIFY : unsigned int {
        ALL = 0,
        ONE = 1,
    };

    explicit GAtomicBitsWatcher(unsigned int initial);
    GAtomicBitsWatcher(const GAtomicBitsWatcher&) = delete;
    GAtomicBitsWatcher& operator=(const GAtomicBitsWatcher&) = delete;

    unsigned int get_flags() const;
    /// True when at least one bit of mask is set.
    bool is_flag(unsigned int mask) const;
    bool is_zero() const;
    bool is_running() const;

    /// Sets or clears the bits of mask, then always wakes per notify.
    void set_notify_flag(unsigned int mask, NOTIFY notify, bool set);
    /// Sets or clears the bits of mask, then always wakes all.
    void set_flag(unsigned int mask, bool set);
    /// Replaces the word; with only_if_changed an unchanged word wakes nobody.
    void set_all_flags(unsigned int value, NOTIFY notify, bool only_if_changed);
    /// Back to running with a zero word, waking as set_all_flags(0, ...).
    void reset(NOTIFY notify, bool only_if_changed);
    /// Sets or clears bit 0..31; wakes per notify only when the word changed.
    void set_bit_number(unsigned int bit, bool set, NOTIFY notify);
    void stop(NOTIFY notify);

    /// Blocks until the word differs from its value at the call, or stopped.
    void wait_stateChange();
    /// Blocks until a bit of mask is set, or stopped.
    void wait_until_bit_is_set(unsigned int mask);

    /// Blocks until a bit of mask is set or the watcher is stopped; clears
    /// the bits of mask that are set and returns them, or returns 0 once
    /// stopped.
    unsigned int take_bits(unsigned int mask);
    /// Runs `work` once for every time it finds a bit of `request` taken,
    /// until the watcher is stopped. Requests made while `work` runs are
    /// served by the next round.
    void run_worker(unsigned int request, const std::function<void()>& work);

private:
    void wake(NOTIFY notify);
    /// Waits, holding `lock` on `mutex`, until a bit of mask is set or stopped.
    void wait_for_bit(std::unique_lock<std::mutex>& lock, unsigned int mask);
    /// The step of set_all_flags and reset after the word was replaced.
    void wake_after_replace(std::uint32_t old, std::uint32_t value, NOTIFY notify, bool only_if_changed);

    std::atomic<std::uint32_t> flags;
    std::atomic<bool> stopped{false};
    std::mutex mutex;
    std::condition_variable condition;
};

}  // namespace vx
