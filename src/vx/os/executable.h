#pragma once
// The running program's own file, read from the process file system so that
// it is known before any Qt application object exists.

#include <string>

namespace vx::os {

/// Full path of the running executable; empty when it cannot be read.
std::string executable_path();

/// The file name of `path` without its folder (ended by the last '/' or '\')
/// and without a ".exe" ending in any case, unless the name is only that.
std::string program_name_from_path(const std::string& path);

}  // namespace vx::os
