#pragma once
// One window per desktop session: the first start listens on a local socket in
// the user's private runtime folder, named after the session's display, and a
// later start of the same session hands its files (or none) to it instead of
// opening a window of its own. A start on another display opens its own.
// Starts take turns through a lock beside the socket: a start hands over or
// listens while it holds it, so two starts at the same moment end with one
// window that has both starts' files. A socket is replaced only when a
// connection to it is refused (its window is gone); a live one never is. The socket is the user's
// only (mode 0600 in a 0700 folder), and both sides check that the other end runs as the same user,
// so two users never reach each other's window. Needs no session bus.
#include <QObject>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QByteArray;
class QLocalServer;
class QLocalSocket;
class QLockFile;

namespace Platform_ns {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    using Receiver = std::function<void(std::vector<std::u16string> paths)>;

    // socketPath: where the first start listens (bytes as the file system
    // names it); empty makes every start stand alone.
    explicit SingleInstance(std::string socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;

    // The socket of this desktop session (Platform_ns::DesktopSessionKey) in
    // the user's private runtime folder; empty where that folder is missing,
    // not the user's own or open to others.
    static std::string DefaultSocketPath();

    // Waits for the turn of this start (the lock beside the socket); the turn
    // lasts until Release or the object's end. False when no turn can be had
    // (no socket, or a start holding it for longer than a start takes).
    bool Claim();
    void Release();

    // Hands paths (possibly none) to the start listening there; true when it
    // took them. False at once when the socket is not the user's.
    bool HandOver(const std::vector<std::u16string>& paths);
    // Listens for later starts and passes what each hands over to receiver,
    // from the event loop. False when it cannot listen (the socket path is
    // taken by another user's file, or empty).
    bool Listen(Receiver receiver);

private:
    void AcceptConnections();
    void ReadFrom(QLocalSocket* socket);
    void Forget(QLocalSocket* socket);

    // Removes a socket that nobody listens on; false when one does (or may).
    bool RemoveIfAbandoned() const;

    std::string socketPath_;
    std::unique_ptr<QLockFile> turn_;
    QLocalServer* server_ = nullptr;
    Receiver receiver_;
    std::map<QLocalSocket*, QByteArray> received_;
};

} // namespace Platform_ns
