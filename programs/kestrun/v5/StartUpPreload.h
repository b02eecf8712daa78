#pragma once
// Loads on worker threads, from the first moment of the start-up, two things
// the window needs early that take long to load and need no Qt object: the
// system's font configuration, which Qt reads when the window measures its
// first text, and the TLS library with its set-up, which the window's socket
// loads when it is built. Meanwhile the main thread creates the application
// object. Qt then finds both loaded and only takes them over. Where there is
// no fontconfig or no OpenSSL 3 there is nothing to load here.

#include <thread>

namespace kestrun::v5 {

class StartUpPreload {
public:
    /// Starts both loads; needs no application object.
    StartUpPreload();
    /// Waits for both loads.
    ~StartUpPreload();
    StartUpPreload(const StartUpPreload&) = delete;
    StartUpPreload& operator=(const StartUpPreload&) = delete;

    /// Returns once both loads are done; call before the window's set-up.
    void wait();

private:
    std::thread fonts;
    std::thread tls;
};

}  // namespace kestrun::v5
