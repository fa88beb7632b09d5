#include "BenchSession.h"

#include "CTL/FileListBox.h"
#include "app/list/Paths.h"
#include "platform/desktop/MessageBox.h"
#include "platform/desktop/TextViewer.h"
#include "platform/qt/Pickers.h"
#include "platform/text/Text.h"
#include "res/Resource.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <sys/resource.h>

namespace Bench_ns {

namespace {

std::string MakePrivateFolder() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "plovane-bench-session-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot make a temporary folder");
    return pattern;
}

// Settings, state and the export's private files stay inside folder.
void PrepareEnvironment(const std::string& folder) {
    for (const char* name : {"config", "state", "runtime", "module"})
        std::filesystem::create_directories(folder + "/" + name);
    std::filesystem::permissions(folder + "/runtime", std::filesystem::perms::owner_all);
    setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    setenv("XDG_STATE_HOME", (folder + "/state").c_str(), 1);
    setenv("XDG_RUNTIME_DIR", (folder + "/runtime").c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// What a drop from another program carries: the uri-list bytes, converted to
// URLs on each request, as the data of a real drop is. (QMimeData::setData would
// parse them once, ahead of time, which no file manager's drop does.)
class ForeignMimeData : public QMimeData {
public:
    explicit ForeignMimeData(const QByteArray& uriList) : uriList_(uriList) {}

    QStringList formats() const override { return {UriListFormat()}; }
    bool hasFormat(const QString& mimeType) const override { return mimeType == UriListFormat(); }

protected:
    QVariant retrieveData(const QString& mimeType, QMetaType) const override {
        return mimeType == UriListFormat() ? QVariant(uriList_) : QVariant();
    }

private:
    static QString UriListFormat() { return QStringLiteral("text/uri-list"); }

    QByteArray uriList_;
};

// The offscreen platform cannot size a window from its hints and says so each
// time the progress window shows; that note is left out, everything else goes
// to Qt's own handler.
QtMessageHandler qtHandler = nullptr;

void FilterQtMessages(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (!text.contains(QStringLiteral("propagateSizeHints")))
        qtHandler(type, context, text);
}

} // namespace

BenchSession::BenchSession(int& argc, char** argv) : folder_(MakePrivateFolder()) {
    PrepareEnvironment(folder_);
    qtHandler = qInstallMessageHandler(FilterQtMessages);
    application_ = std::make_unique<QApplication>(argc, argv);
    Platform_ns::SetMessageBoxFunction(
        [this](Platform_ns::WindowHandle, const std::u16string& text, const std::u16string&) {
            boxes_.push_back(Platform_ns::Utf16ToUtf8(text));
        });
    Platform_ns::SetReportFunction(
        [this](Platform_ns::WindowHandle, const Platform_ns::Report& report) {
            boxes_.push_back(Platform_ns::Utf16ToUtf8(report.text));
        });
    Platform_ns::Pickers pickers;
    pickers.chooseFolder = [this](const Platform_ns::PickerRequest&) { return NextAnswer(); };
    pickers.chooseFileToOpen = pickers.chooseFolder;
    pickers.chooseFileToSave = pickers.chooseFolder;
    Platform_ns::SetPickers(pickers);
    // No viewer process: the export's own work ends when its file is written.
    Platform_ns::SetTextViewerLauncher([](const std::string&) -> pid_t { return 0; });
    // A module folder without PathInfo.txt, so that the import asks the picker.
    App_ns::SetModuleFolder(Base_ns::String_cl(Platform_ns::Utf8ToUtf16(folder_ + "/module/")));
    dialog_ = std::make_unique<App_ns::CTrevixDlg>(exports_);
    dialog_->Create();
    dialog_->show();
    ProcessEvents();
}

BenchSession::~BenchSession() {
    dialog_.reset();
    ProcessEvents();
    application_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
}

std::u16string BenchSession::NextAnswer() {
    if (answers_.empty())
        return {};
    std::string answer = answers_.front();
    answers_.pop_front();
    return Platform_ns::Utf8ToUtf16(answer);
}

void BenchSession::SetBaseDirectory(const std::string& text) {
    dialog_->SetControlText(Resource_ns::kBaseDirectoryBox, Platform_ns::Utf8ToUtf16(text));
}

bool BenchSession::DragEnter(const QByteArray& uriList) {
    ForeignMimeData data(uriList);
    QPoint at = dialog_->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog_.get(), &enter);
    return enter.isAccepted();
}

bool BenchSession::Drop(const QByteArray& uriList) {
    ForeignMimeData data(uriList);
    QPointF at = dialog_->rect().center();
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog_.get(), &drop);
    return drop.isAccepted();
}

int BenchSession::ListCount() {
    return dialog_->FileList().GetCount();
}

void BenchSession::ProcessEvents() {
    QApplication::processEvents();
}

QByteArray UriListOf(const std::vector<std::string>& paths) {
    QByteArray list;
    for (const std::string& path : paths) {
        list += QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
        list += "\r\n";
    }
    return list;
}

std::vector<std::string> ReadLines(const std::string& file) {
    std::ifstream stream(file);
    if (!stream)
        throw std::runtime_error("cannot read " + file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

namespace {

// A "Name: N kB" line of /proc/self/status, in MB; 0 when it is missing.
double StatusMegabytes(const std::string& name) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(name + ":", 0) == 0)
            return std::stod(line.substr(name.size() + 1)) / 1024.0;
    }
    return 0;
}

} // namespace

double ResidentMegabytes() {
    return StatusMegabytes("VmRSS");
}

bool ResetPeak() {
    // Writing 5 to clear_refs sets the peak (VmHWM) back to the current size.
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.flush();
    return static_cast<bool>(clear);
}

double PeakSinceResetMegabytes() {
    return StatusMegabytes("VmHWM");
}

double PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // ru_maxrss is in KiB
}

} // namespace Bench_ns
