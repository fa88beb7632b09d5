/*
 * Turns the split entry lists into md and copy lines, all md lines first so that each folder
 * exists before a file is copied into it. An entry "a\b.txt" with the target "Out" yields md
 * "Out\a" and copy "a\b.txt" "Out\a\b.txt".
 */
#include "app/BatchFile.h"

#include "IO/ATextOStream.h"
#include "IO/FileStream.h"
#include "app/WrittenFile.h"

namespace App_ns {

namespace {

using BatchStream = IO_ns::FileStream_tl<IO_ns::ATextOStream_cl>;

// Writes a literal up to its terminator; N counts the terminator too.
template <int N> void WriteLiteral(BatchStream& stream, const char16_t (&text)[N]) {
    stream.Write(text, N);
}

void WriteFolderLine(BatchStream& stream, const String_cl& target, const String_cl& folder) {
    WriteLiteral(stream, u"md \"");
    stream.Write(target);
    WriteLiteral(stream, u"\\");
    stream.Write(DoublePercentSigns(folder));
    WriteLiteral(stream, u"\"\r\n");
}

void WriteCopyLine(BatchStream& stream, const String_cl& target, const String_cl& file) {
    String_cl escaped = DoublePercentSigns(file);
    WriteLiteral(stream, u"copy \"");
    stream.Write(escaped);
    WriteLiteral(stream, u"\" \"");
    stream.Write(target);
    WriteLiteral(stream, u"\\");
    stream.Write(escaped);
    WriteLiteral(stream, u"\"\r\n");
}

} // namespace

bool IsSafeBatchArgument(const String_cl& text) {
    // A quote would end the argument early and a line break would end the command. Empty text
    // passes.
    for (char16_t unit : text.View()) {
        if (unit == u'"' || unit < 0x20)
            return false;
    }
    return true;
}

// "50%.txt" becomes "50%%.txt". The text is taken by value, so the caller's string stays
// unchanged.
String_cl DoublePercentSigns(String_cl text) {
    text.Replace(String_cl(u"%"), String_cl(u"%%"));
    return text;
}

// The target is written as given, without the check or the doubling that entries get, so it must
// hold no quotes, control characters or percent signs.
void WriteBatchFile(const String_cl& fileName, const String_cl& target, const EntryLists& lists) {
    BatchStream stream;
    stream.GetContainer().OpenWrite(fileName);
    WriteLiteral(stream, u"md \"");
    stream.Write(target);
    WriteLiteral(stream, u"\"\r\n");
    // SplitEntry lists parents before their subfolders, and the md lines keep that order.
    for (auto id = lists.directories.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        if (IsSafeBatchArgument(id.Value()))
            WriteFolderLine(stream, target, id.Value());
    }
    for (auto id = lists.files.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        if (IsSafeBatchArgument(id.Value()))
            WriteCopyLine(stream, target, id.Value());
    }
    CloseWrittenFile(stream.GetContainer(), fileName);
}

} // namespace App_ns
