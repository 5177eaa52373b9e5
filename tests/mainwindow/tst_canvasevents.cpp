// The window's answers to the canvas view: the position report after a press ends, and
// the text tool's settings on a text object it just made.
#include "MainWindowFixture.h"

#include "CBaseObject.h"
#include "CVDGraphicsView.h"
#include "CVdCallback.h"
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

    std::unique_ptr<WindowSession> m_session;
    CVdCallback m_factory;
    InspectableWindow *window() const { return m_session->window.get(); }
    IVdPage *page() const { return GetFramework()->getCurrentDocument()->getCurrentPage(); }

private slots:
    void initTestCase()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        m_session = std::make_unique<WindowSession>(true);
        GetFramework()->setCallback(&m_factory);
        window()->resize(1280, 800);
        window()->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 72}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        QVERIFY(GetFramework()->getCurrentDocument());
    }
    void cleanupTestCase()
    {
        GetFramework()->setCallback(nullptr);
        m_session.reset();
    }

    void releaseReportsTheSelectedObjectsPosition()
    {
        QImage picture(40, 30, QImage::Format_ARGB32);
        picture.fill(Qt::darkCyan);
        CVDRootObject *image = GetFramework()->createObjectFromImage(3, picture, 0, true, page());
        QVERIFY(image);
        QVERIFY(page()->addObject(image, QPointF(100, 50), true, false));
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
