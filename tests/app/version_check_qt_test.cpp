/*
 * Runs VersionCheck and the main window's update timer against a LoopbackHttpServer on the local
 * machine. runCheck starts a check and turns the event loop until its callback fires, so the tests
 * read the answer in line. The server's response, answers and keepOpen fields decide what it sends
 * back, and requests records what it received. The window tests start a ProgramWindow with both
 * update flags on, point its versionSite at the server and call Timer_UpdateTimer directly, then
 * watch the timer and the LL_Update link.
 */
#include <QElapsedTimer>
#include <QLabel>
#include <QTimer>
#include <QtTest>

#include "app/UVelmoraeFirmWare.h"
#include "app/version_check.h"
#include "app/version_check_qt.h"
#include "support/loopback_http_server.h"
#include "support/window_fixture.h"
#include "ui/start_program_qt.h"

using velmora::TFVelmoraeFirmWare;
using velmora::VersionCheck;
using velmora::testing::LoopbackHttpServer;
using velmora::testing::ProgramWindow;
using velmora::testing::writeBytes;

namespace {

// Runs one check to its end and gives its answer.
bool runCheck(VersionCheck& check, const velmora::VersionSite& site, int* elapsedMs = nullptr) {
    // Both flags are captured by reference; they outlive the callback because runCheck returns
    // only after it has fired.
    bool finished = false;
    bool newer = false;
    QElapsedTimer clock;
    clock.start();
    check.start(site, "SW80352", [&](bool answer) {
        finished = true;
        newer = answer;
    });
    // qWaitFor keeps handling events for up to 10 s; qFatal ends the whole run instead of letting
    // a check that never answers hang it.
    if (!QTest::qWaitFor([&] { return finished; }, 10000))
        qFatal("the version check did not end");
    if (elapsedMs)
        *elapsedMs = static_cast<int>(clock.elapsed());
    return newer;
}

// Settings with both the internet and the update flags on, which the window tests need so that the
// timer is running after start.
const char* kBothFlagsOn =
    "<C><lastinternet><enable_internet>1</enable_internet><enable_update>1</enable_update></lastinternet></"
    "C>";

}  // namespace

class VersionCheckTest : public QObject {
    Q_OBJECT

private slots:
    void answerDecidesWhetherANewerVersionExists_data() {
        QTest::addColumn<QByteArray>("response");
        QTest::addColumn<bool>("newer");
        // clang-format off
        QTest::newRow("newer") << LoopbackHttpServer::ok("VER. 1.002") << true;
        QTest::newRow("no version, lower case") << LoopbackHttpServer::ok("ver. 0.000") << false;
        QTest::newRow("no version, blanks and line breaks") << LoopbackHttpServer::ok("  \r\nVER. 0.000 \r\n\r\n") << false;
        QTest::newRow("own version") << LoopbackHttpServer::ok("1.001") << false;
        QTest::newRow("bare newer version") << LoopbackHttpServer::ok("1.002") << true;
        // 10.000 cannot be converted, so it never counts as newer.
        QTest::newRow("ten does not convert") << LoopbackHttpServer::ok("VER. 10.000") << false;
        QTest::newRow("empty body") << LoopbackHttpServer::ok("") << false;
        // Refused answers count as no newer version, even when their body would say otherwise.
        QTest::newRow("not found") << QByteArray("HTTP/1.1 404 Not Found\r\n\r\nVER. 1.002") << false;
        QTest::newRow("no status line") << QByteArray("VER. 1.002") << false;
        // Content-Length 40 announces more than the ten body bytes sent before the close.
        QTest::newRow("cut before its announced length") << QByteArray("HTTP/1.0 200 OK\r\nContent-Length: 40\r\n\r\nVER. 1.002") << false;
        // The same valid text padded with 8000 blanks is rejected on its size alone.
        QTest::newRow("larger than a few kilobytes") << LoopbackHttpServer::ok("VER. 1.002" + QByteArray(8000, ' ')) << false;
        // clang-format on
    }

    void answerDecidesWhetherANewerVersionExists() {
        QFETCH(QByteArray, response);
        QFETCH(bool, newer);
        LoopbackHttpServer server;
        QVERIFY(server.listening());
        server.response = response;
        VersionCheck check;
        QCOMPARE(runCheck(check, server.site()), newer);
        // After its callback the check no longer counts as running.
        QVERIFY(!check.isRunning());
    }

    void requestIsHttp10WithTheQueryAndTheHeaders() {
        LoopbackHttpServer server;
        server.response = LoopbackHttpServer::ok("VER. 0.000");
        VersionCheck check;
        runCheck(check, server.site());
        QCOMPARE(server.requests.size(), 1);
        // Splitting on '\n' leaves each line's '\r' in place, so the expected lines end with '\r'.
        const QList<QByteArray> lines = server.requests.front().split('\n');
        QCOMPARE(lines.front(), QByteArray("GET /home/download/GetversionSW.asp?nomesw=SW80352 HTTP/1.0\r"));
        QVERIFY(lines.contains("Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r"));
        QVERIFY(lines.contains("User-Agent: Mozilla/3.0 (compatible; Indy Library)\r"));
        // The port follows the host because the server does not listen on 80.
        QVERIFY(lines.contains("Host: 127.0.0.1:" + QByteArray::number(server.port()) + "\r"));
    }

    void redirectionIsNotFollowed() {
        LoopbackHttpServer server;
        server.response =
            "HTTP/1.1 302 Found\r\nLocation: http://127.0.0.1:" + QByteArray::number(server.port()) +
            "/newer\r\nContent-Length: 0\r\n\r\n";
        VersionCheck check;
        QCOMPARE(runCheck(check, server.site()), false);
        // The pause gives a followed redirection time to show up as a second request.
        QTest::qWait(100);
        QCOMPARE(server.requests.size(), 1);
    }

    void answerOfAnnouncedLengthEndsWithoutWaitingForTheClose() {
        LoopbackHttpServer server(5000);
        // keepOpen keeps the connection open after the answer, so the check can end early only by
        // counting the ten announced bytes. Finishing under 4000 ms shows it did not wait for the
        // server's 5000.
        server.keepOpen = true;
        server.response = "HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nVER. 1.002";
        VersionCheck check;
        int elapsed = 0;
        QCOMPARE(runCheck(check, server.site(), &elapsed), true);
        QVERIFY2(elapsed < 4000, qPrintable(QString::number(elapsed)));
    }

    void serverThatNeverAnswersEndsAtTheTimeOut() {
        LoopbackHttpServer server(800);
        // With 800 given to a server that never answers, the check gives up and ends no sooner
        // than 700 ms.
        server.answers = false;
        VersionCheck check;
        int elapsed = 0;
        QCOMPARE(runCheck(check, server.site(), &elapsed), false);
        QCOMPARE(server.requests.size(), 1);
        QVERIFY2(elapsed >= 700, qPrintable(QString::number(elapsed)));
    }

    void refusedConnectionCountsAsNoNewerVersion() {
        quint16 port = 0;
        {
            // The server is destroyed at the end of this block, so nobody listens on its port and
            // the connection is refused.
            LoopbackHttpServer closed;
            port = closed.port();
        }
        LoopbackHttpServer server;
        velmora::VersionSite site = server.site();
        site.port = port;  // nobody listens there any more
        VersionCheck check;
        QCOMPARE(runCheck(check, site), false);
    }

    // A host given by its name is looked up; of its addresses (here perhaps ::1 first,
    // where nobody listens) the one that takes the connection answers.
    void hostGivenByNameIsLookedUp() {
        LoopbackHttpServer server;
        server.response = LoopbackHttpServer::ok("VER. 1.002");
        velmora::VersionSite site = server.site();
        site.host = QStringLiteral("localhost");
        VersionCheck check;
        QCOMPARE(runCheck(check, site), true);
        QCOMPARE(server.requests.size(), 1);
    }

    // A check taken down while its name look-up still runs hears nothing more of it.
    void checkDeletedDuringTheLookUpIsLeftAlone() {
        LoopbackHttpServer server;
        velmora::VersionSite site = server.site();
        site.host = QStringLiteral("localhost");
        bool called = false;
        {
            // The check is destroyed at the end of the block while the name look-up for localhost
            // is still running.
            VersionCheck check;
            check.start(site, "SW80352", [&](bool) { called = true; });
        }
        // The wait lets a late look-up result arrive; neither the callback nor a request may
        // follow it.
        QTest::qWait(200);
        QVERIFY(!called);
        QVERIFY(server.requests.isEmpty());
    }

    void abandonedCheckNeverAnswers() {
        LoopbackHttpServer server;
        server.answers = false;
        VersionCheck check;
        bool called = false;
        check.start(server.site(), "SW80352", [&](bool) { called = true; });
        QVERIFY(check.isRunning());
        // cancel stops the check at once, and the 200 ms wait shows that its callback is never
        // called later.
        check.cancel();
        QVERIFY(!check.isRunning());
        QTest::qWait(200);
        QVERIFY(!called);
    }

    // The periodic check of the main window: it shows or hides the link and re-arms
    // the timer for two hours; the window keeps working while it runs.
    void timerTickShowsThenHidesTheUpdateLink() {
        ProgramWindow program;
        writeBytes(program.dir / "Velmora.xml", kBothFlagsOn);
        TFVelmoraeFirmWare& window = program.start();
        QTimer* timer = window.timerUpdate();
        QVERIFY(timer->isActive());
        auto* link = window.findChild<QLabel*>(QStringLiteral("LL_Update"));
        QVERIFY(link->isHidden());

        LoopbackHttpServer server;
        // The site is replaced after start-up, so the checks below ask the local server.
        window.context().services.versionSite = server.site();
        server.response = LoopbackHttpServer::ok("VER. 1.002");
        window.Timer_UpdateTimer();
        QVERIFY(!timer->isActive());  // stopped while its check runs
        QTRY_VERIFY(timer->isActive());
        QVERIFY(!link->isHidden());
        QCOMPARE(link->text(), QStringLiteral("<a href=\"http://%1/Home/download/download.asp#HD80352\">"
                                              "New Version Available. Click Here for more Details</a>")
                                   .arg(QStringLiteral(VELMORA_WEB_HOST)));
        // 7200000 ms is the two hours the timer is re-armed for.
        QCOMPARE(timer->interval(), 7200000);

        server.response = LoopbackHttpServer::ok("VER. 0.000");
        window.Timer_UpdateTimer();
        QTRY_VERIFY(timer->isActive());
        QVERIFY(link->isHidden());
        QCOMPARE(timer->interval(), 7200000);
        // Neither answer shows a message box.
        QVERIFY(program.messages.shown.empty());
    }

    // A tick during the wait for the updater starts no check then: the check comes
    // once the wait is over.
    void tickDuringTheUpdaterWaitIsPutOff() {
        ProgramWindow program;
        writeBytes(program.dir / "Velmora.xml", kBothFlagsOn);
        // A script that sleeps 0.6 s gives Start_Program a wait to sit through.
        writeBytes(program.dir / "program", "#!/bin/sh\nsleep 0.6\n");
        std::filesystem::permissions(program.dir / "program", std::filesystem::perms::owner_all);
        LoopbackHttpServer server;
        program.services.versionSite = server.site();
        TFVelmoraeFirmWare& window = program.start();
        server.response = LoopbackHttpServer::ok("VER. 1.002");
        // -1 makes the comparison fail if the sample never ran.
        qsizetype requestsInTheWait = -1;
        // Both single shots fire during Start_Program's wait, 50 ms and 450 ms in and well inside
        // the 0.6 s. The tick at 50 ms must have sent nothing by the sample at 450 ms.
        QTimer::singleShot(50, [&] { window.Timer_UpdateTimer(); });
        QTimer::singleShot(450, [&] { requestsInTheWait = server.requests.size(); });
        velmora::Start_Program(QString::fromStdString((program.dir / "program").string()), QString(), false,
                               std::chrono::seconds(10));
        QCOMPARE(requestsInTheWait, qsizetype{0});
        // Once the wait is over, the put-off check sends its one request, finds 1.002 and shows
        // the link.
        QTRY_COMPARE(server.requests.size(), qsizetype{1});
        QTRY_VERIFY(!window.findChild<QLabel*>(QStringLiteral("LL_Update"))->isHidden());
        QTRY_VERIFY(window.timerUpdate()->isActive());
        QCOMPARE(window.timerUpdate()->interval(), 7200000);
    }

    void windowKeepsWorkingWhileTheServerIsSilent() {
        ProgramWindow program;
        writeBytes(program.dir / "Velmora.xml", kBothFlagsOn);
        LoopbackHttpServer server(1500);
        server.answers = false;
        program.services.versionSite = server.site();
        TFVelmoraeFirmWare& window = program.start();
        QElapsedTimer clock;
        clock.start();
        window.Timer_UpdateTimer();
        // The tick returns in under 500 ms although the server stays silent for 1500, so the check
        // does not block the window.
        QVERIFY(clock.elapsed() < 500);
        bool otherEventHandled = false;
        QTimer::singleShot(50, [&] { otherEventHandled = true; });
        // Another timer firing proves that the event loop still runs during the check.
        QTRY_VERIFY(otherEventHandled);
        QVERIFY(!window.timerUpdate()->isActive());
        // The 5000 ms limit leaves room for the server's 1500 ms silence before the timer is
        // re-armed; a silent server leaves the link hidden.
        QTRY_VERIFY_WITH_TIMEOUT(window.timerUpdate()->isActive(), 5000);
        QVERIFY(window.findChild<QLabel*>(QStringLiteral("LL_Update"))->isHidden());
    }

    void settingsSwitchedOffDuringTheCheckKeepTheTimerStopped() {
        ProgramWindow program;
        writeBytes(program.dir / "Velmora.xml", kBothFlagsOn);
        LoopbackHttpServer server(600);
        server.answers = false;
        program.services.versionSite = server.site();
        TFVelmoraeFirmWare& window = program.start();
        window.Timer_UpdateTimer();
        // The update flag is turned off while the check is still waiting.
        window.workspace().EnableUpdateCheck = false;
        window.applyTimerSetting();
        // 1200 ms is twice the server's 600, so the check has ended by then. Its end must not
        // restart a timer that the setting switched off, though the interval stays at two hours.
        QTest::qWait(1200);
        QVERIFY(!window.timerUpdate()->isActive());
        QCOMPARE(window.timerUpdate()->interval(), 7200000);
    }
};

QTEST_MAIN(VersionCheckTest)
#include "version_check_qt_test.moc"
