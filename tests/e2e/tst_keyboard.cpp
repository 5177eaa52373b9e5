// The keyboard in the running application: a shortcut recorded on the settings page that
// still holds after a restart, the loupe and select letters on a new canvas, and Ctrl+Q.
// The run is three starts of the application in one home: this process starts itself once
// to record and once more to find the key again and quit with Ctrl+Q.
#include "E2EDriver.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QQuickItem>
#include <QStandardPaths>
#include <QtTest>

namespace {

const char *const PhaseVariable = "INKVANE_KEYBOARD_PHASE";
const QString RecordPhase = QStringLiteral("record");
const QString RestartPhase = QStringLiteral("restart");
const QString CopyKeyText = QStringLiteral("shortcutKeyText_FUNC_COPY");

bool isChecked(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item && item->property("checked").toBool();
}

QString copyKeyShown()
{
    QQuickItem *item = E2E::item(CopyKeyText);
    return item ? item->property("text").toString() : QString();
}

void openNewCanvas()
{
    QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
    QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
}

void openSettings()
{
    QVERIFY(E2E::click(QStringLiteral("headerSettings")));
    QVERIFY(E2E::waitForItem(CopyKeyText));
}

} // namespace

class KeyboardTest : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }
};

class RecordTest : public KeyboardTest
{
    Q_OBJECT

private slots:
    void loupeAndSelectLetters()
    {
        openNewCanvas();
        // A tool picked on the tool bar leaves the keys with the window.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        E2E::key(Qt::Key_Z);
        QTRY_VERIFY(isChecked(QStringLiteral("toolLoupe")));
        QVERIFY(!isChecked(QStringLiteral("toolSelect")));
        E2E::shot(QStringLiteral("01-z-loupe"));
        E2E::key(Qt::Key_V);
        QTRY_VERIFY(isChecked(QStringLiteral("toolSelect")));
        QVERIFY(!isChecked(QStringLiteral("toolLoupe")));
    }

    void ctrlKRecordedForCopy()
    {
        openSettings();
        QCOMPARE(copyKeyShown(), QStringLiteral("Ctrl+C"));
        QCOMPARE(E2E::item(QStringLiteral("shortcutName_FUNC_COPY"))->property("text").toString(), QStringLiteral("Copy"));
        QVERIFY(E2E::click(QStringLiteral("shortcutKey_FUNC_COPY")));
        E2E::key(Qt::Key_K, Qt::ControlModifier);
        QTRY_COMPARE(copyKeyShown(), QStringLiteral("Ctrl+K"));
        E2E::shot(QStringLiteral("02-settings-ctrl-k"));
        QVERIFY(E2E::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(CopyKeyText));
    }
};

class RestartTest : public KeyboardTest
{
    Q_OBJECT

private slots:
    void recordedKeyKeptAfterRestart()
    {
        openNewCanvas();
        openSettings();
        QCOMPARE(copyKeyShown(), QStringLiteral("Ctrl+K"));
        E2E::shot(QStringLiteral("03-after-restart"));
        QVERIFY(E2E::click(QStringLiteral("setupClose")));
        QTRY_VERIFY(!E2E::item(CopyKeyText));
    }

    void ctrlQClosesTheWindow()
    {
        E2E::key(Qt::Key_Q, Qt::ControlModifier);
        QTRY_VERIFY(!E2E::window()->isVisible());
    }
};

namespace {

bool runPhase(const QString &program, const QString &phase)
{
    QProcess child;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(PhaseVariable), phase);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::ForwardedChannels);
    child.start(program, QStringList());
    if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0) {
        qCritical("keyboard end-to-end: the %s start failed (exit code %d)", qPrintable(phase), child.exitCode());
        return false;
    }
    return true;
}

// Runs the two starts one after the other, then reads the last start's log.
int runPhases(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QString program = QCoreApplication::applicationFilePath();
    if (!runPhase(program, RecordPhase) || !runPhase(program, RestartPhase))
        return 1;
    QFile log(QStandardPaths::writableLocation(QStandardPaths::TempLocation) + QStringLiteral("/vdtmp/VDLog.txt"));
    if (!log.open(QIODevice::ReadOnly) || !log.readAll().contains("CApplication finish")) {
        qCritical("keyboard end-to-end: the log does not end with \"CApplication finish\"");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    const QString phase = QString::fromLocal8Bit(qgetenv(PhaseVariable));
    if (phase.isEmpty())
        return runPhases(argc, argv);
    return E2E::run(argc, argv, [phase]() -> QObject * {
        if (phase == RecordPhase)
            return new RecordTest;
        return new RestartTest;
    });
}

#include "tst_keyboard.moc"
