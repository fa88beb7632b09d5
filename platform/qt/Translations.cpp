/*
 * Loads Qt's own texts and the program's English texts according to a locale name, then routes the
 * program's text look-ups through QCoreApplication. The previous look-up functions are kept and
 * put back on destruction, so objects whose lives overlap must end in reverse order of creation.
 */
#include "platform/qt/Translations.h"

#include "platform/qt/QtText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace Platform_ns {

namespace {

bool IsCLocale(const std::string& localeName) {
    // An empty name counts as C; the prefix test also takes "C.UTF-8".
    return localeName.empty() || localeName == "C" || localeName == "POSIX" ||
           localeName.rfind("C.", 0) == 0;
}

std::u16string TranslateWithQt(const char* context, const char* source) {
    return ToU16(QCoreApplication::translate(context, source));
}

std::u16string TranslateCountWithQt(const char* context, const char* source, long long n) {
    // Qt takes the count as an int, so 3000000000 is passed as 2147483647 instead of wrapping.
    return ToU16(QCoreApplication::translate(context, source, nullptr,
                                             static_cast<int>(std::min<long long>(n, INT_MAX))));
}

} // namespace

Translations::Translations(const std::string& localeName, const QString& programEnglish) {
    if (!IsCLocale(localeName)) {
        const QLocale locale(QString::fromStdString(localeName));
        // Qt's file names follow the locale: qtbase_zh_CN.qm, qtbase_de.qm, ...
        if (qtTranslator_.load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                               QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(&qtTranslator_);
    }
    // "de_DE.UTF-8" gets German Qt texts but English program texts; "zh_CN" skips this file. Qt
    // searches the translator installed last first.
    if (!ShowsSourceTexts(localeName) && programTranslator_.load(programEnglish))
        QCoreApplication::installTranslator(&programTranslator_);
    // Set even when no translator was loaded: translate then gives back the source text.
    previousFunction_ = SetTranslateFunction(TranslateWithQt);
    previousCountFunction_ = SetCountTranslateFunction(TranslateCountWithQt);
}

Translations::~Translations() {
    SetTranslateFunction(previousFunction_);
    SetCountTranslateFunction(previousCountFunction_);
    // Removing a translator that was never installed does nothing.
    QCoreApplication::removeTranslator(&programTranslator_);
    QCoreApplication::removeTranslator(&qtTranslator_);
}

std::string Translations::LocaleNameFromEnvironment() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] != '\0')
            return value;
    }
    return "C";
}

bool Translations::ShowsSourceTexts(const std::string& localeName) {
    return IsCLocale(localeName) || localeName.rfind("zh", 0) == 0;
}

} // namespace Platform_ns
