// One window per desktop session: a later start hands its files to the first, through a
// socket only the same user can reach.
#include "platform/qt/SingleInstance.h"
#include "support/ScopedVariable.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Platform_ns::SingleInstance;
using Paths = std::vector<std::u16string>;

constexpr uid_t kOtherUser = 65534; // nobody

class SingleInstanceTest : public testing::Test {
protected:
    std::string SocketPath() const { return folder / "s"; }

    // Listens as the first start does; what later starts hand over is kept.
    void StartFirst() {
        ASSERT_TRUE(first.Listen([this](Paths paths) { received.push_back(std::move(paths)); }));
    }

    // A later start, on a thread of its own while this one runs the events the
    // first start needs to answer.
    bool StartLater(const Paths& paths) {
        std::atomic<bool> done = false;
        bool taken = false;
        std::thread later([&] {
            SingleInstance second(SocketPath());
            taken = second.HandOver(paths);
            done = true;
        });
        while (!done) {
            QApplication::processEvents();
            QThread::msleep(5);
        }
        later.join();
        QApplication::processEvents();
        return taken;
    }

    struct stat Status() const {
        struct stat status {};
        EXPECT_EQ(lstat(SocketPath().c_str(), &status), 0) << "no socket";
        return status;
    }

    // A socket file nobody listens on, as a start that crashed leaves.
    void LeaveStaleSocket() {
        int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        SocketPath().copy(address.sun_path, sizeof address.sun_path - 1);
        ASSERT_EQ(bind(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        close(descriptor);
    }

    TestSupport::TempFolder folder;
    SingleInstance first{SocketPath()};
    std::vector<Paths> received;
};

struct HandOverCase {
    const char* name;
    Paths paths;
};

TEST_F(SingleInstanceTest, ALaterStartHandsItsFilesToTheFirst) {
    const HandOverCase cases[] = {
        {"no files (just raise the window)", {}},
        {"one file", {u"/home/u/a.txt"}},
        {"names with a line break, a backslash and Chinese",
         {u"/x/new\nline", u"/x/back\\slash", u"/x/数据.txt"}},
    };
    StartFirst();
    for (const HandOverCase& c : cases) {
        received.clear();
        EXPECT_TRUE(StartLater(c.paths)) << c.name;
        ASSERT_EQ(received.size(), 1u) << c.name;
        EXPECT_EQ(received[0], c.paths) << c.name;
    }
}

TEST_F(SingleInstanceTest, WithoutAFirstStartNothingIsHandedOver) {
    EXPECT_FALSE(StartLater({u"/a"})) << "no socket at all";
    LeaveStaleSocket();
    EXPECT_FALSE(StartLater({u"/a"})) << "a socket nobody listens on";
    StartFirst(); // takes the stale socket's place
    EXPECT_TRUE(StartLater({u"/a"}));
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(SingleInstanceTest, TheSocketIsTheUsersOnly) {
    StartFirst();
    struct stat status = Status();
    EXPECT_TRUE(S_ISSOCK(status.st_mode));
    EXPECT_EQ(status.st_uid, geteuid());
    EXPECT_EQ(status.st_mode & 077, 0u) << "group or others may connect";
}

TEST_F(SingleInstanceTest, AnotherUsersSocketIsNeitherUsedNorReplaced) {
    StartFirst();
    if (chown(SocketPath().c_str(), kOtherUser, kOtherUser) != 0)
        GTEST_SKIP() << "giving a file to another user needs root";
    EXPECT_FALSE(StartLater({u"/a"}));
    EXPECT_TRUE(received.empty()) << "reached a socket another user owns";
    SingleInstance another(SocketPath());
    EXPECT_FALSE(another.Listen([](const Paths&) {}));
    EXPECT_EQ(Status().st_uid, kOtherUser) << "another user's socket was replaced";
}

// What a process of another user gets from the socket, even with the file's
// permissions opened: 'k' when taken, 'r' when refused, 'c' when it could not
// even connect.
char ConnectAsAnotherUser(const std::string& path) {
    pid_t child = fork();
    if (child == 0) {
        if (setgid(kOtherUser) != 0 || setuid(kOtherUser) != 0)
            _exit('s');
        int descriptor = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, sizeof address.sun_path - 1);
        if (connect(descriptor, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit('c');
        const char message[] = "/etc/x\0";
        if (write(descriptor, message, sizeof message) != sizeof message)
            _exit('r');
        char answer = 0;
        _exit(read(descriptor, &answer, 1) == 1 ? answer : 'r');
    }
    int status = 0;
    for (;;) {
        QApplication::processEvents();
        pid_t ended = waitpid(child, &status, WNOHANG);
        if (ended == child)
            return WIFEXITED(status) ? static_cast<char>(WEXITSTATUS(status)) : '?';
        QThread::msleep(5);
    }
}

TEST(SingleInstanceUsersTest, AnotherUsersStartIsRefused) {
    if (geteuid() != 0)
        GTEST_SKIP() << "starting a process as another user needs root";
    // A folder another user can enter: the test's own private folders are
    // closed to others, which would refuse the connection before the socket.
    std::string folder = "/tmp/plovane-peer-XXXXXX";
    ASSERT_NE(mkdtemp(folder.data()), nullptr);
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const std::string path = folder + "/s";
    std::vector<Paths> received;
    {
        SingleInstance first(path);
        ASSERT_TRUE(first.Listen([&received](const Paths& paths) { received.push_back(paths); }));
        EXPECT_EQ(ConnectAsAnotherUser(path), 'c') << "the socket's mode let it connect";
        ASSERT_EQ(chmod(path.c_str(), 0777), 0);
        EXPECT_EQ(ConnectAsAnotherUser(path), 'r');
    }
    EXPECT_TRUE(received.empty()) << "another user's files reached the window";
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(SingleInstanceTest, TheDefaultSocketIsInThePrivateRuntimeFolder) {
    TestSupport::TempFolder runtime;
    ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
    TestSupport::ScopedVariable variable("XDG_RUNTIME_DIR", runtime.Path().string());
    TestSupport::ScopedVariable display("DISPLAY", ":0");
    TestSupport::ScopedVariable wayland("WAYLAND_DISPLAY", "");
    EXPECT_EQ(SingleInstance::DefaultSocketPath(), runtime / "org.plovane.Plovane-x11-_0");
    if (chown(runtime.Path().c_str(), kOtherUser, kOtherUser) != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    EXPECT_EQ(SingleInstance::DefaultSocketPath().rfind(runtime.Path().string(), 0),
              std::string::npos)
        << "a socket in another user's runtime folder";
}

// Each desktop session of the user has a window of its own: the socket is
// named after the display the start runs on.
TEST_F(SingleInstanceTest, EachDisplayHasASocketOfItsOwn) {
    struct DisplayCase {
        const char* wayland;
        const char* x11;
        const char* socketName;
    };
    const DisplayCase cases[] = {
        {"", ":0", "org.plovane.Plovane-x11-_0"},
        {"", ":1", "org.plovane.Plovane-x11-_1"},
        {"", "remote:10.0", "org.plovane.Plovane-x11-remote_10.0"},
        {"wayland-0", ":0", "org.plovane.Plovane-wayland-wayland-0"},
        {"wayland-1", "", "org.plovane.Plovane-wayland-wayland-1"},
        {"/run/user/1000/w/../x", "", "org.plovane.Plovane-wayland-_run_user_1000_w_.._x"},
        {"", "", "org.plovane.Plovane-none"},
    };
    TestSupport::TempFolder runtime;
    ASSERT_EQ(chmod(runtime.Path().c_str(), 0700), 0);
    TestSupport::ScopedVariable variable("XDG_RUNTIME_DIR", runtime.Path().string());
    for (const DisplayCase& c : cases) {
        TestSupport::ScopedVariable wayland("WAYLAND_DISPLAY", c.wayland);
        TestSupport::ScopedVariable x11("DISPLAY", c.x11);
        EXPECT_EQ(SingleInstance::DefaultSocketPath(), runtime / c.socketName)
            << c.wayland << " " << c.x11;
    }
}

// A window that listens keeps its socket: a start that cannot reach it in
// time (or any start without the turn) never takes it over.
TEST_F(SingleInstanceTest, ALiveSocketIsNeverReplaced) {
    StartFirst();
    SingleInstance intruder(SocketPath());
    EXPECT_FALSE(intruder.Listen([](const Paths&) {}));
    EXPECT_TRUE(StartLater({u"/after/x.txt"})) << "the first window no longer answers";
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], Paths{u"/after/x.txt"});
}

// A socket left by a start that ended is replaced only once a connection to
// it has been refused; the new window then takes later starts.
TEST_F(SingleInstanceTest, AStaleSocketIsReplaced) {
    LeaveStaleSocket();
    EXPECT_FALSE(SingleInstance(SocketPath()).HandOver({u"/x"}));
    StartFirst();
    EXPECT_TRUE(StartLater({u"/y"}));
    EXPECT_EQ(received, std::vector<Paths>{Paths{u"/y"}});
}

// Starts take turns: a second start waits while the first holds its turn,
// and gets it once the first lets go.
TEST_F(SingleInstanceTest, StartsTakeTurns) {
    ASSERT_TRUE(first.Claim());
    std::atomic<bool> secondHasTurn = false;
    std::thread second([&] {
        SingleInstance other(SocketPath());
        secondHasTurn = other.Claim();
    });
    QThread::msleep(300);
    EXPECT_FALSE(secondHasTurn) << "two starts held the turn at once";
    first.Release();
    second.join();
    EXPECT_TRUE(secondHasTurn);
}

} // namespace
