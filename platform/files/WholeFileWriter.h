#pragma once
// The one way this program writes a file that must appear whole: copies and
// moves into the output folder, and (through ReplacingFile) the scripts,
// Result.txt, kept lists and archives. A final name holds, at every instant,
// nothing, its old content or the complete new content.
//
// The content goes into a file without a name (O_TMPFILE) or, where the disk
// cannot make one, under a hidden temporary name ".plovane-tmp-XXXXXX". Such a
// name is recorded in the run's journal (TemporaryJournal, in WriteRules)
// before the file is made, so that the next run removes what a killed one left.
// Only the finished file takes its final name:
// - a new name never replaces anything: the file is linked in, or renamed with
//   renameat2's no-replace flag, through a hard link, or, where the disk offers
//   neither (FAT, exFAT and NTFS through FUSE), onto a name claimed first by
//   creating it exclusively, which only the claimant renames over;
// - a replaced name is renamed over.
// What was not named is removed when the writer goes.
//
// Names are native (the bytes the kernel takes); every step returns 0 or an
// errno value.
#include "platform/files/FileDescriptor.h"

#include <functional>
#include <string>
#include <sys/stat.h>

namespace Platform_ns {

struct WriteRules;

class WholeFileWriter {
public:
    // Writes into the folder open as folder (an O_PATH descriptor will do; it
    // stays the caller's), heeding rules, which outlive the writer.
    WholeFileWriter(int folder, const WriteRules& rules);
    // Removes a file that was not named.
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter&) = delete;
    WholeFileWriter& operator=(const WholeFileWriter&) = delete;

    // Starts the file with the permission bits mode (less the umask).
    // unnamedAllowed false starts it under a temporary name at once: for a file
    // that is renamed over another anyway, that is one step less.
    [[nodiscard]] int Start(mode_t mode, bool unnamedAllowed = true);
    // The file being written; -1 before Start and once named.
    int Descriptor() const { return file_.Get(); }
    // Gives the finished file name, which must be free: EEXIST, and nothing
    // replaced, when it is not. timesOf, when given, holds the times the file
    // should carry; a disk that stamps a renamed file anew gets them again.
    [[nodiscard]] int NameNew(const std::string& name, const struct stat* timesOf = nullptr);
    // Gives the finished file name, replacing what is there.
    [[nodiscard]] int NameReplacing(const std::string& name);
    // Throws the file away.
    void Abandon();

    // Makes something under a fresh temporary name in folder: make(name)
    // returns 0 or errno, EEXIST meaning the name was taken and another is
    // tried. The name is recorded before each try and forgotten again when the
    // try fails. temporary is the name made, or empty. folderMade: what is
    // made is a folder, which the clean-up after a kill removes whole.
    [[nodiscard]] static int MakeTemporary(int folder, const WriteRules& rules,
                                           std::string& temporary,
                                           const std::function<int(const std::string&)>& make,
                                           bool folderMade = false);
    // Moves from (in fromFolder) to name in folder, never replacing what is
    // there (see above). timesOf as for NameNew.
    [[nodiscard]] static int RenameWithoutReplacing(int fromFolder, const char* from, int folder,
                                                    const WriteRules& rules, const char* name,
                                                    const struct stat* timesOf = nullptr);
    // fusefat stamps a renamed file with the time of the rename: the times it
    // had go on again. A disk that refuses changes nothing.
    static void RestoreTimesAfterRename(int folder, const char* name, const struct stat& before);

    // The rules of a writer that was given none: no journal, no limits, and
    // nothing learned about the disk.
    static const WriteRules& NoRules();

private:
    int StartUnnamed(mode_t mode);
    int StartNamed(mode_t mode);
    // Closes the file, naming it first under a temporary when it has no name.
    int CloseUnderTemporary();
    void Forget();

    int folder_;
    const WriteRules& rules_;
    FileDescriptor file_;
    std::string temporary_; // the file's temporary name, once it has one
};

} // namespace Platform_ns
