#include "app/version_check_qt.h"

#include <QNetworkProxy>
#include <QTcpSocket>
#include <QTimer>
#include <string_view>

#include "app/version_check.h"
#include "base/workspace.h"

namespace velmora {

VersionCheck::VersionCheck(QObject* parent) : QObject(parent), deadline_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] { finish(false); });
}

VersionCheck::~VersionCheck() {
    dropSocket();
}

void VersionCheck::start(const VersionSite& site, const std::string& softwareCode, Done done) {
    cancel();
    request_ =
        QByteArray::fromStdString(versionPageRequest(site.host.toStdString(), site.port, softwareCode));
    received_.clear();
    replyTimeoutMs_ = site.replyTimeoutMs;
    done_ = std::move(done);

    socket_ = new QTcpSocket(this);
    socket_->setProxy(QNetworkProxy::NoProxy);
    connect(socket_, &QTcpSocket::connected, this, &VersionCheck::onConnected);
    connect(socket_, &QTcpSocket::readyRead, this, &VersionCheck::onReadyRead);
    connect(socket_, &QTcpSocket::disconnected, this, &VersionCheck::onClosed);
    connect(socket_, &QTcpSocket::errorOccurred, this, [this](QAbstractSocket::SocketError error) {
        // The server ends an HTTP/1.0 answer by closing the connection.
        if (error == QAbstractSocket::RemoteHostClosedError)
            onClosed();
        else
            finish(false);
    });
    deadline_->start(site.connectTimeoutMs);
    socket_->connectToHost(site.host, site.port);
}

void VersionCheck::cancel() {
    deadline_->stop();
    done_ = nullptr;
    dropSocket();
}

void VersionCheck::onConnected() {
    deadline_->start(replyTimeoutMs_);
    socket_->write(request_);
}

void VersionCheck::readAvailable() {
    // One byte beyond the limit is enough to know that the answer is too large.
    const qint64 room = static_cast<qint64>(kMaxVersionReplyBytes) + 1 - received_.size();
    if (room > 0)
        received_ += socket_->read(room);
}

void VersionCheck::onReadyRead() {
    readAvailable();
    if (received_.size() > static_cast<qsizetype>(kMaxVersionReplyBytes)) {
        finish(false);
        return;
    }
    const std::string_view bytes(received_.constData(), static_cast<std::size_t>(received_.size()));
    switch (replyState(bytes, false)) {
        case ReplyState::Incomplete:
            break;
        case ReplyState::Refused:
            finish(false);
            break;
        case ReplyState::Complete:
            finish(announcesNewerVersion(replyBody(bytes, false).value_or(std::string()), kProgramVersion));
            break;
    }
}

void VersionCheck::onClosed() {
    if (!socket_)
        return;
    readAvailable();
    if (received_.size() > static_cast<qsizetype>(kMaxVersionReplyBytes)) {
        finish(false);
        return;
    }
    const std::string_view bytes(received_.constData(), static_cast<std::size_t>(received_.size()));
    const std::optional<std::string> body = replyBody(bytes, true);
    finish(body && announcesNewerVersion(*body, kProgramVersion));
}

void VersionCheck::finish(bool newerVersion) {
    deadline_->stop();
    dropSocket();
    Done done = std::move(done_);
    done_ = nullptr;
    if (done)
        done(newerVersion);
}

void VersionCheck::dropSocket() {
    if (!socket_)
        return;
    QTcpSocket* socket = socket_;
    socket_ = nullptr;
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

}  // namespace velmora
