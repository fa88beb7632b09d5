#include "platform/files/TemporaryJournal.h"

#include "platform/desktop/Locations.h"
#include "platform/files/DiskRules.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/NameAt.h"

#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <initializer_list>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace Platform_ns {

namespace {

constexpr char kJournalPrefix[] = "run-";
// A journal being started: made and locked under this name, then renamed to
// its own, so that no other run ever sees it unlocked.
constexpr char kStartingPrefix[] = "new-";
constexpr int kNameAttempts = 100;
// FAT keeps a file's time to 2 seconds, rounded down: a claim made just
// after it was asked for may show a time up to that much earlier.
constexpr time_t kCoarsestTimeGrain = 2;

using Kind = TemporaryJournal::Kind;

// A record: the folder's path and the name, each ended by a NUL, then the
// kind, what it carries (decimal numbers, separated by spaces) and a line
// feed. Paths and names never hold a NUL, so any name (with line feeds in it,
// say) reads back whole.
std::string EncodeRecord(const std::string& folder, const std::string& name, Kind kind,
                         const std::string& carried) {
    std::string record;
    record.reserve(folder.size() + name.size() + carried.size() + 4);
    record.append(folder).push_back('\0');
    record.append(name).push_back('\0');
    record.push_back(static_cast<char>(kind));
    record.append(carried);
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

bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

std::string Numbers(std::initializer_list<long long> numbers) {
    std::string text;
    for (long long number : numbers) {
        // Appended in two steps: GCC 12 warns falsely of an overlap in
        // " " + text.
        text.push_back(' ');
        text += std::to_string(number);
    }
    return text;
}

// One file a journal names as unfinished, with what is known of it.
struct Recorded {
    std::string folder, name;
    Kind kind;
    // Claim: when it was asked for (none in a journal of an older run).
    bool asked = false;
    timespec askedAt{};
    // Claimed: the claim as the disk showed it once made.
    bool claimed = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec madeAt{};
};

bool SameTime(const timespec& left, const timespec& right) {
    return left.tv_sec == right.tv_sec && left.tv_nsec == right.tv_nsec;
}

// Whether a claimed final name still holds the empty file the run made. A
// finished file renamed over it spends the claim (a Forget record), and where
// the run was killed before that record, it is another file (another inode,
// its source's time) and stays. A claim the run was killed before it saw made
// is known by its time: made no earlier than asked for, where a file the name
// already held (which the claim then did not get) is older.
//
// A FUSE disk whose program keeps no inode numbers of its own (fusefat) gives
// a file a new one whenever the kernel has forgotten it, even while mounted:
// there the claim is known by its device and exact time alone. An empty
// finished file of the same time may then go too, which loses nothing: a
// move removes its source only after the claim was spent.
bool StillTheClaim(const struct stat& status, const Recorded& record, bool renumberingDisk) {
    if (!S_ISREG(status.st_mode) || status.st_size != 0)
        return false;
    if (record.claimed)
        return status.st_dev == record.device &&
               (status.st_ino == record.inode || renumberingDisk) &&
               SameTime(status.st_mtim, record.madeAt);
    return record.asked && status.st_mtim.tv_sec >= record.askedAt.tv_sec - kCoarsestTimeGrain;
}

// Whether the file a record names is still the one the run made. A
// temporary's name is drawn at random and recorded before it is made; a name
// that proved taken was forgotten again. A temporary is a file, or a link made
// to replace one.
bool StillOurs(int folder, const struct stat& status, const Recorded& record) {
    if (record.kind == Kind::Temporary)
        return S_ISREG(status.st_mode) || S_ISLNK(status.st_mode);
    if (record.kind == Kind::TemporaryFolder || record.kind == Kind::FolderClaim)
        return S_ISDIR(status.st_mode);
    return StillTheClaim(status, record, OnFuseDisk(folder));
}

// Removes the file a record names if it is still the one the run made.
bool RemoveRecorded(const Recorded& record) {
    FileDescriptor folder(open(record.folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!folder.IsOpen())
        return false;
    struct stat status {};
    bool ours = fstatat(folder.Get(), record.name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 &&
                StillOurs(folder.Get(), status, record);
    if (!ours)
        return false;
    if (record.kind == Kind::TemporaryFolder)
        return RemoveTree(folder.Get(), record.name) == 0;
    // A claimed folder that holds anything is the finished one renamed over
    // it: an empty one is still the claim.
    if (record.kind == Kind::FolderClaim)
        return RemoveEmptyFolder(folder.Get(), record.name) == 0;
    return unlinkat(folder.Get(), record.name.c_str(), 0) == 0;
}

// The numbers a record carries after its kind.
std::vector<long long> CarriedNumbers(const std::string& carried) {
    std::vector<long long> numbers;
    const char* at = carried.c_str();
    for (;;) {
        char* end = nullptr;
        errno = 0;
        long long number = std::strtoll(at, &end, 10);
        if (end == at || errno != 0)
            return numbers;
        numbers.push_back(number);
        at = end;
    }
}

Recorded NewRecord(std::string folder, std::string name, Kind kind,
                   const std::vector<long long>& numbers) {
    Recorded record{std::move(folder), std::move(name), kind};
    if (kind == Kind::Claim && numbers.size() == 2) {
        record.asked = true;
        record.askedAt = {static_cast<time_t>(numbers[0]), static_cast<long>(numbers[1])};
    }
    return record;
}

// Notes the claim last asked for under name as made, as the disk showed it.
void NoteClaimed(std::vector<Recorded>& records, const std::string& folder, const std::string& name,
                 const std::vector<long long>& numbers) {
    if (numbers.size() != 4)
        return;
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        if (record->kind != Kind::Claim || record->folder != folder || record->name != name)
            continue;
        record->claimed = true;
        record->device = static_cast<dev_t>(numbers[0]);
        record->inode = static_cast<ino_t>(numbers[1]);
        record->madeAt = {static_cast<time_t>(numbers[2]), static_cast<long>(numbers[3])};
        return;
    }
}

// Adds one record read back to what the journal names as unfinished.
void AddRecord(std::vector<Recorded>& records, std::string folder, std::string name, Kind kind,
               const std::string& carried) {
    std::vector<long long> numbers = CarriedNumbers(carried);
    if (kind == Kind::Forget)
        std::erase_if(records, [&](const Recorded& record) {
            return record.folder == folder && record.name == name;
        });
    else if (kind == Kind::Claimed)
        NoteClaimed(records, folder, name, numbers);
    else if (kind == Kind::Temporary || kind == Kind::Claim || kind == Kind::TemporaryFolder ||
             kind == Kind::FolderClaim)
        records.push_back(NewRecord(std::move(folder), std::move(name), kind, numbers));
}

// Undoes what one ended run's journal names; a torn last record is ignored.
int UndoJournal(const std::string& bytes) {
    std::vector<Recorded> records;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t folderEnd = bytes.find('\0', at);
        size_t nameEnd =
            folderEnd == std::string::npos ? folderEnd : bytes.find('\0', folderEnd + 1);
        if (nameEnd == std::string::npos || nameEnd + 1 >= bytes.size())
            break;
        size_t lineEnd = bytes.find('\n', nameEnd + 1);
        if (lineEnd == std::string::npos)
            break;
        AddRecord(records, bytes.substr(at, folderEnd - at),
                  bytes.substr(folderEnd + 1, nameEnd - folderEnd - 1),
                  static_cast<Kind>(bytes[nameEnd + 1]),
                  bytes.substr(nameEnd + 2, lineEnd - nameEnd - 2));
        at = lineEnd + 1;
    }
    int removed = 0;
    for (const Recorded& record : records)
        removed += RemoveRecorded(record) ? 1 : 0;
    return removed;
}

std::string RandomSuffix() {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<size_t> pick(0, sizeof kLetters - 2);
    std::string suffix;
    for (int at = 0; at < 8; ++at)
        suffix += kLetters[pick(generator)];
    return suffix;
}

// Gives the locked journal starting its own name, never replacing another
// run's: 0, EEXIST for a name taken, or errno. A clean-up by another run
// may have removed the starting file before it was locked: ENOENT.
int NameJournal(const std::string& starting, const std::string& path) {
    if (renameat2(AT_FDCWD, starting.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return errno;
    if (link(starting.c_str(), path.c_str()) != 0)
        return errno;
    unlink(starting.c_str());
    return 0;
}

// Whether the file open as fd is still the one under path.
bool StillUnder(int fd, const std::string& path) {
    struct stat opened {};
    struct stat named {};
    return fstat(fd, &opened) == 0 && stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

// Locks the journal open as fd under starting, then names it path.
int LockAndName(int fd, const std::string& starting, const std::string& path) {
    if (flock(fd, LOCK_EX) != 0) {
        int error = errno;
        unlink(starting.c_str());
        return error;
    }
    // Locked only once another run's clean-up had removed it.
    if (!StillUnder(fd, starting))
        return ENOENT;
    int error = NameJournal(starting, path);
    if (error != 0)
        unlink(starting.c_str());
    return error;
}

} // namespace

TemporaryJournal::TemporaryJournal(const std::string& folder) {
    if (!MakeFolderPath(folder))
        return;
    for (int attempt = 0; attempt < kNameAttempts && !file_.IsOpen(); ++attempt) {
        int error = Start(folder);
        if (error != 0 && error != EEXIST && error != ENOENT)
            return;
    }
}

// Makes the journal under a starting name, locks it and only then gives it
// its own name: 0, or EEXIST and ENOENT to try again with another name.
int TemporaryJournal::Start(const std::string& folder) {
    std::string suffix = RandomSuffix();
    std::string starting = folder + "/" + kStartingPrefix + suffix;
    FileDescriptor made(open(
        starting.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!made.IsOpen())
        return errno;
    if (int error = LockAndName(made.Get(), starting, folder + "/" + kJournalPrefix + suffix))
        return error;
    file_ = std::move(made);
    path_ = folder + "/" + kJournalPrefix + suffix;
    return 0;
}

TemporaryJournal::~TemporaryJournal() {
    if (!file_.IsOpen())
        return;
    // The name goes first: the lock, and with it the journal's claim to be
    // a living run's, goes only when the descriptor closes.
    unlink(path_.c_str());
    file_.Reset();
}

int TemporaryJournal::Record(int folderFd, const std::string& name, Kind kind) {
    std::string carried;
    if (kind == Kind::Claim) {
        timespec now{};
        clock_gettime(CLOCK_REALTIME, &now);
        carried = Numbers({now.tv_sec, now.tv_nsec});
    }
    return Append(folderFd, name, kind, carried);
}

int TemporaryJournal::RecordClaimed(int folderFd, const std::string& name,
                                    const struct stat& made) {
    return Append(folderFd, name, Kind::Claimed,
                  Numbers({static_cast<long long>(made.st_dev), static_cast<long long>(made.st_ino),
                           made.st_mtim.tv_sec, made.st_mtim.tv_nsec}));
}

int TemporaryJournal::Append(int folderFd, const std::string& name, Kind kind,
                             const std::string& carried) {
    if (!file_.IsOpen())
        return 0;
    std::string record = EncodeRecord(FolderPathOf(folderFd), name, kind, carried);
    std::lock_guard<std::mutex> lock(mutex_);
    if (failure_ != 0)
        return failure_;
    // The whole record at once at the end: a kill leaves whole records and
    // at most one torn last one, which the reader ignores. A write cut short
    // is finished; one that fails leaves the journal unreadable from there.
    failure_ = WriteAll(file_.Get(), record.data(), record.size());
    return failure_;
}

int TemporaryJournal::CleanUp(const std::string& folder) {
    DIR* listing = opendir(folder.c_str());
    if (listing == nullptr)
        return 0;
    std::vector<std::string> journals;
    while (const dirent* entry = readdir(listing)) {
        if (StartsWith(entry->d_name, kJournalPrefix) || StartsWith(entry->d_name, kStartingPrefix))
            journals.push_back(folder + "/" + entry->d_name);
    }
    closedir(listing);
    int removed = 0;
    for (const std::string& path : journals) {
        FileDescriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
        // A journal whose run still lives holds its lock; one that is still
        // starting records nothing yet.
        if (!fd.IsOpen() || flock(fd.Get(), LOCK_EX | LOCK_NB) != 0)
            continue;
        if (StillUnder(fd.Get(), path)) {
            removed += UndoJournal(ReadAll(fd.Get()));
            unlink(path.c_str());
        }
    }
    return removed;
}

} // namespace Platform_ns
