// Presenting a document full screen, and recording a show as a video, in the running
// application with a person's clicks and keys.
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "VideoProbe.h"

#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDPresentationGraphicsView.h"
#include "CVDPresentationWindow.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QDir>
#include <QGraphicsScene>
#include <QLabel>
#include <QQuickItem>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

namespace {

const QColor kPageColours[] = {QColor(200, 40, 40), QColor(40, 160, 60), QColor(40, 70, 200)};

// The show's window while it is up.
CVDPresentationWindow *shownPresentation()
{
    for (CVDPresentationWindow *each : E2E::window()->findChildren<CVDPresentationWindow *>())
        if (each->isVisible())
            return each;
    return nullptr;
}

// Any other modal box that comes up is noted and closed, so that no wait hangs on it.
class MessageWatch : public QObject
{
public:
    MessageWatch()
    {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            QWidget *box = QApplication::activeModalWidget();
            if (!box || qobject_cast<CVDPresentationWindow *>(box))
                return;
            QStringList texts;
            for (QLabel *label : box->findChildren<QLabel *>())
                texts << label->text();
            m_texts << texts.join(QLatin1Char(' '));
            box->close();
        });
        m_poll.start(50);
    }
    QStringList texts() const { return m_texts; }

private:
    QTimer m_poll;
    QStringList m_texts;
};

// Every item of the QML field replaced by text, typed as a person types.
void typeInto(const QString &objectName, const QString &text)
{
    QVERIFY(E2E::real::click(objectName));
    E2E::real::key(Qt::Key_A, Qt::ControlModifier);
    E2E::real::key(Qt::Key_Delete);
    E2E::real::type(text);
    QTRY_COMPARE(E2E::item(objectName)->property("text").toString(), text);
}

} // namespace

class TestPresentationE2E : public QObject
{
    Q_OBJECT

    QTemporaryDir m_out;

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void threePageDocument()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(E2E::window()->GetCurrentPage());
        IDocument *document = E2E::window()->framework()->getCurrentDocument();
        while (document->getPageCount() < 3)
            QVERIFY(document->insertPage(document->getPageCount(), document->createPage(0)));
        for (int i = 0; i < 3; ++i) {
            IVdPage *page = document->getPage(i);
            page->getScene()->addRect(QRectF(QPointF(0, 0), page->getPageSize()), QPen(Qt::NoPen),
                                      QBrush(kPageColours[i]));
        }
    }

    void presentAndReturn()
    {
        QVERIFY(E2E::real::click(QStringLiteral("headerPresent")));
        QVERIFY(E2E::waitForItem(QStringLiteral("presentationSetupDialog")));
        QVERIFY(E2E::real::click(QStringLiteral("presentationRangeAll")));
        QVERIFY(E2E::real::click(QStringLiteral("presentationManual")));
        E2E::shot(QStringLiteral("00-setup"));
        QVERIFY(E2E::real::click(QStringLiteral("presentationStart")));
        QTRY_VERIFY(shownPresentation());
        CVDPresentationWindow *show = shownPresentation();
        QTRY_VERIFY(show->isFullScreen());
        QCOMPARE(show->view()->currentPage(), 0);
        const QImage first = E2E::shot(QStringLiteral("01-first-page"));
        const QPoint middle(first.width() / 2, first.height() / 2);
        QVERIFY(sameColour(first.pixelColor(middle), kPageColours[0], 8));
        QCOMPARE(first.pixelColor(2, first.height() / 2), QColor(Qt::black));
        E2E::real::key(Qt::Key_Right);
        QTRY_COMPARE(show->view()->currentPage(), 1);
        QVERIFY(sameColour(E2E::shot(QStringLiteral("02-second-page")).pixelColor(middle), kPageColours[1], 8));
        E2E::real::key(Qt::Key_Escape);
        QTRY_VERIFY(!shownPresentation());
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView()->isVisible());
        E2E::shot(QStringLiteral("03-back-to-editing"));
    }

    void recordAVideo()
    {
        MessageWatch messages;
        QSignalSpy progressShown(E2E::window(), &CVDMainWindow::notifyProgressTitleChanged);
        QSignalSpy progressClosed(E2E::window(), &CVDMainWindow::notifyImageProcessFinished);
        QVERIFY(E2E::real::click(QStringLiteral("headerExportVideo")));
        QVERIFY(E2E::waitForItem(QStringLiteral("exportVideoDialog")));
        QVERIFY(E2E::real::click(QStringLiteral("exportVideoSize640")));
        typeInto(QStringLiteral("exportVideoName"), QStringLiteral("lecture"));
        typeInto(QStringLiteral("exportVideoFolder"), m_out.path());
        E2E::shot(QStringLiteral("04-export-video"));
        QVERIFY(E2E::real::click(QStringLiteral("exportVideoConfirm")));
        QTRY_VERIFY(shownPresentation());
        CVDPresentationWindow *show = shownPresentation();
        QTRY_COMPARE(show->view()->currentPage(), 0);
        for (int page = 1; page < 3; ++page) {
            QTest::qWait(300);
            E2E::real::key(Qt::Key_Right);
            QTRY_COMPARE(show->view()->currentPage(), page);
        }
        QTest::qWait(300);
        E2E::real::key(Qt::Key_Right);
        const QString video = m_out.filePath(QStringLiteral("lecture.mp4"));
        QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(video) && !shownPresentation(), 30000);
        QTRY_VERIFY(progressClosed.size() >= 1);
        QVERIFY(progressShown.size() >= 1);
        QTRY_VERIFY(!E2E::item(QStringLiteral("progressDialog")) || !E2E::item(QStringLiteral("progressDialog"))->isVisible());
        E2E::shot(QStringLiteral("05-after-export"));
        const VideoInfo info = probe(video);
        QCOMPARE(info.size, QSize(640, 480));
        QVERIFY(!info.audio);
        QVERIFY(info.seconds > 0.5);
        QVERIFY2(messages.texts().isEmpty(), qPrintable(messages.texts().join('\n')));
        QVERIFY(E2E::logText().contains(QStringLiteral("not available")));
        QVERIFY(E2E::window()->framework()->getCurrentDocument());
    }
};

int main(int argc, char **argv)
{
    // Only the session's own sound server may answer; the run starts none.
    if (qEnvironmentVariableIsEmpty("PULSE_SERVER"))
        qputenv("PULSE_SERVER", "unix:" + qgetenv("XDG_RUNTIME_DIR") + "/pulse/native");
    return E2E::run(argc, argv, [] { return new TestPresentationE2E; });
}

#include "tst_presentation_e2e.moc"
