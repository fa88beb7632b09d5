#pragma once
// Appending to a file that several runs of the program share, such as a log.
#include <string>
#include <string_view>

namespace Platform_ns {

// Appends bytes to the file at path (UTF-8), creating it with mode 0644 when
// it is missing. False when the file cannot be opened or not all bytes could
// be written (a full disk, a size limit); bytes written before such a failure
// stay in the file.
[[nodiscard]] bool AppendToFile(const std::string& path, std::string_view bytes);

} // namespace Platform_ns
