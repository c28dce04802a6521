#include "app/version_check_qt.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#include <QMetaObject>
#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <string_view>
#include <system_error>
#include <thread>

#include "app/version_check.h"
#include "base/workspace.h"

namespace velmora {

// One address of the host, as connect() takes it.
struct VersionCheck::Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
};

// The name look-up runs on a thread of its own (the system's resolver blocks); its
// answer is posted to the check that asked, unless the check has let it go meanwhile.
struct VersionCheck::Lookup {
    std::mutex mutex;
    VersionCheck* receiver = nullptr;  // null once abandoned
};

VersionCheck::VersionCheck(QObject* parent) : QObject(parent), deadline_(new QTimer(this)) {
    deadline_->setSingleShot(true);
    connect(deadline_, &QTimer::timeout, this, [this] { finish(false); });
}

VersionCheck::~VersionCheck() {
    cancel();
}

void VersionCheck::start(const VersionSite& site, const std::string& softwareCode, Done done) {
    cancel();
    request_ =
        QByteArray::fromStdString(versionPageRequest(site.host.toStdString(), site.port, softwareCode));
    sent_ = 0;
    received_.clear();
    replyTimeoutMs_ = site.replyTimeoutMs;
    done_ = std::move(done);
    running_ = true;
    deadline_->start(site.connectTimeoutMs);
    lookUp(site.host, site.port);
}

void VersionCheck::cancel() {
    deadline_->stop();
    done_ = nullptr;
    running_ = false;
    if (lookup_) {
        const std::lock_guard<std::mutex> lock(lookup_->mutex);
        lookup_->receiver = nullptr;
    }
    lookup_.reset();
    addresses_.clear();
    dropSocket();
}

void VersionCheck::lookUp(const QString& host, quint16 port) {
    auto lookup = std::make_shared<Lookup>();
    lookup->receiver = this;
    lookup_ = lookup;
    auto work = [lookup, host = host.toStdString(), port] {
        std::vector<Address> addresses = resolve(host, port);
        const std::lock_guard<std::mutex> lock(lookup->mutex);
        if (!lookup->receiver)
            return;
        VersionCheck* receiver = lookup->receiver;
        // Posted while the check still holds the look-up: it cannot go away meanwhile,
        // and an event posted to an object deleted later is dropped with it.
        QMetaObject::invokeMethod(
            receiver,
            [receiver, lookup, addresses = std::move(addresses)]() mutable {
                if (receiver->lookup_ == lookup)
                    receiver->onLookedUp(std::move(addresses));
            },
            Qt::QueuedConnection);
    };
    try {
        std::thread(std::move(work)).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the check ends as one without network, from the event
        // loop like any other ending.
        lookup_.reset();
        deadline_->start(0);
    }
}

void VersionCheck::onLookedUp(std::vector<Address> addresses) {
    lookup_.reset();
    addresses_ = std::move(addresses);
    connectToNext();
}

// Tries the host's addresses in turn until one takes the connection.
void VersionCheck::connectToNext() {
    dropSocket();
    while (!addresses_.empty()) {
        const Address address = addresses_.front();
        addresses_.erase(addresses_.begin());
        const int fd = ::socket(address.storage.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0)
            continue;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address.storage), address.length) != 0 &&
            errno != EINPROGRESS) {
            ::close(fd);
            continue;
        }
        socket_ = fd;
        connected_ = false;
        writable_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
        connect(writable_, &QSocketNotifier::activated, this, [this] { onWritable(); });
        readable_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        readable_->setEnabled(false);
        connect(readable_, &QSocketNotifier::activated, this, [this] { onReadable(); });
        return;
    }
    finish(false);
}

void VersionCheck::onWritable() {
    if (!connected_) {
        int error = 0;
        socklen_t length = sizeof error;
        if (::getsockopt(socket_, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            connectToNext();
            return;
        }
        connected_ = true;
        deadline_->start(replyTimeoutMs_);
        readable_->setEnabled(true);
    }
    sendRequest();
}

void VersionCheck::sendRequest() {
    while (sent_ < request_.size()) {
        const ssize_t written = ::send(socket_, request_.constData() + sent_,
                                       static_cast<std::size_t>(request_.size() - sent_), MSG_NOSIGNAL);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK)
                finish(false);
            return;  // the rest when the socket takes more
        }
        sent_ += written;
    }
    writable_->setEnabled(false);
}

void VersionCheck::onReadable() {
    // One byte beyond the limit is enough to know that the answer is too large.
    char buffer[kMaxVersionReplyBytes + 1];
    const std::size_t room = kMaxVersionReplyBytes + 1 - static_cast<std::size_t>(received_.size());
    const ssize_t got = ::recv(socket_, buffer, std::min(room, sizeof buffer), 0);
    if (got < 0) {
        if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)
            return;
        // The server may end an HTTP/1.0 answer by resetting the connection.
        if (errno == ECONNRESET)
            onClosed();
        else
            finish(false);
        return;
    }
    if (got == 0) {
        onClosed();
        return;
    }
    received_.append(buffer, got);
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

// The server ends an HTTP/1.0 answer by closing the connection.
void VersionCheck::onClosed() {
    const std::string_view bytes(received_.constData(), static_cast<std::size_t>(received_.size()));
    const std::optional<std::string> body = replyBody(bytes, true);
    finish(body && announcesNewerVersion(*body, kProgramVersion));
}

void VersionCheck::finish(bool newerVersion) {
    Done done = std::move(done_);
    cancel();
    if (done)
        done(newerVersion);
}

// The notifiers may be the ones whose signal is running: they are switched off at
// once and deleted later.
void VersionCheck::dropSocket() {
    for (QSocketNotifier** notifier : {&readable_, &writable_}) {
        if (!*notifier)
            continue;
        (*notifier)->setEnabled(false);
        (*notifier)->disconnect(this);
        (*notifier)->deleteLater();
        *notifier = nullptr;
    }
    if (socket_ >= 0)
        ::close(socket_);
    socket_ = -1;
    connected_ = false;
}

std::vector<VersionCheck::Address> VersionCheck::resolve(const std::string& host, quint16 port) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    // Every address of the name, loopback ones included: the connection tries them in turn.
    addrinfo* found = nullptr;
    std::vector<VersionCheck::Address> addresses;
    if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0)
        return addresses;
    for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage))
            continue;
        VersionCheck::Address address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        addresses.push_back(address);
    }
    ::freeaddrinfo(found);
    return addresses;
}

}  // namespace velmora
