#include "app/scripts/BatchFile.h"

#include "IO/ATextOStream.h"
#include "IO/FileStream.h"
#include "app/list/EntryNames.h"
#include "app/scripts/WrittenFile.h"
#include "platform/text/CodePage.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace App_ns {

namespace {

using BatchStream = IO_ns::FileStream_tl<IO_ns::ATextOStream_cl>;

// A line break would end the argument early; the other units below U+0020 are
// refused with it.
bool HasBatchControlCharacter(const String_cl& text) {
    for (char16_t unit : text.View()) {
        if (unit < 0x20)
            return true;
    }
    return false;
}

// True when a name holds a unit that some check below refuses: a double quote,
// a control character or a surrogate. One pass over each name, which almost
// every name passes, spares the checks of the reasons.
bool MayBeRefused(std::u16string_view name) {
    return std::any_of(name.begin(), name.end(), [](char16_t unit) {
        return unit == u'"' || unit < 0x20 || (unit >= 0xD800 && unit <= 0xDFFF);
    });
}

// Builds each line in one text whose room is kept from line to line, encodes it
// in one call and writes its bytes.
class BatchLines {
public:
    BatchLines(BatchStream& stream, const String_cl& target, PassedOverList& passedOver)
        : stream_(stream), target_(target.View()), passedOver_(passedOver) {}

    void TargetFolder() {
        line_ = u"md \"";
        line_ += target_;
        line_ += u"\"\r\n";
        Emit(nullptr);
    }

    void Folder(const String_cl& folder) {
        if (!IsWritable(folder, nullptr))
            return;
        line_ = u"md \"";
        AppendTarget(folder);
        line_ += u"\"\r\n";
        // A folder left out leaves out every file below it, and those are told.
        Emit(nullptr);
    }

    void File(const String_cl& file) { SourceToTarget(u"copy \"", file, u"\"\r\n"); }

    // A folder and its whole tree, empty folders and hidden files too, with
    // no question asked.
    void FolderTree(const String_cl& folder) {
        SourceToTarget(u"xcopy \"", folder, u"\\\" /E /I /H /K /Y\r\n");
    }

private:
    // command, the quoted name, the quoted name below the target, then ending:
    // the line of a file or of a folder's whole tree.
    void SourceToTarget(const char16_t* command, const String_cl& name, const char16_t* ending) {
        if (!IsWritable(name, &name))
            return;
        line_ = command;
        AppendEscaped(name);
        line_ += u"\" \"";
        AppendTarget(name);
        line_ += ending;
        Emit(&name);
    }

    // Names that no quoting makes safe; reported under reported's name.
    bool IsWritable(const String_cl& name, const String_cl* reported) {
        if (!MayBeRefused(name.View()))
            return true;
        String_cl reason;
        if (name.View().find(u'"') != std::u16string_view::npos)
            reason = ReasonDoubleQuote();
        else if (HasBatchControlCharacter(name))
            reason = ReasonControlCharacter();
        else if (HasBytesThatAreNotUtf8(name))
            reason = ReasonNotUtf8();
        if (reason.IsEmpty())
            return true;
        if (reported != nullptr)
            passedOver_.Add(*reported, reason);
        return false;
    }

    // The name with each percent sign doubled, appended a run at a time.
    void AppendEscaped(const String_cl& name) {
        std::u16string_view rest = name.View();
        for (size_t percent = rest.find(u'%'); percent != std::u16string_view::npos;
             percent = rest.find(u'%')) {
            line_ += rest.substr(0, percent + 1);
            line_ += u'%';
            rest.remove_prefix(percent + 1);
        }
        line_ += rest;
    }

    void AppendTarget(const String_cl& name) {
        line_ += target_;
        line_ += u'\\';
        AppendEscaped(name);
    }

    // The line in the code page, or, when the code page lacks a character of
    // it, no line and the file reported.
    void Emit(const String_cl* reported) {
        int codePage = stream_.CodePageNumber();
        if (!Platform_ns::CodePage::FromUtf16Exactly(codePage, line_, bytes_)) {
            if (reported != nullptr)
                passedOver_.Add(*reported, ReasonCodePage(codePage));
            return;
        }
        stream_.WriteBytes(bytes_.data(), static_cast<int>(bytes_.size()));
    }

    BatchStream& stream_;
    std::u16string_view target_;
    PassedOverList& passedOver_;
    std::u16string line_;
    std::string bytes_;
};

} // namespace

void WriteBatchFile(const String_cl& fileName, const String_cl& target, const EntryLists& lists,
                    PassedOverList& passedOver) {
    // The locale's code page, read once for the whole file.
    BatchStream stream(Platform_ns::CodePage::Active());
    stream.GetContainer().OpenReplace(fileName);
    BatchLines lines(stream, target, passedOver);
    WriteAndCloseFile(stream.GetContainer(), fileName, [&] {
        lines.TargetFolder();
        for (auto id = lists.directories.Begin(); !id.IsEmpty(); id.Next()) {
            id.Check();
            lines.Folder(id.Value());
        }
        for (auto id = lists.files.Begin(); !id.IsEmpty(); id.Next()) {
            id.Check();
            lines.File(id.Value());
        }
        for (auto id = lists.folders.Begin(); !id.IsEmpty(); id.Next()) {
            id.Check();
            lines.FolderTree(id.Value());
        }
    });
}

} // namespace App_ns
