#include "platform/qt/Translations.h"

#include "platform/qt/QtText.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>

#include <cstdlib>

namespace Platform_ns {

namespace {

bool IsCLocale(const std::string& localeName) {
    return localeName.empty() || localeName == "C" || localeName == "POSIX" ||
           localeName.rfind("C.", 0) == 0;
}

std::u16string TranslateWithQt(const char* context, const char* source) {
    return ToU16(QCoreApplication::translate(context, source));
}

std::u16string TranslateCountingWithQt(const char* context, const char* source, int count) {
    return ToU16(QCoreApplication::translate(context, source, nullptr, count));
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
    if (!ShowsSourceTexts(localeName) && programTranslator_.load(programEnglish))
        QCoreApplication::installTranslator(&programTranslator_);
    previousFunction_ = SetTranslateFunction(TranslateWithQt);
    previousCountingFunction_ = SetCountingTranslateFunction(TranslateCountingWithQt);
}

Translations::~Translations() {
    SetTranslateFunction(previousFunction_);
    SetCountingTranslateFunction(previousCountingFunction_);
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
