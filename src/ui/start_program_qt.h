#pragma once
#include <QString>
#include <chrono>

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
// While it waits the windows accept no input but keep painting: a click or a key
// meant for them is dropped, not delivered once the wait is over.
StartedProgram Start_Program(const QString& NomeSW, const QString& Parameter, bool tipo,
                             std::chrono::milliseconds waitLimit = kStartProgramWaitLimit);

}  // namespace velmora
