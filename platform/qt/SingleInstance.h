#pragma once
// One window per user: the first start listens on a local socket in the user's
// private runtime folder, and a later start hands its files (or none) to it
// instead of opening a window of its own. The socket is the user's only (mode
// 0600 in a 0700 folder), and both sides check that the other end runs as the
// same user, so two users never reach each other's window. Needs no session bus.
#include <QObject>

#include <functional>
#include <map>
#include <string>
#include <vector>

class QByteArray;
class QLocalServer;
class QLocalSocket;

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

    // The socket in the user's private runtime folder; empty where that folder
    // is missing, not the user's own or open to others.
    static std::string DefaultSocketPath();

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

    std::string socketPath_;
    QLocalServer* server_ = nullptr;
    Receiver receiver_;
    std::map<QLocalSocket*, QByteArray> received_;
};

} // namespace Platform_ns
