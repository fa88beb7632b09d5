// The screen reader test's stand-in for a long copy:
//   plovane-progress-helper   shows the progress window of a copy of 1000
//       files of 1 MB and moves its counts on every tick, in the language of
//       the locale, until "取消" is pressed; then ends with 0.
// A real copy would have to last long enough for the window to appear, which
// depends on the machine; this one lasts until the reader has heard it.
#include "app/progress/ProgressWindow.h"
#include "app/progress/TransferMeter.h"
#include "app/progress/TransferSeam.h"
#include "platform/qt/Translations.h"
#include "platform/text/Translation.h"
#include "res/Resource.h"

#include <QApplication>
#include <QTimer>

#include <chrono>
#include <cstdint>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    Platform_ns::Translations translations(Platform_ns::Translations::LocaleNameFromEnvironment(),
                                           QString::fromLatin1(Resource_ns::kEnglishTranslation));
    constexpr int kFiles = 1000;
    constexpr std::int64_t kFileBytes = std::int64_t{1024} * 1024;
    App_ns::TransferSeam seam;
    App_ns::TransferMeter meter(seam);
    App_ns::ProgressWindow window(
        nullptr, QString::fromStdU16String(Platform_ns::Tr("ProgressWindow", "复制")));
    // The window stays open while "stopping", as in a copy; the helper ends.
    window.SetCancelHandler([] { QTimer::singleShot(0, [] { QApplication::exit(0); }); });
    window.show();

    int done = 0;
    QTimer tick;
    tick.setInterval(std::chrono::milliseconds(200));
    QObject::connect(&tick, &QTimer::timeout, [&] {
        done = (done + 1) % kFiles;
        meter.Record({done, kFiles, done * kFileBytes, kFiles * kFileBytes, false});
        window.Update(meter, QStringLiteral("/数据/第 %1 个文件.bin").arg(done));
    });
    tick.start();
    return QApplication::exec();
}
