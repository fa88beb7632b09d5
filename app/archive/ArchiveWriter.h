#pragma once
// Writes the list's entries into one archive (.zip, .tar.gz, .tar.xz or
// .tar.zst), each under its display text made relative: the names between its
// separators joined with '/', so that the archive holds the same relative
// folders a copy would make. A folder entry goes in whole, links below it as
// links (never followed), every entry with its permission bits and its time.
//
// The archive takes the target's place whole or not at all: it is written to
// a file in the target's folder without a final name and renamed over the
// target only when complete, so a failure, a cancel or a kill leaves the old
// target as it was. The file data is streamed through a buffer of fixed size:
// memory does not grow with the archive.
//
// What cannot be read is passed over and listed with its reason; an entry with
// a ".." part is passed over as a copy passes it over. A .tar.* keeps every
// name byte for byte, a name that is not UTF-8 too; a .zip holds only UTF-8
// names without a backslash (readers take it for a separator), and passes
// other names over with their reason.
//
// Every member is what its header claims: a file is read from one descriptor,
// its size taken before its header is written, and the read must give exactly
// that many bytes of an unchanged file. A file that fails this before its
// header is passed over; one that fails it once its member has begun (the
// formats cannot take a member back) fails the whole archive, which is then
// not committed, and the file is named.
//
// A target that is one of the listed files, or lies in a listed folder, is
// refused before anything is written: the archive would replace what it is to
// hold, or hold itself.
#include "app/archive/ArchiveTarget.h"
#include "app/transfer/FailureReason.h"
#include "app/transfer/FileTransfer.h"
#include "app/transfer/PassedOverList.h"
#include "base/String.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <sys/types.h>
#include <vector>

struct archive;

namespace App_ns {

using Base_ns::String_cl;

class ArchiveWriter {
public:
    enum class Type { Zip, TarGz, TarXz, TarZst };
    using Entry = FileTransfer::Entry;

    // The type a file name asks for by its ending; fallback when it has none
    // of the known endings.
    static Type TypeOfName(std::u16string_view name, Type fallback);
    // The type of the save picker's filter at index (0 for ZIP).
    static Type TypeOfFilterIndex(int index);
    // The name with the type's ending added unless it already has one.
    static String_cl WithEnding(const String_cl& name, Type type);

    // baseFolder is the folder loaded entries are relative to (may be empty).
    ArchiveWriter(Type type, const String_cl& baseFolder);
    ArchiveWriter(const ArchiveWriter&) = delete;
    ArchiveWriter& operator=(const ArchiveWriter&) = delete;

    // The compression level; 0 leaves the format's usual one (Deflate 6,
    // gzip 6, xz 6, zstd 3).
    void SetLevel(int level) { level_ = level; }
    // Where the run records the temporary name of an archive being written
    // (TemporaryJournal), so that the next run removes what a kill left on a
    // disk without unnamed files; empty keeps no journal.
    void SetJournalFolder(std::string folder) { journalFolder_ = std::move(folder); }
    // Called on the writing thread before each entry (tests pace the work).
    void SetEntryHook(std::function<void(int index)> hook) { entryHook_ = std::move(hook); }
    // Called on the writing thread before each block of a file's data is read,
    // with the block's offset in the file (tests change the file there).
    void SetBlockHook(std::function<void(std::int64_t offset)> hook) {
        blockHook_ = std::move(hook);
    }

    // Why the archive cannot be written to target from entries, in words:
    // target is one of the listed files or lies in a listed folder. Empty when
    // it can. Write asks it first, before anything is written, on its own
    // thread: the question looks at every entry on the disk.
    String_cl TargetRefusal(const std::string& target, const std::vector<Entry>& entries) const;
    // After Write: whether it refused the target (ErrorText says why).
    bool Refused() const { return refusal_.overlap != ArchiveTarget::Overlap::None; }

    // Writes the entries into the archive at target (a path in UTF-8) and
    // gives it the target's name. False when the archive could not be written
    // (ErrorText says why) or the work was cancelled; the target is untouched
    // then. Safe to call on a thread of its own while another reads the
    // counters and sets the cancel flag.
    bool Write(const std::string& target, const std::vector<Entry>& entries);

    // The files (links included) and bytes the entries stand for, for the
    // progress window. Stops early once stop is set.
    struct Count {
        std::int64_t files = 0;
        std::int64_t bytes = 0;
    };
    Count CountOf(const std::vector<Entry>& entries, const std::atomic<bool>& stop) const;

    void Cancel() { cancel_ = true; }
    std::atomic<bool>& CancelFlag() { return cancel_; }
    // Cancelled, or the program was asked to end (TerminationRequest): the
    // archive then stops at its next block.
    bool Cancelled() const;
    // Done so far: files and links stored, bytes of file data read.
    std::int64_t FilesDone() const { return filesDone_; }
    std::int64_t BytesDone() const { return bytesDone_; }
    // The entry being written, -1 before the first.
    int CurrentEntry() const { return current_; }

    // Read once Write has returned.
    // What was passed over and why the archive failed, in words: the writing
    // thread records only error numbers, and the thread that shows them calls
    // these.
    PassedOverList PassedOver() const;
    String_cl ErrorText() const;

    // The size of the buffer a file's data goes through.
    static constexpr std::size_t kBufferSize = std::size_t{1} << 20;
    // A zip stores a file uncompressed, as zip does when Deflate would not
    // shrink it, when the first kSampleSize bytes (at least a sixteenth of
    // that) carry more than kIncompressibleBits bits a byte (order-0 entropy):
    // data already compressed, or random.
    static bool LooksIncompressible(const char* bytes, std::size_t size);
    static constexpr std::size_t kSampleSize = std::size_t{64} * 1024;
    static constexpr double kIncompressibleBits = 7.95;

private:
    friend class ArchiveTreeWriter;

    // What TargetRefusal finds: the overlap and the entry it concerns.
    struct Refusal {
        ArchiveTarget::Overlap overlap = ArchiveTarget::Overlap::None;
        String_cl shownAs;
    };
    Refusal FindRefusal(const std::string& target, const std::vector<Entry>& entries) const;
    static String_cl RefusalText(const Refusal& refusal);

    bool Configure(struct archive* archive) const;
    void WriteEntry(struct archive* archive, int index, const Entry& entry);
    // Stores the file, link or folder at path (the entry's source) under name;
    // false once the archive itself failed.
    bool WriteTopLevel(struct archive* archive, const Entry& entry, const std::string& path,
                       const std::string& name);
    // Stores the file open as descriptor, header and data, as the member name,
    // or passes it over (shownAs names it) when it is no regular file, is the
    // archive itself or its name does not fit. False when the archive failed.
    bool WriteFile(struct archive* archive, int descriptor, const std::string& name,
                   const String_cl& shownAs);
    // Reads the block at offset of a file of size bytes into the buffer: as
    // many bytes as the buffer holds or the file has left. Fewer at the end of
    // a file that shrank; -1 with errno when reading failed.
    ssize_t ReadBlock(int descriptor, std::int64_t offset, std::int64_t size);
    // Writes the rest of a file whose first block is in the buffer; false
    // when the archive failed or the work stopped.
    bool WriteRest(struct archive* archive, int descriptor, std::int64_t got, std::int64_t size,
                   const String_cl& shownAs);
    // Whether name can be a member's name in this archive; passes it over
    // with the reason when not.
    bool NameFits(const std::string& name, const String_cl& shownAs);
    // The member of shownAs cannot be completed as its header claims: the
    // whole archive fails, naming it.
    bool MemberBroken(const String_cl& shownAs, int error);
    bool Stopping() const;
    bool WriteLink(struct archive* archive, int parent, const char* leaf, const std::string& name,
                   const String_cl& shownAs);
    bool WriteFolderHeader(struct archive* archive, const std::string& name, mode_t mode,
                           const timespec& modified);
    bool ArchiveFailed(struct archive* archive);
    void PassOver(const String_cl& shownAs, int error);
    void PassOver(const String_cl& shownAs, FailureReason::Kind kind);
    void Fail(int error);
    bool IsOwnFile(dev_t device, ino_t inode) const;

    Type type_;
    String_cl baseFolder_;
    std::string journalFolder_;
    int level_ = 0;
    std::function<void(int index)> entryHook_;
    std::function<void(std::int64_t offset)> blockHook_;
    std::atomic<bool> cancel_{false};
    std::atomic<std::int64_t> filesDone_{0};
    std::atomic<std::int64_t> bytesDone_{0};
    std::atomic<int> current_{-1};
    struct PassedOverEntry {
        String_cl text;
        FailureReason reason;
    };
    std::vector<PassedOverEntry> passedOver_;
    // Why the archive failed: an error number on the archive's side, or else
    // libarchive's own words.
    int error_ = 0;
    std::string libraryError_;
    // Or the target was refused, or a member could not be completed.
    Refusal refusal_;
    String_cl brokenMember_;
    int brokenError_ = 0;
    bool failed_ = false;
    std::vector<char> buffer_;
    // The archive being written, never stored in itself. The file it
    // replaces is stored where a listed folder holds another name of it (a
    // hard link): that name keeps the file after the archive takes the
    // target's place.
    dev_t ownDevice_ = 0;
    ino_t ownInode_ = 0;
};

} // namespace App_ns
