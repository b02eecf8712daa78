#pragma once
// What every listener list shares, whatever its payload type.

#include <functional>
#include <string>

namespace vx {

/// Payload of events that carry nothing; their callbacks take no argument.
struct NO_PAYLOAD {};

/// How fire_event delivers.
enum class FIRE_EVENT : int {
    DIRECT = 0,    ///< at once, in the caller's thread
    QUEUED = 1,    ///< later, from the application object's event loop, only while there is a context
    DISABLED = 2,  ///< not at all
};

class Nameable {
public:
    virtual ~Nameable();

    std::string name;
};

/// Lets code switch a listener of any payload type on and off.
class BaseListener : public Nameable {
public:
    virtual void enable_all_listener(bool enable) = 0;

protected:
    static void log_already_appended(const std::string& key);
    static void log_destroyed(const std::string& name);
    static void log_no_application();
    /// Posts `call` to the application object; false when there is none.
    static bool post_to_application(std::function<void()> call);
};

}  // namespace vx
