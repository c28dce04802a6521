#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/app_context_qt.h"

class QSocketNotifier;
class QTimer;
struct sockaddr_storage;

namespace velmora {

// One exchange with the version page at a time. The request runs while the event
// loop goes on, so the windows keep responding; it ends at the latest after the two
// time-outs. Every failure (no network, unknown host, refused or broken connection,
// error status, redirection, an answer larger than a few kilobytes, time-out) counts
// as "no newer version".
//
// Plain sockets of the system under the event loop's notifiers: the check is one
// short HTTP/1.0 exchange, and a network library loaded at every start would cost
// the start more than the whole main window.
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
    bool isRunning() const { return running_; }

private:
    struct Lookup;
    struct Address;

    static std::vector<Address> resolve(const std::string& host, quint16 port);
    void lookUp(const QString& host, quint16 port);
    void onLookedUp(std::vector<Address> addresses);
    void connectToNext();
    void onWritable();
    void onReadable();
    void onClosed();
    void sendRequest();
    void finish(bool newerVersion);
    void dropSocket();

    bool running_ = false;
    int socket_ = -1;
    QSocketNotifier* readable_ = nullptr;
    QSocketNotifier* writable_ = nullptr;
    bool connected_ = false;
    QTimer* deadline_;
    std::shared_ptr<Lookup> lookup_;  // the name look-up under way, if any
    std::vector<Address> addresses_;  // those not tried yet
    QByteArray request_;
    qsizetype sent_ = 0;
    QByteArray received_;
    int replyTimeoutMs_ = 0;
    Done done_;
};

}  // namespace velmora
