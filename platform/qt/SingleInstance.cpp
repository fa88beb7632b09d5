#include "platform/qt/SingleInstance.h"

#include "ProductInfo.h"
#include "platform/desktop/DesktopSession.h"
#include "platform/text/Text.h"

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace Platform_ns {

namespace {

// A start holds its turn for as long as it takes to hand over or to begin
// listening; a window busy for this long with a modal picker still answers a
// connection from the queue of the socket.
constexpr int kTurnWithinMs = 30000;
// What a later start may hand over at most; anything longer is not ours.
constexpr qsizetype kMostBytes = qsizetype(256) << 20;
// Long enough for a window busy with a modal picker or a copy to answer.
constexpr int kAnswerWithinMs = 10000;
constexpr char kTaken = 'k';

bool OwnedByUser(const struct stat& status) {
    return status.st_uid == geteuid();
}

// True when path is missing or is a socket of this user; another user's file
// there is neither connected to nor replaced.
bool MissingOrUsersSocket(const std::string& path, bool& exists) {
    struct stat status {};
    exists = lstat(path.c_str(), &status) == 0;
    return !exists || (S_ISSOCK(status.st_mode) && OwnedByUser(status));
}

// The other end of a connected local socket runs as this user.
bool PeerIsUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t length = sizeof peer;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &length) != 0)
        return false;
    return peer.uid == geteuid();
}

// Each path as its bytes and a NUL (no name holds one), then an empty record.
QByteArray Encode(const std::vector<std::u16string>& paths) {
    QByteArray message;
    for (const std::u16string& path : paths) {
        if (path.empty())
            continue;
        std::string bytes = Utf16ToUtf8(path);
        message.append(bytes.data(), static_cast<qsizetype>(bytes.size()));
        message.append('\0');
    }
    message.append('\0');
    return message;
}

// The paths of a complete message; false while its end has not arrived.
bool Decode(const QByteArray& message, std::vector<std::u16string>& paths) {
    paths.clear();
    qsizetype start = 0;
    for (;;) {
        qsizetype end = message.indexOf('\0', start);
        if (end < 0)
            return false;
        if (end == start)
            return true;
        paths.push_back(Utf8ToUtf16(std::string_view(message.constData() + start, end - start)));
        start = end + 1;
    }
}

} // namespace

SingleInstance::SingleInstance(std::string socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {}

SingleInstance::~SingleInstance() = default;

std::string SingleInstance::DefaultSocketPath() {
    // Qt gives the folder only when it is the user's own, and makes it 0700.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty())
        return {};
    std::string path = folder.toStdString();
    struct stat status {};
    if (stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode) || !OwnedByUser(status) ||
        (status.st_mode & 077) != 0)
        return {};
    // Named by the desktop id and the session: one window per desktop session.
    return path + '/' + Utf16ToUtf8(Product_ns::kDesktopId) + '-' + DesktopSessionKey();
}

bool SingleInstance::Claim() {
    if (socketPath_.empty())
        return false;
    turn_ = std::make_unique<QLockFile>(QString::fromStdString(socketPath_ + ".lock"));
    // A turn is never taken from a start that runs, only from one that ended
    // while holding it.
    turn_->setStaleLockTime(0);
    if (turn_->tryLock(kTurnWithinMs))
        return true;
    turn_.reset();
    return false;
}

void SingleInstance::Release() {
    turn_.reset();
}

bool SingleInstance::RemoveIfAbandoned() const {
    // Asked of the kernel rather than of Qt: only a refused connection shows
    // that nobody listens; a full queue or a slow window does not.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (socketPath_.size() >= sizeof address.sun_path)
        return false;
    std::memcpy(address.sun_path, socketPath_.c_str(), socketPath_.size() + 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return false;
    const int connected =
        ::connect(probe, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(probe);
    if (connected == 0 || error != ECONNREFUSED)
        return false;
    return unlink(socketPath_.c_str()) == 0;
}

bool SingleInstance::HandOver(const std::vector<std::u16string>& paths) {
    bool exists = false;
    if (socketPath_.empty() || !MissingOrUsersSocket(socketPath_, exists) || !exists)
        return false;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(socketPath_));
    if (!socket.waitForConnected(kAnswerWithinMs) || !PeerIsUser(socket.socketDescriptor()))
        return false;
    socket.write(Encode(paths));
    if (!socket.waitForBytesWritten(kAnswerWithinMs))
        return false;
    while (socket.bytesAvailable() < 1) {
        if (!socket.waitForReadyRead(kAnswerWithinMs))
            return false;
    }
    char answer = 0;
    return socket.getChar(&answer) && answer == kTaken;
}

bool SingleInstance::Listen(Receiver receiver) {
    bool exists = false;
    if (socketPath_.empty() || !MissingOrUsersSocket(socketPath_, exists))
        return false;
    // A socket of ours whose window is gone is left from a start that ended
    // without removing it; one with a window behind it stays.
    if (exists && !RemoveIfAbandoned())
        return false;
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(QString::fromStdString(socketPath_))) {
        delete server_;
        server_ = nullptr;
        return false;
    }
    receiver_ = std::move(receiver);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::AcceptConnections);
    return true;
}

void SingleInstance::AcceptConnections() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        if (!PeerIsUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        received_[socket];
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { ReadFrom(socket); });
        connect(socket, &QLocalSocket::disconnected, this, [this, socket] { Forget(socket); });
        ReadFrom(socket);
    }
}

void SingleInstance::ReadFrom(QLocalSocket* socket) {
    auto found = received_.find(socket);
    if (found == received_.end())
        return;
    QByteArray& message = found->second;
    message.append(socket->readAll());
    std::vector<std::u16string> paths;
    if (message.size() > kMostBytes) {
        Forget(socket);
        return;
    }
    if (!Decode(message, paths))
        return;
    received_.erase(found);
    socket->putChar(kTaken);
    socket->flush();
    socket->disconnectFromServer();
    socket->deleteLater();
    if (receiver_)
        receiver_(std::move(paths));
}

void SingleInstance::Forget(QLocalSocket* socket) {
    if (received_.erase(socket) == 0)
        return;
    socket->abort();
    socket->deleteLater();
}

} // namespace Platform_ns
