/*
 * Takes a list of entries and copies or moves each one below the output folder. The constructor
 * opens that folder and learns the rules of its disk; Prepare must come next, because it fills the
 * table of shared destinations that TransferEntry reads without a lock. TransferEntry splits the
 * display text into names, works out the candidate sources, refuses what cannot be written, and
 * hands the rest to a folder cursor. Refusals and system errors alike end in Fail, which is the
 * one step that takes the mutex, and FailureSummary turns the collected failures into text once
 * the work is over.
 */
#include "app/FileTransfer.h"

#include "app/EntryNames.h"
#include "app/PassedOverList.h"
#include "base/ErrorItem.h"
#include "base/UserError.h"
#include "platform/FileSystem.h"
#include "platform/Translation.h"

#include "platform/Text.h"

#include <QString>

#include <algorithm>
#include <cerrno>
#include <iterator>
#include <unordered_map>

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
    // In a dropped entry a backslash is an ordinary character of a name. "a//b\c" gives "a" and
    // "b\c" for a dropped entry, but "a", "b" and "c" for a loaded one.
    bool backslashToo = origin == FileTransfer::Origin::PathList;
    std::vector<Text> names;
    size_t start = 0;
    // Runs one step past the last character so that the end of the text closes the final name; the
    // size test stands first in the condition so that text[at] is not read there.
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

// Joins with exactly one '/' between the parts: "/base" and "//x/y" give "/base/x/y", and so do
// "/base/" and "x/y". Leading separators of relative are dropped, so a path from the root also
// lands below folder.
String_cl Under(const String_cl& folder, const String_cl& relative) {
    int first = 0;
    while (first < relative.GetLength() && relative[first] == u'/')
        ++first;
    String_cl path = folder;
    if (path.IsEmpty() || path[path.GetLength() - 1] != u'/')
        path += u"/";
    return path + relative.Mid(first);
}

String_cl Reason(int error, FileSide side) {
    // A write past what the disk holds: FAT's 4 GiB where it was not known.
    if (error == EFBIG && side == FileSide::Destination)
        error = FileSystem::kErrorTooLargeForDisk;
    return String_cl(FileSystem::DescribeError(error, side));
}

// The destination of components as the disk tells names apart: one text in
// which names that differ only in case are equal where the disk ignores case.
std::string DestinationKey(const std::vector<std::string>& components, bool ignoresCase) {
    std::string key;
    for (const std::string& name : components) {
        key += name;
        // The separator after each name keeps different splits apart: "ab", "c" becomes "ab/c/"
        // while "a", "bc" becomes "a/bc/".
        key.push_back('/');
    }
    if (!ignoresCase)
        return key;
    QString folded = QString::fromStdU16String(Platform_ns::Utf8ToUtf16(key)).toCaseFolded();
    return Platform_ns::Utf16ToUtf8(folded.toStdU16String());
}

// Matches whole names only, so "..a" and "a..b" pass. A name that is just ".." would lead out of
// the folder it is entered from.
bool HasTwoDots(const std::vector<std::string>& components) {
    return std::find(components.begin(), components.end(), "..") != components.end();
}

// The line is a parameter because __LINE__ written in here would name this helper instead of the
// place that throws.
Base_ns::UserError_cl BaseFolderError(int line, const String_cl& baseFolder) {
    static const Base_ns::ErrorItem_cl table[] = {
        {1, String_cl(PLOVANE_TR_NOOP("Error", "无法进入基础目录。"))},
    };
    return Base_ns::UserError_cl(line, String_cl(u"" __FILE__), String_cl(u"FileTransfer"), 1,
                                 table, static_cast<int>(std::size(table)), baseFolder);
}

} // namespace

FileTransfer::FileTransfer(Kind kind, const String_cl& baseFolder, const String_cl& outputFolder,
                           const std::string& journalFolder)
    : kind_(kind), baseFolder_(baseFolder), journalFolder_(journalFolder) {
    // A folder that cannot be opened raises nothing here. The error is kept, and TransferEntry
    // reports it for each entry that reaches its check for an open output folder.
    outputError_ = output_.Open(Native(outputFolder));
    if (!output_.IsOpen())
        return;
    disk_ = Platform_ns::DiskRules::OfFolder(output_.NativeHandle());
    writeRules_.largestFile = disk_.largestFile;
    writeRules_.keepsModes = disk_.keepsModes;
    // The rules go in by address, and StartJournal sets their journal member later. writeRules_
    // and journal_ are declared before output_, so they are destroyed after it; keep that order.
    output_.SetWriteRules(&writeRules_);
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

// With base folder "/base", a loaded "\a\b.txt" gives "/base/a/b.txt" and then "/a/b.txt", while
// "a\b.txt" gives only "/base/a/b.txt". Without a base folder the first gives "/a/b.txt" and the
// second nothing, which TransferEntry reports as a failure.
std::vector<String_cl> FileTransfer::SourcesOf(const Entry& entry) const {
    if (entry.origin == Origin::Drop)
        return {entry.fullPath};
    // Converted before the test for a leading '/', so that a path starting with a backslash also
    // counts as one from the root.
    String_cl path = WithSlashes(entry.fullPath);
    bool fromRoot = !path.IsEmpty() && path[0] == u'/';
    if (baseFolder_.IsEmpty())
        return fromRoot ? std::vector<String_cl>{path} : std::vector<String_cl>{};
    if (fromRoot)
        return {Under(baseFolder_, path), path};
    return {Under(baseFolder_, path)};
}

void FileTransfer::Prepare(const std::vector<Entry>& entries) {
    // Comes first because it may throw: at that point no journal has been started and no shared
    // destination noted.
    CheckBaseFolder(entries);
    StartJournal();
    FindSharedDestinations(entries);
}

void FileTransfer::CheckBaseFolder(const std::vector<Entry>& entries) const {
    if (baseFolder_.IsEmpty())
        return;
    // Dropped entries carry their full path and do without the base folder, so a list made only of
    // them is not refused over a base folder that cannot be entered.
    bool loaded = false;
    for (const Entry& entry : entries)
        loaded = loaded || entry.origin == Origin::PathList;
    if (!loaded)
        return;
    FolderHandle base;
    std::string path = Native(baseFolder_);
    if (base.Open(path) != 0 || !base.MayEnter())
        throw BaseFolderError(__LINE__, baseFolder_);
}

void FileTransfer::StartJournal() {
    if (journalFolder_.empty())
        return;
    // Old journals are cleaned up before this run's own is created in the same folder, so the new
    // one is not among those gone through.
    Platform_ns::TemporaryJournal::CleanUp(journalFolder_);
    journal_ = std::make_unique<Platform_ns::TemporaryJournal>(journalFolder_);
    // A borrowed pointer: journal_ keeps the ownership.
    writeRules_.journal = journal_.get();
}

// Walks the list in order, so the earliest entry keeps a place, even if its own transfer fails
// later. On a disk that ignores case, "A/x", "a/X" and "A/x" again leave the first alone, mark the
// second as a case twin and the third as the same destination. Each is compared with the first
// holder only, so a further "a/X" is a case twin too, although it equals the second.
void FileTransfer::FindSharedDestinations(const std::vector<Entry>& entries) {
    // The exact key of the first entry for each place, so that a second one
    // is told apart as the same text or as a name in another case.
    std::unordered_map<std::string, std::string> firstByKey;
    firstByKey.reserve(entries.size());
    for (size_t index = 0; index < entries.size(); ++index) {
        std::vector<std::string> components = NativeDestinationOf(entries[index]);
        // TransferEntry refuses these for reasons of their own, so they must not claim a place
        // that a later entry could use.
        if (components.empty() || HasTwoDots(components))
            continue;
        std::string exact = DestinationKey(components, false);
        // Where case counts, the key is the exact text, so a repeated key can only mean the same
        // destination.
        std::string key = disk_.ignoresCase ? DestinationKey(components, true) : exact;
        auto [first, isNew] = firstByKey.try_emplace(std::move(key), exact);
        if (!isNew)
            sharedDestinations_[static_cast<int>(index)] = first->second == exact
                                                               ? FileSystem::kErrorSameDestination
                                                               : FileSystem::kErrorCaseTwin;
    }
}

int FileTransfer::ReasonToPassOver(int index, const std::vector<std::string>& components) const {
    if (auto shared = sharedDestinations_.find(index); shared != sharedDestinations_.end())
        return shared->second;
    // Folder names are checked as well as the file's name, since missing folders would have to be
    // made under them.
    for (const std::string& name : components)
        if (!disk_.NameAllowed(name))
            return FileSystem::kErrorNameNotAllowed;
    return 0;
}

// Only a source that does not exist leads on to the next candidate. Success or any other error
// ends the loop, so a file that is present but unreadable is reported as such and not replaced by
// another of the same name. When no candidate exists, the outcome of the last one is returned.
// sources must not be empty, or the untouched outcome would come back.
FileOutcome FileTransfer::TransferFrom(const std::vector<String_cl>& sources,
                                       const Platform_ns::FolderCursor& cursor,
                                       const std::string& name) const {
    const FolderHandle& folder = cursor.Current();
    FileOutcome outcome;
    for (const String_cl& source : sources) {
        outcome = kind_ == Kind::Copy ? folder.CopyInto(Native(source), name, cursor.CurrentIsNew())
                                      : folder.MoveInto(Native(source), name);
        if (outcome.error != ENOENT || outcome.side != FileSide::Source)
            break;
    }
    return outcome;
}

void FileTransfer::TransferEntry(int index, const Entry& entry) {
    // This cursor lives for one entry, so no folder stays open for the next; for a run of entries,
    // pass one cursor to the other overload.
    Platform_ns::FolderCursor cursor = NewCursor();
    TransferEntry(index, entry, cursor);
}

// The checks run from the cheapest to those that need the disk, and the first that applies gives
// the one reason recorded. Success records nothing.
void FileTransfer::TransferEntry(int index, const Entry& entry, Platform_ns::FolderCursor& cursor) {
    std::vector<std::string> components = NativeDestinationOf(entry);
    if (HasTwoDots(components))
        return Fail(index, entry, ReasonTwoDots());
    std::vector<String_cl> sources = SourcesOf(entry);
    // Only a loaded entry that does not start at the root gets here, and only without a base
    // folder; a dropped entry has one source in any case.
    if (sources.empty())
        return Fail(index, entry, String_cl(Tr("FileTransfer", "没有基础目录")));
    if (!output_.IsOpen())
        return Fail(index, entry, Reason(outputError_, FileSide::Destination));
    // The display text was empty or held only separators, so it names the output folder itself.
    // EnterAndTransfer relies on this check: it takes size() - 1 and back() of components.
    if (components.empty())
        return Fail(index, entry, Reason(EISDIR, FileSide::Destination));
    if (int reason = ReasonToPassOver(index, components))
        return Fail(index, entry, Reason(reason, FileSide::Destination));
    FileOutcome outcome = EnterAndTransfer(sources, components, cursor);
    // Retried once, and only for the destination side. ENOENT on the source side means that the
    // candidates have already been tried in turn, so walking again would not help.
    if (outcome.error == ENOENT && outcome.side == FileSide::Destination) {
        // A folder the cursor held open was removed meanwhile: walk again.
        cursor.Forget();
        outcome = EnterAndTransfer(sources, components, cursor);
    }
    // FAT and exFAT hold no permissions: a name they refuse to make is
    // refused for the name (fusefat makes no name outside ASCII).
    if (outcome.error == EPERM && outcome.side == FileSide::Destination &&
        (disk_.kind == Platform_ns::DiskKind::Fat || disk_.kind == Platform_ns::DiskKind::ExFat))
        outcome.error = FileSystem::kErrorNameNotAllowed;
    if (outcome.Failed())
        Fail(index, entry, Reason(outcome.error, outcome.side));
}

FileOutcome FileTransfer::EnterAndTransfer(const std::vector<String_cl>& sources,
                                           const std::vector<std::string>& components,
                                           Platform_ns::FolderCursor& cursor) const {
    // Enters all names but the last, so "a/b/c.txt" enters "a" and "b"; a lone file name enters
    // none and stays in the output folder. An error here is put on the destination side, which is
    // what lets TransferEntry recognise a vanished folder and try again.
    if (int error = cursor.Enter(components, components.size() - 1, true))
        return {error, FileSide::Destination};
    return TransferFrom(sources, cursor, components.back());
}

// Called by several threads at once. Searching from the sorted order keeps the list in entry
// order: with 1, 2 and 4 present, 3 goes in before 4.
void FileTransfer::Fail(int index, const Entry& entry, const String_cl& reason) {
    std::lock_guard<std::mutex> lock(failuresMutex_);
    // Failures come nearly in list order, so the place is almost always the end.
    auto place = std::upper_bound(failures_.begin(), failures_.end(), index,
                                  [](int at, const Failure& listed) { return at < listed.index; });
    failures_.insert(place, {entry.displayText, reason, index});
}

std::int64_t FileTransfer::BytesToCopy(const Entry& entry) const {
    std::vector<String_cl> sources = SourcesOf(entry);
    if (sources.empty())
        return 0;
    return std::max<std::int64_t>(FileSystem::FileSize(sources.front().Std()), 0);
}

void FileTransfer::NoteCancelled(const std::vector<Entry>& entries, std::size_t handled) {
    // A cancel that comes after the last entry changes nothing: cancelled_ stays false and the
    // summary shows no progress.
    if (handled >= entries.size())
        return;
    cancelled_ = true;
    handled_ = handled;
    total_ = entries.size();
    // handled must count an unbroken run from the start of the list, because each entry from there
    // on is recorded as not processed.
    for (size_t index = handled; index < entries.size(); ++index)
        Fail(static_cast<int>(index), entries[index],
             String_cl(Tr("FileTransfer", "已取消，未处理")));
}

String_cl FileTransfer::FailureSummary() const {
    PassedOverList list;
    std::size_t failedBeforeCancel = 0;
    for (const Failure& failure : failures_) {
        list.Add(failure.displayText, failure.reason);
        // Without a cancel handled_ is 0 and nothing is counted here. With 10 entries, 6 handled
        // and 2 of those failed, the progress reads 4 / 10; the 4 entries never started are in the
        // list too but lie past handled_, so they are not subtracted.
        failedBeforeCancel += static_cast<std::size_t>(failure.index) < handled_ ? 1 : 0;
    }
    std::u16string progress;
    // What arrived: the entries handled, less those handled in vain.
    if (cancelled_)
        progress = FillIn(Tr("FileTransfer", "已取消：已完成 %1 / %2"),
                          {String_cl(static_cast<int>(handled_ - failedBeforeCancel)).Std(),
                           String_cl(static_cast<int>(total_)).Std()});
    return list.Summary(kind_ == Kind::Copy ? Tr("FileTransfer", "有 %1 个文件未能复制：")
                                            : Tr("FileTransfer", "有 %1 个文件未能移动："),
                        progress);
}

} // namespace App_ns
