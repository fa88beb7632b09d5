#include "app/FileTransfer.h"

#include "app/EntryLists.h"
#include "platform/FileSystem.h"
#include "platform/Translation.h"

namespace App_ns {

using Platform_ns::FileAttributes;
using Platform_ns::FileSystem;
using Platform_ns::FillIn;
using Platform_ns::Tr;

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

void FileTransfer::TransferEntry(const String_cl& displayText, const String_cl& fullPath) {
    if (HasTwoDotComponent(displayText))
        return;
    String_cl source = SourceOf(fullPath);
    String_cl destination = outputDir_ + displayText;
    bool done = kind_ == Kind::Copy ? FileSystem::CopyFile(source.Std(), destination.Std())
                                    : FileSystem::MoveFile(source.Std(), destination.Std());
    if (!done)
        failures_.push_back({displayText, String_cl(FileSystem::DescribeLastError())});
}

String_cl FileTransfer::FailureSummary() const {
    int count = static_cast<int>(failures_.size());
    String_cl text(FillIn(kind_ == Kind::Copy ? Tr("FileTransfer", "有 %1 个文件未能复制：")
                                              : Tr("FileTransfer", "有 %1 个文件未能移动："),
                          {String_cl(count).Std()}));
    for (int index = 0; index < count && index < kSummaryLimit; ++index) {
        text += u"\r\n";
        text +=
            String_cl(FillIn(Tr("FileTransfer", "%1（%2）"),
                             {failures_[index].displayText.Std(), failures_[index].reason.Std()}));
    }
    if (count > kSummaryLimit) {
        text += u"\r\n";
        text += String_cl(FillIn(Tr("FileTransfer", "……另有 %1 个未列出。"),
                                 {String_cl(count - kSummaryLimit).Std()}));
    }
    return text;
}

} // namespace App_ns
