// Writes the manual page plovane(1), in English, from the texts of the
// program's own --help: `plovane-manual-page DATE FILE`.
#include "app/window/CommandLine.h"
#include "platform/qt/Translations.h"
#include "res/Resource.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: plovane-manual-page DATE FILE\n");
        return 2;
    }
    int count = 1;
    QCoreApplication application(count, argv);
    Platform_ns::Translations translations("en_US.UTF-8",
                                           QString::fromLatin1(Resource_ns::kEnglishTranslation));
    std::ofstream page(argv[2], std::ios::binary);
    page << App_ns::CommandLine::ManualPage(argv[1]);
    page.close();
    return page ? 0 : 1;
}
