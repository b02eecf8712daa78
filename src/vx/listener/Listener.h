#pragma once
// A named table of callbacks for one kind of event. The owner fires it with a
// payload; every enabled callback runs, at once or later from the event loop
// of the application object.
//
//   vx::Listener<int> listener_value;
//   listener_value += [](const int& v) { ... };            // adds, random key
//   listener_value = [](const int& v) { ... };             // replaces all
//   listener_value.fire_event(3, vx::FIRE_EVENT::DIRECT);

#include "vx/listener/BaseListener.h"
#include "vx/rnd/rnd.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vx {

/// One registered callback. Listeners of NO_PAYLOAD keep theirs in
/// callback_no_payload, all others in callback.
template <typename T>
struct ListenerItem {
    std::function<void(const T&)> callback;
    std::string key;
    bool enabled = true;
    std::function<void()> callback_no_payload;
};

template <typename T>
class Listener : public BaseListener {
public:
    /// The callback type: no argument for NO_PAYLOAD, `const T&` otherwise.
    using CB = std::conditional_t<std::is_same_v<T, NO_PAYLOAD>, std::function<void()>,
                                  std::function<void(const T&)>>;

    Listener() = default;
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    ~Listener() override {
        if (!name.empty()) {
            log_destroyed(name);
        }
    }

    /// Adds the callback under a fresh random key and returns the key.
    std::string operator+=(CB callback) {
        const std::string key = draw_key();
        return append(key, std::move(callback));
    }

    /// Replaces every callback by this one; returns its fresh key.
    std::string operator=(CB callback) {
        const std::string key = draw_key();
        return set(key, std::move(callback));
    }

    /// Replaces every callback by `method` called on the nearest object of
    /// class C among the context and its Qt ancestors. Without context or
    /// without such an object nothing changes and the key is empty. The
    /// receiver is held by plain pointer: it must outlive the binding.
    template <typename C, typename U = T, std::enable_if_t<std::is_same_v<U, NO_PAYLOAD>, int> = 0>
    std::string operator=(void (C::*method)()) {
        for (QObject* candidate = context; candidate != nullptr; candidate = candidate->parent()) {
            if (C* receiver = dynamic_cast<C*>(candidate)) {
                const std::string key = draw_key();
                return set(key, [receiver, method]() { (receiver->*method)(); });
            }
        }
        return {};
    }

    /// Stores the callback under `key`, replacing an item of that key.
    std::string append(const std::string& key, CB callback) {
        if (items.count(key) > 0) {
            log_already_appended(key);
        }
        items.insert_or_assign(key, make_item(key, std::move(callback)));
        return key;
    }

    /// Removes every item, then stores the callback under `key`.
    std::string set(const std::string& key, CB callback) {
        items.clear();
        items.emplace(key, make_item(key, std::move(callback)));
        return key;
    }

    void enable_all_listener(bool enable) override {
        for (auto& entry : items) {
            entry.second.enabled = enable;
        }
    }

    /// Delivers a copy of `value` to every enabled callback. QUEUED posts the
    /// delivery to the application object, and only while `context` is set;
    /// it is dropped when the context or this listener is gone by then.
    void fire_event(const T& value, FIRE_EVENT mode) {
        if (items.empty()) {
            return;
        }
        if (mode == FIRE_EVENT::DIRECT) {
            const T payload = value;
            deliver(payload);
            return;
        }
        if (mode != FIRE_EVENT::QUEUED || context == nullptr) {
            return;
        }
        const bool posted = post_to_application(
            [self = this, alive = std::weak_ptr<const bool>(alive_), owner = QPointer<QObject>(context),
             payload = value]() {
                if (alive.expired() || owner.isNull()) {
                    return;
                }
                self->deliver(payload);
            });
        if (!posted) {
            log_no_application();
        }
    }

    /// Not owned. Needed for QUEUED delivery and searched by the
    /// member-function assignment.
    QObject* context = nullptr;
    std::unordered_map<std::string, ListenerItem<T>> items;

private:
    static std::string draw_key() { return rnd::next_string(8, true, 1); }

    static ListenerItem<T> make_item(const std::string& key, CB callback) {
        ListenerItem<T> item;
        item.key = key;
        if constexpr (std::is_same_v<T, NO_PAYLOAD>) {
            item.callback_no_payload = std::move(callback);
        } else {
            item.callback = std::move(callback);
        }
        return item;
    }

    // Callbacks may change the table or destroy this listener while they
    // run, so the walk goes over the keys present at its start, looks each
    // one up again and calls a copy of the item, and stops once the
    // listener is gone.
    void deliver(const T& payload) {
        const std::weak_ptr<const bool> alive = alive_;
        std::vector<std::string> keys;
        keys.reserve(items.size());
        for (const auto& entry : items) {
            keys.push_back(entry.first);
        }
        for (const std::string& key : keys) {
            if (alive.expired()) {
                return;
            }
            const auto found = items.find(key);
            if (found == items.end()) {
                continue;
            }
            const ListenerItem<T> item = found->second;
            if (!item.enabled) {
                continue;
            }
            if (item.callback) {
                item.callback(payload);
            } else if (item.callback_no_payload) {
                item.callback_no_payload();
            }
        }
    }

    // Expires with the listener; deliveries check it before touching it.
    std::shared_ptr<const bool> alive_ = std::make_shared<const bool>(true);
};

}  // namespace vx
