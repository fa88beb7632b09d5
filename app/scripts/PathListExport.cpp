/*
 * Writes lines of text to a file in a newly made private folder and starts a viewer session on it,
 * keeping folder and session together in exports_. Show builds each export in a local and stores
 * it only once the file is closed and the session exists, so an exception on the way leaves
 * exports_ without a half-made entry. RemoveAll, which the destructor also runs, ends the sessions
 * before it drops the folders. RemoveAbandoned needs no object and goes by the same folder prefix
 * that Show uses.
 */
#include "app/scripts/PathListExport.h"

#include "IO/FileStream.h"
#include "IO/IOError.h"
#include "IO/WTextOStream.h"
#include "app/scripts/WrittenFile.h"
#include "platform/files/FileSystem.h"
#include "platform/text/Text.h"
#include "platform/text/Translation.h"

#include <iterator>

namespace App_ns {

namespace {

const char kFolderPrefix[] = "plovane-export";
const char kFileName[] = "/Result.txt";

// No folder of its own could be made in the runtime folder: the error names
// that folder and why.
IO_ns::IOError_cl FolderError(int line, const std::string& runtimeFolder, int error) {
    static const Base_ns::ErrorItem_cl table[] = {
        {101, String_cl(PLOVANE_TR_NOOP("Error", "未能在“%1”中创建文件夹：%2"))}};
    return IO_ns::IOError_cl(line, String_cl(u"" __FILE__), String_cl(u"PathListExport"), 101,
                             table, static_cast<int>(std::size(table)),
                             String_cl(Platform_ns::Utf8ToUtf16(runtimeFolder)), error,
                             Platform_ns::FileSide::Destination);
}

} // namespace

PathListExport::~PathListExport() {
    RemoveAll();
}

void PathListExport::WriteResultFile(const std::string& file, const std::vector<String_cl>& lines) {
    String_cl name(Platform_ns::Utf8ToUtf16(file));
    IO_ns::FileStream_tl<IO_ns::WTextOStream_cl> stream;
    stream.GetContainer().OpenReplace(name);
    WriteAndCloseFile(stream.GetContainer(), name, [&] {
        for (const String_cl& line : lines) {
            stream.Write(line);
            stream.Write(u"\r\n", 3);
        }
    });
}

void PathListExport::Show(const std::vector<String_cl>& lines) {
    // Launchers of earlier exports are reaped here, each time another export is shown.
    ReapLaunchers();
    Export made;
    made.folder = std::make_unique<Platform_ns::PrivateFolder>(kFolderPrefix);
    // An empty path is how a folder that could not be made shows; Error() then holds the reason.
    if (made.folder->Path().empty())
        throw FolderError(__LINE__, Platform_ns::PrivateFolder::RuntimeFolder(),
                          made.folder->Error());
    std::string file = made.folder->Path() + kFileName;
    WriteResultFile(file, lines);
    made.session = std::make_unique<Platform_ns::TextViewerSession>(file);
    exports_.push_back(std::move(made));
}

// An index outside 0 to Count() - 1 raises std::out_of_range from at(); a negative one becomes a
// huge size_t and fails the same way.
std::string PathListExport::FileOf(int index) const {
    return exports_.at(static_cast<size_t>(index)).folder->Path() + kFileName;
}

void PathListExport::ReapLaunchers() {
    for (Export& shown : exports_)
        shown.session->ReapLauncher();
}

void PathListExport::RemoveAll() {
    // Sessions first: a launcher that ended is reaped before its file goes.
    for (Export& shown : exports_)
        shown.session.reset();
    exports_.clear();
}

int PathListExport::RemoveAbandoned() {
    return Platform_ns::PrivateFolder::RemoveAbandoned(kFolderPrefix);
}

} // namespace App_ns
