#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

class QTcpSocket;
class QTimer;

namespace velmora {

// Where the version check asks, with its time-outs. The product asks the maker's
// web site on port 80; tests point the check at a server of their own.
struct VersionSite {
    QString host = QStringLiteral(VELMORA_WEB_HOST);
    quint16 port = 80;
    int connectTimeoutMs = 10000;  // name look-up and connection
    int replyTimeoutMs = 15000;    // from the connection to the end of the answer
};
VersionSite& versionSite();

// One exchange with the version page at a time. The request runs while the event
// loop goes on, so the windows keep responding; it ends at the latest after the two
// time-outs. Every failure (no network, unknown host, refused or broken connection,
// error status, redirection, an answer larger than a few kilobytes, time-out) counts
// as "no newer version".
class VersionCheck : public QObject {
    Q_OBJECT
public:
    using Done = std::function<void(bool newerVersion)>;

    explicit VersionCheck(QObject* parent = nullptr);
    ~VersionCheck() override;

    // Asks the version page whether a version above the program's own exists; `done`
    // receives the answer once. A check still running is abandoned first.
    void start(const std::string& softwareCode, Done done);
    // Abandons a running check; its `done` is never called.
    void cancel();
    bool isRunning() const { return socket_ != nullptr; }

private:
    void onConnected();
    void onReadyRead();
    void onClosed();
    void readAvailable();
    void finish(bool newerVersion);
    void dropSocket();

    QTcpSocket* socket_ = nullptr;
    QTimer* deadline_;
    QByteArray request_;
    QByteArray received_;
    int replyTimeoutMs_ = 0;
    Done done_;
};

}  // namespace velmora
