#include "app/window/CTrevixApp.h"

#include "app/window/CTrevixDlg.h"
#include "platform/qt/SingleInstance.h"
#include "platform/text/Text.h"

#include <QTimer>

namespace App_ns {

namespace {

// folder + "/" + relative, without "." steps or empty steps in relative.
std::u16string JoinedPath(std::u16string folder, const std::u16string& relative) {
    std::size_t start = 0;
    while (start <= relative.size()) {
        std::size_t end = relative.find(u'/', start);
        if (end == std::u16string::npos)
            end = relative.size();
        std::u16string_view step(relative.data() + start, end - start);
        if (!step.empty() && step != u".") {
            if (folder.empty() || folder.back() != u'/')
                folder += u'/';
            folder += step;
        }
        start = end + 1;
    }
    return folder;
}

} // namespace

CTrevixApp::CTrevixApp(std::vector<String_cl> files, std::string socketPath)
    : files_(std::move(files)),
      instance_(std::make_unique<Platform_ns::SingleInstance>(std::move(socketPath))) {}

CTrevixApp::~CTrevixApp() = default;

bool CTrevixApp::InitInstance() {
    // Handing over or listening is done in turn with other starts of the
    // session; without a turn (another start hangs) this one goes on alone.
    (void)instance_->Claim();
    // The running window would not gather what this start asks for.
    if (!gitChanges_ && HandOverToRunningWindow())
        return false;
    PathListExport::RemoveAbandoned();
    {
        CTrevixDlg dialog(exports_);
        dialog.Create();
        ServeLaterStarts(dialog);
        instance_->Release();
        dialog.AddStartFiles(files_);
        if (gitChanges_)
            // Once the window runs its loop, so that it shows while the work does.
            QTimer::singleShot(0, &dialog, [this, &dialog] {
                dialog.AddGitChanges(gitFolder_, !gitReference_.empty(), gitReference_);
            });
        dialog.DoModal();
        // No later start may reach the dialog once it is gone.
        instance_.reset();
    }
    exports_.RemoveAll();
    return false;
}

void CTrevixApp::GatherGitChangesAtStart(String_cl folder, std::string reference) {
    gitChanges_ = true;
    gitFolder_ = std::move(folder);
    gitReference_ = std::move(reference);
}

bool CTrevixApp::HandOverToRunningWindow() {
    std::vector<std::u16string> paths;
    for (const String_cl& file : files_)
        paths.push_back(file.Std());
    return instance_->HandOver(paths);
}

void CTrevixApp::ServeLaterStarts(CTrevixDlg& dialog) {
    // Without a socket of its own the window still works; only later starts
    // open windows of their own.
    (void)instance_->Listen([&dialog](std::vector<std::u16string> paths) {
        std::vector<String_cl> files;
        files.reserve(paths.size());
        for (std::u16string& path : paths)
            files.emplace_back(std::move(path));
        dialog.AddStartFiles(files);
        dialog.BringToFront();
    });
}

std::vector<String_cl> CTrevixApp::FilesFromArguments(const std::vector<std::string>& arguments,
                                                      const String_cl& currentFolder) {
    std::vector<String_cl> files;
    for (const std::string& argument : arguments) {
        if (argument.empty())
            continue;
        std::u16string path = Platform_ns::Utf8ToUtf16(argument);
        const std::u16string& folder = path[0] == u'/' ? std::u16string(u"/") : currentFolder.Std();
        files.emplace_back(std::u16string_view(JoinedPath(folder, path)));
    }
    return files;
}

} // namespace App_ns
