/*
 * Runs the real main dialog with its surroundings replaced: settings and state go to a temporary
 * folder, and the pickers take their replies from a queue the test fills. SetUp makes the
 * replacements, OpenDialog builds the dialog after that, and TearDown closes it before the old
 * pickers return. The four pickers share NextAnswer, which records the request and takes the front
 * answer whatever kind was asked. Clicks and drops reach the dialog through Qt, so its own
 * handlers run before the helper returns.
 */
#include "DialogFixture.h"

#include "CTL/FileListBox.h"
#include "platform/text/Text.h"
#include "res/Resource.h"

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

namespace AppTest {

std::u16string U16(const std::string& utf8) {
    return Platform_ns::Utf8ToUtf16(utf8);
}
std::string U8(const std::u16string& text) {
    return Platform_ns::Utf16ToUtf8(text);
}

// The dialog is not built here, so that a derived fixture can prepare more before it calls
// OpenDialog.
void DialogFixture::SetUp() {
    previousDirectory_ = std::filesystem::current_path().string();
    config = std::make_unique<TestSupport::TempFolder>();
    setenv("XDG_CONFIG_HOME", config->Path().c_str(), 1);
    // The kept list of each test's windows stays in the test's own folder.
    setenv("XDG_STATE_HOME", (config->Path() / "state").c_str(), 1);
    Platform_ns::Pickers pickers;
    pickers.chooseFolder = [this](const Platform_ns::PickerRequest& r) {
        return NextAnswer("folder", r);
    };
    pickers.chooseFileToOpen = [this](const Platform_ns::PickerRequest& r) {
        return NextAnswer("open", r);
    };
    pickers.chooseFileToSave = [this](const Platform_ns::PickerRequest& r) {
        return NextAnswer("save", r);
    };
    pickers.chooseFilesToOpen = [this](const Platform_ns::PickerRequest& r) {
        // One answer holds the chosen files one a line.
        std::vector<std::u16string> files;
        std::u16string answer = NextAnswer("files", r);
        // The search result is capped at the text's length, so the last line needs no line break.
        // For "A\nB" the pieces are 0 to 1 and 2 to 3, and then start is 4 and the loop ends. An
        // empty answer gives no files.
        for (std::size_t start = 0; start < answer.size();) {
            std::size_t end = std::min(answer.find(u'\n', start), answer.size());
            files.push_back(answer.substr(start, end - start));
            start = end + 1;
        }
        return files;
    };
    previousPickers_ = Platform_ns::SetPickers(pickers);
}

void DialogFixture::TearDown() {
    // The dialog goes first, while the test's pickers are still set. The current folder is put
    // back before the members are destroyed, so the process does not stand in the work folder when
    // that is removed.
    CloseDialog();
    Platform_ns::SetPickers(previousPickers_);
    std::filesystem::current_path(previousDirectory_);
}

void DialogFixture::OpenDialog() {
    dialog = std::make_unique<App_ns::CTrevixDlg>(exports);
    dialog->Create();
}

void DialogFixture::CloseDialog() {
    dialog.reset();
    // Runs the events still queued after the dialog is gone, so that they do not reach the next
    // test.
    ProcessEvents();
}

std::u16string DialogFixture::NextAnswer(const std::string& kind,
                                         const Platform_ns::PickerRequest& request) {
    // The request is recorded before the queue is looked at, so a cancelled picker shows up in
    // asked too.
    asked.push_back({kind, request});
    if (answers_.empty())
        return {};
    std::string answer = answers_.front();
    answers_.pop_front();
    return U16(answer);
}

bool DialogFixture::Drop(const std::vector<std::string>& paths) {
    // The URI list a file manager sends: each path's bytes percent-encoded, so
    // that a name that is not UTF-8 arrives as the file system has it.
    QByteArray list;
    for (const std::string& path : paths) {
        list += "file://";
        list += QByteArray::fromStdString(path).toPercentEncoding("/");
        list += "\r\n";
    }
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    QPoint at = dialog->rect().center();
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &enter);
    // As in a real drag, no drop follows an enter event that was not accepted.
    if (!enter.isAccepted())
        return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(dialog.get(), &drop);
    return true;
}

void DialogFixture::Click(int id) {
    // The cast gives null for a missing control and for one that is not a push button. The
    // assertion leaves only this helper, and the test goes on. A disabled button ignores click().
    auto* button = qobject_cast<QPushButton*>(dialog->GetControl(id));
    ASSERT_NE(button, nullptr) << "no push button " << id;
    button->click();
}

void DialogFixture::SetBaseDirectory(const std::string& text) {
    dialog->SetControlText(Resource_ns::kBaseDirectoryBox, U16(text));
}

std::vector<std::u16string> DialogFixture::DisplayTexts() {
    std::vector<std::u16string> texts;
    auto& list = dialog->FileList();
    for (int index = 0; index < list.GetCount(); ++index)
        texts.push_back(Base_ns::String_cl(list.GetText(index)).Std());
    return texts;
}

std::vector<std::u16string> DialogFixture::FullPaths() {
    std::vector<std::u16string> paths;
    auto& list = dialog->FileList();
    for (int index = 0; index < list.GetCount(); ++index)
        paths.push_back(list.GetFullPath(index).Std());
    return paths;
}

bool DialogFixture::Enabled(int id) {
    return dialog->IsControlEnabled(id);
}

void DialogFixture::ProcessEvents() {
    QApplication::processEvents();
}

void DialogFixture::WaitForStates() {
    // Events have to be processed while waiting, since the checking thread reports through the
    // event loop. After 30000 ms the wait ends without a failure of its own, and the test's next
    // checks decide.
    QDeadlineTimer guard(30000); // a hang guard
    while (dialog->FileList().Checking() && !guard.hasExpired()) {
        ProcessEvents();
        QThread::msleep(5);
    }
    // The thread may finish between the last round and the loop's test, so its report is fetched
    // once more.
    ProcessEvents();
}

QAction* DialogFixture::MenuItem(const std::u16string& caption) {
    for (QAction* action : dialog->ListMenu()->actions()) {
        // The whole caption has to match, including any shortcut marks in it.
        if (action->text() == QString::fromStdU16String(caption))
            return action;
    }
    ADD_FAILURE() << "no menu item " << U8(caption);
    return nullptr;
}

void DialogFixture::Trigger(const std::u16string& caption) {
    // A missing item has already been reported by MenuItem, so nothing more is done about it here.
    if (QAction* action = MenuItem(caption))
        action->trigger();
    ProcessEvents();
}

} // namespace AppTest
