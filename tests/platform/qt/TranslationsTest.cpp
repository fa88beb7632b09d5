/*
 * Checks that a locale name decides both the language of Qt's own button texts and whether the
 * program shows its source texts untranslated. The dialog checks open real modal windows, which
 * block the caller, so a timer set going beforehand reads a button from inside the window's event
 * loop and then closes it. A Translations object works only while it lives: lookups made inside
 * its scope give the translated text, and those made after it fall back to the source text. The
 * message box hook and the locale variables belong to the whole process, so each test that changes
 * them puts them back.
 */
#include "platform/qt/Translations.h"

#include "platform/desktop/MessageBox.h"
#include "platform/qt/Pickers.h"
#include "platform/qt/QtMessageBox.h"
#include "support/ScopedVariable.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cctype>
#include <string>

namespace {

using Platform_ns::Translations;

// Waits for the next modal window, hands it to read, then closes it.
template <typename Window, typename Read> void WhenShown(QTimer& timer, Read read) {
    // The timer is captured by reference and this function returns before the window opens, so the
    // caller must keep the timer, and whatever read refers to, alive until the modal call returns.
    QObject::connect(&timer, &QTimer::timeout, [&timer, read] {
        auto* window = qobject_cast<Window*>(QApplication::activeModalWidget());
        // No modal window yet, or one of another type: the timer keeps running and looks again 5
        // ms later.
        if (window == nullptr)
            return;
        // Stopped before reading, so that a window is read and closed once even if read lets
        // further events run.
        timer.stop();
        read(*window);
        // Closing is queued, so the window is rejected after this handler has returned. With the
        // window as context, the call is dropped if the window is destroyed first.
        QTimer::singleShot(0, window, [window] { window->reject(); });
    });
    timer.start(5);
}

// The text of the one button of a message box shown through the program's hook.
QString MessageBoxButton() {
    QString text;
    QTimer timer;
    WhenShown<QMessageBox>(timer, [&text](QMessageBox& box) {
        // A missing button gives a marker text, so the comparison fails readably instead of the
        // test crashing on a null pointer.
        text = box.button(QMessageBox::Ok) != nullptr ? box.button(QMessageBox::Ok)->text()
                                                      : QStringLiteral("(no OK button)");
    });
    // The timer must already be running here: nothing after this line could close the box.
    Platform_ns::ShowMessageBox(nullptr, u"x", u"y");
    return text;
}

// The text of the Cancel button of the real folder picker.
QString FolderPickerCancelButton() {
    QString text;
    QTimer timer;
    WhenShown<QFileDialog>(timer, [&text](QFileDialog& dialog) {
        // Null unless the dialog is built from Qt's widgets; the marker text below then shows up
        // in the failure.
        auto* buttons = dialog.findChild<QDialogButtonBox*>();
        QPushButton* cancel =
            buttons != nullptr ? buttons->button(QDialogButtonBox::Cancel) : nullptr;
        text = cancel != nullptr ? cancel->text() : QStringLiteral("(no Cancel button)");
    });
    Platform_ns::PickerRequest request;
    request.title = u"t";
    request.start = u"/";
    Platform_ns::PickFolder(request);
    return text;
}

struct QtTextCase {
    const char* locale;
    const char* ok;
    const char* cancel;
};

class QtTextsTest : public testing::TestWithParam<QtTextCase> {
protected:
    // Setting the hook returns the function it replaces, which is kept for TearDown.
    void SetUp() override { previousBox_ = Platform_ns::SetMessageBoxFunction(nullptr); }
    void TearDown() override { Platform_ns::SetMessageBoxFunction(previousBox_); }

private:
    Platform_ns::MessageBoxFunction previousBox_;
};

TEST_P(QtTextsTest, QtsOwnButtonsSpeakTheLocalesLanguage) {
    const QtTextCase& c = GetParam();
    // SetUp cleared the hook, so the Qt box has to be installed before MessageBoxButton shows one.
    Platform_ns::InstallQtMessageBox();
    // Must outlive both dialogs below, since they look up their button texts while it is
    // installed.
    Translations translations(c.locale, QString());
    EXPECT_EQ(MessageBoxButton(), QString::fromUtf8(c.ok)) << c.locale;
    EXPECT_EQ(FolderPickerCancelButton(), QString::fromUtf8(c.cancel)) << c.locale;
}

INSTANTIATE_TEST_SUITE_P(Locales, QtTextsTest,
                         testing::Values(QtTextCase{"zh_CN.UTF-8", "确定", "取消"},
                                         QtTextCase{"en_US.UTF-8", "OK", "Cancel"},
                                         QtTextCase{"C", "OK", "Cancel"}),
                         [](const testing::TestParamInfo<QtTextCase>& testCase) {
                             // Test names may hold only letters, digits and underscores:
                             // "zh_CN.UTF-8" becomes "zh_CN_UTF_8".
                             std::string name;
                             for (const char* at = testCase.param.locale; *at != '\0'; ++at)
                                 name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
                             return name;
                         });

TEST(TranslationsTest, QtsChineseIsLoadedForChineseAndTakenOutAtTheEnd) {
    {
        // The block ends this object's life before the last check, which expects the same key to
        // give "Cancel" again.
        Translations translations("zh_CN.UTF-8", QString());
        EXPECT_TRUE(translations.QtTranslationLoaded());
        EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("取消"));
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

struct SourceTextsCase {
    const char* locale;
    // The expected answer of ShowsSourceTexts, so it is also true for "C", "POSIX" and the empty
    // name, which name no language.
    bool chinese;
};

TEST(TranslationsTest, ChineseLocalesAndCKeepTheSourceTexts) {
    const SourceTextsCase cases[] = {
        {"zh_CN.UTF-8", true},
        {"zh_TW.UTF-8", true},
        {"zh_HK", true},
        {"zh", true},
        {"C", true},
        {"C.UTF-8", true},
        {"POSIX", true},
        {"", true},
        {"en_US.UTF-8", false},
        {"de_DE.UTF-8", false},
        {"ja_JP.UTF-8", false},
        {"fr", false},
    };
    for (const SourceTextsCase& c : cases)
        EXPECT_EQ(Translations::ShowsSourceTexts(c.locale), c.chinese) << "'" << c.locale << "'";
}

// An empty string means that the variable decides nothing and the next one is asked. In the second
// case LC_ALL is empty, so LC_MESSAGES gives "en_US.UTF-8" although LANG names Chinese.
struct EnvironmentCase {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    const char* expected;
};

TEST(TranslationsTest, TheLocaleComesFromLcAllThenLcMessagesThenLang) {
    const EnvironmentCase cases[] = {
        {"zh_CN.UTF-8", "en_US.UTF-8", "de_DE.UTF-8", "zh_CN.UTF-8"},
        {"", "en_US.UTF-8", "zh_CN.UTF-8", "en_US.UTF-8"},
        {"", "", "de_DE.UTF-8", "de_DE.UTF-8"},
        {"", "", "", "C"},
    };
    for (const EnvironmentCase& c : cases) {
        // All three are given a value for each case, so the locale of the machine running the
        // tests cannot leak into the result.
        TestSupport::ScopedVariable lcAll("LC_ALL", c.lcAll);
        TestSupport::ScopedVariable lcMessages("LC_MESSAGES", c.lcMessages);
        TestSupport::ScopedVariable lang("LANG", c.lang);
        EXPECT_EQ(Translations::LocaleNameFromEnvironment(), c.expected)
            << c.lcAll << " | " << c.lcMessages << " | " << c.lang;
    }
}

TEST(TranslationsTest, TrGoesThroughTheInstalledTranslatorsWhileTheyLive) {
    {
        Translations translations("zh_CN.UTF-8", QString());
        // A context of Qt's own: the same lookup Tr makes for the program.
        EXPECT_EQ(Platform_ns::Tr("QPlatformTheme", "Cancel"), u"取消");
    }
    // With the translators gone, the lookup returns its own key text.
    EXPECT_EQ(Platform_ns::Tr("QPlatformTheme", "Cancel"), u"Cancel");
}

} // namespace
