#include "platform/TemporaryJournal.h"

#include "platform/Locations.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform_ns {

namespace {

constexpr char kJournalPrefix[] = "run-";

// A record: the folder's path and the name, each ended by a NUL, then the
// kind and a line feed. Paths and names never hold a NUL, so any
// name (with line feeds in it, say) reads back whole.
std::string EncodeRecord(const std::string& folder, const std::string& name,
                         TemporaryJournal::Kind kind) {
    std::string record;
    record.reserve(folder.size() + name.size() + 24);
    record.append(folder).push_back('\0');
    record.append(name).push_back('\0');
    record.push_back(static_cast<char>(kind));
    record.push_back('\n');
    return record;
}

std::string FolderPathOf(int folderFd) {
    std::string link = "/proc/self/fd/" + std::to_string(folderFd);
    std::string path(4096, '\0');
    ssize_t length = readlink(link.c_str(), path.data(), path.size());
    if (length <= 0 || static_cast<size_t>(length) >= path.size())
        return {};
    path.resize(static_cast<size_t>(length));
    return path;
}

std::string ReadAll(int fd) {
    std::string bytes;
    char buffer[65536];
    for (;;) {
        ssize_t got = read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return bytes;
        bytes.append(buffer, static_cast<size_t>(got));
    }
}

// Whether the file a record names is still the one the run made. Names are
// recorded before they are made, and forgotten again when the name proves
// taken; FUSE disks may number their files anew, so a name is known by the
// record alone. A temporary's name is drawn at random; a claimed final name
// must still be empty, as the claim was: once the finished copy was renamed
// over it, it is the copy and stays. A temporary is a file, or a link made
// to replace one.
bool StillOurs(const struct stat& status, TemporaryJournal::Kind kind) {
    if (kind == TemporaryJournal::Kind::Temporary)
        return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    return S_ISREG(status.st_mode) && status.st_size == 0;
}

// Removes the file a record names if it is still the one the run made.
bool RemoveRecorded(const std::string& folder, const std::string& name,
                    TemporaryJournal::Kind kind) {
    int fd = open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    bool ours =
        fstatat(fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && StillOurs(status, kind);
    bool removed = ours && unlinkat(fd, name.c_str(), 0) == 0;
    close(fd);
    return removed;
}

struct Recorded {
    std::string folder, name;
    TemporaryJournal::Kind kind;
};

// Undoes what one ended run's journal names; a torn last record is ignored.
int UndoJournal(const std::string& bytes) {
    std::vector<Recorded> records;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t folderEnd = bytes.find('\0', at);
        size_t nameEnd =
            folderEnd == std::string::npos ? folderEnd : bytes.find('\0', folderEnd + 1);
        if (nameEnd == std::string::npos || nameEnd + 2 >= bytes.size() ||
            bytes[nameEnd + 2] != '\n')
            break;
        std::string folder = bytes.substr(at, folderEnd - at);
        std::string name = bytes.substr(folderEnd + 1, nameEnd - folderEnd - 1);
        auto kind = static_cast<TemporaryJournal::Kind>(bytes[nameEnd + 1]);
        if (kind == TemporaryJournal::Kind::Forget)
            std::erase_if(records, [&](const Recorded& record) {
                return record.folder == folder && record.name == name;
            });
        else
            records.push_back({std::move(folder), std::move(name), kind});
        at = nameEnd + 3;
    }
    int removed = 0;
    for (const Recorded& record : records)
        removed += RemoveRecorded(record.folder, record.name, record.kind) ? 1 : 0;
    return removed;
}

} // namespace

TemporaryJournal::TemporaryJournal(const std::string& folder) {
    if (!MakeFolderPath(folder))
        return;
    std::string pattern = folder + "/" + kJournalPrefix + "XXXXXX";
    int fd = mkostemp(pattern.data(), O_CLOEXEC | O_APPEND);
    if (fd < 0)
        return;
    if (flock(fd, LOCK_EX) != 0) {
        close(fd);
        unlink(pattern.c_str());
        return;
    }
    fd_ = fd;
    path_ = pattern;
}

TemporaryJournal::~TemporaryJournal() {
    if (fd_ < 0)
        return;
    unlink(path_.c_str());
    close(fd_);
}

void TemporaryJournal::Record(int folderFd, const std::string& name, Kind kind) {
    if (fd_ < 0)
        return;
    std::string record = EncodeRecord(FolderPathOf(folderFd), name, kind);
    std::lock_guard<std::mutex> lock(mutex_);
    // One write of the whole record: a kill leaves whole records and at most
    // one torn last one, which the reader ignores.
    [[maybe_unused]] ssize_t written = write(fd_, record.data(), record.size());
}

int TemporaryJournal::CleanUp(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    std::vector<std::string> journals;
    while (const dirent* entry = readdir(listing)) {
        if (std::string_view(entry->d_name).substr(0, sizeof kJournalPrefix - 1) == kJournalPrefix)
            journals.push_back(folder + "/" + entry->d_name);
    }
    closedir(listing);
    int removed = 0;
    for (const std::string& path : journals) {
        int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
        if (fd < 0)
            continue;
        // A journal whose run still lives holds its lock.
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
            removed += UndoJournal(ReadAll(fd));
            unlink(path.c_str());
        }
        close(fd);
    }
    return removed;
}

} // namespace Platform_ns
