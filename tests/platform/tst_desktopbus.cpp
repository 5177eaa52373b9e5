// The session bus client is a plug-in: nothing maps the bus library until the bus is first
// asked, and a desktop without a session bus answers "no" at once.
#include "DesktopBus.h"
#include "PlatformSecretStore.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {
bool busLibraryMapped()
{
    QFile maps(QStringLiteral("/proc/self/maps"));
    return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("libQt5DBus");
}
} // namespace

class TestDesktopBus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(m_home.isValid());
        // A bus address where nothing listens: the desktop of a bare session.
        qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + QFile::encodeName(m_home.filePath(QStringLiteral("none"))));
    }

    void loadedOnFirstUse()
    {
        QVERIFY(!busLibraryMapped());
        QVERIFY(DesktopBus::instance());
        QVERIFY(busLibraryMapped());
    }

    void noSessionBusAnswersNo()
    {
        DesktopBus *bus = DesktopBus::instance();
        QVERIFY(bus);
        QElapsedTimer timer;
        timer.start();
        QVERIFY(!bus->serviceAvailable(QStringLiteral("org.freedesktop.secrets")));
        QVERIFY(!bus->showItems(QUrl::fromLocalFile(m_home.filePath(QStringLiteral("a.png"))).toString(), 3000));
        bool answered = false;
        bool shown = true;
        bus->showItemsLater(QStringLiteral("file:///tmp/a.png"), [&](bool ok) {
            answered = true;
            shown = ok;
        });
        QTRY_VERIFY(answered);
        QVERIFY(!shown);
        QVERIFY(timer.elapsed() < 3000);
        QVERIFY(!PlatformSecretStore::available());
    }

private:
    QTemporaryDir m_home;
};

QTEST_MAIN(TestDesktopBus)
#include "tst_desktopbus.moc"
