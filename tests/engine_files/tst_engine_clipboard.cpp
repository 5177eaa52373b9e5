/*
 * Checks copy and paste through the framework and the system clipboard: an object of the page, a
 * picture set by someone else, and both steps in one call. init() puts one 40 x 20 object on a new
 * page, and each test pastes at a point and reads back position, pixels and undo. The pasted
 * object is centred on the given point.
 */
#include "FilesTestSupport.h"

#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "QImageEx.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

class TestEngineClipboard : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    CVDRootObject *m_obj = nullptr;

private slots:
    void init()
    {
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        m_obj = m_framework->createObjectFromImage(3, patternImage(40, 20), -1, true, m_page);
        m_page->addObject(m_obj, QPointF(10, 10), false, false);
        // Starts from an empty undo stack, so that undo() and canUndo() below speak of the paste
        // alone.
        m_document->clearUndo();
    }
    void cleanup() { ReleaseFramework(); }

    void copyThenPasteDuplicatesPixels()
    {
        m_framework->copy({m_obj});
        QCOMPARE(QGuiApplication::clipboard()->image().size(), QSize(40, 20));
        QList<CVDRootObject *> pasted;
        QVERIFY(m_framework->pasteObjects(m_page, QPoint(100, 50), pasted));
        QCOMPARE(pasted.size(), 1);
        CVDRootObject *copy = pasted.first();
        QVERIFY(copy != m_obj);
        QVERIFY(copy->getObjectGUID() != m_obj->getObjectGUID());
        QCOMPARE(copy->getImage(), m_obj->getImage());
        // Centred on (100, 50): 100 - 40 / 2 = 80 and 50 - 20 / 2 = 40.
        QCOMPARE(copy->getPos(), QPointF(80, 40));
        QCOMPARE(m_page->getSelectedObjects(), pasted);
        QCOMPARE(m_page->getObjects().size(), 2);
        m_framework->undo();
        QCOMPARE(m_page->getObjects().size(), 1);
    }

    void foreignPictureBecomesImageObject()
    {
        m_framework->copy({m_obj});
        // Set after the copy, so the newer foreign picture must win over the object the framework
        // copied.
        QGuiApplication::clipboard()->setImage(solidImage(10, 6, Qt::blue));
        QList<CVDRootObject *> pasted;
        QVERIFY(m_framework->pasteObjects(m_page, QPoint(100, 50), pasted));
        QCOMPARE(pasted.size(), 1);
        QCOMPARE(pasted.first()->getImageSize(), QSize(10, 6));
        QCOMPARE(pasted.first()->getPos(), QPointF(95, 47));
        QCOMPARE(pasted.first()->getImage().pixelColor(0, 0), QColor(Qt::blue));
        QVERIFY(m_framework->canUndo());

        QGuiApplication::clipboard()->clear();
        // The framework holds a clipboard picture of its own; both must be emptied before a paste
        // has nothing to take.
        m_framework->setClipboardImage(QImage());
        QVERIFY(!m_framework->pasteObjects(m_page, QPoint(10, 10), pasted));
        // The list still held the earlier paste, so the failed call has to clear it.
        QVERIFY(pasted.isEmpty());
    }

    void copyAndPasteInOneStep()
    {
        m_framework->copyAndPaste({m_obj}, m_page, QPoint(150, 70));
        QCOMPARE(m_page->getObjects().size(), 2);
        QCOMPARE(m_page->getObjects().last()->getPos(), QPointF(130, 60));
        m_framework->undo();
        QCOMPARE(m_page->getObjects().size(), 1);
    }
};

// The system clipboard needs a QGuiApplication, which this macro creates.
QTEST_MAIN(TestEngineClipboard)
#include "tst_engine_clipboard.moc"
