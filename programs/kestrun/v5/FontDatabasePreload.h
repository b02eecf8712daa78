#pragma once
// Fills Qt's font database on a worker thread while the start-up goes on.
// Reading the font configuration takes about as long as setting up TLS, which
// the window's socket does when it is built; the first measured text of the
// window would otherwise wait for both in turn. A step that needs the database
// while it is still being filled waits on Qt's own lock for it.

#include <thread>

namespace kestrun::v5 {

class FontDatabasePreload {
public:
    /// Starts filling; the application object must exist.
    FontDatabasePreload();
    /// Waits until the database is filled.
    ~FontDatabasePreload();
    FontDatabasePreload(const FontDatabasePreload&) = delete;
    FontDatabasePreload& operator=(const FontDatabasePreload&) = delete;

    /// Returns once the database is filled.
    void wait();

private:
    std::thread worker;
};

}  // namespace kestrun::v5
