#include "app/transfer/FileTransfer.h"

#include "IO/FailureWords.h"
#include "app/transfer/FolderEntryWalk.h"
#include "app/transfer/PassedOverList.h"
#include "base/ErrorItem.h"
#include "base/UserError.h"
#include "platform/files/FileSystem.h"
#include "platform/files/FolderCounter.h"
#include "platform/files/NameAt.h"
#include "platform/files/NamingProbe.h"
#include "platform/text/SizeText.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <iterator>
#include <limits>
#include <set>
#include <sys/stat.h>
#include <unordered_map>
#include <unordered_set>

namespace App_ns {

using Platform_ns::FileOutcome;
using Platform_ns::FileSide;
using Platform_ns::FileSystem;
using Platform_ns::FillIn;
using Platform_ns::FolderHandle;
using Platform_ns::Tr;

namespace {

std::string Native(const String_cl& text) {
    return FileSystem::ToNativePath(text.Std());
}

// The names between the separators of text: '/' for a dropped entry, '/' and
// '\\' for a loaded one. Empty names (doubled separators) are dropped.
template <typename Text>
std::vector<Text> SplitAtSeparators(const Text& text, FileTransfer::Origin origin) {
    bool backslashToo = origin == FileTransfer::Origin::PathList;
    std::vector<Text> names;
    size_t start = 0;
    for (size_t at = 0; at <= text.size(); ++at) {
        bool separator = at == text.size() || text[at] == '/' || (backslashToo && text[at] == '\\');
        if (!separator)
            continue;
        if (at > start)
            names.push_back(text.substr(start, at - start));
        start = at + 1;
    }
    return names;
}

// A loaded entry in the form the file system reads: backslashes made '/'.
String_cl WithSlashes(String_cl text) {
    text.Replace(String_cl(u"\\"), String_cl(u"/"));
    return text;
}

String_cl Under(const String_cl& folder, const String_cl& relative) {
    int first = 0;
    while (first < relative.GetLength() && relative[first] == u'/')
        ++first;
    String_cl path = folder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != u'/')
        path += u"/";
    return path + relative.Mid(first);
}

FailureReason Reason(int error, FileSide side) {
    // A write past what the disk holds: FAT's 4 GiB where it was not known.
    if (error == EFBIG && side == FileSide::Destination)
        error = FileSystem::kErrorTooLargeForDisk;
    return {error, side};
}

// The destination of components as the disk tells names apart: one text in
// which names that differ only in case are equal where the disk ignores case.
std::string DestinationKey(const std::vector<std::string>& components, bool ignoresCase) {
    std::string key;
    for (const std::string& name : components) {
        key += name;
        key.push_back('/');
    }
    if (!ignoresCase)
        return key;
    QString folded = QString::fromStdU16String(Platform_ns::Utf8ToUtf16(key)).toCaseFolded();
    return Platform_ns::Utf16ToUtf8(folded.toStdU16String());
}

bool HasTwoDots(const std::vector<std::string>& components) {
    return std::find(components.begin(), components.end(), "..") != components.end();
}

// The first source that exists when it is a folder (a link to one is
// followed), else an empty text.
std::string FolderSourceOf(const std::vector<String_cl>& sources) {
    for (const String_cl& source : sources) {
        std::string path = Native(source);
        Platform_ns::NameType type{};
        if (int error = Platform_ns::LookAtPath(path, type)) {
            if (error == ENOENT)
                continue;
            return {};
        }
        return Platform_ns::FolderWalk::IsFolder(path) ? path : std::string();
    }
    return {};
}

bool AnySourceExists(const std::vector<String_cl>& sources) {
    return std::any_of(sources.begin(), sources.end(), [](const String_cl& source) {
        return Platform_ns::PathExists(Native(source));
    });
}

// Whether the first source that exists is a symbolic link.
bool FirstSourceIsLink(const std::vector<String_cl>& sources) {
    for (const String_cl& source : sources) {
        Platform_ns::NameType type{};
        int error = Platform_ns::LookAtPath(Native(source), type);
        if (error == 0)
            return type == Platform_ns::NameType::Link;
        if (error != ENOENT)
            return false;
    }
    return false;
}

std::string Joined(const std::vector<std::string>& components) {
    std::string joined;
    for (const std::string& component : components) {
        if (!joined.empty())
            joined += '/';
        joined += component;
    }
    return joined;
}

bool SameFolder(const Platform_ns::FolderStatus& left, const Platform_ns::FolderStatus& right) {
    return left.inode != 0 && left.device == right.device && left.inode == right.inode;
}

// Tells the sink that a walk runs on this thread, until it ends however it
// ends: workers waiting for its files stop waiting then.
class WalkScope {
public:
    explicit WalkScope(FolderFileSink* sink) : sink_(sink) {
        if (sink_ != nullptr)
            sink_->WalkStarted();
    }
    ~WalkScope() {
        if (sink_ != nullptr)
            sink_->WalkEnded();
    }
    WalkScope(const WalkScope&) = delete;
    WalkScope& operator=(const WalkScope&) = delete;

private:
    FolderFileSink* sink_;
};

Base_ns::UserError_cl MakeError(int code, int line, const String_cl& remark) {
    static const Base_ns::ErrorItem_cl table[] = {
        {1, String_cl(PLOVANE_TR_NOOP("Error", "无法进入基础目录。"))},
        {2, String_cl(PLOVANE_TR_NOOP("Error", "无法打开输出目录。"))},
    };
    return Base_ns::UserError_cl(line, String_cl(u"" __FILE__), String_cl(u"FileTransfer"), code,
                                 table, static_cast<int>(std::size(table)), remark);
}

} // namespace

FileTransfer::FileTransfer(Kind kind, const String_cl& baseFolder, const String_cl& outputFolder,
                           const std::string& journalFolder)
    : kind_(kind), baseFolder_(baseFolder), outputFolder_(outputFolder),
      journalFolder_(journalFolder) {
    outputError_ = output_.Open(Native(outputFolder));
    if (!output_.IsOpen())
        return;
    (void)Platform_ns::FolderWalk::StatusOf(Native(outputFolder), outputStatus_);
    disk_ = Platform_ns::DiskRules::OfFolder(output_.NativeHandle());
    writeRules_.largestFile = disk_.largestFile;
    writeRules_.keepsModes = disk_.keepsModes;
    writeRules_.timePrecision = disk_.timePrecision;
    output_.SetWriteRules(&writeRules_);
}

FileTransfer::~FileTransfer() {
    FinishNewFolders();
}

std::vector<String_cl> FileTransfer::DestinationOf(const Entry& entry) {
    std::vector<String_cl> components;
    for (const std::u16string& name : SplitAtSeparators(entry.displayText.Std(), entry.origin))
        components.emplace_back(name);
    return components;
}

// Converted before it is split: a separator is one byte in either form.
std::vector<std::string> FileTransfer::NativeDestinationOf(const Entry& entry) {
    return SplitAtSeparators(Native(entry.displayText), entry.origin);
}

std::vector<String_cl> FileTransfer::SourcesOf(const Entry& entry) const {
    return SourcesOf(entry, baseFolder_);
}

std::vector<String_cl> FileTransfer::SourcesOf(const Entry& entry, const String_cl& baseFolder) {
    if (entry.origin == Origin::Drop)
        return {entry.fullPath};
    String_cl path = WithSlashes(entry.fullPath);
    bool fromRoot = !path.IsEmpty() && path[0] == u'/';
    if (baseFolder.IsEmpty())
        return fromRoot ? std::vector<String_cl>{path} : std::vector<String_cl>{};
    if (fromRoot)
        return {Under(baseFolder, path), path};
    return {Under(baseFolder, path)};
}

String_cl FileTransfer::FileOf(const Entry& entry, const String_cl& baseFolder) {
    const std::vector<String_cl> sources = SourcesOf(entry, baseFolder);
    for (const String_cl& source : sources) {
        Platform_ns::NameType type{};
        // Only a name that is not there sends a copy on to the next source.
        if (Platform_ns::LookAtPath(Native(source), type) != ENOENT)
            return source;
    }
    return sources.empty() ? String_cl() : sources.front();
}

bool FileTransfer::IsFolderEntry(const Entry& entry, const String_cl& baseFolder) {
    return !FolderSourceOf(SourcesOf(entry, baseFolder)).empty();
}

void FileTransfer::Prepare(const std::vector<Entry>& entries) {
    CheckBaseFolder(entries);
    CheckOutputFolder();
    StartJournal();
    // How finished files are named is settled here, before any worker writes.
    Platform_ns::NamingProbe::Learn(output_.NativeHandle(), writeRules_);
    FindCoveredEntries(entries);
    FindSharedDestinations(entries);
}

void FileTransfer::CheckBaseFolder(const std::vector<Entry>& entries) const {
    if (baseFolder_.IsEmpty())
        return;
    bool loaded = false;
    for (const Entry& entry : entries)
        loaded = loaded || entry.origin == Origin::PathList;
    if (!loaded)
        return;
    FolderHandle base;
    std::string path = Native(baseFolder_);
    if (base.Open(path) != 0 || !base.MayEnter())
        throw MakeError(1, __LINE__, baseFolder_);
}

void FileTransfer::CheckOutputFolder() const {
    // Open, a folder may still refuse to be entered (no search permission);
    // every entry would then fail alike, so the command stops once instead.
    int error = outputError_;
    if (error == 0 && !output_.MayEnter())
        error = EACCES;
    if (error == 0)
        return;
    const std::u16string reason = IO_ns::FailureWords::Of(error, FileSide::Destination);
    throw MakeError(
        2, __LINE__,
        String_cl(FillIn(Tr("FileTransfer", "%1（%2）"), {outputFolder_.Std(), reason})));
}

void FileTransfer::StartJournal() {
    if (journalFolder_.empty())
        return;
    Platform_ns::TemporaryJournal::CleanUp(journalFolder_);
    journal_ = std::make_unique<Platform_ns::TemporaryJournal>(journalFolder_);
    writeRules_.journal = journal_.get();
}

// One run writes each destination once. The listed entries take theirs here,
// in list order, before any entry goes: of two entries for one place the
// second is passed over, and a file or folder that a folder entry's walk
// finds at a listed entry's place later is passed over too, however the
// workers happen to meet them (ClaimFolderFileName, ClaimFolderName). So the
// outcome never rests on timing: the listed entry always wins. The entries a
// listed folder's walk covers take nothing; the walk writes them.
void FileTransfer::FindSharedDestinations(const std::vector<Entry>& entries) {
    std::vector<std::string> keys(entries.size());
    listedDestinations_.reserve(entries.size());
    for (size_t index = 0; index < entries.size(); ++index) {
        std::vector<std::string> components = NativeDestinationOf(entries[index]);
        if (covered_[index] || components.empty() || HasTwoDots(components))
            continue;
        std::string exact = DestinationKey(components, false);
        keys[index] = KeyOf(components);
        auto [first, isNew] = listedDestinations_.try_emplace(keys[index], exact);
        if (!isNew) {
            sharedDestinations_[static_cast<int>(index)] = SecondComerReason(first->second, exact);
            continue;
        }
        for (components.pop_back(); !components.empty(); components.pop_back())
            holdingFolders_.insert(KeyOf(components));
    }
    holdsListed_.assign(entries.size(), false);
    for (size_t index = 0; index < entries.size(); ++index)
        holdsListed_[index] = !keys[index].empty() && holdingFolders_.contains(keys[index]);
}

std::string FileTransfer::KeyOf(const std::vector<std::string>& components) const {
    return DestinationKey(components, disk_.ignoresCase);
}

int FileTransfer::SecondComerReason(const std::string& firstExact, const std::string& exact) {
    return firstExact == exact ? FileSystem::kErrorSameDestination : FileSystem::kErrorCaseTwin;
}

bool FileTransfer::HoldsListedEntries(int index) const {
    return static_cast<size_t>(index) < holdsListed_.size() &&
           holdsListed_[static_cast<size_t>(index)];
}

int FileTransfer::ReasonToPassOver(int index, const std::vector<std::string>& components) const {
    if (auto shared = sharedDestinations_.find(index); shared != sharedDestinations_.end())
        return shared->second;
    return NameReason(components);
}

int FileTransfer::NameReason(const std::vector<std::string>& components) const {
    for (const std::string& name : components) {
        if (!disk_.NameIsText(name))
            return FileSystem::kErrorNameNotUtf8;
        if (!disk_.NameAllowed(name))
            return FileSystem::kErrorNameNotAllowed;
    }
    return 0;
}

// Two walks never meet on a name: a listed folder below another's place is
// passed over by the outer walk (ClaimFolderName). Within one walk a folder's
// names differ, so an exact name met again is the same file claiming again,
// and only two names that the disk takes for one meet here. The walk claims
// each file as it finds it, on its own thread, so the one found first is
// written and its twin passed over, whichever worker gets to them first.
int FileTransfer::ClaimFolderFileName(const std::vector<std::string>& components) {
    std::string exact = DestinationKey(components, false);
    std::string key = KeyOf(components);
    if (auto listed = listedDestinations_.find(key); listed != listedDestinations_.end())
        return SecondComerReason(listed->second, exact);
    // A listed entry goes below it: the place is that entry's folder.
    if (holdingFolders_.contains(key))
        return FileSystem::kErrorSameDestination;
    return ClaimForWalk(std::move(key), exact);
}

// A walk finds a folder's files before its folders, so a file and a folder
// that the disk takes for one name are told apart the same way every time.
int FileTransfer::ClaimFolderName(const std::vector<std::string>& components) {
    std::string exact = DestinationKey(components, false);
    std::string key = KeyOf(components);
    if (auto listed = listedDestinations_.find(key); listed != listedDestinations_.end())
        return SecondComerReason(listed->second, exact);
    return ClaimForWalk(std::move(key), exact);
}

int FileTransfer::ClaimForWalk(std::string key, const std::string& exact) {
    // Where the disk tells case apart no two names of the walks meet (see
    // above): keeping every name would only cost a string per file of a
    // million-file tree.
    if (!disk_.ignoresCase)
        return 0;
    std::lock_guard<std::mutex> lock(folderNamesMutex_);
    auto [first, isNew] = folderNames_.try_emplace(std::move(key), exact);
    return isNew || first->second == exact ? 0 : FileSystem::kErrorCaseTwin;
}

// A listed link is what the user chose: a move takes the link itself, or
// passes it over with the reason, and never reaches into what it leads to.
// A copy copies what it leads to.
std::string FileTransfer::FolderToWalk(const std::vector<String_cl>& sources) const {
    if (kind_ == Kind::Move && FirstSourceIsLink(sources))
        return {};
    return FolderSourceOf(sources);
}

FileOutcome FileTransfer::DiskOwnReason(FileOutcome outcome) const {
    // FAT and exFAT hold no permissions: a name they refuse to make is
    // refused for the name (fusefat makes no name outside ASCII).
    if (outcome.error == EPERM && outcome.side == FileSide::Destination &&
        (disk_.kind == Platform_ns::DiskKind::Fat || disk_.kind == Platform_ns::DiskKind::ExFat))
        outcome.error = FileSystem::kErrorNameNotAllowed;
    return outcome;
}

Platform_ns::CopyOptions
FileTransfer::CopyOptionsAt(const Platform_ns::FolderCursor& cursor) const {
    Platform_ns::CopyOptions options;
    options.likelyFree = cursor.CurrentIsNew();
    options.copiedBytes = copiedBytes_;
    options.onlyChanged = choices_.onlyChanged && kind_ == Kind::Copy;
    options.verify = choices_.verify;
    options.verifiedBytes = verifiedBytes_;
    options.builtAside = cursor.CurrentIsBuiltAside();
    return options;
}

void FileTransfer::CountDone(const FileOutcome& outcome) {
    if (outcome.Failed())
        return;
    if (outcome.upToDate)
        ++upToDate_;
    else
        ++written_;
}

FileOutcome FileTransfer::TransferFrom(const std::vector<String_cl>& sources,
                                       Platform_ns::FolderCursor& cursor,
                                       const std::string& name) const {
    const FolderHandle& folder = cursor.Current();
    const Platform_ns::CopyOptions options = CopyOptionsAt(cursor);
    FileOutcome outcome;
    for (const String_cl& source : sources) {
        const std::string path = Native(source);
        outcome = kind_ == Kind::Copy
                      ? folder.CopyInto(cursor.Sources().Of(path), name, options)
                      : folder.MoveInto(Platform_ns::SourceFile::Path(path), name, options);
        if (outcome.error != ENOENT || outcome.side != FileSide::Source)
            break;
    }
    return outcome;
}

void FileTransfer::TransferEntry(int index, const Entry& entry, Platform_ns::FolderCursor& cursor,
                                 FolderFileSink* sink) {
    if (static_cast<size_t>(index) < covered_.size() && covered_[static_cast<size_t>(index)])
        return;
    std::vector<std::string> components = NativeDestinationOf(entry);
    if (HasTwoDots(components))
        return Fail(index, entry, FailureReason(FailureReason::Kind::TwoDots));
    std::vector<String_cl> sources = SourcesOf(entry);
    if (sources.empty())
        return Fail(index, entry, FailureReason(FailureReason::Kind::NoBaseFolder));
    if (!output_.IsOpen())
        return Fail(index, entry, Reason(outputError_, FileSide::Destination));
    if (components.empty())
        return Fail(index, entry, Reason(EISDIR, FileSide::Destination));
    if (int reason = ReasonToPassOver(index, components))
        return Fail(index, entry, Reason(reason, FileSide::Destination));
    if (HoldsListedEntries(index)) {
        std::string folder = FolderToWalk(sources);
        // Listed entries go below this one's place, so the place is a
        // folder: a file there (or a moved link) is passed over, as a file
        // a walk finds there is.
        if (folder.empty() && AnySourceExists(sources))
            return Fail(index, entry,
                        Reason(FileSystem::kErrorSameDestination, FileSide::Destination));
        // Renamed whole, the folder would take the places of the listed
        // entries below it, or find them taken, as the workers happen to run;
        // walked, each of its files meets their claims instead.
        if (!folder.empty() && kind_ == Kind::Move)
            return TransferFolder(index, entry, folder, components, cursor, sink);
    }
    FileOutcome outcome = EnterAndTransfer(sources, components, cursor);
    if (outcome.error == ENOENT && outcome.side == FileSide::Destination) {
        // A folder the cursor held open was removed meanwhile: walk again.
        cursor.Forget();
        outcome = EnterAndTransfer(sources, components, cursor);
    }
    if (NeedsWalk(outcome)) {
        std::string folder = FolderToWalk(sources);
        if (!folder.empty())
            return TransferFolder(index, entry, folder, components, cursor, sink);
    }
    outcome = DiskOwnReason(outcome);
    CountDone(outcome);
    if (outcome.Failed())
        Fail(index, entry, Reason(outcome.error, outcome.side));
    else if (kind_ == Kind::Copy)
        ++filesArrived_; // a folder is walked and counts its files as it goes
    else
        filesArrived_ += FilesAt(components);
}

std::size_t FileTransfer::FilesAt(const std::vector<std::string>& components) const {
    std::string path = FileSystem::ToNativePath(outputFolder_.Std());
    for (const std::string& component : components)
        path += '/' + component;
    // A folder moved whole in one rename: its files arrived with it.
    const std::int64_t files = Platform_ns::FolderCounter::FilesInFolder(path);
    return files < 0 ? 1 : static_cast<std::size_t>(files);
}

FileOutcome FileTransfer::EnterAndTransfer(const std::vector<String_cl>& sources,
                                           const std::vector<std::string>& components,
                                           Platform_ns::FolderCursor& cursor) const {
    const size_t depth = components.size() - 1;
    if (int error = cursor.Enter(components, depth, true))
        return {error, FileSide::Destination};
    ShareMadeFolder(components, depth, cursor);
    return TransferFrom(sources, cursor, components.back());
}

void FileTransfer::ShareMadeFolder(const std::vector<std::string>& components, size_t depth,
                                   Platform_ns::FolderCursor& cursor) const {
    if (depth == 0)
        return;
    std::string folder = components[0];
    for (size_t level = 1; level < depth; ++level)
        folder.append("/").append(components[level]);
    std::lock_guard<std::mutex> lock(madeFoldersMutex_);
    if (cursor.CurrentIsNew())
        madeFolders_.insert(std::move(folder));
    else if (madeFolders_.count(folder) != 0)
        cursor.MarkCurrentNew();
}

void FileTransfer::Fail(int index, const Entry& entry, const FailureReason& reason) {
    Fail(index, entry.displayText, reason);
}

void FileTransfer::Fail(int index, const String_cl& displayText, const FailureReason& reason) {
    std::lock_guard<std::mutex> lock(failuresMutex_);
    // Failures come nearly in list order, so the place is almost always the end.
    // Those below one folder entry are kept in the order of their names.
    auto place = std::upper_bound(
        failures_.begin(), failures_.end(), index, [&displayText](int at, const Failure& listed) {
            return at < listed.index ||
                   (at == listed.index && displayText.Std() < listed.displayText.Std());
        });
    failures_.insert(place, {displayText, reason, index});
}

int FileTransfer::WorkersWanted() const {
    // A verified copy waits for the disk twice per file, to write it and to
    // read it back; more workers than cores keep the disk busy meanwhile. A
    // disk that wants a number of its own (FAT through FUSE: one) keeps it.
    constexpr int kVerifyingWorkers = 8;
    if (choices_.verify && disk_.writersAtOnce == 0)
        return kVerifyingWorkers;
    return disk_.writersAtOnce;
}

std::int64_t FileTransfer::BytesToCopy(const Entry& entry) const {
    std::vector<String_cl> sources = SourcesOf(entry);
    if (sources.empty())
        return 0;
    return std::max<std::int64_t>(FileSystem::FileSize(sources.front().Std()), 0);
}

FileTransfer::SourceCount FileTransfer::CountOf(int index, const Entry& entry,
                                                const std::atomic<bool>& stop) const {
    if (static_cast<size_t>(index) < covered_.size() && covered_[static_cast<size_t>(index)])
        return {};
    std::string folder = FolderToWalk(SourcesOf(entry));
    if (folder.empty())
        return {1, BytesToCopy(entry)};
    Platform_ns::FolderCount count = Platform_ns::FolderCounter::Of(folder, stop, &outputStatus_);
    return {count.files, count.bytes};
}

void FileTransfer::NoteCancelled(const std::vector<Entry>& entries, std::size_t handled) {
    if (handled >= entries.size())
        return;
    cancelled_ = true;
    for (size_t index = handled; index < entries.size(); ++index)
        Fail(static_cast<int>(index), entries[index],
             FailureReason(FailureReason::Kind::Cancelled));
}

void FileTransfer::NoteCancelled(const FolderFile& file) {
    std::string relative = file.folder->relative;
    relative += relative.empty() ? "" : "/";
    FailBelow(*file.folder->root, relative + file.name,
              FailureReason(FailureReason::Kind::Cancelled));
}

PassedOverList FileTransfer::NotDone() const {
    PassedOverList list;
    for (const Failure& failure : failures_)
        list.Add(failure.displayText, failure.reason.TextFor(failure.displayText));
    return list;
}

std::optional<std::size_t> FileTransfer::UpToDate() const {
    if (!choices_.onlyChanged || kind_ != Kind::Copy)
        return std::nullopt;
    return static_cast<std::size_t>(upToDate_.load());
}

// ------------------------------------------------------------ folder entries

bool FileTransfer::NeedsWalk(const FileOutcome& outcome) const {
    if (kind_ == Kind::Copy)
        return outcome.error == EISDIR && outcome.side == FileSide::Source;
    // A folder that one rename cannot move: another file system, a destination
    // folder that exists (merged into), or the output folder inside it.
    return outcome.error == EXDEV || outcome.error == EEXIST || outcome.error == ENOTEMPTY ||
           outcome.error == EINVAL;
}

void FileTransfer::TransferFolder(int index, const Entry& entry, const std::string& source,
                                  const std::vector<std::string>& components,
                                  Platform_ns::FolderCursor& cursor, FolderFileSink* sink) {
    auto root = std::make_shared<FolderRoot>();
    root->index = index;
    root->displayText = entry.displayText;
    root->separator = entry.origin == Origin::PathList ? u'\\' : u'/';
    FolderEntryWalk walk(*this, root, source, components, cursor, sink);
    int error = 0;
    {
        WalkScope scope(sink);
        error = walk.Run();
    }
    if (error != 0)
        Fail(index, entry, Reason(error, FileSide::Source));
    else if (walk.Stopped())
        Fail(index, entry, FailureReason(FailureReason::Kind::Cancelled));
}

void FileTransfer::TransferFolderFile(const FolderFile& file, Platform_ns::FolderCursor& cursor) {
    const FolderNode& folder = *file.folder;
    std::vector<std::string> components = folder.components;
    components.push_back(file.name);
    // In a folder the walk made, a name is written without a look first, as
    // in one this cursor made.
    if (folder.made && cursor.Enter(folder.components, folder.components.size(), true) == 0)
        cursor.MarkCurrentNew();
    // Names the disk forbids, and two names of the tree that the disk takes
    // for one, are refused as they are for entries.
    FileOutcome outcome{NameReason(components), FileSide::Destination};
    if (!outcome.Failed())
        outcome.error = ClaimFolderFileName(components);
    if (!outcome.Failed())
        outcome = TransferFound(file, components, cursor);
    if (outcome.error == ENOENT && outcome.side == FileSide::Destination) {
        cursor.Forget();
        outcome = TransferFound(file, components, cursor);
    }
    outcome = DiskOwnReason(outcome);
    CountDone(outcome);
    if (outcome.Failed())
        FailBelow(*folder.root,
                  folder.relative.empty() ? file.name : folder.relative + '/' + file.name,
                  Reason(outcome.error, outcome.side));
    else
        ++filesArrived_;
    ReleaseFolder(file.folder, cursor);
}

// A file goes the way a file entry goes, but read from its open folder and
// never through a link put in its place; a link is recreated by a copy and
// moved as a file entry's link is moved.
FileOutcome FileTransfer::TransferFound(const FolderFile& file,
                                        const std::vector<std::string>& components,
                                        Platform_ns::FolderCursor& cursor) const {
    if (int error = cursor.Enter(components, components.size() - 1, true))
        return {error, FileSide::Destination};
    const FolderHandle& folder = cursor.Current();
    const auto source = Platform_ns::SourceFile::In(file.folder->source.Get(), file.name);
    if (kind_ == Kind::Move)
        return folder.MoveInto(source, components.back(), CopyOptionsAt(cursor));
    if (file.link)
        return folder.CopyLinkInto(source, components.back(), CopyOptionsAt(cursor).onlyChanged);
    return folder.CopyInto(source, components.back(), CopyOptionsAt(cursor));
}

String_cl FileTransfer::DisplayBelow(const FolderRoot& root, const std::string& relative) {
    std::u16string text = root.displayText.Std();
    if (relative.empty())
        return root.displayText;
    if (text.empty() || text.back() != root.separator)
        text += root.separator;
    std::u16string below = Platform_ns::Utf8ToUtf16(relative);
    std::replace(below.begin(), below.end(), u'/', root.separator);
    return String_cl(text + below);
}

void FileTransfer::FailBelow(const FolderRoot& root, const std::string& relative,
                             const FailureReason& reason) {
    Fail(root.index, DisplayBelow(root, relative), reason);
}

bool FileTransfer::IsOutputFolder(const Platform_ns::FolderStatus& status) const {
    return SameFolder(outputStatus_, status);
}

void FileTransfer::ReleaseFolder(const std::shared_ptr<FolderNode>& folder,
                                 Platform_ns::FolderCursor& cursor) {
    for (FolderNode* node = folder.get(); node != nullptr && --node->pending == 0;
         node = node->parent.get())
        FinishFolder(*node, cursor);
}

// Whether a folder a copy with only changed files did not make already has
// the times and permission bits it would be given: nothing written into it
// changed them, and setting them again would be three requests for nothing.
bool FileTransfer::FolderUpToDate(const FolderNode& folder,
                                  const Platform_ns::FolderCursor& cursor) const {
    if (!choices_.onlyChanged || kind_ != Kind::Copy || folder.made)
        return false;
    struct stat there {};
    if (fstatat(cursor.Current().NativeHandle(), folder.components.back().c_str(), &there,
                AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISDIR(there.st_mode))
        return false;
    const bool modeKept =
        !disk_.keepsModes || (there.st_mode & 07777) == (folder.status.mode & 07777);
    return modeKept && there.st_mtim.tv_sec == folder.status.modified.tv_sec &&
           there.st_mtim.tv_nsec == folder.status.modified.tv_nsec;
}

// Its times last, as writing into it changed them; a folder the move merged
// into keeps its own.
void FileTransfer::FinishFolder(const FolderNode& folder, Platform_ns::FolderCursor& cursor) {
    const std::vector<std::string>& components = folder.components;
    if ((kind_ == Kind::Copy || folder.made) && !components.empty() &&
        cursor.Enter(components, components.size() - 1, false) == 0 &&
        !FolderUpToDate(folder, cursor)) {
        // A folder directly in the output folder may still be built aside.
        const std::string name =
            components.size() == 1 ? cursor.TopNameOnDisk(components.back()) : components.back();
        (void)cursor.Current().SetFolderStatus(name, folder.status);
    }
    // Fails while anything is left in it, and what is left was reported.
    // Removed by its name in its open parent, never by a path: a folder of
    // any depth goes, and a link put in its place is no folder to remove.
    if (kind_ == Kind::Move)
        (void)Platform_ns::RemoveEmptyFolder(folder.ParentFolder(), folder.name);
}

void FileTransfer::BuildNewFoldersAside() {
    if (kind_ != Kind::Copy || !output_.IsOpen())
        return;
    builtAside_ = std::make_unique<Platform_ns::TemporaryTopFolders>(
        output_, writeRules_, [this](const std::string& name) { return KeyOf({name}); });
}

void FileTransfer::FinishNewFolders() {
    if (builtAside_ == nullptr)
        return;
    // After every entry in the summary, as they were found once all was done.
    constexpr int kAfterEveryEntry = std::numeric_limits<int>::max();
    for (const Platform_ns::TemporaryTopFolders::Failure& failure : builtAside_->Finish()) {
        const FileOutcome outcome = DiskOwnReason({failure.error, FileSide::Destination});
        Fail(kAfterEveryEntry, String_cl(Platform_ns::Utf8ToUtf16(failure.path)),
             Reason(outcome.error, outcome.side));
        // Counted as arrived when it was written; it did not stay.
        if (filesArrived_ > 0)
            --filesArrived_;
        if (written_ > 0)
            --written_;
    }
}

void FileTransfer::FindCoveredEntries(const std::vector<Entry>& entries) {
    covered_.assign(entries.size(), false);
    if (entries.size() < 2)
        return;
    std::unordered_map<std::string, size_t> byDestination;
    for (size_t index = 0; index < entries.size(); ++index) {
        std::vector<std::string> components = NativeDestinationOf(entries[index]);
        byDestination.emplace(Joined(components), index);
    }
    std::unordered_map<size_t, std::string> folders; // entry index -> its folder, or empty
    for (size_t index = 0; index < entries.size(); ++index) {
        std::vector<std::string> components = NativeDestinationOf(entries[index]);
        std::string prefix;
        for (size_t count = 1; count < components.size() && !covered_[index]; ++count) {
            if (count > 1)
                prefix += '/';
            prefix += components[count - 1];
            auto found = byDestination.find(prefix);
            if (found == byDestination.end() || found->second == index)
                continue;
            auto folder = folders.find(found->second);
            if (folder == folders.end())
                folder =
                    folders
                        .emplace(found->second, FolderSourceOf(SourcesOf(entries[found->second])))
                        .first;
            std::vector<String_cl> sources = SourcesOf(entries[index]);
            covered_[index] = !folder->second.empty() && !sources.empty() &&
                              Native(sources.front()).starts_with(folder->second + '/');
        }
    }
}

} // namespace App_ns
