// The partner web system in the running application: the dialog opens on the served page
// with its class in the address, and after it was closed the next opening loads a new
// dialog on the other class.
#include "E2EDriver.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDWebOrrerySystemDlg.h"

#include <QApplication>
#include <QPushButton>
#include <QQmlContext>
#include <QQmlExpression>
#include <QQuickItem>
#include <QQuickWidget>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {

// The partner site's address in the shipped settings.
constexpr quint16 PartnerPort = 8610;

const QByteArray PartnerPage = R"(<!doctype html><html><body style="margin:0;background:#2e7d32;color:white;
font:bold 40px sans-serif"><p id="c" style="padding:40px"></p><script>
document.getElementById('c').textContent = 'Partner catalogue: ' + decodeURIComponent(location.hash);
</script></body></html>)";

const QColor PageColour(0x2e, 0x7d, 0x32);

// Answers every request with the partner page and remembers the paths asked for.
class PageServer : public QTcpServer
{
public:
    QStringList paths;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto *socket = new QTcpSocket(this);
        socket->setSocketDescriptor(handle);
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
            const QList<QByteArray> request = socket->readAll().split(' ');
            paths << QString::fromLatin1(request.value(1));
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: "
                          + QByteArray::number(PartnerPage.size()) + "\r\nConnection: close\r\n\r\n" + PartnerPage);
            socket->disconnectFromHost();
        });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }
};

// What QML does: appMainWindow.showOrrerySystem(classType) on the main view's context.
void showFromQml(const QString &classType)
{
    QQuickWidget *view = E2E::viewOf(E2E::item(QStringLiteral("homeNewCanvas")));
    QVERIFY(view);
    QQmlExpression expression(view->rootContext(), nullptr,
                              QStringLiteral("appMainWindow.showOrrerySystem(\"%1\")").arg(classType));
    expression.evaluate();
    QVERIFY(!expression.hasError());
}

} // namespace

class TestPartnerWeb : public QObject
{
    Q_OBJECT

    PageServer m_server;

    // Runs inside the dialog's modal loop: checks the page, keeps a picture, then closes it
    // with its close button.
    void checkAndClose(const QString &classType, const QString &shotName, bool *done)
    {
        CVDWebOrrerySystemDlg *dialog = nullptr;
        QTRY_VERIFY((dialog = qobject_cast<CVDWebOrrerySystemDlg *>(QApplication::activeModalWidget())));
        QCOMPARE(dialog->title(), QStringLiteral("Orrery System"));
        QTRY_VERIFY_WITH_TIMEOUT(dialog->url().toString().endsWith(QStringLiteral("&&classid=") + classType), 20000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_server.paths.isEmpty(), 20000);
        // The served page paints the dialog green once it has loaded.
        const QPoint centre = E2E::window()->mapFromGlobal(dialog->mapToGlobal(dialog->rect().center()));
        QVERIFY(E2E::waitForPixel(shotName, centre, PageColour, 30000));
        auto *close = dialog->findChild<QPushButton *>(QStringLiteral("webDialogClose"));
        QVERIFY(close);
        QTest::mouseClick(close, Qt::LeftButton);
        *done = true;
    }

private slots:
    void initTestCase() { QVERIFY(m_server.listen(QHostAddress::LocalHost, PartnerPort)); }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void dialogOpensOnItsClassAndReopensOnAnother()
    {
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());

        bool first = false;
        QTimer::singleShot(0, this, [&] { checkAndClose(QStringLiteral("sticker"), QStringLiteral("01-partner-sticker"), &first); });
        showFromQml(QStringLiteral("sticker"));
        QVERIFY(first);
        QVERIFY(window->isOrreryDialog());
        QCOMPARE(window->getInputType(), QStringLiteral("home"));
        QVERIFY(m_server.paths.contains(QStringLiteral("/orrery/")));

        bool second = false;
        QTimer::singleShot(0, this, [&] { checkAndClose(QStringLiteral("frame"), QStringLiteral("02-partner-frame"), &second); });
        showFromQml(QStringLiteral("frame"));
        QVERIFY(second);

        // Back on the editing page.
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QVERIFY(window->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("03-back-to-editing"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestPartnerWeb; });
}

#include "tst_partnerweb.moc"
