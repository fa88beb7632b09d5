// Plovane starts here: the application object runs the main dialog.
#include "ProductInfo.h"
#include "app/CTrevixApp.h"
#include "platform/qt/QtMessageBox.h"
#include "platform/qt/QtText.h"
#include "platform/qt/Translations.h"
#include "res/AppIcon.h"
#include "res/Resource.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(Platform_ns::ToQString(Product_ns::kProductName));
    QApplication::setDesktopFileName(Platform_ns::ToQString(Product_ns::kDesktopId));
    QApplication::setWindowIcon(Resource_ns::AppIcon());
    Platform_ns::Translations translations(Platform_ns::Translations::LocaleNameFromEnvironment(),
                                           QString::fromLatin1(Resource_ns::kEnglishTranslation));
    Platform_ns::InstallQtMessageBox();
    App_ns::CTrevixApp app;
    // As in the frameworks the application object follows: false means that
    // InitInstance did all the work (it ran the dialog) and the program ends
    // without entering an event loop of its own.
    if (!app.InitInstance())
        return 0;
    return QApplication::exec();
}
