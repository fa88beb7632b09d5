/*
 * Writes a list of lines to a text file in a private temporary folder, opens a viewer on it and
 * deletes both later. Show writes the file, starts the session and adds it to the pending list;
 * from then on a timer calls CheckPending, which removes what is no longer needed. The timer runs
 * only while something is pending. The single instance removes whatever is left when it is
 * destroyed.
 */
#include "app/PathListExport.h"

#include "IO/FileStream.h"
#include "IO/IOError.h"
#include "IO/WTextOStream.h"
#include "app/WrittenFile.h"
#include "platform/Text.h"

#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace App_ns {

namespace {

constexpr int kPollMilliseconds = 200;

// Prefers XDG_RUNTIME_DIR, but only as an absolute path to an existing folder. Otherwise TMPDIR is
// taken if it is absolute, and then "/tmp"; a relative path would depend on the current folder.
std::string RuntimeFolder() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    struct stat info {};
    if (runtime != nullptr && runtime[0] == '/' && stat(runtime, &info) == 0 &&
        S_ISDIR(info.st_mode))
        return runtime;
    const char* temporary = std::getenv("TMPDIR");
    return temporary != nullptr && temporary[0] == '/' ? temporary : "/tmp";
}

} // namespace

PathListExport& PathListExport::Instance() {
    static PathListExport instance;
    return instance;
}

PathListExport::PathListExport() {
    poll_.setInterval(kPollMilliseconds);
    connect(&poll_, &QTimer::timeout, this, &PathListExport::CheckPending);
}

PathListExport::~PathListExport() {
    RemoveAll();
}

std::string PathListExport::MakePrivateFolder() {
    // mkdtemp replaces the six X's in place, so pattern holds the real folder name afterwards and
    // can be returned.
    std::string pattern = RuntimeFolder() + "/plovane-export-XXXXXX";
    // mkdtemp makes the folder readable by its owner only.
    return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

void PathListExport::WriteResultFile(const std::string& file, const std::vector<String_cl>& lines) {
    IO_ns::FileStream_tl<IO_ns::WTextOStream_cl> stream;
    stream.GetContainer().OpenWrite(String_cl(Platform_ns::Utf8ToUtf16(file)));
    for (const String_cl& line : lines) {
        stream.Write(line);
        stream.Write(u"\r\n", 3);
    }
    CloseWrittenFile(stream.GetContainer(), String_cl(Platform_ns::Utf8ToUtf16(file)));
}

void PathListExport::Show(const std::vector<String_cl>& lines) {
    Pending pending;
    pending.folder = MakePrivateFolder();
    pending.file = (pending.folder.empty() ? RuntimeFolder() + "/plovane-export" : pending.folder) +
                   "/Result.txt";
    try {
        WriteResultFile(pending.file, lines);
    } catch (...) {
        if (!pending.folder.empty())
            rmdir(pending.folder.c_str());
        throw;
    }
    // The viewer starts only after the file has been written and closed, so it does not meet half
    // a list.
    pending.session = std::make_unique<Platform_ns::TextViewerSession>(pending.file);
    pending.started = std::chrono::steady_clock::now();
    pending_.push_back(std::move(pending));
    if (!poll_.isActive())
        poll_.start();
}

void PathListExport::Remove(const Pending& pending) {
    // The file goes first, because rmdir removes only an empty folder.
    unlink(pending.file.c_str());
    rmdir(pending.folder.c_str());
}

void PathListExport::CheckPending() {
    auto now = std::chrono::steady_clock::now();
    for (auto it = pending_.begin(); it != pending_.end();) {
        // The time-out covers a viewer that starts but is never seen to read the file; without it
        // the export would stay pending until the program ends.
        bool expired = now - it->started >= timeout_;
        bool failedToStart = !it->session->Started();
        if (it->session->HasBeenRead() || expired || failedToStart) {
            Remove(*it);
            // erase gives the element after the removed one, so the iterator moves on only in the
            // other branch.
            it = pending_.erase(it);
        } else {
            ++it;
        }
    }
    if (pending_.empty())
        poll_.stop();
}

void PathListExport::RemoveAll() {
    for (const Pending& pending : pending_)
        Remove(pending);
    pending_.clear();
    poll_.stop();
}

} // namespace App_ns
