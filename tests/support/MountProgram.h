#pragma once
// What the tests' own mounts share: starting the program that serves or makes
// a disk, and telling when a folder has become a mount point.
#include <filesystem>
#include <string>
#include <sys/types.h>
#include <vector>

namespace TestSupport {

// Starts program (a path) with arguments (the first is its name) without a
// shell, its input from /dev/null and its output in logFile: a FUSE program
// that goes on running keeps what it inherited, and the test's own pipes and
// descriptors must not be among that. The child's process id, or -1.
pid_t StartQuietly(const std::string& program, const std::vector<std::string>& arguments,
                   const std::filesystem::path& logFile);

// Whether folder lies on another disk than the folder holding it.
bool IsMountPoint(const std::filesystem::path& folder);

} // namespace TestSupport
