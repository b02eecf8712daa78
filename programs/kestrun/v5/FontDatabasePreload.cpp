/*
 * Starts a thread that asks Qt for its font families at construction; wait() and the destructor
 * join it once.
 */
#include "kestrun/v5/FontDatabasePreload.h"

#include <QFontDatabase>
#include <QStringList>

namespace kestrun::v5 {

FontDatabasePreload::FontDatabasePreload() : worker([]() { QFontDatabase::families(); }) {}

FontDatabasePreload::~FontDatabasePreload() { wait(); }

void FontDatabasePreload::wait() {
    if (worker.joinable()) {
        worker.join();
    }
}

}  // namespace kestrun::v5
