// The program as a user starts it: its command line, what it keeps after a
// kill, and one window for starts at the same moment.
#include "TestRepository.h"
#include "app/list/ListKeeper.h"
#include "app/list/SavedList.h"
#include "platform/files/WholeFile.h"
#include "platform/text/Text.h"
#include "support/TempFolder.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using App_ns::SavedList;

// A hang guard, not a measure of speed.
constexpr int kGuardMs = 60000;

class ProgramTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0); }

    // The environment of a desktop session without a display: no window can
    // open unless the offscreen platform is asked for.
    QProcessEnvironment Environment(const char* locale, bool window) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const char* name :
             {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LC_MESSAGES", "LANG"})
            environment.remove(QString::fromLatin1(name));
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(locale));
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(runtime / ""));
        environment.insert(QStringLiteral("XDG_STATE_HOME"),
                           QString::fromStdString(home / "state"));
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"),
                           QString::fromStdString(home / "config"));
        if (window)
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        return environment;
    }

    std::unique_ptr<QProcess> Start(const std::vector<std::string>& arguments, const char* locale,
                                    bool window) const {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(Environment(locale, window));
        process->setWorkingDirectory(QString::fromStdString(work.Path().string()));
        QStringList list;
        for (const std::string& argument : arguments)
            list << QString::fromStdString(argument);
        process->start(QStringLiteral(PLOVANE_PROGRAM), list);
        EXPECT_TRUE(process->waitForStarted(kGuardMs));
        return process;
    }

    std::string ListFile() const { return home / "state/Plovane/list-none.list"; }
    std::string OfferFile() const { return home / "state/Plovane/list-none.previous.list"; }

    // The saved list's full paths, once it holds count entries.
    std::vector<std::string> SavedPaths(const std::string& file, std::size_t count) const {
        QDeadlineTimer guard(kGuardMs);
        SavedList list;
        while (!guard.hasExpired()) {
            std::string bytes;
            if (Platform_ns::ReadWholeFile(file, bytes) && App_ns::DecodeSavedList(bytes, list) &&
                list.entries.size() >= count)
                break;
            QThread::msleep(20);
        }
        std::vector<std::string> paths;
        for (const App_ns::SavedEntry& entry : list.entries)
            paths.push_back(Platform_ns::Utf16ToUtf8(entry.fullPath));
        std::sort(paths.begin(), paths.end());
        return paths;
    }

    static int EndWindow(QProcess& process) {
        process.terminate();
        if (!process.waitForFinished(kGuardMs))
            return -1;
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }

    TestSupport::TempFolder runtime;
    TestSupport::TempFolder home;
    TestSupport::TempFolder work;
};

struct CommandCase {
    std::vector<std::string> arguments;
    const char* locale;
    int status;
    const char* output; // the start of standard output
    const char* errors; // a part of standard error ("" for none at all)
};

// Answers that need no display: the environment has none and no window can
// open, so each of these ends before it would try.
TEST_F(ProgramTest, CommandLinesAnswerWithoutADisplay) {
    const CommandCase cases[] = {
        {{"--help"}, "zh_CN.UTF-8", 0, "用法：plovane [选项]… [文件]…\n", ""},
        {{"-h"}, "C", 0, "用法：plovane", ""},
        {{"--help"}, "en_US.UTF-8", 0, "Usage: plovane [OPTION]... [FILE]...\n", ""},
        {{"--help", "a.txt"}, "de_DE.UTF-8", 0, "Usage: plovane", ""},
        {{"--version"}, "zh_CN.UTF-8", 0, "Plovane v", ""},
        {{"-v"}, "en_US.UTF-8", 0, "Plovane v", ""},
        {{"--bogus"}, "zh_CN.UTF-8", 2, "", "用法：plovane"},
        {{"--bogus"}, "en_US.UTF-8", 2, "", "bogus"},
        {{"a.txt", "-x"}, "en_US.UTF-8", 2, "", "Usage: plovane"},
        {{"-platform"}, "en_US.UTF-8", 2, "", "platform"},
        {{"--help", "--bogus"}, "en_US.UTF-8", 2, "", "Usage: plovane"},
    };
    for (const CommandCase& c : cases) {
        std::string name = c.locale;
        for (const std::string& argument : c.arguments)
            name += " " + argument;
        auto process = Start(c.arguments, c.locale, false);
        ASSERT_TRUE(process->waitForFinished(kGuardMs)) << name;
        EXPECT_EQ(process->exitStatus(), QProcess::NormalExit) << name;
        EXPECT_EQ(process->exitCode(), c.status) << name;
        const std::string output = process->readAllStandardOutput().toStdString();
        const std::string errors = process->readAllStandardError().toStdString();
        EXPECT_EQ(output.substr(0, std::strlen(c.output)), c.output) << name;
        if (c.status != 0) {
            EXPECT_TRUE(output.empty()) << name;
        }
        if (c.errors[0] == '\0') {
            EXPECT_EQ(errors, "") << name;
        } else {
            EXPECT_NE(errors.find(c.errors), std::string::npos) << name << ": " << errors;
        }
    }
}

// "--" ends the options: what follows is a file, whatever it looks like.
TEST_F(ProgramTest, TwoDashesEndTheOptions) {
    work.WriteFile("--odd-name", "o");
    work.WriteFile("-v", "v");
    auto window = Start({"--", "--odd-name", "-v"}, "zh_CN.UTF-8", true);
    EXPECT_EQ(SavedPaths(ListFile(), 2),
              (std::vector<std::string>{work / "--odd-name", work / "-v"}));
    EXPECT_EQ(EndWindow(*window), 0);
}

// A window killed without warning has its list saved all the same, and the
// next start offers it.
TEST_F(ProgramTest, AKilledWindowsListIsOfferedByTheNextStart) {
    work.WriteFile("a.txt", "a");
    work.WriteFile("b.txt", "b");
    auto window = Start({"a.txt", "b.txt"}, "zh_CN.UTF-8", true);
    const std::vector<std::string> listed{work / "a.txt", work / "b.txt"};
    ASSERT_EQ(SavedPaths(ListFile(), 2), listed);
    window->kill();
    window->waitForFinished(kGuardMs);
    auto next = Start({}, "zh_CN.UTF-8", true);
    EXPECT_EQ(SavedPaths(OfferFile(), 2), listed);
    EXPECT_EQ(EndWindow(*next), 0);
}

// Asked to end (SIGTERM, as at a logout) while a box waits for an answer, the
// program closes the box and ends.
TEST_F(ProgramTest, ARequestToEndEndsTheProgramWhileABoxIsOpen) {
    work.WriteFile("a.txt", "a");
    // The box naming the missing file opens as the window shows; the list is
    // saved after it, while the box is open.
    auto window = Start({"a.txt", "gone.txt"}, "zh_CN.UTF-8", true);
    ASSERT_EQ(SavedPaths(ListFile(), 1), std::vector<std::string>{work / "a.txt"});
    EXPECT_EQ(EndWindow(*window), 0) << "still running with its box open";
    if (window->state() != QProcess::NotRunning) {
        window->kill();
        window->waitForFinished(kGuardMs);
    }
}

// Two starts at the same moment, fifty times: each time one of them hands its
// file over and ends, and one window holds both files.
TEST_F(ProgramTest, TwoStartsAtOnceMakeOneWindow) {
    for (int round = 0; round < 50; ++round) {
        const std::string first = "first-" + std::to_string(round);
        const std::string second = "second-" + std::to_string(round);
        work.WriteFile(first, "1");
        work.WriteFile(second, "2");
        auto one = Start({first}, "zh_CN.UTF-8", true);
        auto other = Start({second}, "zh_CN.UTF-8", true);
        QDeadlineTimer guard(kGuardMs);
        while (one->state() != QProcess::NotRunning && other->state() != QProcess::NotRunning &&
               !guard.hasExpired()) {
            one->waitForFinished(10);
            other->waitForFinished(10);
        }
        QProcess& ended = one->state() == QProcess::NotRunning ? *one : *other;
        QProcess& window = &ended == one.get() ? *other : *one;
        ASSERT_EQ(ended.state(), QProcess::NotRunning) << "round " << round << ": two windows";
        EXPECT_EQ(ended.exitCode(), 0) << "round " << round;
        EXPECT_EQ(SavedPaths(ListFile(), 2),
                  (std::vector<std::string>{work / first, work / second}))
            << "round " << round;
        EXPECT_EQ(window.state(), QProcess::Running) << "round " << round;
        EXPECT_EQ(EndWindow(window), 0) << "round " << round;
        std::filesystem::remove(work / first);
        std::filesystem::remove(work / second);
        if (HasFailure())
            return;
    }
}

struct GitStartCase {
    std::vector<std::string> arguments;
    std::vector<std::string> listed; // below the work folder
};

// --git-changes[=REF] [FOLDER] opens the window with the changes gathered.
TEST_F(ProgramTest, GitChangesOpenTheWindowWithThemGathered) {
    AppTest::TestRepository repository(work / "repo");
    repository.Write("a.txt", "one\n");
    repository.Write("b.txt", "one\n");
    repository.StageAll();
    repository.Commit("first");
    repository.Tag("v1");
    repository.Write("a.txt", "committed since\n");
    repository.StageAll();
    repository.Commit("second");
    repository.Write("b.txt", "not committed\n");
    repository.Write("sub/c.txt", "untracked\n");
    const GitStartCase cases[] = {
        {{"--git-changes", "repo/sub"}, {"repo/b.txt", "repo/sub/c.txt"}},
        {{"--git-changes=v1", "repo"}, {"repo/a.txt", "repo/b.txt"}},
    };
    for (const GitStartCase& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        std::filesystem::remove(ListFile());
        auto window = Start(c.arguments, "zh_CN.UTF-8", true);
        std::vector<std::string> expected;
        for (const std::string& path : c.listed)
            expected.push_back(work / path);
        EXPECT_EQ(SavedPaths(ListFile(), expected.size()), expected);
        EXPECT_EQ(EndWindow(*window), 0);
    }
    auto help = Start({"--help"}, "zh_CN.UTF-8", false);
    ASSERT_TRUE(help->waitForFinished(kGuardMs));
    EXPECT_NE(help->readAllStandardOutput().toStdString().find("  --git-changes[=REF] [FOLDER]  "),
              std::string::npos);
}

} // namespace
