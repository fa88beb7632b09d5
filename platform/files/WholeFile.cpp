/*
 * Reads, writes and sets aside whole files by path. Both writers take one route: WriteWholeFile
 * hands its bytes as a single piece to WriteWholeFileFrom, which streams into a ReplacingFile and
 * reaches Commit only when make returned true and the stream closed without error.
 */
#include "platform/files/WholeFile.h"

#include "platform/files/NameAt.h"
#include "platform/files/ReplacingFile.h"
#include "platform/text/LocalTime.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// Names tried for a broken file before giving up.
constexpr int kSetAsideTries = 100;

// "20261216-170509", as the settings file's broken copies are named.
std::string Stamp() {
    const LocalTime now = GetLocalTime();
    char text[32];
    std::snprintf(text, sizeof text, "%04d%02d%02d-%02d%02d%02d", now.year, now.month, now.day,
                  now.hour, now.minute, now.second);
    return text;
}

} // namespace

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    // Cleared only once the open has succeeded: a file that cannot be opened leaves the caller's
    // bytes alone, while a read that fails midway returns false with the part read so far.
    bytes.clear();
    struct stat status {};
    // The size only saves reallocations. The loop reads to the end, so a file that grows or
    // reports size 0 still comes in whole.
    if (fstat(descriptor, &status) == 0 && status.st_size > 0)
        bytes.reserve(static_cast<std::size_t>(status.st_size));
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            close(descriptor);
            return got == 0;
        }
        bytes.append(buffer, static_cast<std::size_t>(got));
    }
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    return WriteWholeFileFrom(path, [&bytes](const PutBytes& put) { return put(bytes); });
}

bool WriteWholeFileFrom(const std::string& path,
                        const std::function<bool(const PutBytes& put)>& make) {
    ReplacingFile file;
    if (!file.Open(path))
        return false;
    std::FILE* stream = file.OpenStream();
    if (stream == nullptr)
        return false;
    bool written = false;
    try {
        written = make([stream](std::string_view piece) {
            return std::fwrite(piece.data(), 1, piece.size(), stream) == piece.size();
        });
    } catch (...) {
        std::fclose(stream);
        throw;
    }
    // fclose stands first in the test so that the stream is closed even when make failed. It also
    // writes out what is still buffered, so a full disk may show only here.
    if (std::fclose(stream) != 0 || !written)
        return false;
    return file.Commit();
}

bool SetAsideBrokenFile(const std::string& path, std::string* setAsideAs) {
    const std::string base = path + ".broken-" + Stamp();
    for (int attempt = 0; attempt < kSetAsideTries; ++attempt) {
        // The names tried end in the bare stamp, then "-1" up to "-99"; with all 100 taken the
        // file stays where it is.
        const std::string target = attempt == 0 ? base : base + '-' + std::to_string(attempt);
        if (PathExists(target))
            continue;
        if (std::rename(path.c_str(), target.c_str()) != 0)
            return false;
        if (setAsideAs != nullptr)
            *setAsideAs = target;
        return true;
    }
    return false;
}

} // namespace Platform_ns
