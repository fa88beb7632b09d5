#include "app/archive/ArchiveWriter.h"

#include "IO/FailureWords.h"
#include "app/list/EntryNames.h"
#include "platform/desktop/TerminationRequest.h"
#include "platform/files/FileDescriptor.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderCounter.h"
#include "platform/files/FolderHandle.h"
#include "platform/files/FolderWalk.h"
#include "platform/files/NameAt.h"
#include "platform/files/ReplacingFile.h"
#include "platform/files/TemporaryJournal.h"
#include "platform/files/WriteRules.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <fcntl.h>
#include <locale.h>
#include <memory>
#include <sys/stat.h>
#include <thread>

namespace App_ns {

using Platform_ns::FileSide;
using Platform_ns::FileSystem;

namespace {

struct TypeEnding {
    ArchiveWriter::Type type;
    std::u16string_view ending;
};

// Longest first, so that ".tar.gz" is not taken for ".gz" of another type.
constexpr std::array<TypeEnding, 6> kEndings{{
    {ArchiveWriter::Type::TarZst, u".tar.zst"},
    {ArchiveWriter::Type::TarGz, u".tar.gz"},
    {ArchiveWriter::Type::TarXz, u".tar.xz"},
    {ArchiveWriter::Type::TarGz, u".tgz"},
    {ArchiveWriter::Type::TarXz, u".txz"},
    {ArchiveWriter::Type::Zip, u".zip"},
}};

bool EndsWithIgnoringCase(std::u16string_view text, std::u16string_view ending) {
    if (text.size() < ending.size())
        return false;
    std::u16string_view tail = text.substr(text.size() - ending.size());
    return std::equal(tail.begin(), tail.end(), ending.begin(), [](char16_t left, char16_t right) {
        auto lower = [](char16_t unit) {
            return unit >= u'A' && unit <= u'Z' ? static_cast<char16_t>(unit - u'A' + u'a') : unit;
        };
        return lower(left) == lower(right);
    });
}

std::u16string_view EndingOf(ArchiveWriter::Type type) {
    switch (type) {
    case ArchiveWriter::Type::TarGz:
        return u".tar.gz";
    case ArchiveWriter::Type::TarXz:
        return u".tar.xz";
    case ArchiveWriter::Type::TarZst:
        return u".tar.zst";
    case ArchiveWriter::Type::Zip:
        break;
    }
    return u".zip";
}

String_cl Below(const String_cl& shownAs, const std::string& relative) {
    if (relative.empty())
        return shownAs;
    return shownAs + u"/" + String_cl(Platform_ns::Utf8ToUtf16(relative));
}

std::string Under(const std::string& name, const std::string& relative) {
    return relative.empty() ? name : name + '/' + relative;
}

// The entry's display text as the name it has in the archive: the names
// between its separators joined with '/'; empty when it has a ".." part or no
// name at all.
std::string ArchiveNameOf(const ArchiveWriter::Entry& entry) {
    std::u16string joined;
    for (const String_cl& component : FileTransfer::DestinationOf(entry)) {
        if (component.View() == u"..")
            return {};
        if (component.View() == u".")
            continue;
        if (!joined.empty())
            joined += u'/';
        joined += component.Std();
    }
    return FileSystem::ToNativePath(joined);
}

// What an entry keeps of the file: type, permission bits, size, owner and the
// modification time. Not the access and change times: they move whenever the
// file is read or touched, and would only make each archive of the same files
// differ and grow.
void CopyStatus(archive_entry* entry, const struct stat& status) {
    archive_entry_copy_stat(entry, &status);
    archive_entry_unset_atime(entry);
    archive_entry_unset_ctime(entry);
    archive_entry_unset_birthtime(entry);
}

bool IsUtf8(const std::string& bytes) {
    return !Platform_ns::HasLoneSurrogate(Platform_ns::Utf8ToUtf16(bytes));
}

// Whether a file is still the one whose status was taken before it was read.
bool Unchanged(int descriptor, const struct stat& before) {
    struct stat now {};
    return Platform_ns::FileDescriptor::StatusOf(descriptor, now) == 0 &&
           now.st_size == before.st_size && now.st_mtim.tv_sec == before.st_mtim.tv_sec &&
           now.st_mtim.tv_nsec == before.st_mtim.tv_nsec;
}

// A member's name, and a link's target, as the type keeps them. A zip takes
// them as UTF-8 text (a name that is not has been passed over before). A
// .tar.* takes the bytes as they are: a name that is not UTF-8 gets a pax
// header of its own marking its bytes binary (libarchive warns then), every
// other name is UTF-8 and needs no such mark.
void SetNames(archive_entry* entry, ArchiveWriter::Type type, const std::string& name,
              const char* linkTarget = nullptr) {
    if (type == ArchiveWriter::Type::Zip) {
        archive_entry_set_pathname_utf8(entry, name.c_str());
        if (linkTarget != nullptr)
            archive_entry_set_symlink_utf8(entry, linkTarget);
        return;
    }
    archive_entry_copy_pathname(entry, name.c_str());
    if (linkTarget != nullptr)
        archive_entry_copy_symlink(entry, linkTarget);
}

// A header is written unless libarchive says worse than a warning.
bool HeaderWritten(struct archive* archive, archive_entry* entry) {
    return archive_write_header(archive, entry) >= ARCHIVE_WARN;
}

struct EntryDeleter {
    void operator()(archive_entry* entry) const { archive_entry_free(entry); }
};
using EntryPtr = std::unique_ptr<archive_entry, EntryDeleter>;

// For the thread that writes: libarchive converts names through the locale's
// character set, and names on disk are taken as UTF-8 whatever the user's
// locale, so the thread uses a UTF-8 locale of its own while it writes.
class Utf8LocaleScope {
public:
    Utf8LocaleScope() : locale_(newlocale(LC_CTYPE_MASK, "C.UTF-8", nullptr)) {
        if (locale_ != nullptr)
            previous_ = uselocale(locale_);
    }
    ~Utf8LocaleScope() {
        if (locale_ == nullptr)
            return;
        uselocale(previous_);
        freelocale(locale_);
    }
    Utf8LocaleScope(const Utf8LocaleScope&) = delete;
    Utf8LocaleScope& operator=(const Utf8LocaleScope&) = delete;

private:
    locale_t locale_;
    locale_t previous_ = nullptr;
};

// Where libarchive's blocks go: straight to the new file's descriptor, which
// data points to.
la_ssize_t WriteOut(struct archive* archive, void* data, const void* buffer, size_t length) {
    const int descriptor = *static_cast<const int*>(data);
    if (int error = Platform_ns::WriteAll(descriptor, static_cast<const char*>(buffer), length)) {
        archive_set_error(archive, error, "write");
        return -1;
    }
    return static_cast<la_ssize_t>(length);
}

struct ArchiveDeleter {
    void operator()(struct archive* archive) const { archive_write_free(archive); }
};

// The first of the entry's sources that exists, or empty with the error.
std::string ExistingSource(const std::vector<String_cl>& sources, int& error) {
    error = ENOENT;
    for (const String_cl& source : sources) {
        std::string path = FileSystem::ToNativePath(source.Std());
        Platform_ns::NameType type{};
        error = Platform_ns::LookAtPath(path, type);
        if (error == 0)
            return path;
        if (error != ENOENT)
            return {};
    }
    return {};
}

} // namespace

// Stores what the walk of a folder entry finds, as it finds it.
class ArchiveTreeWriter : public Platform_ns::FolderVisitor {
public:
    ArchiveTreeWriter(ArchiveWriter& writer, struct archive* archive, const std::string& name,
                      const String_cl& shownAs)
        : writer_(writer), archive_(archive), name_(name), shownAs_(shownAs) {}

    bool FolderEntered(const std::string& relative,
                       const Platform_ns::FolderStatus& status) override {
        std::string name = Under(name_, relative);
        if (!writer_.NameFits(name, Below(shownAs_, relative)))
            return false;
        return writer_.WriteFolderHeader(archive_, name, status.mode, status.modified);
    }
    void FolderLeft(const std::string&, const Platform_ns::FolderStatus&) override {}
    void Found(const Platform_ns::WalkItem& item) override {
        String_cl shownAs = Below(shownAs_, item.relative);
        std::string name = Under(name_, item.relative);
        if (item.type == Platform_ns::WalkItemType::Other) {
            writer_.PassOver(shownAs, FailureReason::Kind::SpecialFile);
            return;
        }
        if (item.type == Platform_ns::WalkItemType::Link) {
            writer_.WriteLink(archive_, item.parent, item.name, name, shownAs);
            return;
        }
        Platform_ns::FileDescriptor file;
        if (int error = file.OpenToRead(item.parent, item.name, false))
            return writer_.PassOver(shownAs, error);
        writer_.WriteFile(archive_, file.Get(), name, shownAs);
    }
    void Unreadable(const std::string& relative, int error) override {
        writer_.PassOver(Below(shownAs_, relative), error);
    }
    bool Stopped() const override { return writer_.Stopping() || writer_.failed_; }

private:
    ArchiveWriter& writer_;
    struct archive* archive_;
    const std::string& name_;
    const String_cl& shownAs_;
};

ArchiveWriter::Type ArchiveWriter::TypeOfName(std::u16string_view name, Type fallback) {
    for (const TypeEnding& known : kEndings) {
        if (EndsWithIgnoringCase(name, known.ending))
            return known.type;
    }
    return fallback;
}

ArchiveWriter::Type ArchiveWriter::TypeOfFilterIndex(int index) {
    static constexpr std::array<Type, 4> kTypes{Type::Zip, Type::TarGz, Type::TarXz, Type::TarZst};
    return index >= 0 && index < static_cast<int>(kTypes.size())
               ? kTypes[static_cast<size_t>(index)]
               : Type::Zip;
}

String_cl ArchiveWriter::WithEnding(const String_cl& name, Type type) {
    for (const TypeEnding& known : kEndings) {
        if (EndsWithIgnoringCase(name.View(), known.ending))
            return name;
    }
    return name + String_cl(std::u16string(EndingOf(type)));
}

ArchiveWriter::ArchiveWriter(Type type, const String_cl& baseFolder)
    : type_(type), baseFolder_(baseFolder) {}

bool ArchiveWriter::Configure(struct archive* archive) const {
    // Written in blocks of any size, the last one not padded: padding would
    // follow a zip's last record or a compressed stream's end.
    archive_write_set_bytes_per_block(archive, 64 * 1024);
    archive_write_set_bytes_in_last_block(archive, 1);
    std::string level = level_ > 0 ? std::to_string(level_) : std::string();
    if (type_ == Type::Zip) {
        if (archive_write_set_format_zip(archive) != ARCHIVE_OK ||
            archive_write_set_format_option(archive, "zip", "compression", "deflate") != ARCHIVE_OK)
            return false;
        // UTF-8 names, marked as such, so that Chinese names read right in
        // every reader.
        if (archive_write_set_format_option(archive, "zip", "hdrcharset", "UTF-8") != ARCHIVE_OK)
            return false;
        return level.empty() || archive_write_set_format_option(archive, "zip", "compression-level",
                                                                level.c_str()) == ARCHIVE_OK;
    }
    // pax keeps long names, UTF-8 names and times finer than a second, and
    // stays plain ustar where nothing needs more.
    if (archive_write_set_format_pax_restricted(archive) != ARCHIVE_OK)
        return false;
    const char* filter = "gzip";
    int made = ARCHIVE_FATAL;
    if (type_ == Type::TarGz) {
        made = archive_write_add_filter_gzip(archive);
    } else if (type_ == Type::TarXz) {
        filter = "xz";
        made = archive_write_add_filter_xz(archive);
    } else {
        filter = "zstd";
        made = archive_write_add_filter_zstd(archive);
    }
    if (made != ARCHIVE_OK)
        return false;
    if (type_ != Type::TarGz) {
        // xz and zstd compress on every core; a library built without threads
        // refuses the option and compresses on one.
        std::string threads = std::to_string(std::max(1u, std::thread::hardware_concurrency()));
        (void)archive_write_set_filter_option(archive, filter, "threads", threads.c_str());
    }
    return level.empty() || archive_write_set_filter_option(archive, filter, "compression-level",
                                                            level.c_str()) == ARCHIVE_OK;
}

ArchiveWriter::Refusal ArchiveWriter::FindRefusal(const std::string& target,
                                                  const std::vector<Entry>& entries) const {
    ArchiveTarget archiveTarget(target);
    for (const Entry& entry : entries) {
        int error = 0;
        std::string path = ExistingSource(FileTransfer::SourcesOf(entry, baseFolder_), error);
        if (path.empty())
            continue;
        ArchiveTarget::Overlap overlap = archiveTarget.OverlapWith(path);
        if (overlap != ArchiveTarget::Overlap::None)
            return {overlap, entry.displayText};
    }
    return {};
}

String_cl ArchiveWriter::RefusalText(const Refusal& refusal) {
    switch (refusal.overlap) {
    case ArchiveTarget::Overlap::Same:
        return String_cl(Platform_ns::FillIn(
            Platform_ns::Tr("ArchiveWriter", "它就是列表中的“%1”，会被压缩包替换"),
            {refusal.shownAs.Std()}));
    case ArchiveTarget::Overlap::Inside:
        return String_cl(Platform_ns::FillIn(
            Platform_ns::Tr("ArchiveWriter", "它位于列表中的文件夹“%1”里，压缩包会收入自身"),
            {refusal.shownAs.Std()}));
    case ArchiveTarget::Overlap::None:
        break;
    }
    return String_cl();
}

String_cl ArchiveWriter::TargetRefusal(const std::string& target,
                                       const std::vector<Entry>& entries) const {
    return RefusalText(FindRefusal(target, entries));
}

bool ArchiveWriter::Write(const std::string& target, const std::vector<Entry>& entries) {
    refusal_ = FindRefusal(target, entries);
    if (refusal_.overlap != ArchiveTarget::Overlap::None)
        return false;
    buffer_.resize(kBufferSize);
    // The journal and the rules outlive the file that records in them.
    std::unique_ptr<Platform_ns::TemporaryJournal> journal;
    Platform_ns::WriteRules rules;
    if (!journalFolder_.empty()) {
        Platform_ns::TemporaryJournal::CleanUp(journalFolder_);
        journal = std::make_unique<Platform_ns::TemporaryJournal>(journalFolder_);
        rules.journal = journal.get();
    }
    Platform_ns::ReplacingFile file;
    // As a copy is: whole under its name after a kill, not forced onto the
    // disk before the name (that waits for the whole archive to be written
    // out, seconds for a large one, and the sources are still there).
    file.SetFlushedBeforeCommit(false);
    if (!file.Open(target, rules)) {
        Fail(errno);
        return false;
    }
    int descriptor = file.Descriptor();
    struct stat own {};
    if (Platform_ns::FileDescriptor::StatusOf(descriptor, own) == 0) {
        ownDevice_ = own.st_dev;
        ownInode_ = own.st_ino;
    }
    bool written = false;
    {
        Utf8LocaleScope utf8;
        std::unique_ptr<struct archive, ArchiveDeleter> archive(archive_write_new());
        if (archive && Configure(archive.get()) &&
            archive_write_open(archive.get(), &descriptor, nullptr, WriteOut, nullptr) ==
                ARCHIVE_OK) {
            for (size_t index = 0; index < entries.size() && !Stopping() && !failed_; ++index)
                WriteEntry(archive.get(), static_cast<int>(index), entries[index]);
            written = !Stopping() && !failed_ && archive_write_close(archive.get()) == ARCHIVE_OK;
        }
        if (archive && !written && !failed_ && !Stopping())
            ArchiveFailed(archive.get());
    }
    if (!written)
        return false;
    if (!file.Commit()) {
        Fail(errno);
        return false;
    }
    return true;
}

void ArchiveWriter::WriteEntry(struct archive* archive, int index, const Entry& entry) {
    current_ = index;
    if (entryHook_)
        entryHook_(index);
    if (Stopping())
        return;
    std::string name = ArchiveNameOf(entry);
    if (name.empty()) {
        PassOver(entry.displayText, FileTransfer::DestinationOf(entry).empty()
                                        ? FailureReason::Kind::EmptyName
                                        : FailureReason::Kind::TwoDots);
        return;
    }
    std::vector<String_cl> sources = FileTransfer::SourcesOf(entry, baseFolder_);
    if (sources.empty()) {
        PassOver(entry.displayText, FailureReason::Kind::NoBaseFolder);
        return;
    }
    int error = 0;
    std::string path = ExistingSource(sources, error);
    if (path.empty())
        return PassOver(entry.displayText, error);
    WriteTopLevel(archive, entry, path, name);
}

bool ArchiveWriter::WriteTopLevel(struct archive* archive, const Entry& entry,
                                  const std::string& path, const std::string& name) {
    // A listed link is followed, as a copy follows it: the user chose what it
    // leads to.
    if (Platform_ns::FolderWalk::IsFolder(path)) {
        ArchiveTreeWriter tree(*this, archive, name, entry.displayText);
        int error = Platform_ns::FolderWalk::Walk(path, tree);
        if (error != 0)
            PassOver(entry.displayText, error);
        return !failed_;
    }
    Platform_ns::FileDescriptor file;
    if (int error = file.OpenToRead(AT_FDCWD, path.c_str(), true)) {
        PassOver(entry.displayText, error);
        return true;
    }
    return WriteFile(archive, file.Get(), name, entry.displayText);
}

bool ArchiveWriter::NameFits(const std::string& name, const String_cl& shownAs) {
    if (type_ != Type::Zip)
        return true;
    if (!IsUtf8(name)) {
        PassOver(shownAs, FileSystem::kErrorNameNotUtf8);
        return false;
    }
    if (name.find('\\') != std::string::npos) {
        PassOver(shownAs, FailureReason::Kind::BackslashInZip);
        return false;
    }
    return true;
}

bool ArchiveWriter::WriteFile(struct archive* archive, int descriptor, const std::string& name,
                              const String_cl& shownAs) {
    struct stat status {};
    if (int error = Platform_ns::FileDescriptor::StatusOf(descriptor, status)) {
        PassOver(shownAs, error);
        return true;
    }
    if (!S_ISREG(status.st_mode)) {
        PassOver(shownAs, FailureReason::Kind::SpecialFile);
        return true;
    }
    if (IsOwnFile(status.st_dev, status.st_ino) || !NameFits(name, shownAs))
        return true;
    // The first block is read before the header: in a zip it decides whether
    // the file is compressed at all, and a file that already fails to give
    // what its size promised is left out while nothing of it is written.
    const std::int64_t size = status.st_size;
    ssize_t got = ReadBlock(descriptor, 0, size);
    if (got < 0) {
        PassOver(shownAs, errno);
        return true;
    }
    bool whole = size <= static_cast<std::int64_t>(buffer_.size());
    if (got < std::min<std::int64_t>(size, static_cast<std::int64_t>(buffer_.size())) ||
        (whole && !Unchanged(descriptor, status))) {
        PassOver(shownAs, FileSystem::kErrorSourceChanged);
        return true;
    }
    if (type_ == Type::Zip) {
        bool store = got > 0 && LooksIncompressible(buffer_.data(), static_cast<size_t>(got));
        int chosen = store ? archive_write_zip_set_compression_store(archive)
                           : archive_write_zip_set_compression_deflate(archive);
        if (chosen != ARCHIVE_OK)
            return ArchiveFailed(archive);
    }
    EntryPtr header(archive_entry_new());
    CopyStatus(header.get(), status);
    SetNames(header.get(), type_, name);
    archive_entry_set_nlink(header.get(), 1);
    if (!HeaderWritten(archive, header.get()))
        return ArchiveFailed(archive);
    if (!WriteRest(archive, descriptor, got, size, shownAs))
        return false;
    // Read to its size, the file must still be the one whose size the header
    // gave: one that grew or was written over is no consistent copy.
    if (!whole && !Unchanged(descriptor, status))
        return MemberBroken(shownAs, FileSystem::kErrorSourceChanged);
    if (archive_write_finish_entry(archive) != ARCHIVE_OK)
        return ArchiveFailed(archive);
    ++filesDone_;
    return true;
}

bool ArchiveWriter::WriteRest(struct archive* archive, int descriptor, std::int64_t got,
                              std::int64_t size, const String_cl& shownAs) {
    std::int64_t offset = 0;
    for (;;) {
        if (got > 0 && archive_write_data(archive, buffer_.data(), static_cast<size_t>(got)) < 0)
            return ArchiveFailed(archive);
        offset += got;
        bytesDone_ += got;
        if (offset >= size)
            return true;
        // Asked to stop: the unfinished archive is dropped whole.
        if (Stopping())
            return false;
        got = ReadBlock(descriptor, offset, size);
        if (got < 0)
            return MemberBroken(shownAs, errno);
        // The file shrank below the size its header announced: the member
        // cannot be completed with its own bytes.
        if (got < std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(buffer_.size())))
            return MemberBroken(shownAs, FileSystem::kErrorSourceChanged);
    }
}

ssize_t ArchiveWriter::ReadBlock(int descriptor, std::int64_t offset, std::int64_t size) {
    if (blockHook_)
        blockHook_(offset);
    size_t want = static_cast<size_t>(
        std::clamp<std::int64_t>(size - offset, 0, static_cast<std::int64_t>(buffer_.size())));
    return static_cast<ssize_t>(Platform_ns::ReadUpTo(descriptor, buffer_.data(), want));
}

bool ArchiveWriter::LooksIncompressible(const char* bytes, size_t size) {
    // Deflate gains nothing on bytes that are already compressed or random: it
    // only makes them a little larger and costs most of the time. Such data
    // uses every byte value about equally; what Deflate can shrink does not.
    size = std::min(size, kSampleSize);
    if (size < kSampleSize / 16)
        return false;
    std::array<std::uint32_t, 256> counts{};
    for (size_t at = 0; at < size; ++at)
        ++counts[static_cast<unsigned char>(bytes[at])];
    double bits = 0;
    for (std::uint32_t count : counts) {
        if (count == 0)
            continue;
        double share = static_cast<double>(count) / static_cast<double>(size);
        bits -= share * std::log2(share);
    }
    return bits > kIncompressibleBits;
}

bool ArchiveWriter::WriteLink(struct archive* archive, int parent, const char* leaf,
                              const std::string& name, const String_cl& shownAs) {
    if (!NameFits(name, shownAs))
        return true;
    struct stat status {};
    if (int error = Platform_ns::StatusAtName(parent, leaf, status)) {
        PassOver(shownAs, error);
        return true;
    }
    std::string target;
    if (int error = Platform_ns::FolderHandle::ReadLink(Platform_ns::SourceFile::In(parent, leaf),
                                                        target)) {
        PassOver(shownAs, error);
        return true;
    }
    // A zip keeps a link's target as text, as it keeps names.
    if (type_ == Type::Zip && !IsUtf8(target)) {
        PassOver(shownAs, FileSystem::kErrorNameNotUtf8);
        return true;
    }
    EntryPtr header(archive_entry_new());
    CopyStatus(header.get(), status);
    SetNames(header.get(), type_, name, target.c_str());
    archive_entry_set_size(header.get(), 0);
    archive_entry_set_nlink(header.get(), 1);
    if (!HeaderWritten(archive, header.get()) || archive_write_finish_entry(archive) != ARCHIVE_OK)
        return ArchiveFailed(archive);
    ++filesDone_;
    return true;
}

bool ArchiveWriter::WriteFolderHeader(struct archive* archive, const std::string& name, mode_t mode,
                                      const timespec& modified) {
    EntryPtr header(archive_entry_new());
    SetNames(header.get(), type_, name + '/');
    archive_entry_set_filetype(header.get(), AE_IFDIR);
    archive_entry_set_perm(header.get(), mode & 07777);
    archive_entry_set_mtime(header.get(), modified.tv_sec, modified.tv_nsec);
    archive_entry_set_uid(header.get(), getuid());
    archive_entry_set_gid(header.get(), getgid());
    archive_entry_set_size(header.get(), 0);
    if (!HeaderWritten(archive, header.get()) || archive_write_finish_entry(archive) != ARCHIVE_OK)
        return ArchiveFailed(archive);
    return true;
}

bool ArchiveWriter::ArchiveFailed(struct archive* archive) {
    failed_ = true;
    int error = archive_errno(archive);
    const char* text = archive_error_string(archive);
    if (error > 0)
        error_ = error;
    else
        libraryError_ = text != nullptr ? text : "archive";
    return false;
}

void ArchiveWriter::Fail(int error) {
    error_ = error;
}

bool ArchiveWriter::MemberBroken(const String_cl& shownAs, int error) {
    failed_ = true;
    brokenMember_ = shownAs;
    brokenError_ = error;
    return false;
}

bool ArchiveWriter::Stopping() const {
    return cancel_ || Platform_ns::TerminationRequest::Requested();
}

bool ArchiveWriter::Cancelled() const {
    return Stopping();
}

void ArchiveWriter::PassOver(const String_cl& shownAs, int error) {
    passedOver_.push_back({shownAs, FailureReason(error, FileSide::Source)});
}

void ArchiveWriter::PassOver(const String_cl& shownAs, FailureReason::Kind kind) {
    passedOver_.push_back({shownAs, FailureReason(kind)});
}

PassedOverList ArchiveWriter::PassedOver() const {
    PassedOverList list;
    for (const PassedOverEntry& entry : passedOver_)
        list.Add(entry.text, entry.reason.Text());
    return list;
}

String_cl ArchiveWriter::ErrorText() const {
    if (refusal_.overlap != ArchiveTarget::Overlap::None)
        return RefusalText(refusal_);
    if (brokenError_ != 0)
        return String_cl(Platform_ns::FillIn(
            Platform_ns::Tr("ArchiveWriter", "源文件“%1”：%2"),
            {brokenMember_.Std(), IO_ns::FailureWords::Of(brokenError_, FileSide::Source)}));
    if (error_ != 0)
        return String_cl(IO_ns::FailureWords::Of(error_, FileSide::Destination));
    return String_cl(Platform_ns::Utf8ToUtf16(libraryError_));
}

bool ArchiveWriter::IsOwnFile(dev_t device, ino_t inode) const {
    return ownInode_ != 0 && device == ownDevice_ && inode == ownInode_;
}

ArchiveWriter::Count ArchiveWriter::CountOf(const std::vector<Entry>& entries,
                                            const std::atomic<bool>& stop) const {
    Count total;
    for (const Entry& entry : entries) {
        if (stop)
            break;
        int error = 0;
        std::string path = ExistingSource(FileTransfer::SourcesOf(entry, baseFolder_), error);
        if (path.empty())
            continue;
        if (!Platform_ns::FolderWalk::IsFolder(path)) {
            ++total.files;
            total.bytes += Platform_ns::SizeBehindPath(path);
            continue;
        }
        Platform_ns::FolderCount count = Platform_ns::FolderCounter::Of(path, stop);
        total.files += count.files;
        total.bytes += count.bytes;
    }
    return total;
}

} // namespace App_ns
