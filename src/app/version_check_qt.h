#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <string>

#include "ui/app_context_qt.h"

class QTcpSocket;
class QTimer;

namespace velmora {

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

    // Asks the version page of `site` whether a version above the program's own
    // exists; `done` receives the answer once. A check still running is abandoned first.
    void start(const VersionSite& site, const std::string& softwareCode, Done done);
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
