// The program's language follows the locale: Chinese as written for zh_* and
// C/POSIX, English for every other locale; captions, boxes and summaries alike.
#include "DialogFixture.h"

#include "Container/List.h"
#include "IO/ContainerFile.h"
#include "app/progress/TransferMeter.h"
#include "app/progress/TransferSeam.h"
#include "app/window/ListStatusLine.h"
#include "base/ErrorLog.h"
#include "platform/qt/Translations.h"
#include "platform/text/Translation.h"
#include "res/MainDialogTemplate.h"
#include "res/Resource.h"

#include "platform/qt/QtText.h"
#include "support/ListEntries.h"

#include <QLabel>
#include <QPixmap>
#include <QPushButton>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <sys/wait.h>

using namespace AppTest;
using namespace Resource_ns;
namespace fs = std::filesystem;

namespace {

// The texts expected under one locale; every parameterised test below reads its expectations from
// here.
struct LanguageCase {
    const char* locale;
    // The two constants below are filled by position. Nearly all fields have the same type, so a
    // field inserted or moved here shifts the texts without an error from the compiler; change
    // both constants along with it.
    std::u16string close, copy, makeBatch, dropLabel;
    std::u16string folderTitle;
    std::u16string copyTip;
    std::u16string versionLine;
    // summaryTitle is compared with the title of the box for a user's error, while the report of a
    // move has its own reportTitle below.
    std::u16string summary, summaryTitle;
    std::u16string systemError, systemErrorTitle, createFailed;
    // The title of a move's report, the line after a copy of one file and of
    // two (%1: the output folder), and a script's word when run elsewhere.
    std::u16string reportTitle, copiedOne, copiedTwo, scriptStop;
};

// Expected after a move of one listed file that has vanished: none moved, one not, then a line
// with the path below the base folder and the reason.
const std::u16string kChineseSummary = u"已移动 0 个，未移动 1 个\r\n/x.txt（源文件不存在）";
const std::u16string kEnglishSummary =
    u"Moved 0 files, 1 not moved\r\n/x.txt (the source file does not exist)";

// Also serves zh_TW, C and POSIX through WithLocale. It uses kChineseSummary, which must stay
// above it: constants in one file are initialised from top to bottom.
const LanguageCase kChinese{"zh_CN.UTF-8",
                            u"关闭",
                            u"复制",
                            u"生成批处理文件",
                            u"请把文件拖曳到下面：",
                            u"请设置输出目录：",
                            u"把列表中的文件复制到所选的输出目录，保持它们在基础目录下的路径",
                            u"Ostrel制作",
                            kChineseSummary,
                            u"用户错误",
                            u"出现严重错误，详细信息请看日志。",
                            u"系统错误",
                            u"未能创建文件“%1”：目标文件夹不存在",
                            u"移动未全部完成",
                            u"已复制 1 个文件（1 B）到 %1",
                            u"已复制 2 个文件（2 B）到 %1",
                            u"请在基础目录中运行此脚本：%1"};

// Runs each TEST_P once for every locale listed at INSTANTIATE_TEST_SUITE_P, with a fresh window
// and a fresh translation each time.
class LanguageTest : public DialogFixture, public testing::WithParamInterface<LanguageCase> {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        // The translation is installed before the window is opened, so that captions set while the
        // window is built are already in the right language.
        translations = std::make_unique<Platform_ns::Translations>(
            GetParam().locale, QString::fromLatin1(kEnglishTranslation));
        OpenDialog();
    }
    // The reverse of SetUp: the window goes first, so the translation is still there while it
    // closes.
    void TearDown() override {
        DialogFixture::TearDown();
        translations.reset();
    }

    // Labels are addressed by their place among the window's children. A place past the end gives
    // "(none)", which fails the comparison with a readable text instead of reading outside the
    // list.
    std::u16string LabelText(int index) {
        QList<QLabel*> labels = dialog->findChildren<QLabel*>();
        return index < labels.size() ? Platform_ns::ToU16(labels[index]->text()) : u"(none)";
    }

    std::unique_ptr<Platform_ns::Translations> translations;
};

TEST_P(LanguageTest, CaptionsFollowTheLocale) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(dialog->GetControlText(kCloseButton), c.close) << c.locale;
    EXPECT_EQ(dialog->GetControlText(kCopyButton), c.copy) << c.locale;
    EXPECT_EQ(dialog->GetControlText(kMakeBatchButton), c.makeBatch) << c.locale;
    // Place 1 is the second label, the one above the file list.
    EXPECT_EQ(LabelText(1), c.dropLabel) << c.locale;
}

// Every button tells what it does when the pointer rests on it, in the
// window's language.
TEST_P(LanguageTest, ButtonsExplainThemselvesInTheLocalesLanguage) {
    const LanguageCase& c = GetParam();
    EXPECT_EQ(dialog->GetControl(kCopyButton)->toolTip().toStdU16String(), c.copyTip) << c.locale;
    // The expected language is taken from the close caption and not from the locale's name,
    // because C and POSIX expect Chinese as well.
    const bool chinese = c.close == u"关闭";
    // Going through the template means that a button added there later is checked without a change
    // here.
    for (const Platform_ns::ControlTemplate& control : MainDialogTemplate().controls) {
        if (control.kind != Platform_ns::ControlKind::PushButton)
            continue;
        const std::u16string tip = dialog->GetControl(control.id)->toolTip().toStdU16String();
        EXPECT_FALSE(tip.empty()) << c.locale << " " << control.id;
        // U+4E00 begins the main block of Chinese characters; Latin letters and typographic quotes
        // lie below it. One such character makes a tip Chinese, so a tip left untranslated under
        // an English locale is caught, and so is an English tip under a Chinese one.
        const bool hasChinese =
            std::any_of(tip.begin(), tip.end(), [](char16_t unit) { return unit >= u'\u4E00'; });
        EXPECT_EQ(hasChinese, chinese) << c.locale << " " << control.id;
    }
}

// The name and the version number are the same in every language; only the last line changes with
// the locale.
TEST_P(LanguageTest, VersionBoxFollowsTheLocale) {
    Click(kVersionButton);
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"Plovane\r\n\r\nv0.3.1\r\n\r\n" + GetParam().versionLine);
}

TEST_P(LanguageTest, PickerTitleAndEndSummaryFollowTheLocale) {
    const LanguageCase& c = GetParam();
    std::string data = work / "data";
    std::string out = work / "out";
    fs::create_directories(data);
    fs::create_directories(out);
    work.WriteFile("data/x.txt", "x");
    SetBaseDirectory(data);
    ASSERT_TRUE(Drop({data + "/x.txt"}));
    // The file is removed after it was listed, so the command still has an entry to work on but
    // finds no source. That yields the summary "0 moved, 1 not moved" without any special setup.
    fs::remove(data + "/x.txt");
    Answer(out);
    Click(kMoveButton);
    // Must hold before asked[0] is read; it also shows that the user is asked for the folder just
    // once.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].request.title, c.folderTitle);
    ASSERT_EQ(boxes.Boxes().size(), 1u) << "the move of the removed file fails";
    EXPECT_EQ(boxes.Boxes()[0].text, c.summary);
    EXPECT_EQ(boxes.Boxes()[0].title, c.reportTitle);
}

// The line after a copy counts in the user's language, one file and two.
TEST_P(LanguageTest, SuccessLineFollowsTheLocale) {
    // The first copy has one file of one byte. The list keeps x.txt afterwards, so dropping y.txt
    // makes the second copy one of two files and 2 B, which needs the plural form in English.
    const LanguageCase& c = GetParam();
    const std::string data = work / "data";
    const std::string out = work / "out";
    fs::create_directories(out);
    work.WriteFile("data/x.txt", "x");
    work.WriteFile("data/y.txt", "y");
    SetBaseDirectory(data);
    ASSERT_TRUE(Drop({data + "/x.txt"}));
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(dialog->StatusLine().SummaryText().toStdU16String(),
              Platform_ns::FillIn(c.copiedOne, {U16(out)}));
    ASSERT_TRUE(Drop({data + "/y.txt"}));
    Answer(out);
    Click(kCopyButton);
    EXPECT_EQ(dialog->StatusLine().SummaryText().toStdU16String(),
              Platform_ns::FillIn(c.copiedTwo, {U16(out)}));
    // The second copy finds the x.txt of the first one already in the output folder and must still
    // finish without a box.
    EXPECT_TRUE(boxes.Boxes().empty());
}

// A script run outside its base folder says where to run it in the language
// of the session that wrote it.
TEST_P(LanguageTest, ScriptRunElsewhereSpeaksTheWritersLanguage) {
    // The script is written to work/copy.sh and started from work/elsewhere, which is not the base
    // folder, so it must stop with its message.
    const std::string data = work / "data";
    work.WriteFile("data/x.txt", "x");
    fs::create_directories(work / "elsewhere");
    SetBaseDirectory(data);
    ASSERT_TRUE(Drop({data + "/x.txt"}));
    Answer(work / "copy.sh");
    Click(kMakeBatchButton);
    const std::string err = work / "err.txt";
    // The script runs under C.UTF-8 whatever the tested locale is, so its words can only come from
    // the session that wrote it. Its error output goes to a file, and the quotes keep paths with
    // spaces whole.
    const int status = std::system(
        ("cd '" + (work / "elsewhere") + "' && LC_ALL=C.UTF-8 bash ../copy.sh 2>'" + err + "'")
            .c_str());
    // system() returns a wait status, from which the script's own exit code has to be extracted.
    EXPECT_EQ(WEXITSTATUS(status), 1);
    // The whole error output is compared, so the message must be a single line and nothing else
    // may be printed beside it.
    EXPECT_EQ(U16(TestSupport::TempFolder::ReadFile(err)),
              Platform_ns::FillIn(GetParam().scriptStop, {U16(data)}) + u"\n");
}

// The box speaks the user's language; the log keeps its Chinese record for
// whoever reads it.
TEST_P(LanguageTest, SystemErrorBoxFollowsTheLocaleAndTheLogStaysChinese) {
    std::string log = Base_ns::ErrorLog::PrimaryPath();
    // The log may hold records from earlier runs. Its size is kept so that only what this test
    // adds is read; a log that does not exist yet counts as 0 bytes.
    auto sizeBefore = fs::exists(log) ? fs::file_size(log) : 0;
    // Checking an identifier that points to no entry raises an error inside the command, and
    // RunCommand has to turn it into a box and a log record.
    dialog->RunCommand([] {
        Container_ns::List_tl<Base_ns::String_cl>::Identifier_cl empty;
        empty.Check();
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, GetParam().systemError);
    EXPECT_EQ(boxes.Boxes()[0].title, GetParam().systemErrorTitle);
    std::string bytes = TestSupport::TempFolder::ReadFile(log).substr(sizeBefore);
    std::u16string record;
    // The log is read as 16-bit units, low byte first: the bytes E1 4F give 4FE1, the character 信.
    // The casts keep bytes above 7F from turning negative, and the condition leaves out a single
    // byte at the end.
    for (size_t at = 0; at + 1 < bytes.size(); at += 2)
        record += char16_t(uint8_t(bytes[at]) | uint8_t(bytes[at + 1]) << 8);
    EXPECT_NE(record.find(u"信息:    空ID不能操作。"), std::u16string::npos);
}

// The reason is put into words in the same language as the rest of the box.
TEST_P(LanguageTest, UserErrorBoxShowsItsMessageInTheLocalesLanguage) {
    // The folder "missing" does not exist, so the file cannot be created. The name has Chinese
    // characters to show that the path enters the message unchanged in either language.
    std::u16string missing = U16(work / "missing/文件.txt");
    dialog->RunCommand([&] {
        IO_ns::ContainerFile_cl file;
        file.OpenWrite(Base_ns::String_cl(missing));
    });
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    // Both the sentence and the reason within it are part of createFailed, so a reason left in the
    // other language fails here.
    EXPECT_EQ(boxes.Boxes()[0].text, Platform_ns::FillIn(GetParam().createFailed, {missing}));
    EXPECT_EQ(boxes.Boxes()[0].title, GetParam().summaryTitle);
}

// The pictures of the README, one per language: the window with a few files.
TEST_P(LanguageTest, RendersWithAList) {
    // Neither the folder nor the files below need to exist: the base text and the entries are set
    // directly, without the checks of a drop. This keeps the picture the same on every machine.
    dialog->SetControlText(kBaseDirectoryBox, u"/home/user/项目");
    for (const char16_t* path : {u"/文档/说明.txt", u"/src/main.cpp", u"/src/ui/窗口.cpp",
                                 u"/src/ui/窗口.h", u"/图片/标志.png", u"/README.md"})
        TestSupport::AddEntry(dialog->FileList(), Base_ns::String_cl(path, 64),
                              Base_ns::String_cl(u"/home/user/项目") +
                                  Base_ns::String_cl(path, 64));
    // The entries did not come in through the window's own commands, so the controls are brought
    // up to date by hand before the picture is taken.
    dialog->EnableControls();
    dialog->show();
    ProcessEvents();
    QPixmap picture = dialog->grab();
    EXPECT_EQ(picture.size(), dialog->size());
    // The locale is part of the name, so the runs do not overwrite one another's picture. The file
    // goes to the current folder.
    EXPECT_TRUE(picture.save(QStringLiteral("main-dialog-with-list-%1.png")
                                 .arg(QString::fromLatin1(GetParam().locale))));
}

// Works on a copy, so the shared constant keeps its own locale. Only the pointer is stored; the
// text must outlive the tests, as the literals passed below do.
LanguageCase WithLocale(LanguageCase c, const char* locale) {
    c.locale = locale;
    return c;
}

// Same order of fields as kChinese. Literals that stand side by side without a comma form one
// text, so a comma added or lost between them would shift every field after it.
const LanguageCase kEnglish{"en_US.UTF-8",
                            u"Close",
                            u"Copy",
                            u"Make batch file",
                            u"Drag files here:",
                            u"Choose the output folder",
                            u"Copy the listed files into a folder you choose, keeping their paths "
                            u"below the base folder",
                            u"Made by Ostrel",
                            kEnglishSummary,
                            u"User error",
                            u"A serious error occurred; see the log for details.",
                            u"System error",
                            u"The file “%1” could not be created: the destination folder does not "
                            u"exist",
                            u"Not everything was moved",
                            u"Copied 1 file (1 B) to %1",
                            u"Copied 2 files (2 B) to %1",
                            u"Run this script in its base folder: %1"};

INSTANTIATE_TEST_SUITE_P(Locales, LanguageTest,
                         testing::Values(kChinese, WithLocale(kChinese, "zh_TW.UTF-8"),
                                         WithLocale(kChinese, "C"), WithLocale(kChinese, "POSIX"),
                                         kEnglish, WithLocale(kEnglish, "de_DE.UTF-8")),
                         [](const testing::TestParamInfo<LanguageCase>& testCase) {
                             // Test names may contain only letters, digits and underscores, so all
                             // other characters are replaced: "zh_CN.UTF-8" becomes "zh_CN_UTF_8".
                             // Two locales that come out alike would clash.
                             std::string name;
                             for (const char* at = testCase.param.locale; *at != '\0'; ++at)
                                 name += std::isalnum(static_cast<unsigned char>(*at)) ? *at : '_';
                             // The cast matters because isalnum is undefined for negative values
                             // other than EOF, which a plain char can hold.
                             return name;
                         });

// Counts read as English counts do ("1 entry", "2 entries"); the Chinese texts
// have one form for every count.
TEST(LanguageCountTest, CountsTakeTheLanguagesPluralForms) {
    // Expected texts for one count in one language. An empty offer means that with no entries
    // there is nothing to restore.
    struct Case {
        const char* locale;
        std::size_t count;
        std::u16string summary, withSize, offer, done;
    };
    const Case cases[] = {
        {"en_US.UTF-8", 0, u"0 entries", u"0 entries", u"", u"0 of 0 files done"},
        {"en_US.UTF-8", 1, u"1 entry", u"1 entry, 6 B", u"Restore the last list (1 entry)",
         u"1 of 1 file done"},
        {"en_US.UTF-8", 2, u"2 entries", u"2 entries, 6 B", u"Restore the last list (2 entries)",
         u"2 of 2 files done"},
        {"zh_CN.UTF-8", 0, u"共 0 项", u"共 0 项", u"", u"已完成 0 / 0 个文件"},
        {"zh_CN.UTF-8", 1, u"共 1 项", u"共 1 项，6 B", u"恢复上次的列表（1 项）",
         u"已完成 1 / 1 个文件"},
        {"zh_CN.UTF-8", 2, u"共 2 项", u"共 2 项，6 B", u"恢复上次的列表（2 项）",
         u"已完成 2 / 2 个文件"},
    };
    for (const Case& c : cases) {
        const std::string name = std::string(c.locale) + " " + std::to_string(c.count);
        // Lives for one round of the loop, so each row is checked under its own language and the
        // next one starts without it.
        Platform_ns::Translations translations(c.locale, QString::fromLatin1(kEnglishTranslation));
        // A size of -1 stands for "not known" and is left out of the text; 6 is shown as "6 B".
        // With no entries the size is left out even when it is given.
        EXPECT_EQ(App_ns::ListStatusLine::SummaryOf(c.count, -1, 0), c.summary) << name;
        EXPECT_EQ(App_ns::ListStatusLine::SummaryOf(c.count, 6, 0), c.withSize) << name;
        App_ns::ListStatusLine line;
        line.ShowOffer(c.count);
        EXPECT_EQ(line.OfferButton()->text().toStdU16String(), c.offer) << name;
        App_ns::TransferSeam seam;
        App_ns::TransferMeter meter(seam);
        const int files = static_cast<int>(c.count);
        // The first two numbers are both the count, so the line reads as finished: "1 of 1 file
        // done", "2 of 2 files done". The plural follows the total.
        meter.Record({files, files, 0, -1, false});
        EXPECT_EQ(meter.CountText().toStdU16String(), c.done) << name;
    }
}

// Under a Chinese locale every caption of the template is shown exactly as the
// template writes it.
TEST(LanguageChineseTest, EveryCaptionStaysAsWritten) {
    // The English translation is offered here too, but must not be used under this locale. The
    // objects are declared in the order they depend on each other, so the window is destroyed
    // first and the translation last.
    Platform_ns::Translations translations("zh_CN.UTF-8", QString::fromLatin1(kEnglishTranslation));
    App_ns::PathListExport exports;
    App_ns::CTrevixDlg dialog(exports);
    dialog.Create();
    int labels = 0;
    QList<QLabel*> shownLabels = dialog.findChildren<QLabel*>();
    // Buttons are found by their id. Labels are matched by order instead: the n-th static text of
    // the template against the n-th label of the window.
    for (const Platform_ns::ControlTemplate& control : MainDialogTemplate().controls) {
        if (control.kind == Platform_ns::ControlKind::PushButton) {
            EXPECT_EQ(dialog.GetControlText(control.id), control.text) << control.id;
        } else if (control.kind == Platform_ns::ControlKind::StaticText) {
            EXPECT_EQ(Platform_ns::ToU16(shownLabels.value(labels++)->text()), control.text);
        }
    }
    // Makes sure that the loop really compared the labels; a template without static texts would
    // otherwise pass unnoticed.
    EXPECT_EQ(labels, 2);
}

} // namespace
