// Plovane starts here: `plovane [FILE...]` lists the files in the one window
// the user has, starting it when there is none.
#include "ProductInfo.h"
#include "app/CTrevixApp.h"
#include "platform/FileSystem.h"
#include "platform/TerminationRequest.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/qt/SingleInstance.h"
#include "platform/qt/Translations.h"
#include "res/AppIcon.h"
#include "res/Resource.h"

#include <QApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread inherits the handling.
    Platform_ns::TerminationRequest::Install();
    QApplication application(argc, argv);
    QApplication::setApplicationName(Platform_ns::ToQString(Product_ns::kProductName));
    QApplication::setDesktopFileName(Platform_ns::ToQString(Product_ns::kDesktopId));
    QApplication::setWindowIcon(Resource_ns::AppIcon());
    Platform_ns::Translations translations(Platform_ns::Translations::LocaleNameFromEnvironment(),
                                           QString::fromLatin1(Resource_ns::kEnglishTranslation));
    Platform_ns::InstallQtMessageBox();
    // QApplication has taken its own options out of argv; the rest are files,
    // with their bytes as the system gave them.
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    App_ns::CTrevixApp app(
        App_ns::CTrevixApp::FilesFromArguments(
            arguments, App_ns::String_cl(Platform_ns::FileSystem::GetCurrentDirectory())),
        Platform_ns::SingleInstance::DefaultSocketPath());
    // As in the frameworks the application object follows: false means that
    // InitInstance did all the work (it ran the dialog or handed the files to
    // the running one) and the program ends without an event loop of its own.
    if (!app.InitInstance())
        return 0;
    return QApplication::exec();
}
