// Plovane starts here: `plovane [OPTION]... [FILE]...` lists the files in the
// one window of the desktop session, starting it when there is none.
#include "ProductInfo.h"
#include "app/window/CTrevixApp.h"
#include "app/window/CommandLine.h"
#include "platform/desktop/TerminationRequest.h"
#include "platform/files/FileSystem.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/qt/SingleInstance.h"
#include "platform/qt/Translations.h"
#include "res/AppIcon.h"
#include "res/Resource.h"

#include <QApplication>
#include <QCoreApplication>

#include <string>
#include <vector>

int main(int argc, char** argv) {
    // Before any thread starts, so that every thread inherits the handling.
    Platform_ns::TerminationRequest::Install();
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    App_ns::CommandLine commandLine;
    {
        // Without a display: --help, --version and a mistake are answered
        // here, in the user's language, and end the program.
        int count = 1;
        char* programOnly[] = {argv[0], nullptr};
        QCoreApplication core(count, programOnly);
        Platform_ns::Translations translations(
            Platform_ns::Translations::LocaleNameFromEnvironment(),
            QString::fromLatin1(Resource_ns::kEnglishTranslation));
        commandLine = App_ns::CommandLine::Parse(arguments);
        if (commandLine.What() != App_ns::CommandLine::Action::Run)
            return commandLine.Answer();
    }
    // The window framework gets its own options and no file: a file named
    // like one of them after "--" stays a file.
    std::vector<std::string> frameworkArguments{argv[0]};
    frameworkArguments.insert(frameworkArguments.end(), commandLine.QtOptions().begin(),
                              commandLine.QtOptions().end());
    std::vector<char*> frameworkArgv;
    frameworkArgv.reserve(frameworkArguments.size() + 1);
    for (std::string& argument : frameworkArguments)
        frameworkArgv.push_back(argument.data());
    frameworkArgv.push_back(nullptr);
    int frameworkArgc = static_cast<int>(frameworkArguments.size());
    QApplication application(frameworkArgc, frameworkArgv.data());
    QApplication::setApplicationName(Platform_ns::ToQString(Product_ns::kProductName));
    QApplication::setDesktopFileName(Platform_ns::ToQString(Product_ns::kDesktopId));
    QApplication::setWindowIcon(Resource_ns::AppIcon());
    Platform_ns::Translations translations(Platform_ns::Translations::LocaleNameFromEnvironment(),
                                           QString::fromLatin1(Resource_ns::kEnglishTranslation));
    Platform_ns::InstallQtMessageBox();
    App_ns::CTrevixApp app(
        App_ns::CTrevixApp::FilesFromArguments(
            commandLine.Files(), App_ns::String_cl(Platform_ns::FileSystem::GetCurrentDirectory())),
        Platform_ns::SingleInstance::DefaultSocketPath());
    if (commandLine.GitChanges()) {
        const App_ns::String_cl here(Platform_ns::FileSystem::GetCurrentDirectory());
        const std::vector<App_ns::String_cl> folder = App_ns::CTrevixApp::FilesFromArguments(
            {commandLine.GitFolder().empty() ? std::string(".") : commandLine.GitFolder()}, here);
        app.GatherGitChangesAtStart(folder.front(), commandLine.GitReference());
    }
    // As in the frameworks the application object follows: false means that
    // InitInstance did all the work (it ran the dialog or handed the files to
    // the running one) and the program ends without an event loop of its own.
    if (!app.InitInstance())
        return 0;
    return QApplication::exec();
}
