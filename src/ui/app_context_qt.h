#pragma once
#include <QString>

#include "base/workspace.h"
#include "language/text_table.h"
#include "ui/message_service_qt.h"

namespace velmora {

// What every window shares: the workspace, the text table and the message service.
// Owned by the main window (the service may be injected), handed to each dialog.
struct AppContext {
    Workspace& workspace;
    TextTable& texts;
    MessageService& messages;

    QString text(int number) const { return QString::fromStdString(texts[number]); }
};

}  // namespace velmora
