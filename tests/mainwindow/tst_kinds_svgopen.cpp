// An .svg file through the window's open road: a document holding one vector object whose
// elements are its members, or that object placed on the current page; a file that is no
// drawing says so and leaves nothing behind.
#include "MessageBoxes.h"
#include "MainWindowFixture.h"

#include "CPageBgProp.h"
#include "CSvgMemberObject.h"
#include "CSvgObject.h"
#include "CVDGraphicsView.h"
#include "CVdCallback.h"
#include "CVDMainWindow_p.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The resolution the document of an opened drawing must report as docDpi. It does not scale the
// page: the 120 x 80 units of the drawing become a page of 120 x 80.
constexpr int SvgDpi = 300;

// 120 x 80 units: a red box and a blue dot.
const QByteArray Drawing = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"80\" viewBox=\"0 0 120 80\">"
                           "<rect id=\"box\" x=\"10\" y=\"10\" width=\"50\" height=\"40\" fill=\"#ff0000\"/>"
                           "<circle id=\"dot\" cx=\"90\" cy=\"50\" r=\"20\" fill=\"#0000ff\"/></svg>";


} // namespace

class TestKindsSvgOpen : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    // The framework is given this object's address, so it has to live as long as the session.
    // cleanupTestCase resets m_session while this member still exists.
    CVdCallback m_callback;
    QTemporaryDir m_dir;
    InspectableWindow *window() const { return m_session->window.get(); }
    IFramework *framework() const { return window()->framework(); }
    int documentCount() const { return framework()->getDocuments().size(); }

    QString messageText() const
    {
        return MessageBoxes::lastRaised().text;
    }

    // Returns the full path, or an empty string when the file can't be opened or comes out shorter
    // than the bytes given. The QFile closes on return, so the content is on disk before a caller
    // opens the path.
    QString writeFile(const QString &name, const QByteArray &bytes) const
    {
        const QString path = m_dir.filePath(name);
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size())
            return QString();
        return path;
    }

    // The page index is set to 0 first, so that each open starts from the same state whatever an
    // earlier test left behind.
    void openFromHome(const QString &path)
    {
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_session = shownWindowSession(QSize(1280, 800));
        framework()->setCallback(&m_callback);
    }

    void cleanupTestCase() { m_session.reset(); }

    // The tests share one window, and messageText() reads the last box raised. Without forgetting
    // it here, a refusal in one test would still be the message seen by the next.
    void cleanup()
    {
        MessageBoxes::dismissAll();
        MessageBoxes::forget();
    }

    // Nothing closes this document afterwards, so it stays open for the tests that follow and need
    // a current page.
    void anSvgOpensAsADocumentOfOneVectorObject()
    {
        const QString path = writeFile(QStringLiteral("drawing.svg"), Drawing);
        QVERIFY(!path.isEmpty());
        const int before = documentCount();
        // The spy is attached before the open because the count is read right after it, with no
        // waiting: the signal has to come during the call.
        QSignalSpy opened(window(), &CVDMainWindow::openDocumentFinished);
        openFromHome(path);
        QCOMPARE(opened.count(), 1);
        QVERIFY2(messageText().isEmpty(), qPrintable(messageText()));
        QCOMPARE(documentCount(), before + 1);
        IDocument *document = framework()->getCurrentDocument();
        QCOMPARE(document->getFilePath(), path);
        QCOMPARE(document->getDocumentSize(), QSizeF(120, 80));
        QCOMPARE(document->getValue(QStringLiteral("docDpi")).toInt(), SvgDpi);
        QVERIFY(!document->isModified());
        QCOMPARE(window()->getCurrentCanvasView()->getDocument(), document);

        IVdPage *page = document->getPage(0);
        QCOMPARE(page->getObjects().size(), 1);
        // The cast gives null for another object kind, so a drawing turned into a plain picture
        // would fail here.
        auto *svg = dynamic_cast<CSvgObject *>(page->getObjects().first());
        QVERIFY(svg);
        QCOMPARE(svg->getPos(), QPointF(0, 0));
        QCOMPARE(svg->getSize(), QSizeF(120, 80));
        QStringList ids;
        // The ids are collected in member order, which has to be that of the file: the box comes
        // before the dot.
        for (CSvgMemberObject *member : svg->members())
            ids << member->elementId();
        QCOMPARE(ids, QStringList({QStringLiteral("box"), QStringLiteral("dot")}));
        // A drawing has no pixels of its own around it: the page is white, as for a GIF.
        QVERIFY(page->getBackground()->isFillEnable());
        QVERIFY(!page->getBackground()->useTransparentImage());
        QCOMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{svg});
    }

    void anSvgIsPlacedOnTheCurrentPage()
    {
        IVdPage *page = window()->GetCurrentPage();
        QVERIFY(page);
        const int objects = page->getObjects().size();
        const int before = documentCount();
        const QString path = writeFile(QStringLiteral("sticker.svg"), Drawing);
        QVERIFY(window()->doLoadImage(path, QStringLiteral("image"), QString()));
        QVERIFY2(messageText().isEmpty(), qPrintable(messageText()));
        QCOMPARE(documentCount(), before);
        QCOMPARE(page->getObjects().size(), objects + 1);
        // A new object joins the end of the page's list, so the last one is the drawing just
        // placed.
        auto *svg = dynamic_cast<CSvgObject *>(page->getObjects().last());
        QVERIFY(svg);
        // The object is named after its file without the suffix: sticker.svg gives "sticker".
        QCOMPARE(svg->getOtherParams(QStringLiteral("object_name")).toString(), QStringLiteral("sticker"));
        QCOMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{svg});
    }

    void aFileThatIsNoDrawingOpensNothing_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Half of the bytes ends inside the rect tag, so the root element is never closed.
        QTest::newRow("cut short") << Drawing.left(Drawing.size() / 2);
        QTest::newRow("not XML") << QByteArray("GIF89a, renamed");
        QByteArray huge = Drawing;
        // The padding alone is kMaxBytes long and the drawing comes on top, so the file exceeds
        // the limit. As a comment it leaves the XML well formed, and the size remains the one
        // reason to refuse it.
        huge.insert(huge.indexOf("<rect"), "<!--" + QByteArray(int(CSvgObject::kMaxBytes), ' ') + "-->");
        QTest::newRow("past the size limit") << huge;
    }

    void aFileThatIsNoDrawingOpensNothing()
    {
        QFETCH(QByteArray, bytes);
        const QString path = writeFile(QStringLiteral("broken.svg"), bytes);
        QVERIFY(!path.isEmpty());
        const int before = documentCount();
        // Kept as a pointer, to show that a refused open doesn't switch to another document
        // either.
        IDocument *current = framework()->getCurrentDocument();
        openFromHome(path);
        QCOMPARE(documentCount(), before);
        QCOMPARE(framework()->getCurrentDocument(), current);
        QVERIFY2(messageText().contains(path), qPrintable(messageText()));

        // Placed on a page, the same: nothing added.
        MessageBoxes::dismissAll();
        // The refused open has already raised a box naming the same path. Unless it is forgotten,
        // the last check would pass on that old text.
        MessageBoxes::forget();
        const int objects = window()->GetCurrentPage()->getObjects().size();
        QVERIFY(!window()->doLoadImage(path, QStringLiteral("image"), QString()));
        QCOMPARE(window()->GetCurrentPage()->getObjects().size(), objects);
        QVERIFY2(messageText().contains(path), qPrintable(messageText()));
    }
};

QTEST_MAIN(TestKindsSvgOpen)
#include "tst_kinds_svgopen.moc"
