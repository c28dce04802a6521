#pragma once
#include <QString>

#include "app/message_service_qt.h"
#include "app/workspace.h"
#include "language/text_table.h"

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
