#pragma once
// Numbered window classes: every window of a class gets the smallest id not
// in use, so that a window opened again after one was closed takes over its
// settings name ("DurIdud2_0") and with it its stored geometry and theme.

#include "vx/str/xprint.h"

#include <QString>

#include <set>

namespace vx::qt {

/// A window-class name as a template argument: a character array with static
/// storage. Declared inline, so that every source file names the same array
/// and so shares one id counter per class.
template <unsigned int N>
using FixedString = const char[N];

namespace clazz {
inline constexpr FixedString<12> CMainWindow = "CMainWindow";
inline constexpr FixedString<8> DurIdud = "DurIdud";
inline constexpr FixedString<9> DurIdud2 = "DurIdud2";
}  // namespace clazz

class BaseWindowClazz {
public:
    virtual ~BaseWindowClazz() = default;
    /// The settings name: class name, "_" and id.
    virtual QString get_complete_name() const = 0;
};

template <const char* NAME>
class WindowClazz : public BaseWindowClazz {
public:
    WindowClazz() : id(take_id()) {}
    WindowClazz(const WindowClazz&) = delete;
    WindowClazz& operator=(const WindowClazz&) = delete;

    ~WindowClazz() override {
        if (id >= 0) {
            sFreeIds.insert(id);
        }
    }

    QString get_complete_name() const override { return str::qprintF("$_$", NAME, id); }

    int id = -1;

    static inline int sNextId = 0;
    static inline std::set<int> sFreeIds;

private:
    static int take_id() {
        if (sFreeIds.empty()) {
            return sNextId++;
        }
        const int smallest = *sFreeIds.begin();
        sFreeIds.erase(sFreeIds.begin());
        return smallest;
    }
};

}  // namespace vx::qt
