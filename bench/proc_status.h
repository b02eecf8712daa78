#pragma once
// Memory figures of /proc files: a process's status, the system's meminfo.

#include <cstdlib>
#include <fstream>
#include <string>

namespace vx::bench {

/// The value of a "Key:  value kB" line of the /proc file at `path`, in
/// MiB; -1 when the file or the line is missing.
inline double proc_mib(const std::string& path, const std::string& key) {
    std::ifstream file(path);
    const std::string prefix = key + ':';
    for (std::string line; std::getline(file, line);) {
        if (line.compare(0, prefix.size(), prefix) == 0) {
            return std::strtod(line.c_str() + prefix.size(), nullptr) / 1024.0;
        }
    }
    return -1;
}

}  // namespace vx::bench
