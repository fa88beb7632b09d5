#include "app/FileTransfer.h"

#include "app/EntryLists.h"
#include "platform/FileSystem.h"

#include <algorithm>

namespace App_ns {

using Platform_ns::FileAttributes;
using Platform_ns::FileSystem;

String_cl FileTransfer::SourceOf(const String_cl& fullPath) {
    if (fullPath.IsEmpty())
        return fullPath;
    // A leading backslash marks a path relative to the base folder, as loaded
    // path lists write it. A leading slash is an absolute path here; only when no
    // such file exists is it taken as relative to the base folder too.
    if (fullPath[0] == u'\\')
        return fullPath.Mid(1);
    if (fullPath[0] == u'/' && FileSystem::GetAttributes(fullPath.Std()) == FileAttributes::Missing)
        return fullPath.Mid(1);
    return fullPath;
}

void FileTransfer::TransferEntry(int index, const String_cl& displayText,
                                 const String_cl& fullPath) {
    if (HasTwoDotComponent(displayText))
        return;
    String_cl source = SourceOf(fullPath);
    String_cl destination = outputDir_ + displayText;
    bool done = kind_ == Kind::Copy ? FileSystem::CopyFile(source.Std(), destination.Std())
                                    : FileSystem::MoveFile(source.Std(), destination.Std());
    if (!done)
        RecordFailure({displayText, String_cl(FileSystem::DescribeLastError()), index});
}

void FileTransfer::RecordFailure(Failure failure) {
    std::lock_guard<std::mutex> lock(failuresMutex_);
    // Failures come nearly in list order, so the place is almost always the end.
    auto place =
        std::upper_bound(failures_.begin(), failures_.end(), failure.index,
                         [](int index, const Failure& listed) { return index < listed.index; });
    failures_.insert(place, std::move(failure));
}

std::int64_t FileTransfer::BytesToCopy(const String_cl& fullPath) const {
    return std::max<std::int64_t>(FileSystem::FileSize(SourceOf(fullPath).Std()), 0);
}

String_cl FileTransfer::FailureSummary() const {
    int count = static_cast<int>(failures_.size());
    String_cl text(u"有 ");
    text += count;
    text += kind_ == Kind::Copy ? String_cl(u" 个文件未能复制：") : String_cl(u" 个文件未能移动：");
    for (int index = 0; index < count && index < kSummaryLimit; ++index) {
        text += u"\r\n";
        text += failures_[index].displayText;
        text += u"（";
        text += failures_[index].reason;
        text += u"）";
    }
    if (count > kSummaryLimit) {
        text += u"\r\n……另有 ";
        text += count - kSummaryLimit;
        text += u" 个未列出。";
    }
    return text;
}

} // namespace App_ns
