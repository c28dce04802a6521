#pragma once
#include <QDialog>
#include <QObject>
#include <QPushButton>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <chrono>
#include <memory>
#include <string>
#include <string_view>

#include "app/UVelmoraeFirmWare.h"
#include "base/workspace.h"
#include "dbc/UDbc_Picker.h"
#include "dbc/dbc_reader.h"
#include "frames/frame_lists.h"
#include "language/text_table.h"
#include "support/recording_messages.h"
#include "support/temp_dir.h"
#include "ui/app_context_qt.h"

// What every window test starts from: the context a dialog is handed, the main
// window on a program folder of its own, the doubles of the services, and finding
// a window's controls. Services are replaced only here, through the context.
namespace velmora::testing {

// The services of a window under test: the version check asks a loopback port where
// nobody listens (a test's own server replaces it), so that no check leaves this
// machine; everything else is the product's own until a test sets it.
inline Services testServices() {
    Services services;
    services.versionSite = VersionSite{QStringLiteral("127.0.0.1"), 9, 2000, 1500};
    return services;
}

// What a dialog under test is handed: a workspace in a temporary folder, the
// built-in texts, a message recorder and the test services.
struct WindowContext {
    TempDir dir;
    Workspace workspace;
    TextTable texts;
    RecordingMessages messages;
    AppContext context{workspace, texts, messages, testServices()};

    WindowContext() { texts.Set_Default_Texts(); }
};

// A dialog's context on a configuration folder of its own: the temporary folder is
// the open configuration's folder, where its files go.
struct ConfigurationContext : WindowContext {
    ConfigurationContext() {
        workspace.ProjectDir = dir.path();
        workspace.Set_Files();
    }
};

// The main window on a program folder of its own. A test writes the folder's files
// first, then starts the window, whose start-up reads them.
struct ProgramWindow {
    TempDir dir;
    RecordingMessages messages;
    Services services = testServices();
    std::unique_ptr<TFVelmoraeFirmWare> window;

    // Starts the main window with `services`; as in the program, each dialog is built
    // when it is first needed.
    TFVelmoraeFirmWare& start() {
        window = std::make_unique<TFVelmoraeFirmWare>(dir.path(), messages, services);
        return *window;
    }
};

// Every window of the program, each a direct child of the main window: the main window
// on a fresh program folder with an open configuration, so that every dialog can be
// shown, every dialog it builds, and the DBC import's message picker over a small
// database (built by the frame lists when a file is imported).
struct EveryWindow {
    TempDir dir;
    RecordingMessages messages;
    DbcDatabase database = parseDbc(
        "VERSION \"\"\nBU_: Engine\nBO_ 385 EngineData: 8 Engine\n"
        "BO_ 1536 Diagnosis: 2 Engine\n",
        "bus.dbc");
    std::unique_ptr<TFVelmoraeFirmWare> window;

    EveryWindow() {
        std::filesystem::create_directories(dir / "PROJECTS" / "Plant");
        writeBytes(dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
        window = std::make_unique<TFVelmoraeFirmWare>(dir.path(), messages);
        window->createDialogs();
        new TFDbc_Picker(window->context(), database, FrameListSide::Receive, kMaxFrameRows, window.get());
    }

    QList<QWidget*> windows() const {
        QList<QWidget*> all{window.get()};
        for (QDialog* dialog : window->findChildren<QDialog*>(QString(), Qt::FindDirectChildrenOnly))
            all << dialog;
        return all;
    }
};

// Time that passes only when the address check pauses or a silent device keeps it
// waiting.
class FakeClock : public CheckClock {
public:
    std::chrono::milliseconds now() override { return now_; }
    void pause(std::chrono::milliseconds span) override { now_ += span; }
    void advance(std::chrono::milliseconds span) { now_ += span; }

private:
    std::chrono::milliseconds now_{0};
};

// A device answering the update dialog's echoes from a script: "1" answers, "0" is
// silent for a receive time-out, "!" is an address that cannot be used. Past its end
// the script repeats its last step.
class ScriptedDevice : public Pinger {
public:
    ScriptedDevice(FakeClock& clock, QString script) : clock_(clock), script_(std::move(script)) {}
    void answerFrom(QString script) { script_ = std::move(script); }
    void setHost(const std::string& host) override { hosts << QString::fromStdString(host); }
    bool echo(std::string_view, std::uint16_t) override {
        const QChar step = script_.at(0);
        if (script_.size() > 1)
            script_.remove(0, 1);
        if (step == QLatin1Char('!'))
            throw EchoError("Cannot resolve host");
        clock_.advance(step == QLatin1Char('1') ? std::chrono::milliseconds(1)
                                                : std::chrono::milliseconds(400));
        ++echoes;
        return step == QLatin1Char('1');
    }
    QStringList hosts;
    int echoes = 0;

private:
    FakeClock& clock_;
    QString script_;
};

// The services of the update dialog with a scripted device on a fake clock.
struct ScriptedNetwork {
    FakeClock clock;
    ScriptedDevice device;

    explicit ScriptedNetwork(QString script = QStringLiteral("1")) : device(clock, std::move(script)) {}
    // Makes `services` use this device and clock.
    void plugInto(Services& services) {
        services.pinger = &device;
        services.checkClock = &clock;
    }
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

// Clicks a window's push button, found by its objectName.
inline void click(QWidget* window, const char* button) {
    QTest::mouseClick(child<QPushButton>(window, button), Qt::LeftButton);
}

}  // namespace velmora::testing
