// The cloud space's front end with recording dialogs over a stand-in main window, and the
// reachability check against a loopback server.
#include "CFrontendController.h"
#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDWebOrrerySystemDlg.h"
#include "PartnerWebPages.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The overrides write down what the controller asks for and pass none of it on, so no page is
// fetched and no script runs. The lists keep the order of the calls, which lets a test compare a
// whole sequence at once.
struct RecordingDlg : CVDWebOrrerySystemDlg {
    using CVDWebOrrerySystemDlg::CVDWebOrrerySystemDlg;
    void loadUrl(const QString &url, const QString &) override { loads << url; }
    void runJavaScript(const QString &script) override { scripts << script; }
    // Returns at once, so a modal showing does not hold up the test; the count tells that it was
    // asked for.
    int exec() override
    {
        ++execs;
        return 0;
    }
    QStringList loads;
    QStringList scripts;
    int execs = 0;
};

// The main window as the controller reaches it: a widget with the login invokables.
class LoginWindow : public QWidget
{
    Q_OBJECT
public:
    // These two script the next login: answer is what the wait returns, and loginAs is the token
    // set on "confirm". The per-test init() leaves them alone, so a test that reaches the login
    // sets what it needs itself.
    QString answer = QStringLiteral("cancel");
    QString loginAs;
    QStringList shown;
    Q_INVOKABLE QString getLoginQmlName() const { return QStringLiteral("VdLoginDlgNew.qml"); }
    Q_INVOKABLE bool doShowDialog(const QString &name, const QString &data, bool, int, int, int, int, bool)
    {
        // Name and data are joined into one line, for example "VdLoginDlgNew.qml?Wait=YES".
        shown << name + QLatin1Char('?') + data;
        return true;
    }
    Q_INVOKABLE QString waitModalResult(const QString &)
    {
        // The login is written to the settings before the answer goes back, so a caller that reads
        // the token after the wait finds the new one.
        if (answer == QLatin1String("confirm") && !loginAs.isEmpty()) {
            CVDAppSetting::GetInstance()->setUserToken(loginAs);
            CVDAppSetting::GetInstance()->setUserLogon(true);
        }
        return answer;
    }
};

// Answers "/orrery/httptest.txt" at once, or after a delay when delayMs is set.
class CheckServer : public QTcpServer
{
public:
    int delayMs = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            socket->readAll();
            // The socket is the timer's context object: if it is deleted during the delay, the
            // reply is dropped and no dead pointer is written to. The late row depends on this,
            // since the client has given up long before 1500 ms.
            QTimer::singleShot(delayMs, socket, [socket] {
                socket->write("HTTP/1.1 200 OK\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

class TestFrontend : public QObject
{
    Q_OBJECT

    LoginWindow m_window;
    // The list does not own the dialogs. A QPointer turns null when its dialog is deleted, which
    // is how the logout step sees the old dialog go; last() gives null for an empty list and for a
    // deleted dialog.
    QList<QPointer<RecordingDlg>> m_made;
    RecordingDlg *last() const { return m_made.isEmpty() ? nullptr : m_made.last().data(); }

private slots:
    void initTestCase()
    {
        // Must be in place before a controller asks for its first dialog, or a real web dialog
        // would be made.
        CVDWebOrrerySystemDlg::setFactory([this](int w, int h, const QString &name, bool drag) {
            auto *dialog = new RecordingDlg(w, h, name, drag);
            m_made << dialog;
            return dialog;
        });
        m_window.setGeometry(0, 0, 1920, 1040);
        m_window.show();
        CVDAppInstance::GetInstance()->setMainWindow(&m_window);
    }

    void cleanupTestCase()
    {
        // The application instance and the factory outlive this object, while the window is its
        // member and the factory lambda captures this. Both are taken back here so neither is left
        // pointing at a dead test.
        CVDAppInstance::GetInstance()->setMainWindow(nullptr);
        CVDWebOrrerySystemDlg::setFactory({});
    }

    void init()
    {
        m_made.clear();
        m_window.shown.clear();
        CVDAppSetting::GetInstance()->setUserLogon(false);
    }

    void cloudSpaceOpensCentredAndLoggedIn()
    {
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserToken(QStringLiteral("t&1"));
        setting->setUserLogon(true);
        CFrontendController controller;
        controller.showCloudSpaceDialog(true, 1);
        RecordingDlg *dialog = last();
        QVERIFY(dialog);
        const double s = setting->getObjectWidthRatio();
        // The product is narrowed to float and then cut, not rounded. At ratio 1.0 the margins are
        // integer halves: (1920 - 1445) / 2 = 237 and (1040 - 813) / 2 = 113.
        const int w = int(float(s * 1445));
        const int h = int(float(s * 813));
        const QRect main = m_window.geometry();
        QCOMPARE(dialog->geometry(), QRect((main.width() - w) / 2 + main.x(), (main.height() - h) / 2 + main.y(), w, h));
        if (qFuzzyCompare(s, 1.0) && main == QRect(0, 0, 1920, 1040))
            QCOMPARE(dialog->geometry(), QRect(237, 113, 1445, 813));
        // The token "t&1" has to arrive as "t%261"; a bare ampersand would end the parameter after
        // "t".
        QCOMPARE(dialog->loads, QStringList{setting->getAccountCenterUrl() + "/#/front/Cloud?token=t%261&vtype=lumaroo"});
        QVERIFY(dialog->isVisible());
        QVERIFY(controller.overlay() && controller.overlay()->isVisible());
        QCOMPARE(controller.overlay()->geometry(), QRect(0, 0, 1920, 1040));
        QCOMPARE(controller.getOpenCloudSpaceLabel(), 1);

        // The upload label 1 is good for a single load: the first finish passes
        // showCloudUploadHere(1), the second passes 0. The login is repeated both times, with the
        // token unencoded because it sits in a script string and not in a URL.
        emit dialog->webLoadFinished();
        emit dialog->webLoadFinished();
        // Each load first puts a raw service reply out of sight.
        const QString guard = PartnerWebPages::replaceRawReplyScript(
            QStringLiteral("The cloud space cannot be reached right now. Close it and try again later."));
        QCOMPARE(dialog->scripts, (QStringList{guard, "onLogin(\"t&1\")", "showCloudUploadHere(1)",
                                               guard, "onLogin(\"t&1\")", "showCloudUploadHere(0)"}));

        // Closing hides; a second showing reloads nothing.
        emit dialog->onCloseDlg();
        QVERIFY(!dialog->isVisible());
        QVERIFY(!controller.overlay()->isVisible());
        dialog->scripts.clear();
        // The page is already loaded, so the label goes to it directly without waiting for another
        // load to finish.
        controller.showCloudSpaceDialog(false, 0);
        QCOMPARE(m_made.size(), 1);
        QCOMPARE(dialog->loads.size(), 1);
        QCOMPARE(dialog->scripts, QStringList{"showCloudUploadHere(0)"});
        QVERIFY(dialog->isVisible());

        // After a logout the next showing builds a dialog with the new token.
        emit setting->afterUserLogout();
        // Retried while the event loop runs, so a deferred deletion counts as well.
        QTRY_VERIFY(m_made.first().isNull());
        setting->setUserToken(QStringLiteral("second"));
        controller.showCloudSpaceDialog(true, 0);
        QCOMPARE(m_made.size(), 2);
        QVERIFY(last()->loads.first().contains(QLatin1String("token=second&")));
    }

    void loggedOffAsksForALoginFirst()
    {
        CFrontendController controller;
        m_window.answer = QStringLiteral("cancel");
        controller.showCloudSpaceDialog(true, 1);
        QCOMPARE(m_window.shown, QStringList{"VdLoginDlgNew.qml?Wait=YES"});
        QVERIFY(m_made.isEmpty());
        QVERIFY(!controller.overlay());
        // A cancelled login leaves no trace: the label 1 that was passed in is not kept for the
        // next showing.
        QCOMPARE(controller.getOpenCloudSpaceLabel(), 0);

        m_window.answer = QStringLiteral("confirm");
        m_window.loginAs = QStringLiteral("fresh");
        controller.showCloudSpaceDialog(true, 0);
        QVERIFY(last() && last()->loads.first().contains(QLatin1String("token=fresh&")));
    }

    void popWindowTakesItsShare()
    {
        CFrontendController controller;
        // A height of 1080 makes the shares whole: half of 1920 × 1080 is 960 × 540, centred at
        // (480, 270). The usual height is put back at the end because the window is shared with
        // the other tests.
        m_window.resize(1920, 1080);
        controller.showScalablePopWindow(50, 50, QStringLiteral("http://127.0.0.1:8610/pop"));
        QVERIFY(last());
        QCOMPARE(last()->geometry(), QRect(480, 270, 960, 540));
        QCOMPARE(last()->execs, 1);
        // Offline, the dialog is still shown but is given an empty address.
        const bool online = CVDAppSetting::GetInstance()->isOnlineMode();
        QCOMPARE(last()->loads, QStringList{online ? QStringLiteral("http://127.0.0.1:8610/pop") : QString()});
        m_window.resize(1920, 1040);
    }

    void reachability_data()
    {
        QTest::addColumn<int>("delayMs");
        QTest::addColumn<bool>("listening");
        QTest::addColumn<bool>("expected");
        QTest::newRow("reply") << 0 << true << true;
        QTest::newRow("error") << 0 << false << false;
        QTest::newRow("late reply is ignored") << 1500 << true << false;
    }

    void reachability()
    {
        QFETCH(int, delayMs);
        QFETCH(bool, listening);
        QFETCH(bool, expected);
        CheckServer server;
        server.delayMs = delayMs;
        QVERIFY(server.listen(QHostAddress::LocalHost));
        // The server listens even for the "error" row, to obtain a real port number; closing it
        // afterwards leaves a port on which the connection is refused.
        const quint16 port = server.serverPort();
        if (!listening)
            server.close();
        CFrontendController controller;
        controller.setCheckTimeout(300);
        QSignalSpy answers(&controller, &CFrontendController::sigCheckHttpStatusFinished);
        QVERIFY(controller.checkReachable(QUrl(QStringLiteral("http://127.0.0.1:%1/orrery/httptest.txt").arg(port))));
        QTRY_COMPARE(answers.size(), 1);
        QCOMPARE(answers.first().first().toBool(), expected);
        // Waits past the moment a late reply would arrive. With a 1500 ms delay and a 300 ms
        // timeout the first answer comes at about 300 ms, and this wait of 1800 ms covers the
        // reply, which must not raise a second answer.
        QTest::qWait(delayMs + 300);
        QCOMPARE(answers.size(), 1);
    }
};

} // namespace

QTEST_MAIN(TestFrontend)
#include "tst_frontend.moc"
