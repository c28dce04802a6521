#pragma once
#include <QString>
#include <chrono>

#include "base/check_clock.h"
#include "base/pinger.h"
#include "base/workspace.h"
#include "language/text_table.h"
#include "ui/message_service_qt.h"
#include "ui/start_program_qt.h"

namespace velmora {

// Where the version check asks, with its time-outs. The product asks the maker's
// web site on port 80; tests point the check at a server of their own.
struct VersionSite {
    QString host = QStringLiteral(VELMORA_WEB_HOST);
    quint16 port = 80;
    int connectTimeoutMs = 10000;  // name look-up and connection
    int replyTimeoutMs = 15000;    // from the connection to the end of the answer
};

// What the windows reach outside the program, apart from the message boxes: each
// member left as it is gives the product's own. Tests replace them here, and only
// here, to keep a window on this machine and on their own time.
struct Services {
    Pinger* pinger = nullptr;          // the update dialog's echoes; none: ICMP echo requests
    CheckClock* checkClock = nullptr;  // the address check's time; none: the windows' clock
    std::chrono::milliseconds updaterWaitLimit = kStartProgramWaitLimit;
    VersionSite versionSite;
};

// What every window shares: the workspace, the text table, the message service and
// the services. Owned by the main window (messages and services may be injected),
// handed to each dialog.
struct AppContext {
    Workspace& workspace;
    TextTable& texts;
    MessageService& messages;
    Services services = {};

    QString text(int number) const { return QString::fromStdString(texts[number]); }
};

}  // namespace velmora
