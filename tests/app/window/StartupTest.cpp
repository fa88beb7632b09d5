// Files given at start-up are listed as a drop of them would be, and a second
// start of the program hands its files to the window already open.
#include "DialogFixture.h"

#include "app/window/CTrevixApp.h"
#include "platform/qt/SingleInstance.h"
#include "res/Resource.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>

#include <string>
#include <vector>

using namespace AppTest;
using App_ns::CTrevixApp;
using Base_ns::String_cl;

namespace {

struct ArgumentCase {
    const char* name;
    const char* currentFolder;
    const char* argument;
    const char* fullPath; // "" when the argument names nothing
};

const ArgumentCase kArgumentCases[] = {
    {"relative", "/home/u/work", "a.txt", "/home/u/work/a.txt"},
    {"relative with dot steps", "/home/u/work", "./sub/./b.txt", "/home/u/work/sub/b.txt"},
    {"doubled separators", "/home/u/work", "sub//c.txt", "/home/u/work/sub/c.txt"},
    {"a step up stays", "/home/u/work", "../up.txt", "/home/u/work/../up.txt"},
    {"absolute", "/home/u/work", "/srv/d.txt", "/srv/d.txt"},
    {"absolute with a dot step", "/home/u/work", "/srv/./d.txt", "/srv/d.txt"},
    {"from the root folder", "/", "x.txt", "/x.txt"},
    {"a backslash is part of the name", "/home/u", "back\\slash.txt", "/home/u/back\\slash.txt"},
    {"Chinese", "/home/u", "数据.txt", "/home/u/数据.txt"},
    {"empty", "/home/u", "", ""},
};

TEST(StartupArgumentsTest, ArgumentsBecomeFullPaths) {
    for (const ArgumentCase& c : kArgumentCases) {
        std::vector<String_cl> files =
            CTrevixApp::FilesFromArguments({c.argument}, String_cl(U16(c.currentFolder)));
        if (c.fullPath[0] == '\0') {
            EXPECT_TRUE(files.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(files.size(), 1u) << c.name;
        EXPECT_EQ(U8(files[0].Std()), c.fullPath) << c.name;
    }
}

struct SecondStartCase {
    const char* name;
    std::vector<std::string> arguments; // "{w}" stands for the work folder
    std::vector<std::string> listed;    // the first window's list afterwards, "{w}" too
};

class SecondStartTest : public DialogFixture {
protected:
    std::string Expanded(const std::string& text) const {
        return text.rfind("{w}", 0) == 0 ? work.Path().string() + text.substr(3) : text;
    }

    // Runs the program as a user would start it again, from the work folder,
    // while this process answers as the window already open.
    int StartAgain(const std::vector<std::string>& arguments) {
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(Expanded(argument));
        QProcess second;
        second.setWorkingDirectory(QString::fromStdString(work.Path().string()));
        second.setProcessChannelMode(QProcess::ForwardedChannels);
        second.start(QStringLiteral(PLOVANE_PROGRAM), list);
        // Not a measure of speed: a hang guard, so that a broken hand-over
        // fails the test instead of stopping the run.
        QDeadlineTimer guard(120000);
        while (second.state() != QProcess::NotRunning && !guard.hasExpired()) {
            QApplication::processEvents();
            second.waitForFinished(10);
        }
        if (second.state() != QProcess::NotRunning) {
            second.kill();
            second.waitForFinished();
            return -1;
        }
        ProcessEvents();
        return second.exitStatus() == QProcess::NormalExit ? second.exitCode() : -2;
    }
};

TEST_F(SecondStartTest, ASecondStartHandsItsFilesToTheOpenWindow) {
    const SecondStartCase cases[] = {
        {"a file relative to the folder it starts in", {"base/sub/a.txt"}, {"sub/a.txt"}},
        {"files inside and outside the base folder",
         {"{w}/base/b.txt", "elsewhere/c.txt"},
         {"{w}/elsewhere/c.txt", "b.txt"}},
        {"no files: the window is only raised", {}, {}},
    };
    work.WriteFile("base/sub/a.txt", "a");
    work.WriteFile("base/b.txt", "b");
    work.WriteFile("elsewhere/c.txt", "c");
    OpenDialog();
    SetBaseDirectory(work / "base/");
    CTrevixApp app({}, Platform_ns::SingleInstance::DefaultSocketPath());
    app.ServeLaterStarts(*dialog);
    for (const SecondStartCase& c : cases) {
        Click(Resource_ns::kClearButton);
        EXPECT_EQ(StartAgain(c.arguments), 0) << c.name << ": the second start's status";
        std::vector<std::u16string> listed;
        for (const std::string& text : c.listed)
            listed.push_back(U16(Expanded(text)));
        EXPECT_EQ(DisplayTexts(), listed) << c.name;
    }
    EXPECT_TRUE(boxes.Boxes().empty());
}

// Paths that do not exist are named in one box by the window they were
// handed to; the others are listed.
TEST_F(SecondStartTest, PathsThatDoNotExistAreNamedByTheOpenWindow) {
    work.WriteFile("here.txt", "h");
    OpenDialog();
    CTrevixApp app({}, Platform_ns::SingleInstance::DefaultSocketPath());
    app.ServeLaterStarts(*dialog);
    EXPECT_EQ(StartAgain({"here.txt", "gone.txt", "{w}/also/gone"}), 0);
    ProcessEvents();
    EXPECT_EQ(FullPaths(), std::vector<std::u16string>{U16(work / "here.txt")});
    ASSERT_EQ(boxes.Boxes().size(), 1u);
    EXPECT_EQ(boxes.Boxes()[0].text, u"以下路径不存在，未加入列表：\r\n" + U16(work / "gone.txt") +
                                         u"\r\n" + U16(work / "also/gone"));
}

} // namespace
