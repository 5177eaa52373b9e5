// The window's answers to the canvas view: the position report after a press ends.
#include "CanvasSession.h"

#include "CVDGraphicsView.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QSignalSpy>
#include <QtTest>

// Drives one window session: a release with an object selected must produce one report, and a
// release with nothing selected must add none.
class TestCanvasEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<CanvasSession<InspectableWindow>> m_session;
    InspectableWindow *window() const { return m_session->window(); }
    IVdPage *page() const { return m_session->page(); }

private slots:
    // window() and page() dereference m_session without a check, so the session must exist before
    // either is called. A missing current document fails here, which stops the run before any
    // test.
    void initTestCase()
    {
        m_session = std::make_unique<CanvasSession<InspectableWindow>>();
        QVERIFY(GetFramework()->getCurrentDocument());
    }
    void cleanupTestCase() { m_session.reset(); }

    void releaseReportsTheSelectedObjectsPosition()
    {
        CVDRootObject *image = m_session->addImage(QPointF(100, 50), true);
        QVERIFY(image);
        QSignalSpy position(window(), &CVDMainWindow::objectPositionChanged);
        // Raises the view's signal directly instead of sending a mouse event, so only the window's
        // reaction to it is tested.
        emit window()->getCurrentCanvasView()->eventMouseRelease();
        QCOMPARE(position.size(), 1);
        const QVariantList args = position.first();
        QCOMPARE(args.at(1).toInt(), int(image->getPos().x()));
        QCOMPARE(args.at(2).toInt(), int(image->getPos().y()));
        QCOMPARE(args.at(3).toInt(), 40);
        QCOMPARE(args.at(4).toInt(), 30);

        // Nothing selected, nothing reported.
        page()->clearSelection();
        // The spy has counted since before the first release, so a size still at 1 shows that this
        // one added nothing.
        emit window()->getCurrentCanvasView()->eventMouseRelease();
        QCOMPARE(position.size(), 1);
        page()->deleteObject(image, false);
    }
};

QTEST_MAIN(TestCanvasEvents)
#include "tst_canvasevents.moc"
