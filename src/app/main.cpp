/*
 * Starts the program. It first checks that a display is available, then sets up the Qt application
 * and its identity and builds the main window over the program's folder and a message-box service.
 * Termination signals are turned into an ordinary window close before the event loop runs.
 */
#include <sys/socket.h>
#include <unistd.h>
#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "app/UVelmoraeFirmWare.h"
#include "app/program_icon_qt.h"
#include "ui/first_paint_qt.h"
#include "ui/look_qt.h"
#include "ui/message_service_qt.h"

namespace {

int signalPipe[2] = {-1, -1};

// This runs as the signal handler, so it only writes one byte to the socket pair; the window is
// closed later, on the event loop, when the notifier reads that byte.
void onTerminationSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[0], &byte, 1);
}

// A termination request (log-out, kill) closes the main window the normal way, so
// the settings are saved as on any other close.
void closeOnTerminationSignals(QWidget* mainWindow) {
    // If the pair cannot be made, no handlers are installed and the three signals keep their
    // default action.
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, mainWindow);
    QObject::connect(notifier, &QSocketNotifier::activated, mainWindow, [mainWindow] {
        char byte;
        // Draining the byte stops the notifier from firing again for the same signal.
        [[maybe_unused]] const auto got = ::read(signalPipe[1], &byte, 1);
        mainWindow->close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART makes system calls that the signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

bool hasDisplay() {
    const char* platform = std::getenv("QT_QPA_PLATFORM");
    // A platform named outright is taken as enough, without looking at DISPLAY or WAYLAND_DISPLAY.
    if (platform && *platform)
        return true;
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!hasDisplay()) {
        std::fprintf(stderr,
                     "velmora: no display found (DISPLAY is not set). Start it on a desktop, or under a "
                     "virtual X server: xvfb-run -a %s\n",
                     argv[0]);
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Velmora"));
    // The desktop entry's name ties the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(VELMORA_APP_ID));
    QApplication::setWindowIcon(velmora::programIcon());

    const std::filesystem::path programDir = QApplication::applicationDirPath().toStdString();
    velmora::BoxMessageService messages;
    velmora::TFVelmoraeFirmWare mainWindow(programDir, messages);
    closeOnTerminationSignals(&mainWindow);
    velmora::reportFirstPaintWhenAsked(&mainWindow);
    mainWindow.show();
    velmora::centreOnScreen(&mainWindow);
    return application.exec();
}
