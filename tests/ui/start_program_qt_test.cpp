/*
 * Tests that Start_Program launches a shell script and waits for it up to a time limit, reporting
 * Ended, StillRunning or NotStarted, the last with a non-empty problem text. Each test writes its
 * script into a fresh TempDir. The script records its process number and arguments in files beside
 * it, and the helpers read these back to check the command line and whether the process still
 * lives. Other tests fire timers during the wait. These show that events keep running while input
 * is dropped, that a nested start is refused, and that afterProgramWait work is held until the
 * wait ends.
 */
#include <signal.h>

#include <QAccessible>
#include <QCheckBox>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <string>

#include "support/temp_dir.h"
#include "ui/start_program_qt.h"

using velmora::afterProgramWait;
using velmora::isWaitingForProgram;
using velmora::Start_Program;
using velmora::StartedProgram;
using velmora::testing::readBytes;
using velmora::testing::TempDir;
using velmora::testing::writeBytes;
using namespace std::chrono_literals;

// Registering the enum lets QTest use it as a data column and compare it with QCOMPARE.
Q_DECLARE_METATYPE(StartedProgram::State)

namespace {

// A shell script as the program to start; it notes its process number and its
// arguments, then does `body`.
std::filesystem::path writeProgram(const TempDir& dir, const std::string& body,
                                   std::filesystem::perms perms = std::filesystem::perms::owner_all) {
    const auto program = dir / "program";
    // The script writes `$$` to pid and "$#:$*" to args, so the arguments -a and "b c" leave "2:-a
    // b c" in args.
    writeBytes(
        program,
        "#!/bin/sh\necho $$ > \"$(dirname \"$0\")/pid\"\necho \"$#:$*\" > \"$(dirname \"$0\")/args\"\n" +
            body + "\n");
    // The default owner_all makes the script executable; the caller passes only owner read and
    // write to get a script that cannot start.
    std::filesystem::permissions(program, perms);
    return program;
}

QString nativeName(const std::filesystem::path& file) {
    return QString::fromStdString(file.string());
}

// Ends a program this test started and that outlived the wait.
void endProgram(const TempDir& dir) {
    // An empty read means no process number was recorded, so nothing is signalled.
    const std::string pid = readBytes(dir / "pid");
    if (!pid.empty())
        ::kill(std::stoi(pid), SIGTERM);
}

bool isRunning(const TempDir& dir) {
    const std::string pid = readBytes(dir / "pid");
    // Signal 0 delivers nothing; kill returns 0 only while that process exists and may be
    // signalled.
    return !pid.empty() && ::kill(std::stoi(pid), 0) == 0;
}

}  // namespace

class StartProgramTest : public QObject {
    Q_OBJECT

private slots:
    void waitsForTheEndOrTheLimit_data() {
        QTest::addColumn<QString>("body");
        QTest::addColumn<bool>("executable");
        QTest::addColumn<StartedProgram::State>("state");
        QTest::addColumn<bool>("runsOn");
        // clang-format off
        QTest::newRow("ends at once") << "exit 3" << true << StartedProgram::State::Ended << false;
        // 0.3 s of sleep is well under the 1500 ms limit, so the wait sees the end.
        QTest::newRow("ends within the limit") << "sleep 0.3" << true << StartedProgram::State::Ended << false;
        // exec makes sleep replace the shell under the recorded process number, so endProgram's
        // SIGTERM reaches the sleeping process itself.
        QTest::newRow("outlives the limit") << "exec sleep 60" << true << StartedProgram::State::StillRunning << true;
        QTest::newRow("not executable") << "exit 0" << false << StartedProgram::State::NotStarted << false;
        // clang-format on
    }

    void waitsForTheEndOrTheLimit() {
        QFETCH(QString, body);
        QFETCH(bool, executable);
        QFETCH(StartedProgram::State, state);
        QFETCH(bool, runsOn);
        TempDir dir;
        const auto program = writeProgram(
            dir, body.toStdString(),
            executable ? std::filesystem::perms::owner_all
                       : std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        const StartedProgram started = Start_Program(nativeName(program), QString(), false, 1500ms);
        QCOMPARE(started.state, state);
        // The wait never ends the program it started.
        QCOMPARE(isRunning(dir), runsOn);
        if (state == StartedProgram::State::NotStarted) {
            QVERIFY(!started.problem.isEmpty());
        }
        if (runsOn) {
            // The process must be killed here, or the script's 60 s sleep would outlive the test.
            endProgram(dir);
            // Once the program has been reaped its process object deletes itself.
            QTRY_VERIFY_WITH_TIMEOUT(!isRunning(dir), 10000);
            // Deferred deletions only happen when DeferredDelete events are dispatched, so this
            // flushes them inside this row.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void missingProgramIsNotStarted() {
        TempDir dir;
        const StartedProgram started =
            Start_Program(nativeName(dir / "Ethernet_Update"), QString(), false, 1s);
        QCOMPARE(started.state, StartedProgram::State::NotStarted);
        QVERIFY(!started.problem.isEmpty());
    }

    void passesTheCommandLine_data() {
        QTest::addColumn<QString>("parameter");
        QTest::addColumn<std::string>("seen");
        // clang-format off
        QTest::newRow("none") << QString() << std::string("0:\n");
        // The quotes group b and c into one argument, giving $# of 2; $* joins them with spaces.
        QTest::newRow("two words") << QStringLiteral("-a \"b c\"") << std::string("2:-a b c\n");
        // clang-format on
    }

    void passesTheCommandLine() {
        QFETCH(QString, parameter);
        QFETCH(std::string, seen);
        TempDir dir;
        const auto program = writeProgram(dir, "exit 0");
        QCOMPARE(Start_Program(nativeName(program), parameter, false, 5s).state,
                 StartedProgram::State::Ended);
        QCOMPARE(readBytes(dir / "args"), seen);
    }

    // The windows keep handling their events (timers, painting) but take no input:
    // a click during the wait is dropped, not delivered afterwards.
    void windowsTakeNoInputWhileWaiting() {
        TempDir dir;
        const auto program = writeProgram(dir, "sleep 0.6");
        QPushButton button(QStringLiteral("press"));
        button.show();
        int clicks = 0;
        connect(&button, &QPushButton::clicked, [&] { ++clicks; });
        bool timerRan = false;
        // Firing at 100 ms lands inside the 0.6 s wait, so timerRan proves timers keep running
        // during it.
        QTimer::singleShot(100, [&] {
            timerRan = true;
            QTest::mouseClick(&button, Qt::LeftButton);
        });
        QCOMPARE(Start_Program(nativeName(program), QString(), false, 10s).state,
                 StartedProgram::State::Ended);
        QVERIFY(timerRan);
        // Any click that had been queued rather than dropped would be delivered here and counted.
        QCoreApplication::processEvents();
        QCOMPARE(clicks, 0);
        // The same click after the wait counts, so a zero above comes from the wait and not from
        // the button.
        QTest::mouseClick(&button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
    }

    // Nothing can start anything while the program waits: the windows are disabled,
    // so an assistive tool's action or a programmatic click reaches no control; a
    // second start is refused; work put off meanwhile runs once the wait is over. The
    // windows then come back as they were, focus included.
    void nothingStartsAnythingWhileWaiting() {
        TempDir dir;
        const auto program = writeProgram(dir, "sleep 0.6");
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* button = new QPushButton(QStringLiteral("press"));
        auto* box = new QCheckBox(QStringLiteral("box"));
        // A control that was disabled before the wait must stay disabled after it, as checked at
        // 276.
        auto* disabled = new QPushButton(QStringLiteral("disabled"));
        disabled->setEnabled(false);
        for (QWidget* control : std::initializer_list<QWidget*>{button, box, disabled})
            layout->addWidget(control);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        button->setFocus();
        int clicks = 0;
        connect(button, &QPushButton::clicked, [&] { ++clicks; });

        bool seenWaiting = false;
        // Starting at true makes the later !seenEnabled check fail if the timer never ran.
        bool seenEnabled = true;
        // Starting at Ended means a NotStarted result can only come from the nested call.
        StartedProgram nested{StartedProgram::State::Ended, {}};
        int putOffRuns = 0;
        // -1 shows whether the timer reached this point at all; 0 shows the put-off work had not
        // yet run inside the wait.
        int putOffRunsInTheWait = -1;
        QTimer::singleShot(100, [&] {
            seenWaiting = isWaitingForProgram();
            seenEnabled = button->isEnabled();
            QAccessible::queryAccessibleInterface(button)->actionInterface()->doAction(
                QAccessibleActionInterface::pressAction());
            QAccessible::queryAccessibleInterface(box)->actionInterface()->doAction(
                QAccessibleActionInterface::toggleAction());
            button->click();
            // animateClick finishes its click after a delay, so it can come due after the wait.
            // The qWait at 271 gives it time to fire before clicks is checked.
            button->animateClick();
            box->click();
            nested = Start_Program(nativeName(program), QString(), false, 5s);
            afterProgramWait(&window, [&] { ++putOffRuns; });
            putOffRunsInTheWait = putOffRuns;
        });
        QCOMPARE(Start_Program(nativeName(program), QString(), false, 10s).state,
                 StartedProgram::State::Ended);
        QVERIFY(seenWaiting);
        QVERIFY(!seenEnabled);
        QCOMPARE(nested.state, StartedProgram::State::NotStarted);
        QCOMPARE(putOffRunsInTheWait, 0);
        QVERIFY(!isWaitingForProgram());

        // Lets the delayed click, any put-off work and the restored windows settle before the
        // checks.
        QTest::qWait(200);
        QCOMPARE(clicks, 0);
        QVERIFY(!box->isChecked());
        QCOMPARE(putOffRuns, 1);
        QVERIFY(button->isEnabled() && box->isEnabled());
        QVERIFY(!disabled->isEnabled());
        // Focus set on button before the wait must land on it again.
        QCOMPARE(QApplication::focusWidget(), button);
        // Outside a wait, nothing is put off.
        afterProgramWait(&window, [&] { ++putOffRuns; });
        // Outside a wait the callback runs at once, raising the count from 1 to 2.
        QCOMPARE(putOffRuns, 2);
    }
};

QTEST_MAIN(StartProgramTest)
#include "start_program_qt_test.moc"
