#pragma once
// What one run of a copy or move created under temporary names in the
// destination's folders, kept in the program's state folder while the run
// lasts. A run that is killed leaves its temporaries behind; the next run reads
// the journals of runs that have ended and removes exactly the files they name,
// and a claimed final name only while it is still empty, as the claim was. A file is never removed
// because its name looks like a temporary: a user's own ".plovane-…" files are safe.
//
// A journal is locked for as long as its run lives, so that a run never cleans
// up after another one that is still at work (a second window, say).
#include <cstdint>
#include <mutex>
#include <string>

namespace Platform_ns {

class TemporaryJournal {
public:
    // What a record stands for: a temporary holding a file being written, or
    // an empty file that claims a final name until the finished file is
    // renamed over it.
    // A name is recorded before the file is made, so that a kill right after
    // the making leaves nothing unrecorded; should the name prove taken, it is
    // forgotten again.
    enum class Kind : char { Temporary = 't', Claim = 'c', Forget = 'f' };

    // Starts a journal of this run in folder, made when missing. When it
    // cannot be made, Record does nothing: the run works as before, and only
    // the clean-up after a kill is lost.
    explicit TemporaryJournal(const std::string& folder);
    // A run that ends, however it ends short of a kill, has removed or renamed
    // every temporary it made: its journal goes.
    ~TemporaryJournal();
    TemporaryJournal(const TemporaryJournal&) = delete;
    TemporaryJournal& operator=(const TemporaryJournal&) = delete;

    bool IsOpen() const { return fd_ >= 0; }
    // Notes name, in the folder open as folderFd: a temporary or a claim
    // about to be made, or a name to forget. Safe from several threads at
    // once.
    void Record(int folderFd, const std::string& name, Kind kind);

    // Removes what the journals in folder of ended runs name, and those
    // journals. Returns the number of files removed.
    static int CleanUp(const std::string& folder);

private:
    int fd_ = -1;
    std::string path_;
    std::mutex mutex_;
};

} // namespace Platform_ns
