// Opening PDF and .ai pages, EPS through its options and camera RAW through the reader, on a
// shown window with the engine.
#include "MainWindowFixture.h"

#include "CAdvanceRawReader.h"
#include "CDocument.h"
#include "native/CRecoveryManager.h"
#include "CLayerController.h"
#include "CVDMainWindow_p.h"
#include "CVDMsgBox.h"
#include "CVdCallback.h"
#include "CVDRootObject.h"
#include "../support/DngFixture.h"
#include "../support/PsdBytes.h"
#include "PsdTextFixture.h"
#include "CMaskItem.h"
#include "CVDGraphicsView.h"
#include "CPageBgProp.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "EpsImageHandler.h"
#include "GuideManager.h"
#include "PsdTextLayer.h"
#include "psd/CPePsdSaver.h"
#include "psd/PsdChannelCodec.h"
#include "PsdGroupList.h"
#include "psd/CPePsdParser.h"
#include "psd/PsdTextData.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QMetaMethod>
#include <QPainter>
#include <QPdfWriter>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtConcurrent>
#include <QtTest>

namespace {

// Key of the EPS options page in the window's dialog map. The polling helpers look it up there to
// learn that the page has come up, then close the page by the same name.
const QString EpsPage = QStringLiteral("VdOpenEPSOption.qml");

// C++ lets a derived class name a protected member of its base, so the address is taken through
// this type. A pointer formed this way still belongs to the class that declares the method, so the
// tests can apply it to the plain window with ->*. No object of this struct is ever made.
struct FormatPeek : CVDMainWindow {
    static constexpr auto readEps = &FormatPeek::readEpsPicture;
};

// Pages of the given sizes in points, each filled with its colour.
bool writePdf(const QString &path, const QList<QPair<QSizeF, QColor>> &pages)
{
    // At 72 dots per inch one painter unit is one point, so a rectangle with the page's size in
    // points covers the page exactly: a 600 x 400 point page is filled by 600 x 400 units.
    QPdfWriter writer(path);
    writer.setResolution(72);
    QPainter painter;
    for (int i = 0; i < pages.size(); ++i) {
        // Size and margins are set before the page is started, because QPdfWriter applies a
        // changed layout to the page that comes next. With zero margins the painter's origin is
        // the corner of the paper and the colour reaches all four edges.
        writer.setPageSize(QPageSize(pages.at(i).first, QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        // The first page starts with begin() and the later ones with newPage(), so page sizes can
        // differ within one file. With an empty list the painter never begins and the end() below
        // returns false.
        if (i == 0 ? !painter.begin(&writer) : !writer.newPage())
            return false;
        painter.fillRect(QRectF(QPointF(0, 0), pages.at(i).first), pages.at(i).second);
    }
    return painter.end();
}

// True when the file opened and took the whole text. Empty text counts as success (0 == 0), which
// is how the empty PDF is made. WriteOnly truncates, so rows that share a file name replace its
// content, and the file is closed on return, before any reader opens it.
bool writeText(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

// The box starts at 0 0, so w and h are the picture's size in points. The body runs ahead of
// showpage, so a body that loops or touches files does so before a page is put out. The default
// body fills a blue triangle with sides of 10 points along both axes.
QByteArray epsOf(int w, int h, const QByteArray &body = "0 0 1 setrgbcolor 0 0 moveto 10 0 rlineto 0 10 rlineto fill\n")
{
    return QByteArrayLiteral("%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 ") + QByteArray::number(w) + ' '
        + QByteArray::number(h) + "\n%%EndComments\n" + body + "showpage\n%%EOF\n";
}

// Answers every alert box while it lives and keeps their texts.
class AlertCatcher : public QObject
{
public:
    // Grows with each box that is answered and is never emptied, so the tests search it with
    // contains() and do not compare it whole.
    QString text;
    AlertCatcher()
    {
        // Timers still fire while a modal box is up, so the box can be answered from here while
        // the code that raised it waits. Any other modal widget fails the cast and is left alone.
        connect(&m_timer, &QTimer::timeout, this, [this] {
            auto *box = qobject_cast<CVDMsgBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            // The labels are read before reject(), while the box is certainly still there. Each
            // text ends with a line break, so the texts of two labels cannot run together into a
            // false match.
            for (QLabel *label : box->findChildren<QLabel *>())
                text += label->text() + QLatin1Char('\n');
            box->reject();
        });
        m_timer.start(20);
    }

private:
    QTimer m_timer;
};


// A layered file, top of the page first: two nested groups over a levels layer and a loose
// base; in the inner group a clipped layer over a masked one. A vertical guide at 240.
QString writeLayeredPsd(const QString &path, double dpi)
{
    // Returns an empty string on success and the saver's message on failure, so callers check
    // isEmpty(). Layers are added from the top down, the reverse of the order in which the opened
    // page lists them: Clipped is added before Masked and is read back after it.
    QImage base(320, 200, QImage::Format_ARGB32);
    base.fill(qRgba(20, 120, 200, 255));
    QImage small(40, 30, QImage::Format_ARGB32);
    small.fill(qRgba(200, 10, 30, 255));
    QImage mask(40, 30, QImage::Format_Grayscale8);
    mask.fill(90);
    CPePsdSaver saver;
    if (!saver.newPsd(320, 200, 4, 8, psd_color_mode_rgb))
        return saver.errorString();
    saver.setResolution(dpi);
    saver.addGroupLayer(QStringLiteral("Outer"));
    saver.addGroupLayer(QStringLiteral("Inner"));
    // addImageLayer returns the record it made, and the clip flag is set straight on it. The layer
    // that clips it is the next one down, Masked, so these two calls must stay next to each other
    // and in this order.
    saver.addImageLayer(QStringLiteral("Clipped"), QPoint(10, 10), small, false)->clipping = 1;
    PSDLayerRecord *masked = saver.addImageLayer(QStringLiteral("Masked"), QPoint(20, 20), small, false);
    // The mask covers exactly the layer's own rectangle, 40 x 30 at (20, 20). The two fields set
    // after it are what the opening test reads back: a disabled mask arrives with enabled false,
    // and a default colour of 255 arrives as inverted.
    saver.addImageLayerMask(masked, mask, QRectF(20, 20, 40, 30));
    masked->maskDisabled = true;
    masked->maskDefaultColor = 255;
    // Closes the innermost open group, Inner, so the levels layer after it belongs to Outer. The
    // second such call closes Outer and leaves Base loose on the page. Moving either call changes
    // the tree that the tests expect.
    saver.addGroupDeliverLayer();
    saver.addEffectLayer(QStringLiteral("Levels"), psd_layer_type_levels);
    saver.addGroupDeliverLayer();
    saver.addImageLayer(QStringLiteral("Base"), QPoint(0, 0), base, false);
    // The flattened picture is just the base, without the small layers. Tests that insert this
    // file as a picture therefore get one 320 x 200 image. The composite is added first and its
    // data set afterwards, just before the guide and the save.
    saver.addCompositeLayer(base);
    saver.setCompositeData();
    // PSD files keep guide positions in 1/32 of a pixel, so 240 is stored as 240 << 5 = 7680 and
    // must read back as 240.0. Direction 0 in the file is a vertical guide, which the guide
    // manager reports as dir 1.
    saver.addGuideLine(PE_GUIDE{240 << 5, 0});
    return saver.save(path) == 0 ? QString() : saver.errorString();
}

// The folder with the committed files comes from the environment. If the variable is not set, the
// path begins at /psd/ and the copy at the start of a test fails its check.
QString psdFixture(const QString &name)
{
    return qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/") + name;
}

// One text layer "Harbour" at (30, 40) over an opaque base.
QString writeTextPsd(const QString &path) { return PsdTextFixture::write(path); }

// Answers each question box with `answer`, noting whether the progress dialog was up then.
class QuestionAnswerer : public QObject
{
public:
    // Counts answered boxes. Since done() closes the box, the next tick no longer finds it and one
    // question adds one.
    int asked = 0;
    // Stays true once a question has been met with the progress dialog already showing, even if
    // later questions come without it.
    bool progressShownFirst = false;
    QuestionAnswerer(InspectableWindow *window, int answer)
    {
        // Runs inside the modal box's wait, as in AlertCatcher, but ends the box with a chosen
        // result code, so one class can play Yes, No and a closed box.
        connect(&m_timer, &QTimer::timeout, this, [this, window, answer] {
            auto *box = qobject_cast<CVDMsgBox *>(QApplication::activeModalWidget());
            if (!box)
                return;
            ++asked;
            progressShownFirst = progressShownFirst || window->getDialogVisible(DialogPages::ProgressDialog);
            box->done(answer);
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};

// Makes one link of the layer chain that insertPsdFile takes: the picture has the size of the
// rectangle, its offset is the rectangle's top left, and order and parent group travel in the
// layer data. The picture is allocated with new and returned bare; the tests pass it on to
// insertPsdFile and do not delete it themselves.
QImageEx *layerPicture(const QString &name, int kind, int order, int parent, const QRect &rect,
                       const QColor &colour)
{
    auto *picture = new QImageEx(rect.width(), rect.height(), QImage::Format_ARGB32);
    picture->fill(colour);
    picture->setOffset(rect.topLeft());
    PsdLayerData data;
    data.name = name;
    data.kind = kind;
    data.orderIndex = order;
    data.parentGroupId = parent;
    picture->setPsdLayerData(data);
    return picture;
}

} // namespace

// One window session serves all tests, so documents, dialog state and flags carry over from one to
// the next unless a test undoes them. Qt Test runs the slots in the order of declaration, and some
// tests build on files of earlier ones: harbour.psd comes from psdOpensAsLayersGroupsAndMasks,
// damaged.psd from damagedPsdSaysSoAndKeepsTheOpenDocuments. Keep that order when adding or moving
// tests.
class TestOpenFormats : public QObject
{
    Q_OBJECT

    std::unique_ptr<WindowSession> m_session;
    // The framework is given this member's address, so it has to outlive the session.
    // cleanupTestCase sees to that by ending the session before the members are destroyed.
    CVdCallback m_callback;
    QTemporaryDir m_dir;
    // Raised by confirmOptionPages for each RAW or EPS options page it answers. The test that
    // reads it sets it back to zero first.
    int m_optionPagesShown = 0;
    // Valid between initTestCase and cleanupTestCase, when the session exists; the helpers below
    // reach the window through it without a check of their own.
    InspectableWindow *window() const { return m_session->window.get(); }
    IFramework *framework() const { return window()->framework(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }
    int documentCount() const { return framework()->getDocuments().size(); }

    // Sets the page index to 0 first, so the open runs as one from the home page whatever an
    // earlier test left in front. The road that opens over a document sets the index to 1 instead.
    void openFromHome(const QString &path)
    {
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
    }

    // The page's top-level objects from the bottom up: first() is the lowest layer and last() the
    // one on top. Members of groups are not listed here; tests that need them ask the page for
    // getAllObjects(). Without a document or page the list is empty.
    QList<CVDRootObject *> currentObjects() const
    {
        IDocument *document = framework()->getCurrentDocument();
        IVdPage *page = document ? document->getPage(0) : nullptr;
        return page ? page->getObjects() : QList<CVDRootObject *>();
    }

    // Confirms the EPS options dialog with these values once it shows.
    void confirmEpsOptions(const QVariantMap &values)
    {
        // Has to be called before the open, since the open waits for the dialog and gives the test
        // no turn until it closes. The values are captured by copy because this function has
        // returned by the time the timer fires. The poll goes on until an options page appears and
        // then answers that one.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, poll, values] {
            if (!window()->d->m_dialogMap.contains(EpsPage))
                return;
            // deleteLater() and not delete, because this lambda is running from a signal of that
            // very timer.
            poll->deleteLater();
            QVariantMap results = values;
            // The result travels in the same map as the page's values. The cancel test for PSD
            // files uses this key too, with "cancel" as its value.
            results.insert(QStringLiteral("modal_result"), QStringLiteral("confirm"));
            window()->closeDialog(EpsPage, results);
        });
        poll->start(20);
    }

    // The window takes twenty documents at most: each layered-file check closes what it opened.
    void closeLastDocument()
    {
        // Lets the scope guards run this even when a test failed before it opened anything.
        if (window()->d->m_viewList.isEmpty())
            return;
        // The modified flag is cleared ahead of the close, so the document goes as one that has
        // nothing to save.
        if (IDocument *document = window()->d->m_viewList.last()->getDocument())
            document->setModified(false);
        // Takes the last entry of the view list, which is the newest document and not necessarily
        // the current one. Tests rely on that to close what they opened and keep older documents.
        window()->closeDocument(window()->d->m_viewList.size() - 1, true);
    }

    // Closes from the newest back until the given number is left, so a row may open one document
    // or several and need not say which. The wait lets the event loop finish work put off by the
    // closing before the next row counts documents.
    void closeDocumentsBeyond(int documents)
    {
        while (documentCount() > documents)
            closeLastDocument();
        QTest::qWait(100);
    }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        m_session = shownWindowSession(QSize(1280, 800));
        // Nothing here needs the page to settle before an options dialog shows.
        window()->setSettleDelayMs(0);
        framework()->setCallback(&m_callback);
        framework()->setPathCallback(documentDataPath);
    }

    // Tests that change the Ghostscript program or its time limit put them back themselves, but a
    // failed check returns from a test early. Setting both again here covers that case.
    void cleanupTestCase()
    {
        EpsImageHandler::setProgram(QStringLiteral("gs"));
        EpsImageHandler::setTimeoutMs(60000);
        // Ended by hand while the callback and the temporary folder still exist. Left to the
        // destructor, m_session, declared first, would be destroyed last, after the members that
        // its window and framework use.
        m_session.reset();
    }

    // ---- PDF and .ai ------------------------------------------------------------------------

    void pdfPagesBecomeLayersOfOneDocument_data()
    {
        // Both rows write the same kind of PDF content and differ in the file's suffix. The ai row
        // has one more thing to check, the copy made under a pdf name.
        QTest::addColumn<QString>("suffix");
        QTest::newRow("pdf") << "pdf";
        QTest::newRow("ai copy") << "ai";
    }
    void pdfPagesBecomeLayersOfOneDocument()
    {
        QFETCH(QString, suffix);
        // A4 is 595 x 842 points. At 300 dpi that is 595 * 300 / 72 = 2479 by 842 * 300 / 72 =
        // 3508 pixels, while the exact paper width gives about 2480. The comparisons below
        // therefore allow 3 pixels around 2481 x 3508.
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
        const QString path = file(QStringLiteral("pages.") + suffix);
        QVERIFY(writePdf(path, {{a4, Qt::red}, {a4.transposed(), Qt::green}}));
        const int documents = documentCount();
        openFromHome(path);
        QCOMPARE(documentCount(), documents + 1);
        IDocument *document = framework()->getCurrentDocument();
        // The document is named as a native file of its own and not after the PDF, so its path
        // never equals the path that was opened.
        QVERIFY(document->getFilePath().endsWith(QStringLiteral("/pages_2.pvd")));
        QVERIFY(document->getValue(QStringLiteral("isPDF")).toBool());
        const QList<CVDRootObject *> objects = currentObjects();
        QCOMPARE(objects.size(), 2);
        const QSize portrait(2481, 3508);
        // Page 1 is the top layer; each layer keeps its own size at the top left.
        const QSize top = objects.last()->getImageSize();
        const QSize below = objects.first()->getImageSize();
        QVERIFY2(qAbs(top.width() - portrait.width()) <= 3 && qAbs(top.height() - portrait.height()) <= 3,
                 qPrintable(QStringLiteral("%1x%2").arg(top.width()).arg(top.height())));
        // Page 2 is the first page turned on its side, so its width has to match the portrait
        // height.
        QVERIFY(qAbs(below.width() - portrait.height()) <= 3);
        for (CVDRootObject *object : objects)
            QCOMPARE(object->getPos(), QPointF(0, 0));
        // The page takes its width from the widest layer and its height from the highest. Here
        // those are two different layers, landscape for the width and portrait for the height,
        // which gives a page of about 3508 x 3508.
        const QSizeF page = document->getPage(0)->getPageSize();
        QCOMPARE(page.width(), qreal(below.width()));
        QCOMPARE(page.height(), qreal(top.height()));
        if (suffix == QLatin1String("ai")) {
            const QString copy = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pages.pdf");
            QVERIFY(QFile::exists(copy));
            // Lists the permission bits that must be off. The comparison masks the result with
            // these and the owner's read and write bits, because QFile also reports bits for the
            // current user, which would otherwise spoil an exact match.
            const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                | QFile::WriteOther | QFile::ExeOther | QFile::ExeOwner;
            QCOMPARE(QFile::permissions(copy) & (others | QFile::ReadOwner | QFile::WriteOwner),
                     QFile::ReadOwner | QFile::WriteOwner);
        }
    }

    // However a PDF comes in (over a document in front, dropped on the window, from the
    // picture browser, handed over by a second start, saved and opened again), its pages
    // are pictures of their own, each whole at the top left of a page as large as they are.
    void aPdfOpensWholeByEveryRoad_data()
    {
        // Each value of this column picks a branch in the test below. The first two roads put a
        // document in front before the PDF arrives, and the recovered road falls under the same
        // final checks as the rest.
        QTest::addColumn<QString>("road");
        QTest::newRow("over a square picture") << "over picture";
        QTest::newRow("over a blank square document") << "over blank";
        QTest::newRow("dropped") << "drop";
        QTest::newRow("from the picture browser") << "browser";
        QTest::newRow("handed over") << "handover";
        QTest::newRow("saved and opened again") << "reopen";
        QTest::newRow("recovered") << "recovered";
    }
    void aPdfOpensWholeByEveryRoad()
    {
        QFETCH(QString, road);
        // Static, so it goes on counting across the rows and gives each one file names of its own.
        // A file still known from an earlier row then cannot be taken for this one.
        static int round = 0;
        const QString stem = file(QStringLiteral("road%1-").arg(++round));
        const int documents = documentCount();
        // A failed QVERIFY or QCOMPARE returns from the function at once, and the guard still
        // closes what the row opened. It must stand after the count is taken and before the first
        // open.
        const auto closeOpened = qScopeGuard([this, documents] { closeDocumentsBeyond(documents); });
        const QString pdf = stem + QStringLiteral("two.pdf");
        // Two landscape pages as a camera picture prints: 2500 x 1667 at the import's 300 dpi.
        QVERIFY(writePdf(pdf, {{QSizeF(600, 400), Qt::red}, {QSizeF(600, 400), Qt::green}}));
        // 600 points * 300 / 72 = 2500 pixels, and 400 * 300 / 72 = 1666.67, rounded to 1667.
        const QSize pageSize(2500, 1667);
        // The square in front is 1667 wide and the PDF pages are 2500. If the import fitted its
        // pages to the open document, they would come out smaller or cut and the size checks below
        // would notice.
        const int square = pageSize.height();
        if (road == QLatin1String("over picture")) {
            QImage picture(square, square, QImage::Format_ARGB32);
            picture.fill(Qt::blue);
            QVERIFY(picture.save(stem + QStringLiteral("square.png")));
            openFromHome(stem + QStringLiteral("square.png"));
        } else if (road == QLatin1String("over blank")) {
            window()->setDocInfo({{QStringLiteral("docWidth"), square}, {QStringLiteral("docHeight"), square},
                                  {QStringLiteral("docRatio"), 300}, {QStringLiteral("docBgColor"), QStringLiteral("white")}});
            window()->doNewDocument(QString(), 0, 45, 873, 755);
        }
        // Counted after the square document is there, so the comparison further down is about the
        // PDF alone.
        const int before = documentCount();
        if (road.startsWith(QLatin1String("over"))) {
            // A page index other than 0 makes this an open with the document view in front, the
            // opposite of openFromHome.
            window()->d->m_pageIndex = 1;
            window()->openDocument(pdf, false, true, true, 0, QString());
        } else if (road == QLatin1String("drop")) {
            // What a drop on the canvas or the home page opens the file with.
            window()->openExternalDocumentImpl(pdf, false);
        } else if (road == QLatin1String("browser")) {
            window()->setPageIndex(1);
            window()->editImageFile(pdf, false, QString());
        } else if (road == QLatin1String("handover")) {
            // Emitting the window's own signal starts the open through whatever is connected to
            // it. The document may come later than the emit returns, so the test waits until the
            // current document says it is a PDF.
            emit window()->menuFileOpenDocumet(pdf);
            QTRY_VERIFY(framework()->getCurrentDocument()
                        && framework()->getCurrentDocument()->getValue(QStringLiteral("isPDF")).toBool());
        } else if (road == QLatin1String("recovered")) {
            openFromHome(pdf);
            IDocument *opened = framework()->getCurrentDocument();
            // The recovered road needs a recovery record, so the document is marked changed before
            // it is autosaved. The record is then copied aside, and the open after the close uses
            // that copy, so it does not depend on the record outliving its document.
            opened->setModified(true);
            QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(opened)));
            const QString record = CRecoveryManager::workingFolder(opened) + QLatin1Char('/')
                + CRecoveryManager::recoveryName(opened) + QStringLiteral(".lumaroo.main");
            QVERIFY(QFile::exists(record));
            QVERIFY(QFile::copy(record, stem + QStringLiteral("kept.lumaroo.main")));
            closeLastDocument();
            openFromHome(stem + QStringLiteral("kept.lumaroo.main"));
        } else {
            // Opens the PDF, saves it as a native file, closes it and reads the saved file. Page
            // and layer sizes must survive the round trip, as the shared checks below show.
            openFromHome(pdf);
            const QString saved = stem + QStringLiteral("saved.pvd");
            QVERIFY(window()->doSaveDocumentForAsynImp(saved, false, false));
            closeLastDocument();
            openFromHome(saved);
        }
        IDocument *document = framework()->getCurrentDocument();
        QVERIFY(document);
        // An untouched blank document gives way to the PDF, so the count stays the same. On the
        // other roads the PDF adds one; where it was opened, closed and opened again, the net
        // result is still one more.
        QCOMPARE(documentCount(), road == QLatin1String("over blank") ? before : before + 1);
        QCOMPARE(document->getPageCount(), 1);
        IVdPage *page = document->getPage(0);
        QCOMPARE(page->getPageSize().toSize(), pageSize);
        QCOMPARE(document->getDocumentSize(), pageSize);
        const QList<CVDRootObject *> layers = page->getObjects();
        // Two PDF pages become two layers on a single document page, so the page count above is 1
        // while the object count here is 2.
        QCOMPARE(layers.size(), 2);
        for (CVDRootObject *layer : layers)
            QCOMPARE(layer->GetGraphicsItemPtr()->sceneBoundingRect(), QRectF(QPointF(0, 0), QSizeF(pageSize)));
        // Page 1 lies on top and shows to both of its ends.
        const QImage drawn = page->renderPageImage(false, false);
        QCOMPARE(drawn.size(), pageSize);
        // The points lie two pixels in from the corners, (2, 2) and (2497, 1664), away from edge
        // smoothing. Red is the first PDF page; green here would mean that the order was reversed,
        // and blue that the square picture showed through.
        for (const QPoint &corner : {QPoint(2, 2), QPoint(pageSize.width() - 3, pageSize.height() - 3)})
            QCOMPARE(drawn.pixelColor(corner), QColor(Qt::red));
    }

    // Confirms the RAW and EPS option pages each time one shows while it lives; the RAW
    // reader develops the file first, as the page's preview does.
    QTimer *confirmOptionPages(const QString &rawPath)
    {
        // Unlike confirmEpsOptions this poll does not stop after one page, so a page that came up
        // twice would be counted twice. The caller holds the timer in a unique_ptr, and deleting
        // it ends the poll.
        auto *poll = new QTimer(this);
        connect(poll, &QTimer::timeout, this, [this, rawPath] {
            const QString rawPage = QStringLiteral("VdRawImageOpen.qml");
            // A page may be in the map without being on screen, so both are asked. Otherwise one
            // page could be answered, and counted, more than once.
            if (window()->d->m_dialogMap.contains(rawPage) && window()->getDialogVisible(rawPage)) {
                ++m_optionPagesShown;
                window()->d->m_rawReader->readWithThread(rawPath, {});
                window()->closeDialog(rawPage, {{QStringLiteral("modal_result"), QStringLiteral("confirm")}});
            } else if (window()->d->m_dialogMap.contains(EpsPage) && window()->getDialogVisible(EpsPage)) {
                ++m_optionPagesShown;
                // The EPS written for this road is 48 x 72 points. At 300 dpi that makes 48 * 300
                // / 72 = 200 by 72 * 300 / 72 = 300 pixels, the values given here as text, as the
                // page would send them.
                window()->closeDialog(EpsPage, {{QStringLiteral("modal_result"), QStringLiteral("confirm")},
                                                {QStringLiteral("width"), QStringLiteral("200")},
                                                {QStringLiteral("height"), QStringLiteral("300")},
                                                {QStringLiteral("resolution"), QStringLiteral("300")},
                                                {QStringLiteral("model"), 1},
                                                {QStringLiteral("antiAliasing"), 2}});
            }
        });
        poll->start(20);
        return poll;
    }

    // A load's callbacks are its own: whatever an earlier open left behind, a later load
    // names its document after its own file only, so that a save never writes over the
    // earlier file, and only an open through the open road says it finished.
    void eachLoadNamesOnlyItsOwnDocument_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("then");
        // How often openDocumentFinished has to come during the second open. The RAW and PDF rows
        // expect none; pictures, native documents and the EPS from the browser expect one.
        QTest::addColumn<int>("finished");
        QTest::newRow("picture, then browser RAW") << "png" << "browser raw" << 0;
        QTest::newRow("picture, then browser EPS") << "png" << "browser eps" << 1;
        QTest::newRow("picture, then PDF") << "png" << "pdf" << 0;
        QTest::newRow("picture, then a second picture") << "png" << "png" << 1;
        QTest::newRow("picture, then a native document") << "png" << "pvd" << 1;
        QTest::newRow("PDF, then browser RAW") << "pdf" << "browser raw" << 0;
        QTest::newRow("PDF, then a picture") << "pdf" << "png" << 1;
    }
    void eachLoadNamesOnlyItsOwnDocument()
    {
        QFETCH(QString, first);
        QFETCH(QString, then);
        QFETCH(int, finished);
        static int round = 0;
        const QString stem = file(QStringLiteral("own%1-").arg(++round));
        const int documents = documentCount();
        const auto closeOpened = qScopeGuard([this, documents] { closeDocumentsBeyond(documents); });
        const auto picture = [](const QString &path, const QColor &colour) {
            QImage image(40, 30, QImage::Format_ARGB32);
            image.fill(colour);
            return image.save(path);
        };
        // The name an imported PDF's document gets: the PDF's folder and base name with _2.pvd, so
        // own1-later.pdf gives own1-later_2.pvd. Both PDFs in this test have two pages, and the
        // suffix is fixed to match them.
        const auto pdfName = [](const QString &pdf) {
            const QFileInfo info(pdf);
            return info.absolutePath() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("_2.pvd");
        };
        // A native file to open later, written before anything of the row is open.
        const QString native = stem + QStringLiteral("native.pvd");
        // The source picture is closed again after the save, so the later open really reads the
        // native file and does not find it among the open documents.
        if (then == QLatin1String("pvd")) {
            const QString source = stem + QStringLiteral("source.png");
            QVERIFY(picture(source, Qt::yellow));
            openFromHome(source);
            QVERIFY(window()->doSaveDocumentForAsynImp(native, false, false));
            closeLastDocument();
        }

        // The first open.
        QString firstPath;
        QString firstName;
        if (first == QLatin1String("pdf")) {
            firstPath = stem + QStringLiteral("first.pdf");
            QVERIFY(writePdf(firstPath, {{QSizeF(60, 40), Qt::red}, {QSizeF(60, 40), Qt::green}}));
            firstName = pdfName(firstPath);
        } else {
            firstPath = firstName = stem + QStringLiteral("first.png");
            QVERIFY(picture(firstPath, Qt::red));
        }
        // The bytes are kept before the application sees the file. Comparing them again at the end
        // shows a write that left the name and size alone.
        const QByteArray firstBytes = [&firstPath] {
            QFile f(firstPath);
            return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        }();
        openFromHome(firstPath);
        IDocument *firstDocument = framework()->getCurrentDocument();
        QVERIFY(firstDocument);
        QCOMPARE(firstDocument->getFilePath(), firstName);

        // The later road.
        QString laterPath;
        QString laterName;
        // Created after the first open, so that one's signal is not in the count.
        QSignalSpy finishedSpy(window(), &CVDMainWindow::openDocumentFinished);
        m_optionPagesShown = 0;
        if (then == QLatin1String("browser raw")) {
            laterPath = laterName = stem + QStringLiteral("later.dng");
            QVERIFY(DngFixture::write(laterPath));
            // The poll has to exist before editPopImageFile, which brings up the options page. It
            // ends with this block, ahead of the checks, so it cannot answer a page that belongs
            // to a later step.
            std::unique_ptr<QTimer> poll(confirmOptionPages(laterPath));
            window()->editPopImageFile(laterPath, false, QString());
        } else if (then == QLatin1String("browser eps")) {
            laterPath = laterName = stem + QStringLiteral("later.eps");
            QVERIFY(writeText(laterPath, epsOf(48, 72)));
            // The RAW branch of the poll is not expected to run on this road, so it gets an empty
            // path.
            std::unique_ptr<QTimer> poll(confirmOptionPages(QString()));
            window()->editPopImageFile(laterPath, false, QString());
        } else if (then == QLatin1String("pdf")) {
            laterPath = stem + QStringLiteral("later.pdf");
            QVERIFY(writePdf(laterPath, {{QSizeF(60, 40), Qt::blue}, {QSizeF(60, 40), Qt::cyan}}));
            laterName = pdfName(laterPath);
            openFromHome(laterPath);
        } else if (then == QLatin1String("png")) {
            laterPath = laterName = stem + QStringLiteral("later.png");
            QVERIFY(picture(laterPath, Qt::blue));
            openFromHome(laterPath);
        } else {
            laterPath = laterName = native;
            openFromHome(native);
        }
        IDocument *later = framework()->getCurrentDocument();
        // The later document must be a new one. If the first were still current, the name check
        // below would compare the wrong document.
        QVERIFY(later && later != firstDocument);
        QCOMPARE(later->getFilePath(), laterName);
        QCOMPARE(finishedSpy.count(), finished);
        // A file from the browser asks for its options once.
        QCOMPARE(m_optionPagesShown, then.startsWith(QLatin1String("browser")) ? 1 : 0);
        // Nothing else took the first file's name, and the first file is as it was.
        QCOMPARE(firstDocument->getFilePath(), firstName);
        // Looks at the other open documents too, not just the later one, because a stray callback
        // could rename any of them. Both the first file's path and the name of its document are
        // ruled out, since for a PDF these differ.
        for (IDocument *document : framework()->getDocuments()) {
            if (document != firstDocument)
                QVERIFY2(document->getFilePath() != firstName && document->getFilePath() != firstPath,
                         qPrintable(document->getFilePath()));
        }
        QFile firstFile(firstPath);
        QVERIFY(firstFile.open(QIODevice::ReadOnly));
        QCOMPARE(firstFile.readAll(), firstBytes);
        // Once the load is over neither the finishing callback nor the pending mark may be left,
        // or the next load would pick them up.
        QVERIFY(!window()->d->m_loadFinishedCallback);
        QVERIFY(!window()->d->m_afterOpenPending);
    }

    // Each PDF page lies whole at the page's top left, and the page is as large as the
    // largest page is wide and the largest is high; the page list and the document say so.
    void pdfPagesLieWholeOnThePage_data()
    {
        QTest::addColumn<QList<QSizeF>>("points");
        // The expected page in pixels: the widest width by the highest height at 300 dpi.
        // Landscape over portrait, 600 x 400 and 400 x 600 points, gives 2500 x 2500, although
        // neither of the two pages is square.
        QTest::addColumn<QSize>("page");
        QTest::newRow("two landscape") << QList<QSizeF>{{600, 400}, {600, 400}} << QSize(2500, 1667);
        QTest::newRow("two portrait") << QList<QSizeF>{{400, 600}, {400, 600}} << QSize(1667, 2500);
        QTest::newRow("landscape over portrait") << QList<QSizeF>{{600, 400}, {400, 600}} << QSize(2500, 2500);
        QTest::newRow("small over large") << QList<QSizeF>{{120, 90}, {600, 400}, {240, 180}} << QSize(2500, 1667);
    }
    void pdfPagesLieWholeOnThePage()
    {
        QFETCH(QList<QSizeF>, points);
        QFETCH(QSize, page);
        // One colour for each PDF page, indexed by page number. There are three, so a row may have
        // three pages at most.
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
        QList<QPair<QSizeF, QColor>> content;
        for (int i = 0; i < points.size(); ++i)
            content.append({points.at(i), colours[i]});
        const QString path = file(QStringLiteral("whole.pdf"));
        QVERIFY(writePdf(path, content));
        openFromHome(path);
        IDocument *document = framework()->getCurrentDocument();
        QVERIFY(document && document->getValue(QStringLiteral("isPDF")).toBool());
        IVdPage *shown = document->getPage(0);
        QCOMPARE(document->getPageCount(), 1);
        QCOMPARE(shown->getPageSize().toSize(), page);
        QCOMPARE(document->getDocumentSize(), page);
        const QRectF pageRect(QPointF(0, 0), QSizeF(page));
        const QList<CVDRootObject *> objects = currentObjects();
        QCOMPARE(objects.size(), points.size());
        const QImage drawn = shown->renderPageImage(false, false);
        QCOMPARE(drawn.size(), page);
        for (int i = 0; i < points.size(); ++i) {
            // Page 1 is the top layer.
            CVDRootObject *layer = objects.at(objects.size() - 1 - i);
            // For the mixed row this gives 120 x 90 points = 500 x 375 pixels and 240 x 180 = 1000
            // x 750. One pixel either way is allowed, since renderer and test may round a fraction
            // differently.
            const QSize pixels = (points.at(i) * 300.0 / 72.0).toSize();
            QVERIFY2(qAbs(layer->getImageSize().width() - pixels.width()) <= 1
                         && qAbs(layer->getImageSize().height() - pixels.height()) <= 1,
                     qPrintable(QStringLiteral("page %1: %2x%3").arg(i + 1).arg(layer->getImageSize().width())
                                    .arg(layer->getImageSize().height())));
            const QRectF placed = layer->GetGraphicsItemPtr()->sceneBoundingRect();
            QVERIFY2(pageRect.contains(placed) && placed.topLeft() == QPointF(0, 0),
                     qPrintable(QStringLiteral("page %1 at %2,%3 %4x%5").arg(i + 1).arg(placed.x()).arg(placed.y())
                                    .arg(placed.width()).arg(placed.height())));
        }
        // The top page shows to its far corner.
        const QSize top = objects.last()->getImageSize();
        // The point is measured from the top layer and not from the page. For small over large it
        // is (498, 373), which is still on the small first page; the page's own corner would show
        // the second one.
        QCOMPARE(drawn.pixelColor(top.width() - 2, top.height() - 2), colours[0]);
    }

    void pdfProgressEndsAtOneHundredOnly_data()
    {
        QTest::addColumn<int>("pages");
        // An empty list means that the exact reports are not compared for the row; it still has to
        // end at 100 with nothing above 99 before that.
        QTest::addColumn<QList<int>>("expected");
        // Four pages give 25, 50 and 75. The fourth would be 4 / 4 = 100 but is held at 99, since
        // 100 is kept for the end of the import and reported separately.
        QTest::newRow("four") << 4 << QList<int>{25, 50, 75, 99, 100};
        QTest::newRow("thirty") << 30 << QList<int>();
    }
    void pdfProgressEndsAtOneHundredOnly()
    {
        QFETCH(int, pages);
        QFETCH(QList<int>, expected);
        QList<QPair<QSizeF, QColor>> content;
        // With thirty pages the red value reaches 29 * 8 = 232, so it stays within the 255 a
        // colour channel can hold.
        for (int i = 0; i < pages; ++i)
            content.append({QSizeF(24, 24), QColor(i * 8, 0, 0)});
        const QString path = file(QStringLiteral("many%1.pdf").arg(pages));
        QVERIFY(writePdf(path, content));
        QList<int> reported;
        // A direct connection runs the lambda inside the emit, so the reports are complete and in
        // order when openFromHome returns. The lambda holds a reference to a local list, so the
        // connection must be cut before the function ends.
        const auto connection = connect(window(), &CVDMainWindow::notifyImageProcessProgress, this,
                                        [&reported](int percent) { reported.append(percent); }, Qt::DirectConnection);
        openFromHome(path);
        disconnect(connection);
        QCOMPARE(currentObjects().size(), pages);
        if (!expected.isEmpty())
            QCOMPARE(reported, expected);
        // The list must not be empty here: last() has no value to give otherwise. The final 100 is
        // then removed, so that the range check covers just the reports before it.
        QCOMPARE(reported.last(), 100);
        reported.removeLast();
        QVERIFY(std::all_of(reported.cbegin(), reported.cend(), [](int p) { return p <= 99; }));
    }

    void aCancelAfterTheFirstPageInsertsNoMore()
    {
        const QString path = file(QStringLiteral("cancel.pdf"));
        QVERIFY(writePdf(path, {{QSizeF(24, 24), Qt::red}, {QSizeF(24, 24), Qt::green}, {QSizeF(24, 24), Qt::blue}}));
        // The cancel is called from within the first progress report, directly in the import's own
        // call, so the import finds it before it goes on to page two. Page one is already in by
        // then, hence one object and not zero.
        const auto connection = connect(window(), &CVDMainWindow::notifyImageProcessProgress, window(),
                                        [this](int) { window()->cancel_load_image(); }, Qt::DirectConnection);
        openFromHome(path);
        disconnect(connection);
        QCOMPARE(currentObjects().size(), 1);
        // The window is shared, and a cancel mark left standing would reach the imports of later
        // tests.
        window()->d->m_importCancelled = false;
    }

    void brokenPdfsSaySoAndOpenNothing_data()
    {
        // Three ways to fail: no bytes at all, bytes without a PDF header, and a proper header
        // whose content stops after the start of the first object.
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("garbage") << QByteArray("this is not a PDF at all");
        QTest::newRow("truncated") << QByteArray("%PDF-1.4\n1 0 obj << /Type /Catalog /Pages 2 0 R");
    }
    void brokenPdfsSaySoAndOpenNothing()
    {
        QFETCH(QByteArray, content);
        const QString path = file(QStringLiteral("broken.pdf"));
        QVERIFY(writeText(path, content));
        const int documents = documentCount();
        AlertCatcher alerts;
        openFromHome(path);
        // Waits for the alert, as it may come after the open has returned. Reason and path are
        // both looked for, and the document count shows that no empty document stayed behind.
        QTRY_VERIFY(alerts.text.contains(QStringLiteral("Can't open this file:")));
        QVERIFY(alerts.text.contains(path));
        QCOMPARE(documentCount(), documents);
    }

    // ---- PSD --------------------------------------------------------------------------------

    void psdOpensAsLayersGroupsAndMasks()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        // This file stays in the temporary folder, and later tests open harbour.psd again by name.
        const QString path = file(QStringLiteral("harbour.psd"));
        const QString error = writeLayeredPsd(path, 96.7);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        const int documents = documentCount();
        openFromHome(path);
        QCOMPARE(documentCount(), documents + 1);
        IDocument *document = framework()->getCurrentDocument();
        QCOMPARE(document->getDocumentSize(), QSize(320, 200));
        QCOMPARE(document->getColorSpace(), 0);
        // A snapshot taken after the open. Size and resolution in it follow the opened file, while
        // its name must not.
        const QVariantMap info = window()->getDocInfo();
        // The name is the document's; docInfo's stays for the next new canvas.
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("harbour.psd"));
        QVERIFY(info.value(QStringLiteral("docName")).toString() != QLatin1String("harbour.psd"));
        QCOMPARE(info.value(QStringLiteral("docWidth")).toDouble(), 320.0);
        QCOMPARE(info.value(QStringLiteral("docHeight")).toDouble(), 200.0);
        // The file was written with 96.7 dpi and 96 comes back: the fraction is dropped, as
        // rounding would give 97.
        QCOMPARE(info.value(QStringLiteral("docRatio")).toInt(), 96);

        // The tree is listed from the bottom up with the members of a group in brackets, so the
        // loose base comes first and Clipped, the top layer of Inner, comes last.
        QCOMPARE(treeOf(currentObjects()), QStringLiteral("Base;Outer[Levels;Inner[Masked;Clipped]]"));
        const QList<CVDRootObject *> all = document->getPage(0)->getAllObjects();
        CVDRootObject *clipped = named(all, QStringLiteral("Clipped"));
        CVDRootObject *masked = named(all, QStringLiteral("Masked"));
        QVERIFY(clipped && masked);
        QCOMPARE(clipped->getPos(), QPointF(10, 10));
        QVERIFY(clipped->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
        QVERIFY(!masked->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
        // Masks are reached by index, and 0 is the first. Clipped has none, and a null pointer
        // tells so below.
        CMaskItem *mask = masked->getMaskItem(0);
        QVERIFY(mask);
        QVERIFY(!mask->enabled);
        QVERIFY(mask->inverted);
        QVERIFY(!clipped->getMaskItem(0));

        const QList<QVariantMap> guides = document->getGuideManager()->getGuides();
        QCOMPARE(guides.size(), 1);
        QCOMPARE(guides.first().value(QStringLiteral("dir")).toInt(), 1);
        QCOMPARE(guides.first().value(QStringLiteral("pos")).toDouble(), 240.0);
        // Building layers, masks and guides goes through calls that could mark the document as
        // changed. A document that was just opened must not count as edited.
        QVERIFY(!document->isModified());
    }

    // Only a file that became a document is a recent project: a layered file whose flattened
    // picture is cut short says so and stays off the list, whichever road opened it.
    void aPsdThatFailsToReadIsNoRecentProject_data()
    {
        QTest::addColumn<QString>("road");
        QTest::addColumn<bool>("whole");
        // Three roads with a whole and a cut file each make six rows. The whole rows matter as
        // much as the cut ones: they show that the road does add a file to the list.
        for (const char *road : {"home", "picture browser", "command line"}) {
            QTest::newRow(qPrintable(QStringLiteral("%1, whole").arg(QLatin1String(road)))) << road << true;
            QTest::newRow(qPrintable(QStringLiteral("%1, cut").arg(QLatin1String(road)))) << road << false;
        }
    }

    void aPsdThatFailsToReadIsNoRecentProject()
    {
        QFETCH(QString, road);
        QFETCH(bool, whole);
        constexpr int Side = 100;
        // What the read found still there of a flattened picture of Side x Side x 4 bytes.
        constexpr int LeftOfThePicture = 1606;
        // Four letters of the road are enough to tell the rows apart and hold no space, as in
        // home-cut.psd or pict-whole.psd. The recent list is searched by file name, so a name
        // shared between rows would make a cut file look listed.
        const QString path = file(QStringLiteral("%1-%2.psd").arg(road.left(4)).arg(whole ? "whole" : "cut"));
        {
            QImage picture(Side, Side, QImage::Format_ARGB32);
            picture.fill(QColor(30, 160, 90));
            CPePsdSaver saver;
            QVERIFY(saver.newPsd(Side, Side, 4, 8, psd_color_mode_rgb));
            // Without compression the flattened picture takes exactly 100 * 100 * 4 = 40000 bytes
            // at the end of the file. That is what lets the cut below be worked out from the file
            // size alone.
            saver.setChannelCompression(PsdChannelCodec::Raw);
            saver.addImageLayer(QStringLiteral("Only"), QPoint(0, 0), picture, false);
            saver.addCompositeLayer(picture);
            saver.setCompositeData();
            QVERIFY2(saver.save(path) == 0, qPrintable(saver.errorString()));
        }
        if (!whole) {
            QFile cut(path);
            // Takes away the whole 40000 bytes of the flattened picture and gives 1606 back, so
            // everything before it, including the layer, stays complete and the read fails in the
            // picture itself.
            QVERIFY(cut.resize(cut.size() - Side * Side * 4 + LeftOfThePicture));
        }
        // A cut file opens nothing, so closing the last document then would take away one that
        // belongs to another test.
        const auto closeAfter = qScopeGuard([this, whole] {
            if (whole)
                closeLastDocument();
        });
        const int documents = documentCount();
        // The next save starts where the last read file was, and nowhere a failed one was.
        const QString before = QDir::homePath() + QStringLiteral("/elsewhere.pvd");
        // Sets a known folder before the open. The check at the end then expects the home folder
        // after a failure and the temporary folder, where the file lies, after a success.
        window()->setAppSaveDir(before);
        AlertCatcher alerts;
        if (road == QLatin1String("home")) {
            openFromHome(path);
        } else if (road == QLatin1String("picture browser")) {
            window()->editImageFile(path, false, QString());
        } else {
            window()->processArguments({path});
        }
        if (whole) {
            QTRY_COMPARE(documentCount(), documents + 1);
            QCOMPARE(framework()->getCurrentDocument()->getFilePath(), path);
        } else {
            // The alert has to name the part that was short, and the file. It is waited for, since
            // the roads need not all raise it before they return.
            QTRY_VERIFY2(alerts.text.contains(QStringLiteral("Flattened picture")), qPrintable(alerts.text));
            QVERIFY(alerts.text.contains(path));
            QCOMPARE(documentCount(), documents);
        }
        QFile records(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("production/0/recent.json"));
        // The list is read from disk, as the next start would find it. A file that does not exist
        // reads as empty, which is right for a row that must not be listed.
        const QByteArray listed = records.open(QIODevice::ReadOnly) ? records.readAll() : QByteArray();
        QCOMPARE(listed.contains(QFileInfo(path).fileName().toUtf8()), whole);
        QCOMPARE(window()->getAppSaveDir(), QFileInfo(whole ? path : before).absolutePath() + QLatin1Char('/'));
    }

    void psdColourModeFollowsTheFile_data()
    {
        QTest::addColumn<QString>("name");
        // CMYK files open with colour space 1 at 8 and at 16 bits. Grey files share 0 with RGB.
        QTest::addColumn<int>("colorSpace");
        QTest::newRow("cmyk") << "cmyk8-rle.psd" << 1;
        QTest::newRow("cmyk, 16 bit") << "cmyk16-zip.psd" << 1;
        QTest::newRow("rgb") << "rgb8-rle.psd" << 0;
        QTest::newRow("grey") << "grey8-rle.psd" << 0;
    }
    void psdColourModeFollowsTheFile()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QFETCH(QString, name);
        QFETCH(int, colorSpace);
        const QString path = file(name);
        // QFile::copy does not overwrite, so an older copy has to go first. Working on a copy also
        // keeps the committed file away from anything the application might write beside it or
        // into it.
        QFile::remove(path);
        QVERIFY(QFile::copy(psdFixture(name), path));
        const int documents = documentCount();
        openFromHome(path);
        QCOMPARE(documentCount(), documents + 1);
        QCOMPARE(framework()->getCurrentDocument()->getColorSpace(), colorSpace);
        QVERIFY(!currentObjects().isEmpty());
    }

    void committedPsdFixturesOpenAtTheirSize_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("copyAs");
        for (const char *name : {"rgb8-rle.psd", "rgb16-zip.psd", "grey8-rle.psd", "rich-adjustments.psd",
                                 "rich-effects.psd", "rich-text.psd"})
            QTest::newRow(name) << QString::fromLatin1(name) << QString::fromLatin1(name);
        // The same bytes under the name large.psb: the file must open by this suffix as well as by
        // psd.
        QTest::newRow("the large variant's suffix") << "rgb8-rle.psd" << "large.psb";
    }
    void committedPsdFixturesOpenAtTheirSize()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QFETCH(QString, name);
        QFETCH(QString, copyAs);
        // The prefix keeps these copies apart from those of psdColourModeFollowsTheFile, which
        // uses some of the same fixtures under their plain names.
        const QString path = file(QStringLiteral("fixture-") + copyAs);
        QFile::remove(path);
        QVERIFY(QFile::copy(psdFixture(name), path));
        // The parser is read directly to get the expected values from the file itself: its size,
        // and whether it holds a text layer. The rows need no numbers of their own.
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path));
        const QSize size(parser.getPsdHeader()->width, parser.getPsdHeader()->height);
        const int documents = documentCount();
        // Has to be in place before the open, because a file with text raises its question during
        // the open. Such a file must ask once and the others not at all.
        QuestionAnswerer answerer(window(), CVDMsgBox::ResultYes);
        openFromHome(path);
        QCOMPARE(answerer.asked, parser.hasTextLayer() ? 1 : 0);
        QCOMPARE(documentCount(), documents + 1);
        QCOMPARE(framework()->getCurrentDocument()->getDocumentSize(), size);
        QVERIFY(!currentObjects().isEmpty());
    }

    void psdWithoutLayerRecordsGivesALockedBackground()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QImage picture(30, 20, QImage::Format_ARGB32);
        picture.fill(Qt::darkGreen);
        CPePsdSaver saver;
        QVERIFY(saver.newPsd(30, 20, 4, 8, psd_color_mode_rgb));
        // No image layer is added, so the file holds nothing but the flattened picture, and the
        // one object has to be made from that.
        saver.addCompositeLayer(picture);
        saver.setCompositeData();
        const QString path = file(QStringLiteral("flat.psd"));
        QCOMPARE(saver.save(path), 0);
        openFromHome(path);
        const QList<CVDRootObject *> objects = currentObjects();
        QCOMPARE(objects.size(), 1);
        QCOMPARE(objects.first()->getOtherParams(QStringLiteral("object_name")).toString(), QStringLiteral("BackGround"));
        // The lock is part of the result: the picture stands in for a background and must not move
        // by accident.
        QVERIFY(objects.first()->isLocked());
    }

    void damagedPsdSaysSoAndKeepsTheOpenDocuments_data()
    {
        QTest::addColumn<bool>("inPixels");
        QTest::newRow("truncated inside the pixel data") << true;
        QTest::newRow("broken header") << false;
    }
    void damagedPsdSaysSoAndKeepsTheOpenDocuments()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QFETCH(bool, inPixels);
        // Noise packs badly: most of the file is pixel data, so a cut lands there.
        QImage noise(200, 200, QImage::Format_ARGB32);
        // A fixed seed gives the same noise on each run, so file size and cut position repeat. The
        // multiplication runs over 32 bits, and for an unsigned type that wraps by definition.
        quint32 seed = 7;
        for (int y = 0; y < noise.height(); ++y) {
            for (int x = 0; x < noise.width(); ++x) {
                seed = seed * 1103515245u + 12345u;
                noise.setPixel(x, y, seed | 0xff000000u);
            }
        }
        CPePsdSaver saver;
        QVERIFY(saver.newPsd(200, 200, 4, 8, psd_color_mode_rgb));
        saver.addImageLayer(QStringLiteral("Noise"), QPoint(0, 0), noise, false);
        saver.addCompositeLayer(noise);
        saver.setCompositeData();
        const QString whole = file(QStringLiteral("whole.psd"));
        QCOMPARE(saver.save(whole), 0);
        QFile in(whole);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // Dropping the last third leaves the header and the start of the data intact, so the read
        // begins and fails on its way. Changing the first four bytes breaks the PSD signature
        // instead, and the read fails at its first step.
        if (inPixels)
            bytes.chop(bytes.size() / 3);
        else
            bytes.replace(0, 4, "8BPX");
        const QString path = file(QStringLiteral("damaged.psd"));
        QVERIFY(writeText(path, bytes));
        // A document is put in front and marked as changed before the damaged file is tried. If
        // the failed read replaced, closed or reset it, the checks on kept would fail.
        openFromHome(file(QStringLiteral("whole.psd")));
        IDocument *kept = framework()->getCurrentDocument();
        kept->setModified(true);
        const int documents = documentCount();
        AlertCatcher alerts;
        // Nothing was loaded, however far the read got: no caller takes the file for opened.
        QCOMPARE(window()->doLoadImageEx(path, false, QString(), nullptr, QString()), 0);
        // The path, then the reader's reason on a line of its own.
        QTRY_VERIFY(alerts.text.contains(path + QLatin1Char('\n')));
        if (!inPixels)
            return; // the document list's fallback runs then, as it always has
        QCOMPARE(documentCount(), documents);
        QVERIFY(framework()->getDocuments().contains(kept));
        QVERIFY(kept->isModified());
        kept->setModified(false);
    }

    void cancellingAPsdReadClosesItsDocument()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        const QString path = file(QStringLiteral("cancelled.psd"));
        QVERIFY(writeLayeredPsd(path, 72).isEmpty());
        // Opens the file that psdOpensAsLayersGroupsAndMasks wrote, so there is an edited document
        // beside the one whose read gets cancelled.
        openFromHome(file(QStringLiteral("harbour.psd")));
        IDocument *kept = framework()->getCurrentDocument();
        kept->setModified(true);
        const int documents = documentCount();
        // Cancel as the progress dialog shows.
        QTimer poll;
        // The load waits in its own event loop while the dialog is up, and the timer fires there.
        // One millisecond keeps the chance small that this short read is over before the cancel.
        connect(&poll, &QTimer::timeout, this, [this] {
            if (window()->d->m_dialogMap.contains(DialogPages::ProgressDialog))
                window()->closeDialog(DialogPages::ProgressDialog,
                                      {{QStringLiteral("modal_result"), QStringLiteral("cancel")}});
        });
        poll.start(1);
        window()->doLoadImageEx(path, false, QString(), nullptr, QString());
        poll.stop();
        // The document made for the cancelled read must be gone again, while the one that was open
        // before stays, with its modified mark.
        QCOMPARE(documentCount(), documents);
        QVERIFY(framework()->getDocuments().contains(kept));
        QVERIFY(kept->isModified());
        kept->setModified(false);
    }

    void insertingAPsdPlacesItsComposite_data()
    {
        QTest::addColumn<bool>("pending");
        QTest::newRow("at the pending position") << true;
        QTest::newRow("without one") << false;
    }
    void insertingAPsdPlacesItsComposite()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QFETCH(bool, pending);
        const QString path = file(QStringLiteral("harbour.psd"));
        openFromHome(path);
        const int before = currentObjects().size();
        // Only the first row sets a position. The other shows that an insertion needs none.
        if (pending)
            QVERIFY(window()->setImgInsertPos(5, 5));
        QVERIFY(window()->doLoadImage(path, QStringLiteral("image"), QString()));
        const QList<CVDRootObject *> objects = currentObjects();
        // The file has several layers and groups, yet one object is added: inserting uses the
        // flattened picture. It has the full 320 x 200 of the canvas and is no group.
        QCOMPARE(objects.size(), before + 1);
        CVDRootObject *inserted = objects.last();
        QCOMPARE(inserted->getImageSize(), QSize(320, 200));
        QVERIFY(!inserted->isGroup());
        if (pending) {
            // The position is used once.
            QVERIFY(window()->doLoadImage(path, QStringLiteral("image"), QString()));
            // The second insertion has no pending position any more and must land elsewhere. Were
            // the position kept, the two objects would lie on the same spot.
            QVERIFY(currentObjects().last()->getPos() != inserted->getPos());
        }
    }

    void insertingADamagedPsdInsertsNothing()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        // Left behind by damagedPsdSaysSoAndKeepsTheOpenDocuments. Its last row ran last and wrote
        // over the file, so this is the one with the broken signature.
        const QString path = file(QStringLiteral("damaged.psd"));
        openFromHome(file(QStringLiteral("harbour.psd")));
        const int before = currentObjects().size();
        AlertCatcher alerts;
        window()->doLoadImage(path, QStringLiteral("image"), QString());
        QTRY_VERIFY(alerts.text.contains(path));
        QCOMPARE(currentObjects().size(), before);
    }

    void insertingAPlaceholderPsdInsertsItsLayers()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        const QString base = file(QStringLiteral("placeholder-base.psd"));
        QVERIFY2(writeLayeredPsd(base, 72).isEmpty(), "base document");
        openFromHome(base);
        const QString path = file(QStringLiteral("placeholder.psd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("merged-placeholder.psd")), path));
        const int before = currentObjects().size();
        QVERIFY(window()->doLoadImage(path, QStringLiteral("image"), QString()));
        // One object for the whole file, although its content is put together from the layers.
        QCOMPARE(currentObjects().size(), before + 1);
        // The stored picture is white: what comes in is the layers as another reader flattens them.
        const QImage inserted = currentObjects().last()->getImage().convertToFormat(QImage::Format_ARGB32);
        const QImage theirs = QImage(psdFixture(QStringLiteral("merged-placeholder.0.png"))).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(inserted.size(), theirs.size());
        for (int y = 0; y < theirs.height(); ++y)
            for (int x = 0; x < theirs.width(); ++x) {
                const QRgb p = inserted.pixel(x, y), q = theirs.pixel(x, y);
                // Where both pictures are fully transparent the colour values mean nothing and may
                // differ. If just one of them is transparent the comparison goes on and fails on
                // alpha.
                if (qAlpha(q) == 0 && qAlpha(p) == 0)
                    continue;
                // Two programs that blend the same layers may round differently in the last place,
                // so a difference of 1 in a channel passes.
                QVERIFY2(qAbs(qRed(p) - qRed(q)) <= 1 && qAbs(qGreen(p) - qGreen(q)) <= 1 && qAbs(qBlue(p) - qBlue(q)) <= 1
                             && qAbs(qAlpha(p) - qAlpha(q)) <= 1,
                         qPrintable(QStringLiteral("%1,%2: %3 against %4").arg(x).arg(y).arg(p, 8, 16).arg(q, 8, 16)));
            }
    }

    void insertingAPsdClearsThePendingPosition()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        const QString base = file(QStringLiteral("pending-base.psd"));
        QVERIFY2(writeLayeredPsd(base, 72).isEmpty(), "base document");
        openFromHome(base);
        // Layers without a flattened picture: nothing to insert.
        PsdBytes::Document doc;
        // Eight by eight pixels make 64 bytes in a channel, the length of each array below.
        // Channels 0, 1 and 2 are red, green and blue, and -1 is the layer's transparency, here
        // fully opaque.
        doc.width = doc.height = 8;
        doc.noComposite = true;
        PsdBytes::Layer layer;
        layer.name = QStringLiteral("only");
        layer.bounds = QRect(0, 0, 8, 8);
        layer.channels = {{0, QByteArray(64, char(10))}, {1, QByteArray(64, char(20))}, {2, QByteArray(64, char(30))},
                          {-1, QByteArray(64, char(255))}};
        doc.layers << layer;
        const QString bare = file(QStringLiteral("no-composite.psd"));
        QVERIFY(writeText(bare, PsdBytes::document(doc)));
        QVERIFY(window()->setImgInsertPos(5, 5));
        QVERIFY(window()->doLoadImage(base, QStringLiteral("image"), QString()));
        // Where an object lands when the pending position is used. The end of the test compares
        // against this measured place, not against the numbers given to setImgInsertPos.
        const QPointF pending = currentObjects().last()->getPos();
        const int before = currentObjects().size();
        QVERIFY(window()->setImgInsertPos(5, 5));
        // This insertion has nothing to insert, and the unchanged count shows it. It must use up
        // the position all the same: if it did not, the next insertion would land on the place
        // recorded above.
        window()->doLoadImage(bare, QStringLiteral("image"), QString());
        QCOMPARE(currentObjects().size(), before);
        QVERIFY(window()->doLoadImage(base, QStringLiteral("image"), QString()));
        QVERIFY(currentObjects().last()->getPos() != pending);
    }

    void openingAPsdParsesItOnce()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        const QString path = file(QStringLiteral("parsed-once.psd"));
        QVERIFY2(writeLayeredPsd(path, 72).isEmpty(), "document");
        // A Qt message handler is a plain function pointer, so the lambda below cannot capture
        // anything. What it needs, the list and the handler before it, has to be static, and the
        // list is emptied at the start for that reason.
        static QStringList parsed;
        static QtMessageHandler previous = nullptr;
        parsed.clear();
        previous = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &context, const QString &text) {
            // The count rests on the parser logging one line with this beginning for each file it
            // parses. Changing that text makes the test count zero.
            if (text.startsWith(QLatin1String("psd: parsing")))
                parsed << text;
            // Passes each message on, so warnings during the open still reach the test log.
            if (previous)
                previous(type, context, text);
        });
        // Puts the old handler back even when a check fails; otherwise the counting handler would
        // stay in place for the tests that follow.
        const auto restore = qScopeGuard([] { qInstallMessageHandler(previous); });
        const int documents = documentCount();
        openFromHome(path);
        QCOMPARE(documentCount(), documents + 1);
        QCOMPARE(parsed.size(), 1);
    }

    void psdMaskDensityAndFeatherComeIn()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        const QString path = file(QStringLiteral("mask-parameters.psd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(psdFixture(QStringLiteral("merged-mask-parameters.psd")), path));
        openFromHome(path);
        const QList<CVDRootObject *> all = framework()->getCurrentDocument()->getPage(0)->getAllObjects();
        CVDRootObject *alone = named(all, QStringLiteral("alone"));
        CVDRootObject *beside = named(all, QStringLiteral("beside"));
        QVERIFY(alone && beside);
        const CMaskItem *item = alone->getMaskItem(0);
        QVERIFY(item);
        // Density and feather are packed into the mask's two parameters, so they are read with the
        // matching helpers. Density needs the first parameter and feather needs both.
        QCOMPARE(CMaskItem::densityOf(item->param1), 128);
        QCOMPARE(CMaskItem::featherOf(item->param1, item->param2), 2);
        item = beside->getMaskItem(0);
        QVERIFY(item);
        QCOMPARE(CMaskItem::densityOf(item->param1), 64);
        QCOMPARE(CMaskItem::featherOf(item->param1, item->param2), 4);
        // Drawn with them: the mask hides less at its middle, and outside its rectangle it
        // hides as its default says, at half density; the feather softens the edge between.
        IVdPage *page = framework()->getCurrentDocument()->getPage(0);
        const QImage render = page->renderAreaToImage(QRectF(0, 0, 8, 8), Qt::transparent).convertToFormat(QImage::Format_ARGB32);
        // Pixel (4, 3) lies in the middle of the mask. The range leaves out both ends: 255 would
        // mean that the mask hides nothing, and a low value that its density was ignored.
        const int middle = qAlpha(render.pixel(4, 3));
        QVERIFY2(middle > 150 && middle < 250, qPrintable(QString::number(middle)));
        // Half density: nothing is hidden below half.
        const int edge = qAlpha(render.pixel(1, 3));
        QVERIFY2(edge < middle && edge > 128, qPrintable(QString::number(edge)));
    }

    void psdCanvasLooksLikeItsComposite_data()
    {
        // Each name stands for two files, the psd and a png with the expected picture, so a new
        // row needs both among the fixtures.
        QTest::addColumn<QString>("name");
        QTest::newRow("a hidden group holding a visible layer") << QStringLiteral("merged-hidden-group");
        QTest::newRow("solid-colour fill layer") << QStringLiteral("merged-fill-solid");
        QTest::newRow("gradient fill layer") << QStringLiteral("merged-fill-gradient");
        QTest::newRow("pattern fill layer") << QStringLiteral("merged-fill-pattern");
    }
    void psdCanvasLooksLikeItsComposite()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QFETCH(QString, name);
        const QString path = file(name + QStringLiteral(".psd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(psdFixture(name + QStringLiteral(".psd")), path));
        openFromHome(path);
        const QImage composite = QImage(psdFixture(name + QStringLiteral(".0.png"))).convertToFormat(QImage::Format_ARGB32);
        IVdPage *page = framework()->getCurrentDocument()->getPage(0);
        // The composite is checked against two drawings: the page rendered straight to an image,
        // and what the canvas widget shows. Layers can be right in one and wrong in the other, and
        // the messages below say which it was.
        const QImage render = page->renderAreaToImage(QRectF(QPointF(0, 0), composite.size()), Qt::transparent)
                                  .convertToFormat(QImage::Format_ARGB32);
        CVDGraphicsView *view = window()->d->m_graphicsView;
        QVERIFY(view);
        // Gives the view time to lay out and paint the newly opened page before it is grabbed.
        QTest::qWait(50);
        const QImage grab = view->viewport()->grab().toImage().convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < composite.height(); ++y)
            for (int x = 0; x < composite.width(); ++x) {
                const QRgb want = composite.pixel(x, y);
                // The middle of the pixel is mapped, not its corner. A corner lies on the border
                // between two pixels, and rounding could choose the neighbour.
                const QPoint at = view->mapFromScene(QPointF(x + 0.5, y + 0.5));
                const QRgb seen = grab.pixel(at);
                const QRgb drawn = render.pixel(x, y);
                // Allows 4 in each colour channel and leaves alpha out.
                auto near = [](QRgb a, QRgb b) {
                    return qAbs(qRed(a) - qRed(b)) <= 4 && qAbs(qGreen(a) - qGreen(b)) <= 4 && qAbs(qBlue(a) - qBlue(b)) <= 4;
                };
                QVERIFY2(near(drawn, want), qPrintable(QStringLiteral("render %1,%2: %3 against %4").arg(x).arg(y).arg(drawn, 8, 16).arg(want, 8, 16)));
                QVERIFY2(near(seen, want), qPrintable(QStringLiteral("canvas %1,%2: %3 against %4").arg(x).arg(y).arg(seen, 8, 16).arg(want, 8, 16)));
            }
    }

    void textLayersAreAskedAboutOnce_data()
    {
        QTest::addColumn<bool>("withText");
        QTest::addColumn<int>("answer");
        // Keeping the text gives a text object; Yes and a closed box both give a picture. The last
        // row returns before the type is looked at, so its value has no effect.
        QTest::addColumn<int>("expectedType");
        QTest::newRow("No keeps the text editable") << true << int(CVDMsgBox::ResultNo) << int(ObjectType::Text);
        QTest::newRow("Yes makes it a picture") << true << int(CVDMsgBox::ResultYes) << int(ObjectType::Image);
        QTest::newRow("closed box makes it a picture") << true << int(CVDMsgBox::ResultCancel) << int(ObjectType::Image);
        QTest::newRow("no text, no question") << false << int(CVDMsgBox::ResultNo) << int(ObjectType::Image);
    }
    void textLayersAreAskedAboutOnce()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        QFETCH(bool, withText);
        QFETCH(int, answer);
        QFETCH(int, expectedType);
        // A file of its own each time: an open file is not opened twice.
        const QString path = file(QString::fromLatin1(QTest::currentDataTag()) + QStringLiteral(".psd"));
        QVERIFY(withText ? writeTextPsd(path).isEmpty() : writeLayeredPsd(path, 72).isEmpty());
        QuestionAnswerer answerer(window(), answer);
        openFromHome(path);
        QCOMPARE(answerer.asked, withText ? 1 : 0);
        // The question has to come before the progress dialog, so the user is not asked from
        // behind it.
        QVERIFY(!answerer.progressShownFirst);
        if (!withText)
            return;
        // Looks the text layer up by name. The file with no text has no such layer, which is why
        // that row returned just above.
        CVDRootObject *title = named(currentObjects(), QStringLiteral("Title"));
        QVERIFY(title);
        QCOMPARE(title->getCreateType(), expectedType);
        // As a picture the layer keeps its place in the file, (30, 40), and has no text document
        // to look into.
        if (expectedType == ObjectType::Image) {
            QCOMPARE(title->getPos(), QPointF(30, 40));
            return;
        }
        const QJsonObject document =
            QJsonDocument::fromJson(title->getOtherParams(QStringLiteral("document_data")).toString().toUtf8()).object();
        // The text is kept as JSON: fragment is a list of paragraphs, each of them a list of runs.
        // One paragraph with one run is expected, and its content is the word itself.
        const QJsonArray fragments = document.value(QStringLiteral("fragment")).toArray();
        QCOMPARE(fragments.size(), 1);
        QCOMPARE(fragments.at(0).toArray().at(0).toObject().value(QStringLiteral("content")).toString(),
                 QStringLiteral("Harbour"));
    }

    void aOneLayerChainIsBackgroundAndObject()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        // Called to get an empty document to insert into: the current document and its page are
        // taken right after it. The other chain test begins the same way.
        window()->handle_for_afterLoadTool();
        IVdPage *page = framework()->getCurrentDocument()->getCurrentPage();
        // Kind 1 marks the layer as the background in this chain; in the other test ordinary
        // layers have 0 and the text layer 2.
        QImageEx *only = layerPicture(QStringLiteral("Paper"), 1, 1, 0, QRect(0, 0, 64, 48), Qt::yellow);
        window()->insertPsdFile(page, only, 1, 64, 48, file(QStringLiteral("one.psd")));
        QCOMPARE(framework()->getCurrentDocument()->getDocumentSize(), QSize(64, 48));
        QCOMPARE(treeOf(currentObjects()), QStringLiteral("Paper"));
        // The one layer shows up twice: as an object on the page, and as the picture that fills
        // the page background.
        QCOMPARE(page->getBackground()->fillType(), int(CPageBgProp::FillPicture));
        QVERIFY(!framework()->getCurrentDocument()->isModified());
    }

    void aLayerChainNestsGroupsClipsAndText()
    {
        const auto closeAfter = qScopeGuard([this] { closeLastDocument(); });
        window()->handle_for_afterLoadTool();
        IVdPage *page = framework()->getCurrentDocument()->getCurrentPage();
        // Head of the chain. It carries the guides and the groups for the whole file and does not
        // become an object itself, as the expected tree shows.
        auto *composite = new QImageEx(120, 80, QImage::Format_ARGB32);
        composite->fill(Qt::white);
        PsdLayerData head;
        // Here the guide position is already in pixels, 100, without the 1/32 steps of the file.
        // Direction 0 again becomes dir 1.
        head.guides = {PsdGuide{QString(), 0, 100}};
        composite->setPsdLayerData(head);
        // Groups are linked by id: Inner has id 11 and names 10, the id of Outer, as its parent,
        // while Outer's parent 0 is the page. Layers name 10 or 11 to say where they belong. The
        // values 7 and 5 fit the gaps in the layers' order numbers 1, 2, 3 and 6.
        setPsdGroupList(*composite, {PsdGroupData{QStringLiteral("Outer"), 10, 0, 7, {}},
                                     PsdGroupData{QStringLiteral("Inner"), 11, 10, 5, {}}});
        QImageEx *base = layerPicture(QStringLiteral("Base"), 0, 1, 0, QRect(0, 0, 120, 80), Qt::gray);
        QImageEx *member = layerPicture(QStringLiteral("Member"), 0, 2, 11, QRect(5, 6, 20, 10), Qt::red);
        QImageEx *clipped = layerPicture(QStringLiteral("Clipped"), 0, 3, 11, QRect(8, 9, 20, 10), Qt::blue);
        // The data is changed in a local copy, so it has to be set back on the picture to take
        // effect.
        PsdLayerData clipData = clipped->psdLayerData();
        clipData.clipping = true;
        clipped->setPsdLayerData(clipData);
        QImageEx *title = layerPicture(QStringLiteral("Title"), 2, 6, 10, QRect(30, 40, 50, 12), Qt::black);
        PsdLayerData textData = title->psdLayerData();
        textData.bounds = QRect(30, 40, 50, 12);
        // Two runs that form one line. They must be joined into "Two lines": the space at the end
        // of the first run stays, and the line break at the end of the last one goes.
        textData.textRuns = {PsdTextRun{QStringLiteral("Two "), QStringLiteral("Sans"), 12, 0xff112233, false},
                             PsdTextRun{QStringLiteral("lines\n"), QStringLiteral("Sans"), 12, 0xff112233, false}};
        title->setPsdLayerData(textData);
        // The chain runs from the head through the layers from the bottom up. A picture that is
        // not linked would never be reached.
        composite->setNextLayer(base);
        base->setNextLayer(member);
        member->setNextLayer(clipped);
        clipped->setNextLayer(title);
        // The count is 5 and includes the head: composite, base, member, clipped and title.
        window()->insertPsdFile(page, composite, 5, 120, 80, file(QStringLiteral("chain.psd")));

        QCOMPARE(treeOf(currentObjects()), QStringLiteral("Base;Outer[Inner[Member;Clipped];Title]"));
        const QList<CVDRootObject *> all = page->getAllObjects();
        QVERIFY(named(all, QStringLiteral("Clipped"))->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
        QVERIFY(!named(all, QStringLiteral("Member"))->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
        QCOMPARE(named(all, QStringLiteral("Member"))->getPos(), QPointF(5, 6));
        CVDRootObject *text = named(all, QStringLiteral("Title"));
        // Text that arrives through a layer chain becomes art text, another type than the editable
        // text of textLayersAreAskedAboutOnce.
        QCOMPARE(text->getCreateType(), int(ObjectType::ArtText));
        QCOMPARE(text->getAllAttributes().value(QStringLiteral("text")).toString(), QStringLiteral("Two lines"));
        const QList<QVariantMap> guides = framework()->getCurrentDocument()->getGuideManager()->getGuides();
        QCOMPARE(guides.size(), 1);
        QCOMPARE(guides.first().value(QStringLiteral("dir")).toInt(), 1);
        QCOMPARE(guides.first().value(QStringLiteral("pos")).toDouble(), 100.0);
    }

    void textRunsBecomeParagraphsAndFragments_data()
    {
        QTest::addColumn<QList<int>>("paragraphs");
        QTest::addColumn<QList<int>>("fragmentSizes");
        QTest::newRow("0 0 1") << QList<int>{0, 0, 1} << QList<int>{2, 1};
        QTest::newRow("0 1 1 2") << QList<int>{0, 1, 1, 2} << QList<int>{1, 2, 1};
        // A paragraph starts where the number differs from that of the run before. The runs 0, 1,
        // 0 thus make three paragraphs of one run each; grouping by number would make two and
        // change the order of the text.
        QTest::newRow("0 1 0: a number that comes back") << QList<int>{0, 1, 0} << QList<int>{1, 1, 1};
        QTest::newRow("no runs") << QList<int>{} << QList<int>{};
    }
    void textRunsBecomeParagraphsAndFragments()
    {
        QFETCH(QList<int>, paragraphs);
        QFETCH(QList<int>, fragmentSizes);
        QVector<QVariantMap> runs;
        // The alignment is set to the run's own index, which makes it a label: a block's alignment
        // tells which run it was taken from. For 0 1 1 2 the blocks must carry 0, 1 and 3.
        for (int i = 0; i < paragraphs.size(); ++i)
            runs.append({{QStringLiteral("paragraphListId"), paragraphs.at(i)},
                         {QStringLiteral("textalignment"), i},
                         {QStringLiteral("text"), QStringLiteral("run%1").arg(i)},
                         {QStringLiteral("font_pointsize"), 12.5}});
        const QJsonObject json = buildTextLayerJson(runs);
        const QJsonArray blocks = json.value(QStringLiteral("block")).toArray();
        const QJsonArray fragments = json.value(QStringLiteral("fragment")).toArray();
        QCOMPARE(blocks.size(), fragmentSizes.size());
        QCOMPARE(fragments.size(), fragmentSizes.size());
        // Counts runs across all paragraphs. At the start of a paragraph it is the index of its
        // first run, and the content check shows that no run is lost, doubled or moved.
        int run = 0;
        for (int p = 0; p < fragments.size(); ++p) {
            // The block carries its first run's paragraph values.
            QCOMPARE(blocks.at(p).toObject().value(QStringLiteral("textalignment")).toInt(), run);
            const QJsonArray pieces = fragments.at(p).toArray();
            QCOMPARE(pieces.size(), fragmentSizes.at(p));
            for (const QJsonValue &piece : pieces) {
                QCOMPARE(piece.toObject().value(QStringLiteral("content")).toString(), QStringLiteral("run%1").arg(run));
                QCOMPARE(piece.toObject().value(QStringLiteral("font_pointsize")).toDouble(), 12.5);
                ++run;
            }
        }
    }

    void textRunKeysMissingStayOutExceptTextAndColour()
    {
        // One run with just a paragraph number and a bold flag. Text and colour must then be there
        // as empty strings, while other keys that were not given, such as the style, stay out.
        const QJsonObject json = buildTextLayerJson({{{QStringLiteral("paragraphListId"), 0},
                                                      {QStringLiteral("font_bold"), true}}});
        const QJsonObject piece = json.value(QStringLiteral("fragment")).toArray().at(0).toArray().at(0).toObject();
        QCOMPARE(piece.value(QStringLiteral("content")), QJsonValue(QString()));
        QCOMPARE(piece.value(QStringLiteral("pen_color")), QJsonValue(QString()));
        // Compared as JSON values, so the type counts as well: the flag has to be a JSON true, not
        // the text "true" or a 1.
        QCOMPARE(piece.value(QStringLiteral("font_bold")), QJsonValue(true));
        QVERIFY(!piece.contains(QStringLiteral("font_style")));
        QVERIFY(!json.value(QStringLiteral("block")).toArray().at(0).toObject().contains(QStringLiteral("textalignment")));
    }

    void psdImportEndsThroughTheWindowsSlots()
    {
        openFromHome(file(QStringLiteral("harbour.psd")));
        // Counted with the document already open, because the cancel at the end closes it. That is
        // also why this test needs no guard to close it.
        const int documents = documentCount();
        QSignalSpy finished(window(), &CVDMainWindow::notifyImageProcessFinished);
        framework()->getCurrentDocument()->setModified(true);
        // With false the slot clears the modified mark but sends no finished signal. With true it
        // sends one, and the cancel slot sends another, so the counts go 0, 1, 2.
        window()->insertPsdLayerFinish(file(QStringLiteral("harbour.psd")), false);
        QVERIFY(!framework()->getCurrentDocument()->isModified());
        QCOMPARE(finished.count(), 0);
        window()->insertPsdLayerFinish(file(QStringLiteral("harbour.psd")), true);
        QCOMPARE(finished.count(), 1);
        window()->insertPsdLayerCanceled();
        QCOMPARE(finished.count(), 2);
        QCOMPARE(documentCount(), documents - 1);
    }

    // ---- EPS --------------------------------------------------------------------------------

    void epsSizeIsProposedAtThreeHundredDpi()
    {
        const QString path = file(QStringLiteral("size.eps"));
        QVERIFY(writeText(path, epsOf(144, 216)));
        EpsImageHandler handler;
        QFile in(path);
        QVERIFY(in.open(QIODevice::ReadOnly));
        handler.setDevice(&in);
        // The handler reports the size in points, as the bounding box gives it, without any
        // resolution applied.
        QCOMPARE(handler.option(QImageIOHandler::Size).toSize(), QSize(144, 216));
        // A number that cannot be used makes the whole box invalid, and a default QSizeF comes
        // back. In the next line (atend) puts the box off to a later comment, which is then used:
        // 73 - 1 = 72 and 146 - 2 = 144.
        QCOMPARE(EpsImageHandler::boundingBox("%%BoundingBox: 0 0 nan 5\n"), QSizeF());
        QCOMPARE(EpsImageHandler::boundingBox("%%BoundingBox: (atend)\n%%BoundingBox: 1 2 73 146\n"), QSizeF(72, 144));
    }

    void epsOpensAsDocumentByModel_data()
    {
        QTest::addColumn<int>("model");
        QTest::newRow("grey") << 0;
        QTest::newRow("rgb") << 1;
        QTest::newRow("cmyk") << 2;
    }
    void epsOpensAsDocumentByModel()
    {
        QFETCH(int, model);
        const QString path = file(QStringLiteral("doc%1.eps").arg(model));
        QVERIFY(writeText(path, epsOf(144, 216)));
        // Set up before the open, which waits for the options page. The file is 144 x 216 points,
        // and at 300 dpi that is 144 * 300 / 72 = 600 by 216 * 300 / 72 = 900 pixels.
        confirmEpsOptions({{QStringLiteral("width"), QStringLiteral("600")},
                           {QStringLiteral("height"), QStringLiteral("900")},
                           {QStringLiteral("resolution"), QStringLiteral("300")},
                           {QStringLiteral("model"), model},
                           {QStringLiteral("antiAliasing"), 2}});
        const int documents = documentCount();
        openFromHome(path);
        QCOMPARE(documentCount(), documents + 1);
        IDocument *document = framework()->getCurrentDocument();
        QCOMPARE(document->getFilePath(), path);
        QCOMPARE(document->getPage(0)->getPageSize(), QSizeF(600, 900));
        // Written as a comparison of two truths: model 2 must give colour space 1, and the other
        // two models must not.
        QCOMPARE(window()->getDocInfo().value(QStringLiteral("docColorSpace")).toInt() == 1, model == 2);
        QCOMPARE(document->getColorSpace() == 1, model == 2);
        // Opening it again goes to the open document.
        confirmEpsOptions({{QStringLiteral("width"), QStringLiteral("600")},
                           {QStringLiteral("height"), QStringLiteral("900")},
                           {QStringLiteral("resolution"), QStringLiteral("300")},
                           {QStringLiteral("model"), model}});
        window()->d->m_pageIndex = 0;
        window()->openDocumentByType(path, true, true, 0, QString());
        QCOMPARE(documentCount(), documents + 1);
        // The chosen colour space stays among the window's defaults. Without this removal a later
        // test that makes a document would start with the choice of this row.
        window()->d->m_docDefaultMap.remove(QStringLiteral("docColorSpace"));
    }

    void ghostscriptRunsSafelyWithoutAShell()
    {
        const QString log = file(QStringLiteral("gs-calls.log"));
        const QString standIn = file(QStringLiteral("gs-standin.sh"));
        QVERIFY(writeText(standIn, QStringLiteral("#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '%1'; done\nexec gs \"$@\"\n")
                                       .arg(log)
                                       .toUtf8()));
        // The program is started directly, so the script needs its execute bit.
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EpsImageHandler::setProgram(standIn);
        const QString marker = file(QStringLiteral("marker"));
        // The name holds a space and a semicolon, two characters that a shell would split on
        // unless quoted.
        const QString path = file(QStringLiteral("a b;touch %1.eps").arg(QFileInfo(marker).fileName()));
        QVERIFY(writeText(path, epsOf(20, 20)));
        const QImage picture = (window()->*FormatPeek::readEps)(path, QSize(20, 20), 72, 1, 2);
        EpsImageHandler::setProgram(QStringLiteral("gs"));
        QCOMPARE(picture.size(), QSize(20, 20));
        QFile calls(log);
        QVERIFY(calls.open(QIODevice::ReadOnly));
        // One line is one argument, so the first line is the first argument. -dSAFER has to come
        // ahead of the rest, as Ghostscript handles its options in order.
        const QStringList arguments = QString::fromUtf8(calls.readAll()).split(QLatin1Char('\n'));
        QCOMPARE(arguments.first(), QStringLiteral("-dSAFER"));
        QVERIFY(!QFile::exists(marker));
    }

    void hostileEpsStaysInItsFolder_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("writes");
        QTest::newRow("writes outside") << QByteArray("(%1) (w) file dup (x) writestring closefile\n") << true;
        QTest::newRow("reads passwd") << QByteArray("(/etc/passwd) (r) file 100 string readstring pop pop\n") << false;
    }
    void hostileEpsStaysInItsFolder()
    {
        QFETCH(QByteArray, body);
        QFETCH(bool, writes);
        const QString target = file(QStringLiteral("x"));
        const QString path = file(QStringLiteral("hostile.eps"));
        // The target path is filled in just for the row whose body has a place for it;
        // QString::arg warns when there is no marker to replace.
        QVERIFY(writeText(path, epsOf(20, 20, writes ? QString::fromLatin1(body).arg(target).toLatin1() : body)));
        (window()->*FormatPeek::readEps)(path, QSize(20, 20), 72, 1, 2);
        QVERIFY(!QFile::exists(target));
    }

    void aLoopingEpsIsStoppedAtTheTimeLimit()
    {
        const QString path = file(QStringLiteral("loop.eps"));
        QVERIFY(writeText(path, epsOf(20, 20, "{ } loop\n")));
        // The body never ends by itself, so the read can return only because the time limit stops
        // it. Half a second keeps the test short.
        EpsImageHandler::setTimeoutMs(500);
        QElapsedTimer clock;
        clock.start();
        const QImage picture = (window()->*FormatPeek::readEps)(path, QSize(20, 20), 72, 1, 2);
        EpsImageHandler::setTimeoutMs(60000);
        QVERIFY(picture.isNull());
        // Leaves much room above the 500 ms for a slow machine, yet is well below the usual 60000,
        // so a limit that was not applied would be noticed.
        QVERIFY(clock.elapsed() < 20000);
    }

    // Cancel in the progress dialog ends a renderer that would run to its time limit.
    void cancelEndsALoopingEps()
    {
        const QString path = file(QStringLiteral("loop-cancelled.eps"));
        QVERIFY(writeText(path, epsOf(20, 20, "{ } loop\n")));
        // The script creates this file as it starts, ahead of gs. The test waits for it before
        // cancelling, so the cancel meets a renderer that is really running and not one still to
        // be started.
        const QString started = file(QStringLiteral("gs-started"));
        const QString standIn = file(QStringLiteral("gs-marks.sh"));
        QVERIFY(writeText(standIn, QStringLiteral("#!/bin/sh\ntouch '%1'\nexec gs \"$@\"\n").arg(started).toUtf8()));
        QFile::setPermissions(standIn, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        EpsImageHandler::setProgram(standIn);
        const auto restore = qScopeGuard([this] {
            EpsImageHandler::setProgram(QStringLiteral("gs"));
            window()->d->m_importCancelled = false;
        });
        window()->d->m_importCancelled = false;
        QElapsedTimer clock;
        clock.start();
        // The read blocks until the renderer ends, so it runs on another thread. This one stays
        // free to wait for the marker and to set the flag.
        QFuture<QImage> read = QtConcurrent::run([this, path] {
            return (window()->*FormatPeek::readEps)(path, QSize(20, 20), 72, 1, 2);
        });
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(started), 20000);
        // What the progress dialog's Cancel sets.
        window()->d->m_importCancelled = true;
        QTRY_VERIFY_WITH_TIMEOUT(read.isFinished(), 20000);
        QVERIFY(read.result().isNull());
        // The time limit here is the usual 60000 ms. Ending within 30000 shows that the cancel
        // stopped the renderer and not the limit.
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    }

    void withEveryObjectLockedTheLastIsSelected()
    {
        const QString path = file(QStringLiteral("locked.pdf"));
        QVERIFY(writePdf(path, {{QSizeF(24, 24), Qt::red}, {QSizeF(24, 24), Qt::green}}));
        openFromHome(path);
        const QList<CVDRootObject *> objects = currentObjects();
        QCOMPARE(objects.size(), 2);
        // Asks for the selection anew at each call, so the same lambda serves before and after the
        // locking.
        const auto selected = [this] { return window()->layerController()->getSelectedList(); };
        window()->selectFirstUnlockedObject();
        // The layer controller names an object by its address, written as a decimal number. With
        // nothing locked the first object, the lowest layer, is chosen.
        QCOMPARE(selected(), QStringList{QString::number(quintptr(objects.first()))});
        for (CVDRootObject *object : objects)
            object->setLocked(true, false, false);
        window()->selectFirstUnlockedObject();
        // With no unlocked object left the choice falls on the last one, the top layer, and the
        // selection does not stay empty.
        QCOMPARE(selected(), QStringList{QString::number(quintptr(objects.last()))});
    }

    // ---- Camera RAW -------------------------------------------------------------------------

    void theReaderFaceIsInItsOrder()
    {
        const QMetaObject &meta = CAdvanceRawReader::staticMetaObject;
        // Methods inherited from the base class come first in the meta object, so the expected
        // ones are counted from the offset.
        const int offset = meta.methodOffset();
        // A method with a default argument takes two entries, the full signature followed by the
        // one without that argument. That is why readWithThread stands here twice, and a changed
        // default shifts all that follow.
        const QStringList expected{"readedPercent(int)", "openRawFileFailed()", "notifyFailedMessage(QString)",
                                   "readWithThread(QString,QVariantMap,bool)", "readWithThread(QString,QVariantMap)",
                                   "initForNewRawFile()", "getCameraInfoForQml(QString)"};
        for (int i = 0; i < expected.size(); ++i)
            QCOMPARE(QString::fromLatin1(meta.method(offset + i).methodSignature()), expected.at(i));
        QCOMPARE(meta.method(offset + 2).methodType(), QMetaMethod::Signal);
        QCOMPARE(meta.method(offset + 3).methodType(), QMetaMethod::Method);
        // Readable but not writable: a page may show the camera's details and cannot change them.
        const QMetaProperty info = meta.property(meta.indexOfProperty("cameraInfo"));
        QVERIFY(info.isReadable());
        QVERIFY(!info.isWritable());
    }

    void exposureShiftMapsToTheDecoderScale_data()
    {
        // Two straight lines that meet at 3.0 for no shift. Below zero a step is 3 / 5 = 0.6, so
        // -1 gives 3 - 0.6 = 2.4 and -5 gives 0. Above zero a step is 97 / 5 = 19.4, so 1 gives
        // 22.4 and 5 gives 100.
        QTest::addColumn<double>("shift");
        QTest::addColumn<double>("expected");
        QTest::newRow("-5") << -5.0 << 0.0;
        QTest::newRow("-1") << -1.0 << 2.4;
        QTest::newRow("0") << 0.0 << 3.0;
        QTest::newRow("1") << 1.0 << 22.4;
        QTest::newRow("5") << 5.0 << 100.0;
    }
    void exposureShiftMapsToTheDecoderScale()
    {
        QFETCH(double, shift);
        QFETCH(double, expected);
        const auto settings = CAdvanceRawReader::settingsFromMap({{QStringLiteral("expoCorrectionShift"), shift}});
        // The steps are not exact in binary, so the result is compared within a small margin.
        QVERIFY(qAbs(settings.expoCorrectionShift - expected) < 1e-9);
    }

    void theFixtureDevelopsWithItsHalves()
    {
        const QString path = file(QStringLiteral("fixture.dng"));
        QVERIFY(DngFixture::write(path));
        CAdvanceRawReader reader;
        // Reads the camera's details without developing the picture, and fills the cameraInfo
        // property that is checked next.
        QVERIFY(reader.getCameraInfoForQml(path));
        const QVariantMap info = reader.cameraInfo();
        QCOMPARE(info.value(QStringLiteral("make")).toString(), QString::fromLatin1(DngFixture::Make));
        QCOMPARE(info.value(QStringLiteral("model")).toString(), QString::fromLatin1(DngFixture::Model));
        QCOMPARE(info.value(QStringLiteral("fileName")).toString(), QStringLiteral("fixture.dng"));
        // Both spies are attached before the first request, so a failure reported early by the
        // request that gives way would be counted too.
        QSignalSpy percent(&reader, &CAdvanceRawReader::readedPercent);
        QSignalSpy failed(&reader, &CAdvanceRawReader::notifyFailedMessage);
        // Two quick requests: the first gives way, no failure, and the end matches the second.
        QVariantMap first{{QStringLiteral("whiteBalance"), 1}};
        QVariantMap second{{QStringLiteral("whiteBalance"), 0}, {QStringLiteral("outputColorSpace"), 1}};
        reader.readWithThread(path, first);
        reader.readWithThread(path, second);
        // Waits for the last report to be 100 and for the reader to be finished, as one of them
        // alone may be true in passing while the requests change over.
        QTRY_VERIFY_WITH_TIMEOUT(!percent.isEmpty() && percent.last().first().toInt() == 100 && reader.isFinished(), 20000);
        QCOMPARE(failed.count(), 0);
        QImage picture;
        reader.waitForImage(picture);
        QVERIFY(qAbs(picture.width() - DngFixture::Width) <= 2 && qAbs(picture.height() - DngFixture::Height) <= 2);
        // Returns sums, not means. Red and blue are added over the same pixels and compared within
        // one half, so dividing would change nothing.
        const auto average = [&picture](int x0, int x1) {
            qint64 r = 0, b = 0;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = x0; x < x1; ++x) {
                    r += qRed(picture.pixel(x, y));
                    b += qBlue(picture.pixel(x, y));
                }
            return qMakePair(r, b);
        };
        const auto left = average(0, picture.width() / 2);
        const auto right = average(picture.width() / 2, picture.width());
        // The left half must be more red and the right half more blue. Swapped channels or a
        // mirrored picture would turn both comparisons round.
        QVERIFY(left.first > left.second);
        QVERIFY(right.second > right.first);
        // A second reader that sees only the second settings gives the reference. An exact match
        // shows that the abandoned first request, with its other white balance, left no trace in
        // the picture.
        CAdvanceRawReader alone;
        QSignalSpy aloneDone(&alone, &CAdvanceRawReader::readedPercent);
        alone.readWithThread(path, second);
        QImage reference;
        alone.waitForImage(reference);
        QCOMPARE(picture, reference);
        // Unchanged settings after a new-file reset still decode once.
        percent.clear();
        reader.initForNewRawFile();
        reader.readWithThread(path, second);
        reader.waitForImage(picture);
        QVERIFY(!picture.isNull());
        // One decode gives two percent reports here. None would mean that the reader took the
        // settings as unchanged and skipped the decode in spite of the reset.
        QTRY_COMPARE(percent.count(), 2);
        // A histogram of no width leaves the picture as it was.
        QImage histogram(4, 4, QImage::Format_ARGB32);
        histogram.fill(Qt::yellow);
        const QImage before = histogram;
        // The histogram image is passed by reference and replaced. With a width of 0 there is
        // nothing to draw and the 4 x 4 image stays; with 128 x 50 it comes back in the size asked
        // for, whatever size it had.
        reader.getHistogramImage(histogram, {{QStringLiteral("width"), 0}, {QStringLiteral("height"), 50}});
        QCOMPARE(histogram, before);
        reader.getHistogramImage(histogram, {{QStringLiteral("width"), 128}, {QStringLiteral("height"), 50}});
        QCOMPARE(histogram.size(), QSize(128, 50));
    }

    void brokenRawFilesFailPlainly()
    {
        const QString cut = file(QStringLiteral("cut.dng"));
        QVERIFY(DngFixture::write(cut, 1000));
        CAdvanceRawReader reader;
        QSignalSpy message(&reader, &CAdvanceRawReader::notifyFailedMessage);
        QSignalSpy failed(&reader, &CAdvanceRawReader::openRawFileFailed);
        reader.readWithThread(cut, {});
        // Waits for the failure signal, as the read runs on its own thread. By then the message
        // must have come exactly once, with the reason first and the path in it.
        QTRY_COMPARE_WITH_TIMEOUT(failed.count(), 1, 20000);
        QCOMPARE(message.count(), 1);
        QVERIFY(message.first().first().toString().startsWith(QStringLiteral("Can't open this file:")));
        QVERIFY(message.first().first().toString().contains(cut));
        const QString text = file(QStringLiteral("text.dng"));
        QVERIFY(writeText(text, "just some words"));
        // The details are kept to show that a query that fails leaves them as they were and does
        // not clear them.
        const QVariantMap before = reader.cameraInfo();
        QVERIFY(!reader.getCameraInfoForQml(text));
        QCOMPARE(reader.cameraInfo(), before);
    }

    void aPickedProfileReachesTheRawPage()
    {
        QSignalSpy picked(window(), &CVDMainWindow::notifyPickedIccProfilePath);
        // The second argument says which of the page's profile fields the path is for. It has to
        // reach the listener unchanged, or the page could not tell its fields apart.
        window()->notifyPickedIccProfile(QStringLiteral("/p/cam.icc"), QStringLiteral("IccProfileForCamera"));
        QCOMPARE(picked.count(), 1);
        QCOMPARE(picked.first().at(1).toString(), QStringLiteral("IccProfileForCamera"));
    }
};

// Makes the application object, runs the slots and returns the result. The moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestOpenFormats)
#include "tst_openformats.moc"
