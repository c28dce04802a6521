#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <memory>

#include "ui/app_context_qt.h"

namespace velmora::testing {

// A tiny web server on 127.0.0.1 (a free port) that records each request and gives
// one fixed answer, then closes the connection; or, when told, never answers.
// A version check given its site() asks it, with short time-outs.
class LoopbackHttpServer {
public:
    explicit LoopbackHttpServer(int replyTimeoutMs = 1500) : replyTimeoutMs_(replyTimeoutMs) {
        server_.listen(QHostAddress(QStringLiteral("127.0.0.1")), 0);
        QObject::connect(&server_, &QTcpServer::newConnection, &server_, [this] { accept(); });
    }
    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    quint16 port() const { return server_.serverPort(); }
    // This server as the version check's site.
    VersionSite site() const { return {QStringLiteral("127.0.0.1"), port(), 2000, replyTimeoutMs_}; }
    bool listening() const { return server_.isListening(); }

    // The whole answer: status line, headers and body.
    QByteArray response;
    // False: requests are read but never answered, and the connection stays open.
    bool answers = true;
    // Keep the connection open after the answer (the answer must announce its length).
    bool keepOpen = false;
    QList<QByteArray> requests;

    static QByteArray ok(const QByteArray& body) {
        return "HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n" + body;
    }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            auto buffer = std::make_shared<QByteArray>();
            QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                *buffer += socket->readAll();
                const qsizetype end = buffer->indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                requests << buffer->left(end + 4);
                buffer->clear();
                if (!answers)
                    return;
                socket->write(response);
                if (!keepOpen)
                    socket->disconnectFromHost();
            });
        }
    }

    QTcpServer server_;
    int replyTimeoutMs_;
};

}  // namespace velmora::testing
