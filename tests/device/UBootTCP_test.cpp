/*
 * Drives the TFBootTCP dialog through Qt Test. On page one it checks a device address with ICMP
 * echoes. Next leads to page two only after a successful check, and Update there writes
 * Ethernet_Update.xml and runs the Ethernet_Update program from the program folder. The Fixture
 * gives each test a program folder with a configuration open, and a ScriptedNetwork whose device
 * answers echoes from a script on a fake clock. Tests act on the shown dialog through openDialog,
 * which runs their steps from inside the dialog's own event loop. The last tests reach the dialog
 * through the main window's Update Device button and language change instead.
 */
#include <signal.h>
#include <sys/socket.h>
#include <QAccessible>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>
#include <cerrno>
#include <deque>

#include "app/UVelmoraeFirmWare.h"
#include "device/UBootTCP.h"
#include "support/window_fixture.h"

using velmora::TFBootTCP;
using velmora::TFVelmoraeFirmWare;
using velmora::testing::child;
using velmora::testing::ProgramWindow;
using velmora::testing::readBytes;
using velmora::testing::ScriptedDevice;
using velmora::testing::ScriptedNetwork;
using velmora::testing::WindowContext;
using velmora::testing::writeBytes;
using namespace std::chrono_literals;

namespace {

// A program folder with a configuration open, the context a dialog needs and a
// scripted device on a fake clock, plugged into the context's services when a test
// asks for it.
struct Fixture : WindowContext {
    // Stays out of the context's services until useDevice plugs it in; tests that never call
    // useDevice reach the real echo client, as the echo-client tests rely on.
    ScriptedNetwork network;

    // Set_Files is called last, after the program folder, project name and project folder it works
    // from are in place.
    Fixture() {
        workspace.setProgramDir(dir.path());
        workspace.ProjectName = "Plant A";
        workspace.ProjectDir = workspace.ProjectsDir / "Plant A";
        workspace.Set_Files();
    }
    // The check's echoes go to a device answering from `script`, on the fake clock.
    ScriptedDevice& useDevice(const QString& script) {
        // The script must be loaded before the network is plugged in, so that the first echo
        // already answers from it.
        network.device.answerFrom(script);
        network.plugInto(context.services);
        return network.device;
    }
};

// The address boxes are named E_IP1 to E_IP4, so n runs from 1 to 4. The temporary byte array
// lives until child returns, which keeps the name pointer valid for the lookup.
QLineEdit* box(QWidget* dialog, int n) {
    return child<QLineEdit>(dialog, QStringLiteral("E_IP%1").arg(n).toLatin1().constData());
}

// parts needs at least four entries. setText sends no key events, so the dialog's full-stop
// handling is not involved when text is typed this way.
void typeAddress(QWidget* dialog, const QStringList& parts) {
    for (int i = 0; i < 4; ++i)
        box(dialog, i + 1)->setText(parts.at(i));
}

QStringList boxTexts(QWidget* dialog) {
    QStringList texts;
    for (int i = 1; i <= 4; ++i)
        texts << box(dialog, i)->text();
    return texts;
}

QColor colourOf(QLabel* label) {
    return label->palette().color(QPalette::WindowText);
}

// Page two is recognised by the Update button being shown while the first address box, Next and
// Cancel are hidden. isVisible is only true on a shown dialog, so this is meaningful only inside
// openDialog.
bool onPageTwo(QWidget* dialog) {
    return child<QPushButton>(dialog, "Btn_Update")->isVisible() && !box(dialog, 1)->isVisible() &&
           !child<QPushButton>(dialog, "Btn_Next")->isVisible() &&
           !child<QPushButton>(dialog, "Btn_Cancel")->isVisible();
}

// An updater for the test's program folder: it keeps a copy of the job it finds and
// counts its runs, then does `body`.
void writeUpdater(const Fixture& f, const std::string& body) {
    // The script writes its own pid, keeps the job it finds as seen.xml, and appends "run" before
    // the body and "done" after it. The runs file therefore reads "run\ndone\n" for exactly one
    // finished run, and only "run\n" for a run that never got past its body.
    const auto updater = f.dir / "Ethernet_Update";
    writeBytes(updater,
               "#!/bin/sh\ncd \"$(dirname \"$0\")\"\necho $$ > pid\ncp Ethernet_Update.xml seen.xml\necho "
               "run >> runs\n" +
                   body + "\necho done >> runs\n");
    // owner_all makes the script executable for the test user; any group and other bits are
    // dropped.
    std::filesystem::permissions(updater, std::filesystem::perms::owner_all);
}

}  // namespace

class BootTcpTest : public QObject {
    Q_OBJECT

    // Shows the dialog as the main window does and runs `whileOpen` on it.
    static void openDialog(TFBootTCP& dialog, const std::function<void()>& whileOpen) {
        // The zero-delay timer fires only once exec has started its event loop, so whileOpen sees
        // a shown dialog. close then ends exec. The by-reference captures are safe because exec
        // does not return before the timer has fired.
        QTimer::singleShot(0, [&] {
            whileOpen();
            dialog.close();
        });
        dialog.exec();
    }

private slots:
    void firstOpeningShowsPageOneWithTheStoredAddress() {
        Fixture f;
        TFBootTCP dialog(f.context);
        // These properties are set in the constructor, before any opening.
        QCOMPARE(dialog.objectName(), QStringLiteral("TFBootTCP"));
        QCOMPARE(dialog.size(), QSize(350, 233));
        QCOMPARE(dialog.windowTitle(), QStringLiteral("Update Firmware from Etherner (UDP)"));
        // All four check boxes start checked.
        for (const char* name : {"CB_Firmware", "CB_Read_Firm", "CB_Conf", "CB_Read_Conf"})
            QVERIFY2(child<QCheckBox>(&dialog, name)->isChecked(), name);
        openDialog(dialog, [&] {
            QCOMPARE(boxTexts(&dialog), (QStringList{"192", "168", "2", "205"}));
            QCOMPARE(child<QLabel>(&dialog, "L_IP_Address")->text(),
                     QStringLiteral("Insert the IP Address of  HD80352"));
            QCOMPARE(child<QLabel>(&dialog, "L_SW_Desc")->text(),
                     QStringLiteral("Update Firmware from Etherner (UDP)"));
            QCOMPARE(child<QLabel>(&dialog, "L_Ping")->text(),
                     QStringLiteral("Check the Connection the device"));
            QCOMPARE(child<QPushButton>(&dialog, "Btn_Ping")->text(), QStringLiteral("Ping"));
            QCOMPARE(child<QPushButton>(&dialog, "Btn_Next")->text(), QStringLiteral("Next"));
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(), QString());
            QCOMPARE(box(&dialog, 2)->geometry(), QRect(91, 97, 41, 21));
            QVERIFY(box(&dialog, 4)->isVisible());
            QVERIFY(!child<QPushButton>(&dialog, "Btn_Update")->isVisible());
            QVERIFY(!child<QCheckBox>(&dialog, "CB_Conf")->isVisible());
        });
    }

    void storedAddressIsProposedOnlyWhenValid_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QStringList>("shown");
        // clang-format off
        QTest::newRow("valid") << "10.0.0.7" << QStringList{"10", "0", "0", "7"};
        // Blanks around the parts and the dots are trimmed away, unlike blanks inside a part typed
        // into a box (see checkWithTheEchoClient).
        QTest::newRow("blanks around the parts") << " 10 . 1.2 . 3" << QStringList{"10", "1", "2", "3"};
        QTest::newRow("part above 255") << "10.0.0.256" << QStringList{"1", "2", "3", "4"};
        QTest::newRow("empty") << "" << QStringList{"1", "2", "3", "4"};
        // clang-format on
    }

    // The boxes are typed and the address is stored after construction, so the test shows that the
    // boxes are filled on opening. An unusable stored address raises no message.
    void storedAddressIsProposedOnlyWhenValid() {
        QFETCH(QString, stored);
        QFETCH(QStringList, shown);
        Fixture f;
        TFBootTCP dialog(f.context);
        typeAddress(&dialog, {"1", "2", "3", "4"});
        f.workspace.DeviceIpAddress = stored.toStdString();
        openDialog(dialog, [&] { QCOMPARE(boxTexts(&dialog), shown); });
        QVERIFY(f.messages.shown.empty());
    }

    void fullStopMovesToTheNextBox_data() {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("focused");
        QTest::addColumn<QString>("typed");
        // clang-format off
        QTest::newRow("E_IP1") << 1 << 2 << "";
        QTest::newRow("E_IP2") << 2 << 3 << "";
        QTest::newRow("E_IP3") << 3 << 4 << "";
        // Only the last box takes the full stop as text; the other boxes swallow it and pass the
        // focus on.
        QTest::newRow("E_IP4 takes the full stop") << 4 << 4 << ".";
        // clang-format on
    }

    void fullStopMovesToTheNextBox() {
        QFETCH(int, from);
        QFETCH(int, focused);
        QFETCH(QString, typed);
        Fixture f;
        TFBootTCP dialog(f.context);
        // Focus and key clicks need an active window, so the dialog is shown and the test waits
        // for activation instead of going through openDialog.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        // The boxes are emptied so that the text compared after the key click holds only what the
        // click left.
        typeAddress(&dialog, {"", "", "", ""});
        box(&dialog, from)->setFocus();
        QTest::keyClick(box(&dialog, from), Qt::Key_Period, Qt::NoModifier);
        QCOMPARE(box(&dialog, from)->text(), typed);
        QCOMPARE(QApplication::focusWidget(), box(&dialog, focused));
        // Other keys are taken unfiltered.
        QTest::keyClicks(box(&dialog, focused), QStringLiteral("a 1"));
        QCOMPARE(box(&dialog, focused)->text(), typed + QStringLiteral("a 1"));
    }

    void checkShowsItsOutcome_data() {
        QTest::addColumn<QString>("device");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<int>("echoes");
        // clang-format off
        QTest::newRow("answering") << "1" << "Device Found!" << QColor(0, 128, 0) << 2;
        QTest::newRow("silent for about 10 s") << "0" << "Device Not Found!" << QColor(255, 0, 0) << 25;
        QTest::newRow("answering once then silent") << "10" << "Device Not Found!" << QColor(255, 0, 0) << 26;
        // The echo counts are taken on the fake clock, so silence costs no real time. An answer
        // before the silence adds one echo to the silent row's 25, and an unusable host sends
        // none.
        QTest::newRow("unusable host") << "!" << "Error!!! Check the Ip Address" << QColor(255, 0, 0) << 0;
        // clang-format on
    }

    void checkShowsItsOutcome() {
        QFETCH(QString, device);
        QFETCH(QString, shown);
        QFETCH(QColor, colour);
        QFETCH(int, echoes);
        Fixture f;
        ScriptedDevice& pinger = f.useDevice(device);
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            typeAddress(&dialog, {"10", "0", "0", "9"});
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(), shown);
            QCOMPARE(colourOf(child<QLabel>(&dialog, "LPing")), colour);
            QCOMPARE(pinger.echoes, echoes);
            // The four boxes are joined into a single host, and each check sends to that host
            // only.
            QCOMPARE(pinger.hosts, QStringList{QStringLiteral("10.0.0.9")});
            // connectionChecked is set only by an outcome of Device Found!.
            QCOMPARE(dialog.connectionChecked(), shown == QStringLiteral("Device Found!"));
        });
    }

    // The real echo client: the loopback answers, a host the resolver refuses is an error.
    void checkWithTheEchoClient_data() {
        QTest::addColumn<QStringList>("address");
        QTest::addColumn<QString>("shown");
        // clang-format off
        QTest::newRow("loopback") << QStringList{"127", "0", "0", "1"} << "Device Found!";
        QTest::newRow("part above 255") << QStringList{"10", "0", "0", "256"} << "Error!!! Check the Ip Address";
        // A blank inside a part is an error here, although blanks around the parts of a stored
        // address are trimmed.
        QTest::newRow("blank inside") << QStringList{"10", " 0", "0", "1"} << "Error!!! Check the Ip Address";
        // clang-format on
    }

    void checkWithTheEchoClient() {
        QFETCH(QStringList, address);
        QFETCH(QString, shown);
        Fixture f;
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            typeAddress(&dialog, address);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(), shown);
        });
    }

    // A system that does not allow this program to send echo requests is told as such
    // (not as a wrong address), with the remedy, in a box; the address stays unproved.
    void echoNotPermittedIsToldWithItsRemedy() {
        // The expected text names both remedies and is shown in a message box, not in LPing.
        const QString told = QStringLiteral(
            "Error!!! The system does not allow this program to send ICMP echo requests (Ping). Allow them "
            "for the user's group with net.ipv4.ping_group_range, or give the program the capability "
            "CAP_NET_RAW");
        Fixture f;
        // The real echo client on a system outside ping_group_range and without CAP_NET_RAW.
        velmora::EchoClient refused(velmora::EchoClient::kReceiveTimeout, [](int, int type, int) {
            errno = (type & SOCK_RAW) == SOCK_RAW ? EPERM : EACCES;
            return -1;
        });
        f.context.services.pinger = &refused;
        // Without useDevice, the fake clock has to be handed to the context by hand.
        f.context.services.checkClock = &f.network.clock;
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            typeAddress(&dialog, {"10", "0", "0", "9"});
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QCOMPARE(f.messages.texts(QStringLiteral("error")), QStringList{told});
            // Nothing about the device is claimed, so LPing stays empty and the address stays
            // unproved.
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(), QString());
            QVERIFY(!dialog.connectionChecked());

            // A wrong address is still said as one.
            f.messages.clear();
            // Part 256 is refused before any echo is tried, so the usual address error shows in
            // LPing and no message box is raised.
            typeAddress(&dialog, {"10", "0", "0", "256"});
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QVERIFY(f.messages.shown.empty());
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(),
                     QStringLiteral("Error!!! Check the Ip Address"));
        });
    }

    // Between two echoes the dialog handles its events.
    void windowStaysResponsiveDuringTheCheck() {
        Fixture f;
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            typeAddress(&dialog, {"127", "0", "0", "1"});
            QString resultWhileChecking = QStringLiteral("not run");
            // This timer is queued before the click. The click runs the whole check, so the timer
            // can only fire inside it, and only if the check handles events between echoes. It
            // then reads the still-empty label; a blocking check would let it fire after the click
            // and read Device Found!.
            QTimer::singleShot(0, [&] { resultWhileChecking = child<QLabel>(&dialog, "LPing")->text(); });
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QCOMPARE(resultWhileChecking, QString());
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(), QStringLiteral("Device Found!"));
        });
    }

    void nextNeedsASuccessfulCheck_data() {
        QTest::addColumn<QString>("device");  // empty: no check
        QTest::addColumn<bool>("pageTwo");
        // clang-format off
        QTest::newRow("without a check") << "" << false;
        QTest::newRow("after a failed check") << "0" << false;
        QTest::newRow("after an error") << "!" << false;
        QTest::newRow("after a successful check") << "1" << true;
        // clang-format on
    }

    void nextNeedsASuccessfulCheck() {
        QFETCH(QString, device);
        QFETCH(bool, pageTwo);
        Fixture f;
        // A scripted device stays plugged in even without a check, so Next never reaches a real
        // network.
        f.useDevice(device.isEmpty() ? QStringLiteral("1") : device);
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            typeAddress(&dialog, {"10", "0", "0", "9"});
            if (!device.isEmpty())
                QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            // Edited after the check: the address as it is now is taken.
            box(&dialog, 4)->setText(QStringLiteral("10"));
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            QCOMPARE(onPageTwo(&dialog), pageTwo);
            QCOMPARE(box(&dialog, 1)->isVisible(), !pageTwo);
        });
        if (pageTwo) {
            QVERIFY(f.messages.shown.empty());
            QCOMPARE(f.workspace.DeviceIpAddress, std::string("10.0.0.10"));
        } else {
            QCOMPARE(f.messages.texts(QStringLiteral("error")),
                     QStringList{QStringLiteral("Device not found in network")});
            QCOMPARE(f.workspace.DeviceIpAddress, std::string("192.168.2.205"));
        }
    }

    void reopeningStartsOnPageOneAndKeepsTheCheckBoxes() {
        Fixture f;
        f.useDevice(QStringLiteral("1"));
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            // No address is typed, so this check uses the address filled in on opening.
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            child<QCheckBox>(&dialog, "CB_Read_Firm")->setChecked(false);
        });
        openDialog(dialog, [&] {
            // A new opening resets the page, the outcome label and the check, but the check boxes
            // keep their states.
            QVERIFY(!onPageTwo(&dialog));
            QVERIFY(box(&dialog, 1)->isVisible());
            QCOMPARE(child<QLabel>(&dialog, "LPing")->text(), QString());
            QVERIFY(!dialog.connectionChecked());
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
        });
        // texts() without a kind collects every shown message; the only one is the error from Next
        // without a check.
        QCOMPARE(f.messages.texts(), QStringList{QStringLiteral("Device not found in network")});
        QVERIFY(!child<QCheckBox>(&dialog, "CB_Read_Firm")->isChecked());
        QVERIFY(child<QCheckBox>(&dialog, "CB_Firmware")->isChecked());
    }

    // Restoring a minimised dialog is no new opening: the page and the check stay.
    void restoredDialogKeepsItsPage() {
        Fixture f;
        f.useDevice(QStringLiteral("1"));
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            dialog.showMinimized();
            // QTRY_VERIFY waits for the window system to apply the state change.
            QTRY_VERIFY(dialog.isMinimized());
            dialog.showNormal();
            QTRY_VERIFY(!dialog.isMinimized());
            // Lets the events of the restore run; if restoring counted as a new opening, they
            // would bring back page one and clear the check.
            QCoreApplication::processEvents();
            QVERIFY(onPageTwo(&dialog));
            QVERIFY(dialog.connectionChecked());
        });
    }

    void languageChangeRetextsTheDialog() {
        Fixture f;
        TFBootTCP dialog(f.context);
        f.texts.set(1703, "Verifica");
        f.texts.set(1711, "Esegui");
        // Set_Lang takes Btn_Ping's caption from text 1703 and Btn_Update's from 1711, and works
        // on a dialog that has never been shown.
        dialog.Set_Lang();
        QCOMPARE(child<QPushButton>(&dialog, "Btn_Ping")->text(), QStringLiteral("Verifica"));
        QCOMPARE(child<QPushButton>(&dialog, "Btn_Update")->text(), QStringLiteral("Esegui"));
    }

    // Execute writes the job, then runs the updater, which finds the job in place;
    // the click returns when the updater has ended.
    void executeWritesTheJobAndRunsTheUpdater_data() {
        QTest::addColumn<QString>("updaterBody");
        // clang-format off
        QTest::newRow("ends at once") << "";
        // A body that takes 3 s shows that the click waits for the updater to end.
        QTest::newRow("ends after 3 s") << "sleep 3";
        // clang-format on
    }

    void executeWritesTheJobAndRunsTheUpdater() {
        QFETCH(QString, updaterBody);
        Fixture f;
        writeUpdater(f, updaterBody.toStdString());
        f.useDevice(QStringLiteral("1"));
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            typeAddress(&dialog, {"192", "168", "2", "205"});
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            // With CB_Firmware cleared, the job must still name bank2.bin in the project's bin
            // folder but not Sim80352.sim.
            child<QCheckBox>(&dialog, "CB_Firmware")->setChecked(false);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Update"), Qt::LeftButton);
            // Both lines are already there when the click returns, so the updater has finished by
            // then.
            QCOMPARE(readBytes(f.dir / "runs"), std::string("run\ndone\n"));
            QVERIFY(onPageTwo(&dialog));
        });
        QVERIFY(f.messages.shown.empty());
        const std::string job = readBytes(f.dir / "Ethernet_Update.xml");
        // The copy the updater made on start equals the final job, so the job was complete before
        // the updater started.
        QCOMPARE(readBytes(f.dir / "seen.xml"), job);
        QVERIFY(job.find("<IP_Address_Dev>192.168.2.205</IP_Address_Dev>") != std::string::npos);
        QVERIFY(job.find((f.workspace.ProjectDir / "bin" / "bank2.bin").string()) != std::string::npos);
        QVERIFY(job.find("Sim80352.sim") == std::string::npos);
    }

    // While the updater runs, no input path starts a second one: not an assistive
    // tool's press (which reaches the button through the event loop the wait keeps
    // running), not a programmatic click, not the handler itself.
    void nothingStartsASecondUpdaterDuringTheWait_data() {
        QTest::addColumn<QString>("path");
        // clang-format off
        QTest::newRow("accessibility press") << "press";
        QTest::newRow("click") << "click";
        QTest::newRow("animated click") << "animateClick";
        QTest::newRow("the handler") << "handler";
        QTest::newRow("the check and Next") << "check, next";
        // clang-format on
    }

    void nothingStartsASecondUpdaterDuringTheWait() {
        QFETCH(QString, path);
        Fixture f;
        // A 1 s body leaves time for the timer at 200 ms to fire during the wait.
        writeUpdater(f, "sleep 1");
        ScriptedDevice& pinger = f.useDevice(QStringLiteral("1"));
        TFBootTCP dialog(f.context);
        bool triedDuringTheWait = false;
        openDialog(dialog, [&] {
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            auto* update = child<QPushButton>(&dialog, "Btn_Update");
            QTimer::singleShot(200, [&] {
                triedDuringTheWait = true;
                if (path == QStringLiteral("press")) {
                    QAccessible::queryAccessibleInterface(update)->actionInterface()->doAction(
                        QAccessibleActionInterface::pressAction());
                } else if (path == QStringLiteral("click")) {
                    update->click();
                } else if (path == QStringLiteral("animateClick")) {
                    update->animateClick();
                } else if (path == QStringLiteral("handler")) {
                    // Calls the Update handler directly, bypassing the button.
                    dialog.LbButton4Click();
                } else {
                    // The check and Next handlers, called directly in that order.
                    dialog.LbButton1Click();
                    dialog.LbButton2Click();
                }
            });
            QTest::mouseClick(update, Qt::LeftButton);
            // What an action asked for during the wait would come after it.
            QTest::qWait(300);
            // After the wait, Update is enabled again and the dialog stays on page two.
            QVERIFY(update->isEnabled());
            QVERIFY(onPageTwo(&dialog));
        });
        QVERIFY(triedDuringTheWait);
        QCOMPARE(readBytes(f.dir / "runs"), std::string("run\ndone\n"));
        // Only the first check's two echoes are counted, so a check tried during the wait sends
        // none.
        QCOMPARE(pinger.echoes, 2);
        QVERIFY(f.messages.shown.empty());
    }

    void updaterStillRunningAtTheLimitGoesOn() {
        Fixture f;
        // exec replaces the shell with sleep under the same pid, so the pid file names the process
        // that keeps running.
        writeUpdater(f, "exec sleep 60");
        f.useDevice(QStringLiteral("1"));
        // The click waits at most this long for the updater, then returns while it still runs.
        f.context.services.updaterWaitLimit = 500ms;
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Update"), Qt::LeftButton);
        });
        // Only "run" is written: the updater is still in its body when the dialog closes.
        QCOMPARE(readBytes(f.dir / "runs"), std::string("run\n"));
        const int pid = std::stoi(readBytes(f.dir / "pid"));
        // Signal 0 only probes that the process exists; the updater outlives the wait and no
        // message is shown.
        QCOMPARE(::kill(pid, 0), 0);
        ::kill(pid, SIGTERM);
        // Once the updater has been reaped its process object deletes itself.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);
        // Runs the pending deferred deletion, so the process object does not outlive the test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(f.messages.shown.empty());
    }

    void failedHandOffIsTold_data() {
        QTest::addColumn<bool>("jobWritable");
        QTest::addColumn<QString>("told");
        // clang-format off
        QTest::newRow("missing updater") << true << "Error! Update program not found or not startable : ";
        // The updater is present, but the job cannot be written, so the error names the job file
        // and the updater never runs.
        QTest::newRow("job cannot be written") << false << "Ethernet_Update.xml";
        // clang-format on
    }

    void failedHandOffIsTold() {
        QFETCH(bool, jobWritable);
        QFETCH(QString, told);
        Fixture f;
        if (!jobWritable) {
            writeUpdater(f, "");
            // A folder in the job file's place cannot be replaced by a file.
            std::filesystem::create_directory(f.dir / "Ethernet_Update.xml");
        }
        f.useDevice(QStringLiteral("1"));
        TFBootTCP dialog(f.context);
        openDialog(dialog, [&] {
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Ping"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Next"), Qt::LeftButton);
            QTest::mouseClick(child<QPushButton>(&dialog, "Btn_Update"), Qt::LeftButton);
        });
        const QStringList errors = f.messages.texts(QStringLiteral("error"));
        QCOMPARE(errors.size(), 1);
        QVERIFY2(errors.first().contains(told), qPrintable(errors.first()));
        if (jobWritable) {
            QVERIFY(errors.first().endsWith(QStringLiteral("Ethernet_Update")));
            QVERIFY(std::filesystem::is_regular_file(f.dir / "Ethernet_Update.xml"));
        } else {
            // No runs file means the updater was never started once the job write failed.
            QVERIFY(!std::filesystem::exists(f.dir / "runs"));
        }
    }

    // Step 5 of the main window, with a configuration open.
    void updateDeviceOpensTheDialog() {
        ProgramWindow program;
        std::filesystem::create_directories(program.dir / "PROJECTS" / "Plant 7" / "bin");
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj>"
                   "<lastipadd><ipaddress>127.0.0.1</ipaddress></lastipadd></Conf_Settings>");
        TFVelmoraeFirmWare& window = program.start();
        TFBootTCP* dialog = window.bootTcp();
        QStringList seen;
        // The click opens the dialog modally and returns only after it closes, so the steps are
        // queued before the click and run inside the dialog's loop.
        QTimer::singleShot(0, [&] {
            seen << QString::number(dialog->isVisible()) << boxTexts(dialog).join(QLatin1Char('.'));
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_Ping"), Qt::LeftButton);
            seen << child<QLabel>(dialog, "LPing")->text();
            QTest::mouseClick(child<QPushButton>(dialog, "Btn_Next"), Qt::LeftButton);
            seen << QString::number(onPageTwo(dialog));
            dialog->close();
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_CreateBin"), Qt::LeftButton);
        // The dialog is visible, the boxes show the stored address, the check succeeds and Next
        // reaches page two.
        QCOMPARE(seen, (QStringList{"1", "127.0.0.1", "Device Found!", "1"}));
        QVERIFY(program.messages.shown.empty());
    }

    // Update Device compiles the configuration and writes both banks before the dialog
    // opens; a compilation or write error is shown and the dialog stays closed.
    void updateDeviceWritesTheBanksFirst_data() {
        QTest::addColumn<QString>("brokenFile");  // empty: a sound configuration
        QTest::addColumn<QString>("content");
        QTest::addColumn<QString>("told");
        // clang-format off
        QTest::newRow("sound configuration") << "" << "" << "";
        QTest::newRow("malformed ParGen.xml") << "ParGen.xml" << "<Par_Gen><IP1>" << "ParGen.xml";
        // A Receive_Frame.xml whose root has no list inside.
        QTest::newRow("frame list without its list") << "Receive_Frame.xml" << "<Receive_Frame/>" << "Receive_Frame.xml";
        // A folder in the bank file's place cannot be replaced by a file.
        QTest::newRow("bank cannot be written") << "bin/bank2.bin/keep" << "x" << "bank2.bin";
        // clang-format on
    }

    void updateDeviceWritesTheBanksFirst() {
        QFETCH(QString, brokenFile);
        QFETCH(QString, content);
        QFETCH(QString, told);
        ProgramWindow program;
        const auto project = program.dir / "PROJECTS" / "Plant 7";
        std::filesystem::create_directories(project / "bin");
        writeBytes(program.dir / "Velmora.xml",
                   "<Conf_Settings><lastproj><projectname>Plant 7</projectname></lastproj>"
                   "</Conf_Settings>");
        if (!brokenFile.isEmpty()) {
            const auto file = project / brokenFile.toStdString();
            std::filesystem::create_directories(file.parent_path());
            writeBytes(file, content.toStdString());
        }
        TFVelmoraeFirmWare& window = program.start();
        auto& messages = program.messages;
        bool opened = false;
        std::uintmax_t bank1Size = 0;
        QTimer::singleShot(0, [&] {
            opened = window.bootTcp()->isVisible();
            std::error_code missing;
            // The size of bank1.bin is read while the dialog is open, so it shows that the bank
            // was written before opening. A missing file leaves the error code set and does not
            // throw.
            bank1Size = std::filesystem::file_size(project / "bin" / "bank1.bin", missing);
            window.bootTcp()->close();
        });
        QTest::mouseClick(child<QPushButton>(&window, "Btn_CreateBin"), Qt::LeftButton);
        if (told.isEmpty()) {
            QVERIFY(opened);
            // A sound configuration gives banks of these sizes.
            QCOMPARE(bank1Size, std::uintmax_t{2048});
            QCOMPARE(std::filesystem::file_size(project / "bin" / "bank2.bin"), std::uintmax_t{32768});
            QVERIFY(messages.shown.empty());
        } else {
            QVERIFY(!opened);
            QVERIFY(!window.bootTcp()->isVisible());
            const QStringList errors = messages.texts(QStringLiteral("error"));
            QCOMPARE(errors.size(), 1);
            QVERIFY2(errors.first().contains(told), qPrintable(errors.first()));
            // After a compilation error, bank1.bin is never written; only in the bank-write case,
            // where the broken file lies under bin, may it exist.
            QVERIFY(!std::filesystem::exists(project / "bin" / "bank1.bin") || brokenFile.startsWith("bin"));
            // The look into the dialog, still pending, finds it closed.
            QCoreApplication::processEvents();
            QVERIFY(!opened);
        }
    }

    void mainWindowLanguageChangeRetextsTheDialog() {
        ProgramWindow program;
        TFVelmoraeFirmWare& window = program.start();
        // Gives Btn_Next's caption under STR1705 and the window title under STR1700.
        writeBytes(program.dir / "LANGUAGE" / "Italiano.lng", "STR1705 = Avanti\nSTR1700 = Aggiornamento\n");
        window.workspace().LanguageName = "Italiano";
        // The language is loaded into the window's texts before Change_Language, which re-texts
        // the dialog the window already holds.
        velmora::Load_Language(window.texts(), window.workspace().LanguageDir,
                               window.workspace().LanguageName);
        window.Change_Language();
        QCOMPARE(child<QPushButton>(window.bootTcp(), "Btn_Next")->text(), QStringLiteral("Avanti"));
        QCOMPARE(window.bootTcp()->windowTitle(), QStringLiteral("Aggiornamento"));
    }
};

// QTEST_MAIN provides main, and the moc include is needed because a Q_OBJECT class is declared in
// this file.
QTEST_MAIN(BootTcpTest)
#include "UBootTCP_test.moc"
