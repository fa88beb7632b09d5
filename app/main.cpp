// Plovane starts here: the application object runs the main dialog.
#include "app/CTrevixApp.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/Translations.h"
#include "res/AppIcon.h"
#include "res/Resource.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Plovane"));
    QApplication::setDesktopFileName(QStringLiteral("org.plovane.Plovane"));
    QApplication::setWindowIcon(Resource_ns::AppIcon());
    Platform_ns::Translations translations(Platform_ns::Translations::LocaleNameFromEnvironment(),
                                           QString::fromLatin1(Resource_ns::kEnglishTranslation));
    Platform_ns::InstallQtMessageBox();
    App_ns::CTrevixApp app;
    app.InitInstance();
    return 0;
}
