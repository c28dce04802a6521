#pragma once
#include <QString>
#include <chrono>
#include <functional>

class QObject;

namespace velmora {

// The longest the program waits for a program it started.
inline constexpr std::chrono::milliseconds kStartProgramWaitLimit{150000};

struct StartedProgram {
    enum class State { NotStarted, Ended, StillRunning };
    State state = State::NotStarted;
    QString problem;  // why it did not start
};

// Starts the program file `NomeSW` with the command line `Parameter`, shown normally
// when `tipo` is false and hidden when it is true, and waits until it ends or
// `waitLimit` has passed. The program runs on when the wait ends first.
//
// While it waits the windows keep painting but nothing can start anything: they are
// disabled, so no click, key or assistive tool's action reaches a control, and the
// input meant for them is dropped, not delivered once the wait is over. A call made
// while another wait runs starts nothing.
StartedProgram Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo,
                             std::chrono::milliseconds waitLimit = kStartProgramWaitLimit);

// True while Start_Program waits. The handlers that start something (buttons, timers)
// do nothing then: the wait keeps the event loop running, and an event may still
// reach them.
bool isWaitingForProgram();

// Runs `action` now, or, while Start_Program waits, from the event loop once the wait
// has ended (not at all when `context` is gone by then). For work a timer asks for
// during the wait, which is put off rather than dropped.
void afterProgramWait(QObject* context, std::function<void()> action);

}  // namespace velmora
