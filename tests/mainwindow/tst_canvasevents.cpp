// The window's answers to the canvas view: the position report after a press ends, and
// the text tool's settings on a text object it just made.
#include "CanvasSession.h"

#include "CBaseObject.h"
#include "CVDGraphicsView.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

constexpr int TextTool = 300;
constexpr int SelectTool = 91;

// A text object as the text kind will be: keeps the attributes it is given.
class TextStub : public CBaseObject
{
public:
    TextStub() : CBaseObject(7, false) {}
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override
    {
        applied = attributes;
        return CBaseObject::setAllAttributes(attributes, commit);
    }
    QVariantMap applied;
};

} // namespace

class TestCanvasEvents : public QObject
{
    Q_OBJECT

    std::unique_ptr<CanvasSession<InspectableWindow>> m_session;
    InspectableWindow *window() const { return m_session->window(); }
    IVdPage *page() const { return m_session->page(); }

private slots:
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
        emit window()->getCurrentCanvasView()->eventMouseRelease();
        QCOMPARE(position.size(), 1);
        const QVariantList args = position.first();
        QCOMPARE(args.at(1).toInt(), int(image->getPos().x()));
        QCOMPARE(args.at(2).toInt(), int(image->getPos().y()));
        QCOMPARE(args.at(3).toInt(), 40);
        QCOMPARE(args.at(4).toInt(), 30);

        // Nothing selected, nothing reported.
        page()->clearSelection();
        emit window()->getCurrentCanvasView()->eventMouseRelease();
        QCOMPARE(position.size(), 1);
        page()->deleteObject(image, false);
    }

    void textToolSettingsGoToItsNewObject()
    {
        TextStub made;
        GetFramework()->setCurrentTool(SelectTool, true);
        window()->OnObjectCreated(&made);
        QVERIFY(made.applied.isEmpty());
        GetFramework()->setCurrentTool(TextTool, true);
        window()->OnObjectCreated(&made);
        QVERIFY(!made.applied.isEmpty());
        GetFramework()->setCurrentTool(SelectTool, true);
    }
};

QTEST_MAIN(TestCanvasEvents)
#include "tst_canvasevents.moc"
