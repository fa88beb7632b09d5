#pragma once
// The languages the program speaks: its own texts in Chinese (the source
// language) for Chinese locales and for C/POSIX, in English for every other
// locale; Qt's own texts (the buttons of boxes, the pickers) from Qt's
// translations for the locale. While an object lives, its translators are
// installed in the application and Tr uses them; the destructor takes them out.
#include "platform/text/Translation.h"

#include <QString>
#include <QTranslator>

#include <string>

namespace Platform_ns {

class Translations {
public:
    // localeName as the environment gives it ("zh_CN.UTF-8", "en_US", "C").
    // programEnglish is the file of the program's English texts (.qm).
    Translations(const std::string& localeName, const QString& programEnglish);
    ~Translations();
    Translations(const Translations&) = delete;
    Translations& operator=(const Translations&) = delete;

    // The locale of the user's messages: LC_ALL, LC_MESSAGES, LANG, the first
    // one set and not empty; "C" when none is.
    static std::string LocaleNameFromEnvironment();
    // True for zh_*, C and POSIX: the program's texts stay as they are written.
    static bool ShowsSourceTexts(const std::string& localeName);

    bool QtTranslationLoaded() const { return !qtTranslator_.isEmpty(); }
    bool ProgramTranslationLoaded() const { return !programTranslator_.isEmpty(); }

private:
    QTranslator qtTranslator_;
    QTranslator programTranslator_;
    TranslateFunction previousFunction_;
    CountTranslateFunction previousCountFunction_;
};

} // namespace Platform_ns
