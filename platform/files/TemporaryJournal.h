#pragma once
// What one run of a copy or move created under temporary names in the
// destination's folders, kept in the program's state folder while the run
// lasts. A run that is killed leaves its temporaries behind; the next run reads
// the journals of runs that have ended and removes exactly the files they name
// as unfinished, each only while it is still the file the run made. A file is
// never removed because its name looks like a temporary: a user's own
// ".plovane-…" files are safe.
//
// A journal is locked for as long as its run lives, so that a run never cleans
// up after another one that is still at work (a second window, say). It is
// locked before it takes the name under which other runs look for it.
#include "platform/files/FileDescriptor.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <sys/stat.h>

namespace Platform_ns {

class TemporaryJournal {
public:
    // What a record stands for:
    // - Temporary: a file about to be made under a temporary name drawn at
    //   random, to hold a file being written;
    // - Claim: an empty file about to be made exclusively under a final name,
    //   to hold it until the finished file is renamed over it (the record
    //   carries the time it was asked for);
    // - Claimed: the claim made, as the disk shows it (device, inode, time);
    // - Forget: a name that proved taken, so not ours, or a claim spent: the
    //   finished file holds it now;
    // - TemporaryFolder: a folder about to be made under a temporary name
    //   drawn at random, to hold a tree being built; it goes with all it holds;
    // - FolderClaim: an empty folder about to be made under a final name, to
    //   hold it until the finished folder is renamed over it; it goes only
    //   while it is empty.
    // A name is recorded before the file is made, so that a kill right after
    // the making leaves nothing unrecorded.
    enum class Kind : char {
        Temporary = 't',
        Claim = 'c',
        Claimed = 'm',
        Forget = 'f',
        TemporaryFolder = 'd',
        FolderClaim = 'e'
    };

    // Starts a journal of this run in folder, made when missing. When it
    // cannot be made, Record does nothing: the run works as before, and only
    // the clean-up after a kill is lost.
    explicit TemporaryJournal(const std::string& folder);
    // A run that ends, however it ends short of a kill, has removed or renamed
    // every temporary it made: its journal goes.
    ~TemporaryJournal();
    TemporaryJournal(const TemporaryJournal&) = delete;
    TemporaryJournal& operator=(const TemporaryJournal&) = delete;

    bool IsOpen() const { return file_.IsOpen(); }
    // Notes name, in the folder open as folderFd: a temporary or a claim
    // about to be made, or a name to forget. Safe from several threads at
    // once. Returns 0 or the errno of a write that failed; from then on every
    // record fails alike, since the clean-up would read none after the torn one,
    // and what needed the record must not go ahead.
    [[nodiscard]] int Record(int folderFd, const std::string& name, Kind kind);
    // Notes the claim name as made, with the status the disk gives it.
    [[nodiscard]] int RecordClaimed(int folderFd, const std::string& name, const struct stat& made);

    // Removes what the journals in folder of ended runs name, and those
    // journals. Returns the number of files removed.
    static int CleanUp(const std::string& folder);

private:
    int Start(const std::string& folder);
    int Append(int folderFd, const std::string& name, Kind kind, const std::string& carried);

    FileDescriptor file_;
    int failure_ = 0; // the errno of the first write that failed
    std::string path_;
    std::mutex mutex_;
};

} // namespace Platform_ns
