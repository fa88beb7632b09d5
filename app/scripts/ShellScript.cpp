#include "app/scripts/ShellScript.h"

#include "IO/ATextOStream.h"
#include "IO/FileStream.h"
#include "app/list/EntryNames.h"
#include "app/scripts/WrittenFile.h"
#include "platform/text/CodePage.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

namespace App_ns {

namespace {

// The stream is used for its bytes only: the script is UTF-8 whatever the
// locale's code page.
using ScriptStream = IO_ns::FileStream_tl<IO_ns::ATextOStream_cl>;

void WriteLine(ScriptStream& stream, const std::string& line) {
    stream.WriteBytes(line.data(), static_cast<int>(line.size()));
}

// The reason a name gets no line, or an empty text when it may have one.
String_cl ReasonToPassOver(const String_cl& name) {
    if (name.IsEmpty())
        return ReasonEmptyName();
    if (HasControlCharacter(name))
        return ReasonControlCharacter();
    if (HasBytesThatAreNotUtf8(name))
        return ReasonNotUtf8();
    return String_cl();
}

} // namespace

std::string ShellQuotedPath(const String_cl& text) {
    std::string bytes = Platform_ns::Utf16ToUtf8(text.View());
    std::string quoted = "'";
    for (size_t at = 0; at < bytes.size(); ++at) {
        const char c = bytes[at];
        const bool beforeQuote = at + 1 == bytes.size() || bytes[at + 1] == '\'';
        if (c == '\'')
            quoted += "'\\''";
        else if (c == '\\' && beforeQuote)
            quoted += "'\\\\'";
        else
            quoted += c;
    }
    return quoted + "'";
}

namespace {

// The first source the script copies, file or folder; empty when it copies
// none.
String_cl FirstSource(const EntryLists& lists) {
    for (const StringList* list : {&lists.files, &lists.folders})
        for (auto id = list->Begin(); !id.IsEmpty(); id.Next()) {
            id.Check();
            if (ReasonToPassOver(id.Value()).IsEmpty())
                return id.Value();
        }
    return String_cl();
}

// Run in another folder, the script would find none of its sources, yet make
// an empty output folder first: it stops before, and says where to run it.
void WriteFolderCheck(ScriptStream& stream, const EntryLists& lists, const String_cl& baseFolder) {
    const String_cl first = FirstSource(lists);
    if (first.IsEmpty())
        return;
    const std::string source = ShellQuotedPath(first);
    const String_cl message(Platform_ns::FillIn(
        Platform_ns::Tr("ShellScript", "请在基础目录中运行此脚本：%1"), {baseFolder.View()}));
    WriteLine(stream, "if [ ! -e " + source + " ] && [ ! -L " + source + " ]; then\n");
    WriteLine(stream, "    printf '%s\\n' " + ShellQuotedPath(message) + " >&2\n");
    WriteLine(stream, "    exit 1\nfi\n");
}

// The script's lines: the check of the folder it runs in, the output folder,
// the folders, the files, then the folders copied whole.
void WriteScriptLines(ScriptStream& stream, const String_cl& target, const EntryLists& lists,
                      const String_cl& baseFolder, PassedOverList& passedOver) {
    // Every path is literal on purpose: the checker's hint that "$" and "`"
    // do not expand between single quotes is turned off for the whole script.
    WriteLine(stream, "#!/bin/sh\n# shellcheck disable=SC2016\nset -eu\n");
    WriteFolderCheck(stream, lists, baseFolder);
    String_cl targetFolder = target + u"/";
    WriteLine(stream, "mkdir -p -- " + ShellQuotedPath(target) + "\n");
    for (auto id = lists.directories.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        // A folder left out leaves out every file below it, and those are told.
        if (ReasonToPassOver(id.Value()).IsEmpty())
            WriteLine(stream, "mkdir -p -- " + ShellQuotedPath(targetFolder + id.Value()) + "\n");
    }
    for (auto id = lists.files.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        String_cl reason = ReasonToPassOver(id.Value());
        if (!reason.IsEmpty()) {
            passedOver.Add(id.Value(), reason);
            continue;
        }
        WriteLine(stream, "cp -p -- " + ShellQuotedPath(id.Value()) + " " +
                              ShellQuotedPath(targetFolder + id.Value()) + "\n");
    }
    // A folder is copied whole, as it is when the script runs, into its
    // parent, which the lines above made.
    for (auto id = lists.folders.Begin(); !id.IsEmpty(); id.Next()) {
        id.Check();
        String_cl reason = ReasonToPassOver(id.Value());
        if (!reason.IsEmpty()) {
            passedOver.Add(id.Value(), reason);
            continue;
        }
        String_cl parent =
            targetFolder +
            String_cl(std::u16string(ParentOf(id.Value().View(), lists.Separator())));
        if (parent.View().back() != u'/')
            parent += u"/";
        WriteLine(stream, "cp -pR -- " + ShellQuotedPath(id.Value()) + " " +
                              ShellQuotedPath(parent) + "\n");
    }
}

} // namespace

void WriteShellScript(const String_cl& fileName, const String_cl& target, const EntryLists& lists,
                      const String_cl& baseFolder, PassedOverList& passedOver) {
    ScriptStream stream(Platform_ns::CodePage::Active());
    stream.GetContainer().OpenReplace(fileName, true);
    WriteAndCloseFile(stream.GetContainer(), fileName,
                      [&] { WriteScriptLines(stream, target, lists, baseFolder, passedOver); });
}

} // namespace App_ns
