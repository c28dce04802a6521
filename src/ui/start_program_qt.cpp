#include "ui/start_program_qt.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace velmora {
namespace {

constexpr int kPollMs = 10;

struct PutOffAction {
    QPointer<QObject> context;
    std::function<void()> action;
};

bool waiting = false;
std::vector<PutOffAction> putOff;

// Swallows the user's input to every window of the program while it is installed.
class InputBlocker : public QObject {
public:
    InputBlocker() { QCoreApplication::instance()->installEventFilter(this); }
    ~InputBlocker() override { QCoreApplication::instance()->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* /*watched*/, QEvent* event) override { return isUserInput(event->type()); }

private:
    static bool isUserInput(QEvent::Type type) {
        switch (type) {
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonRelease:
            case QEvent::MouseButtonDblClick:
            case QEvent::MouseMove:
            case QEvent::Wheel:
            case QEvent::KeyPress:
            case QEvent::KeyRelease:
            case QEvent::ShortcutOverride:
            case QEvent::Shortcut:
            case QEvent::ContextMenu:
            case QEvent::TouchBegin:
            case QEvent::TouchUpdate:
            case QEvent::TouchEnd:
            case QEvent::TabletPress:
            case QEvent::TabletRelease:
            case QEvent::Close:
                return true;
            default:
                return false;
        }
    }
};

// The state of the program while it waits: the flag the handlers check, every window
// disabled (an assistive tool's "press" calls the control directly, past any input
// filter, and only a disabled control refuses it) and the input filtered. All is
// restored when the wait ends, and the work put off meanwhile is then posted.
class WaitState {
public:
    WaitState() : focus_(QApplication::focusWidget()) {
        waiting = true;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (window->isEnabled()) {
                window->setEnabled(false);
                disabled_.emplace_back(window);
            }
        }
    }

    ~WaitState() {
        for (const QPointer<QWidget>& window : disabled_) {
            if (window)
                window->setEnabled(true);
        }
        if (focus_ && focus_->isVisible() && focus_->isEnabled())
            focus_->setFocus(Qt::OtherFocusReason);
        waiting = false;
        for (PutOffAction& work : std::exchange(putOff, {})) {
            if (work.context)
                QTimer::singleShot(0, work.context.data(), std::move(work.action));
        }
    }

    WaitState(const WaitState&) = delete;
    WaitState& operator=(const WaitState&) = delete;

private:
    std::vector<QPointer<QWidget>> disabled_;
    QPointer<QWidget> focus_;
    InputBlocker blocker_;
};

void setShowMode(QProcess& process, bool hidden) {
#ifdef Q_OS_WIN
    process.setCreateProcessArgumentsModifier([hidden](QProcess::CreateProcessArguments* arguments) {
        arguments->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        arguments->startupInfo->wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
    });
#else
    // Other systems have no show mode for a started program.
    (void)process;
    (void)hidden;
#endif
}

void setCommandLine(QProcess& process, const QString& program, const QString& parameter) {
    process.setProgram(program);
#ifdef Q_OS_WIN
    process.setNativeArguments(parameter);
#else
    process.setArguments(QProcess::splitCommand(parameter));
#endif
}

}  // namespace

bool isWaitingForProgram() {
    return waiting;
}

void afterProgramWait(QObject* context, std::function<void()> action) {
    if (!waiting) {
        action();
        return;
    }
    putOff.push_back({context, std::move(action)});
}

StartedProgram Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo,
                             std::chrono::milliseconds waitLimit) {
    if (waiting)
        return {StartedProgram::State::NotStarted, QStringLiteral("Another program is still running.")};
    // A program still running when the wait ends must go on: a QProcess object
    // ends its program when destroyed, so that one is left to delete itself later.
    auto process = std::make_unique<QProcess>();
    setCommandLine(*process, NomeSW, Parameter);
    setShowMode(*process, tipo);
    process->start();
    if (!process->waitForStarted())
        return {StartedProgram::State::NotStarted, process->errorString()};

    const WaitState state;
    QElapsedTimer elapsed;
    elapsed.start();
    while (!process->waitForFinished(kPollMs)) {
        if (process->state() == QProcess::NotRunning)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, kPollMs);
        if (elapsed.elapsed() >= waitLimit.count()) {
            QObject::connect(process.get(), &QProcess::finished, process.get(), &QObject::deleteLater);
            process.release();
            return {StartedProgram::State::StillRunning, {}};
        }
    }
    return {StartedProgram::State::Ended, {}};
}

}  // namespace velmora
