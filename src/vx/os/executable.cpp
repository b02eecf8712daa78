/*
 * Finds the running executable through the /proc/self/exe link and strips the folder and ".exe"
 * from a path.
 */
#include "vx/os/executable.h"

#include "vx/str/strtools.h"

#include <climits>
#include <unistd.h>

namespace vx::os {

std::string executable_path() {
    // readlink does not say whether it cut the path: grow until it fits.
    for (std::size_t size = PATH_MAX; size <= 16 * PATH_MAX; size *= 2) {
        std::string path(size, '\0');
        const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
        // readlink gives -1 on failure.
        if (length <= 0) {
            return {};
        }
        // A length equal to the buffer may be a cut path, so the buffer doubles: PATH_MAX, 2x, 4x,
        // 8x, 16x, then it gives up with empty text.
        if (static_cast<std::size_t>(length) < size) {
            path.resize(static_cast<std::size_t>(length));
            return path;
        }
    }
    return {};
}

std::string program_name_from_path(const std::string& path) {
    const std::size_t slash = path.find_last_of("/\\");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Example: "C:\\bin\\Tool.EXE" gives "Tool"; a bare ".exe" has only 4 characters and stays as
    // it is.
    if (name.size() > 4 && vx::str::to_lower(name.substr(name.size() - 4)) == ".exe") {
        name.resize(name.size() - 4);
    }
    return name;
}

}  // namespace vx::os
