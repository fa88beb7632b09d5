// Plovane starts here: `plovane [FILE...]` lists the files in the one window
// the user has, starting it when there is none.
#include "app/CTrevixApp.h"
#include "platform/FileSystem.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/SingleInstance.h"
#include "res/AppIcon.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plovane"));
    QApplication::setDesktopFileName(QStringLiteral("org.plovane.Plovane"));
    QApplication::setWindowIcon(Resource_ns::AppIcon());
    Platform_ns::InstallQtMessageBox();
    // QApplication has taken its own options out of argv; the rest are files,
    // with their bytes as the system gave them.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    App_ns::CTrevixApp app(
        App_ns::CTrevixApp::FilesFromArguments(
            arguments, App_ns::String_cl(Platform_ns::FileSystem::GetCurrentDirectory())),
        Platform_ns::SingleInstance::DefaultSocketPath());
    // Always false: the program ends when the dialog does.
    (void)app.InitInstance();
    return 0;
}
