#pragma once
#include <QObject>
#include <QString>

#include "base/workspace.h"
#include "language/text_table.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"
#include "ui/app_context_qt.h"

namespace velmora::testing {

// What a window under test is handed: a workspace in a temporary folder, the
// built-in texts and a message recorder.
struct WindowContext {
    TempDir dir;
    Workspace workspace;
    TextTable texts;
    RecordingMessages messages;
    AppContext context{workspace, texts, messages};

    WindowContext() { texts.Set_Default_Texts(); }
};

// A window's control by its objectName; a missing one ends the test program.
template <class T>
T* child(const QObject* window, const QString& name) {
    T* widget = window->findChild<T*>(name);
    if (!widget)
        qFatal("no widget %s", qPrintable(name));
    return widget;
}

template <class T>
T* child(const QObject* window, const char* name) {
    return child<T>(window, QString::fromLatin1(name));
}

}  // namespace velmora::testing
