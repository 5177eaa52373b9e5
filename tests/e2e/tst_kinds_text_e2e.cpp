// A document of texts and media written by the engine alone, opened from the command
// line: the canvas shows what the engine's command line renders, one layer row per
// object; saved with Ctrl+S, closed and opened again by a second start, it still does.
#include "BoxAnswerer.h"
#include "BoxCloser.h"
#include "FilesTestSupport.h"
#include "PageMatch.h"
#include "E2ERealInput.h"

#include "CAnimatedPortraitObject.h"
#include "CArtTextObject.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CSoundObject.h"
#include "CTextObject.h"
#include "CVDMainWindow.h"
#include "CVDSoundController.h"
#include "GifAnimation.h"
#include "IDocument.h"
#include "IFramework.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QQuickItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimer>

namespace {

// main hands this switch to PageMatch::main together with writeDocument, the function that builds
// the document and its reference picture.
const QString WriterSwitch = QStringLiteral("--write-text-document");
const QString DocumentName = QStringLiteral("texts.pvd");
const QString ReferenceName = QStringLiteral("texts-render.png");
// The writer makes its page this size and initTestCase demands a reference picture of the same
// size, so the positions used in the tests are page positions within 320 by 200.
const QSize PageSize(320, 200);
// Two texts, the art text, the portrait, the GIF and the sound. writeDocument fails on any other
// count, and the tests expect as many layer rows, so a new object must be counted here too.
constexpr int ObjectCount = 6;
constexpr int Horizontal = 1;
constexpr int Vertical = 2;
// Art text edges come out a few levels apart from one drawing to the next; a missing,
// moved or recoloured object is off by far more.
constexpr int Tolerance = 8;

// Empty at start and passed to PageMatch::main. The tests read it for the document, the reference
// and the export folder, while writeDocument gets its folder as an argument.
QString g_folder;

// A function and not a constant: a constant would be built during static initialisation, when
// g_folder is still empty.
QString documentPath() { return g_folder + QLatin1Char('/') + DocumentName; }

// A text as a layered file's text layer brings it: one run, at the position given.
QByteArray textPayload(const QString &content, qint32 orientation, QPointF at)
{
    const QJsonObject run{{"content", content}, {"font_pointsize", 6}, {"pen_color", "#1030c0"},
                          {"font_family", "DejaVu Sans"}, {"font_bold", true}};
    // The explicit QJsonValue keeps the inner array as one element. With plain nested braces a
    // compiler may take the inner array as a copy and lose a level, leaving the run directly in
    // "fragment".
    const QJsonObject root{{"block", QJsonArray{QJsonObject()}}, {"fragment", QJsonArray{QJsonValue(QJsonArray{run})}}};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    // The stream carries no field names, so order and width are the whole format: the JSON as a
    // byte array, a bool, a 32-bit orientation, then doubles. Writing 0 instead of 0.0 would put
    // out a four-byte integer and shift everything behind it.
    out << QJsonDocument(root).toJson(QJsonDocument::Compact) << false << orientation << 0.0 << 0.0 << at.x()
        << at.y();
    for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0})
        out << v;
    // The casts pin both integers to 32 bits, and the three doubles after them close the payload.
    out << qint32(0) << qint32(1) << 0.0 << 0.0 << 0.0;
    return bytes;
}

// Creates the text, fills it from the payload and puts it on the page, and returns false at the
// first step that fails. A text that refuses its payload never reaches the page.
bool addText(IFramework *framework, IVdPage *page, const QString &content, qint32 orientation, QPointF at)
{
    auto *text = dynamic_cast<CTextObject *>(framework->createObject(CTextObject::kType, 0, true, page));
    if (!text)
        return false;
    // A named variable because QBuffer keeps only a pointer to the array, so the bytes must
    // outlive both the buffer and the stream.
    QByteArray payload = textPayload(content, orientation, at);
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    // The position is asked for only after the payload has been taken, as && evaluates left to
    // right, so the text is added where it says it now lies.
    return text->SetSpecialProperty(CTextObject::LayerPayload, stream, false)
        && page->addObject(text, text->getPos(), false, false);
}

// Where the portrait and the sound sit on the page.
const QRectF PortraitRect(160, 130, 40, 40);
// The corner the sound is added at. The panel test clicks 20 further in each direction, at (130,
// 70), to hit the object itself.
const QPointF SoundAt(110, 50);
// The panel texts "00:02" and "02.00" and the bounds of the cut all follow from this length, so
// they change with it.
constexpr int SoundMs = 2000;

// Runs in a child process, through the engine alone: horizontal and vertical text, art
// text, a three-frame portrait, a GIF and a sound on a white page, saved, then rendered
// by the engine's command line as the reference.
int writeDocument(const QString &folder)
{
    PageMatch::EngineDocument engine(PageSize);
    IFramework *framework = engine.framework;
    IVdPage *page = engine.page;
    // From here on ok gathers every result, and && skips later steps after a failure. The exit
    // code at the end is drawn from it.
    bool ok = addText(framework, page, QStringLiteral("Row"), Horizontal, QPointF(10, 10))
        && addText(framework, page, QStringLiteral("Col"), Vertical, QPointF(260, 10));
    CVDRootObject *art = framework->createObject(CArtTextObject::kType, 0, true, page);
    auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
        framework->createObject(CAnimatedPortraitObject::kType, 0, true, page));
    const QString gifPath = folder + QStringLiteral("/two.gif");
    QFile gif(gifPath);
    ok = ok && art && portrait && gif.open(QIODevice::WriteOnly) && gif.write(makeGif({0, 1})) > 0;
    // Closed before the engine is given the path, so that buffered bytes are on disk when it reads
    // the file.
    gif.close();
    const QString wavPath = folder + QStringLiteral("/beep.wav");
    QFile wav(wavPath);
    ok = ok && wav.open(QIODevice::WriteOnly) && wav.write(makeWav(SoundMs)) > 0;
    wav.close();
    // Created only while ok holds, since the next step loads the file that was just written.
    CVDRootObject *sound = ok ? framework->createObject(CSoundObject::kType, 0, true, page) : nullptr;
    ok = ok && sound && sound->loadFromFile(wavPath) && page->addObject(sound, SoundAt, false, false);
    CVDRootObject *animated = ok ? framework->createAnimatedImageObject(gifPath) : nullptr;
    if (ok && animated) {
        art->setAllAttributes({{"text", "Art"}, {"font_family", "DejaVu Sans"}, {"color", "#e05010"}}, true);
        art->setSize(QSizeF(120, 50), false, true);
        page->addObject(art, QPointF(20, 120), false, false);
        // The frames are 8 by 8 while the object is drawn at 40 by 40. A later test relies on the
        // small size: a new frame must open as a page of 8 by 8.
        portrait->setFrames({{"a", solidImage(8, 8, Qt::magenta)}, {"b", solidImage(8, 8, Qt::cyan)},
                             {"c", solidImage(8, 8, Qt::yellow)}});
        portrait->setSize(PortraitRect.size(), false, true);
        page->addObject(portrait, PortraitRect.topLeft(), false, false);
        animated->setSize(QSizeF(40, 40), false, true);
        page->addObject(animated, QPointF(220, 130), false, false);
    }
    const QString path = folder + QLatin1Char('/') + DocumentName;
    // The order matters: the count is checked, then the document is saved, and only a successful
    // save (a result of 1) is rendered, because the rendering reads the saved file. Returns 0 for
    // success and 1 otherwise, as an exit code does.
    const int result = ok && animated && page->getObjects().size() == ObjectCount
            && engine.document->saveToFile(path, 0, 0, false, false) == 1
            && PageMatch::renderWithEngine(path, folder + QLatin1Char('/') + ReferenceName)
        ? 0
        : 1;
    return result;
}

int layerRows()
{
    return E2E::window()->layerController()->getModel()->length();
}

// A portrait frame opened for editing counts as a document of its own here, which the frame tests
// use to see it open and close.
int openDocuments()
{
    return E2E::window()->framework()->getDocuments().size();
}

// Gives an empty string when there is no such item, so a comparison with an expected text fails
// cleanly instead of dereferencing null.
QString textOf(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    return item ? item->property("text").toString() : QString();
}

// The selected object's setting as its settings text holds it.
QVariant selectedSetting(const QString &id)
{
    CVDRootObject *object = E2E::window()->getSelectedObject();
    QString json;
    // An invalid QVariant stands for no selection, no settings text or an unknown id. Callers that
    // turn it into an int then get 0. Text that is not JSON parses to an empty document, so the
    // loop below simply finds nothing.
    if (!object || !object->GetSettingJson(json))
        return QVariant();
    for (const QJsonValue &entry : QJsonDocument::fromJson(json.toUtf8()).object().value("settings").toArray()) {
        if (entry.toObject().value("id").toString() == id)
            return entry.toObject().value("value").toVariant();
    }
    return QVariant();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one running window. Each
// builds on what the last one left: the first leaves the document open, the second reopens it, a
// later one adds a fourth frame, and the export expects four. Moving or removing a slot breaks
// those after it.
class TestKindsTextE2e : public QObject
{
    Q_OBJECT

    QImage m_reference;

    // The canvas against the engine's picture.
    void compareWithTheEngine(const QString &shotName)
    {
        // The canvas is grabbed from the screen, cut down to its page pixels and compared with the
        // reference. The pictures are kept before the check, since a failing QVERIFY2 returns at
        // once. It returns only from this helper, so callers make it their last step.
        const QImage screen = E2E::shot(shotName);
        const QImage shown = PageMatch::canvasPixels(screen, PageSize);
        const PageMatch::Difference d = PageMatch::difference(shown, m_reference, Tolerance);
        if (d.count > 0)
            PageMatch::keepPictures(shotName, shown, m_reference);
        QVERIFY2(d.count == 0,
                 qPrintable(QStringLiteral("%1 pixels off, the worst by %2 at %3,%4")
                                .arg(d.count).arg(d.worst).arg(d.at.x()).arg(d.at.y())));
    }

private slots:
    void initTestCase()
    {
        // A missing or unreadable file gives a null image of size 0 by 0, so the size check fails,
        // and Qt Test then runs none of the tests.
        m_reference = QImage(g_folder + QLatin1Char('/') + ReferenceName).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(m_reference.size(), PageSize);
    }

    // Qt Test calls this after each test function, so a QML warning fails the test it was raised
    // in.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void theDocumentShowsAsTheEngineRendersIt()
    {
        BoxCloser closer;
        // The result is kept and the boxes are checked first, because the text of an unexpected
        // box says more than a document that did not show.
        const bool shown = PageMatch::showsAtActualSize(documentPath(), ObjectCount);
        QVERIFY2(closer.texts().isEmpty(), qPrintable(closer.texts()));
        if (!shown)
            E2E::shot(QStringLiteral("00-not-shown"));
        QVERIFY2(shown, "the document at 100 % on the canvas");
        QTRY_COMPARE(layerRows(), ObjectCount);
        compareWithTheEngine(QStringLiteral("01-texts-and-media"));
    }

    void savedClosedAndOpenedAgainItLooksTheSame()
    {
        const QString path = documentPath();
        // An hour back, so the save shows in the file's time.
        QFile file(path);
        // setFileTime works only on an open file. ReadWrite leaves the content as it is, where
        // WriteOnly would truncate it.
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(file.setFileTime(before, QFileDevice::FileModificationTime));
        file.close();
        // Every box the steps raise is answered: the save reports itself in one.
        BoxCloser closer;
        E2E::key(Qt::Key_S, Qt::ControlModifier);
        // The file was set back 3600 seconds, so a fresh save lands about 3540 seconds past this
        // limit, while a file not written stays 60 seconds short of it.
        QTRY_VERIFY(QFileInfo(path).lastModified() > before.addSecs(60));
        QTRY_VERIFY(!closer.texts().isEmpty());
        // Kept so that the comparison after reopening shows whether closing or opening raised any
        // further box.
        const QString saveReport = closer.texts();
        // Checked before closing, as an unsaved change could make the close ask a question.
        QVERIFY(!E2E::window()->framework()->getCurrentDocument()->isModified());

        QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
        QTRY_VERIFY(E2E::window()->framework()->getDocuments().isEmpty());

        // The second process only passes the path on and must end with exit code 0. The document
        // is then looked for in the window of this process.
        QProcess second;
        PageMatch::handOver(second, path);
        QTRY_COMPARE_WITH_TIMEOUT(second.state(), QProcess::NotRunning, PageMatch::ProcessTimeoutMs);
        QCOMPARE(second.exitCode(), 0);
        const bool shown = PageMatch::showsAtActualSize(path, ObjectCount);
        QCOMPARE(closer.texts(), saveReport);
        QVERIFY2(shown, "the saved document at 100 % on the canvas");
        QTRY_COMPARE(layerRows(), ObjectCount);
        compareWithTheEngine(QStringLiteral("02-saved-and-opened-again"));
    }

    // ---- Animated portrait and sound panels -------------------------------------------------
    void selectingThePortraitShowsItsFrames()
    {
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        E2E::clickAt(PageMatch::windowPosOf(PortraitRect.center()));
        // Item names count from zero, so the third of the three frames is the one waited for, and
        // portraitName1 below is the second frame, "b".
        const bool shown = E2E::waitForItem(QStringLiteral("portraitItem2"));
        if (!shown)
            E2E::shot(QStringLiteral("10-no-portrait-panel"));
        QVERIFY(shown);
        QCOMPARE(E2E::window()->animatedPortraitList().size(), 3);
        QCOMPARE(textOf(QStringLiteral("portraitName1")), QStringLiteral("b"));
        E2E::shot(QStringLiteral("10-portrait-frames"));
    }

    void aNewFrameOpensAsADocumentAndDoneReturns()
    {
        QCOMPARE(openDocuments(), 1);
        QVERIFY(E2E::click(QStringLiteral("portraitNew")));
        QTRY_COMPARE(openDocuments(), 2);
        QTRY_VERIFY(E2E::window()->isVPEditing());
        QCOMPARE(PageMatch::currentPage()->getPageSize().toSize(), QSize(8, 8));
        QVERIFY(E2E::waitForItem(QStringLiteral("portraitDone")));
        E2E::shot(QStringLiteral("11-frame-open"));
        QVERIFY(E2E::click(QStringLiteral("portraitDone")));
        QTRY_COMPARE(openDocuments(), 1);
        QVERIFY(!E2E::window()->isVPEditing());
        // The three frames of the writer and the new one. The GIF export that follows expects
        // these four.
        QCOMPARE(E2E::window()->animatedPortraitList().size(), 4);
    }

    void exportWritesTheFramesAsAGif()
    {
        // A click on bare page near the lower left corner, clear of all objects, comes before the
        // click on the portrait.
        E2E::clickAt(PageMatch::windowPosOf(QPointF(5, 190)));
        E2E::clickAt(PageMatch::windowPosOf(PortraitRect.center()));
        QVERIFY(E2E::waitForItem(QStringLiteral("portraitExport")));
        QVERIFY(E2E::click(QStringLiteral("portraitExport")));
        QVERIFY(E2E::waitForItem(QStringLiteral("exportFolder")));
        const QString folder = g_folder + QStringLiteral("/gifs");
        QVERIFY(QDir().mkpath(folder));
        QVERIFY(E2E::click(QStringLiteral("exportFolder")));
        E2E::typeText(folder);
        QVERIFY(E2E::click(QStringLiteral("exportFileName")));
        // Selects the name already in the field, so the typed one replaces it instead of being
        // added to it.
        E2E::key(Qt::Key_A, Qt::ControlModifier);
        E2E::typeText(QStringLiteral("portrait"));
        E2E::shot(QStringLiteral("12-export-dialog"));
        QVERIFY(E2E::click(QStringLiteral("exportConfirm")));
        const QString gif = folder + QStringLiteral("/portrait.gif");
        QTRY_VERIFY(QFile::exists(gif));
        // The file can exist before it is fully written, so the message is awaited before the GIF
        // is read back.
        QVERIFY(E2E::waitForBox(QStringLiteral("The GIF was exported.")));
        QVERIFY(E2E::answerBox("primaryButton"));
        GifAnimation animation;
        QVERIFY(readGif(gif, 99, animation));
        QCOMPARE(animation.frames.size(), 4);
    }

    void theSoundPanelAndItsCut()
    {
        E2E::clickAt(PageMatch::windowPosOf(QPointF(5, 190)));
        E2E::clickAt(PageMatch::windowPosOf(SoundAt + QPointF(20, 20)));
        const bool shown = E2E::waitForItem(QStringLiteral("soundLength"));
        if (!shown)
            E2E::shot(QStringLiteral("13-no-sound-panel"));
        QVERIFY(shown);
        QTRY_COMPARE(textOf(QStringLiteral("soundLength")), QStringLiteral("00:02"));
        QCOMPARE(textOf(QStringLiteral("soundVolumeText")), QStringLiteral("100"));
        E2E::shot(QStringLiteral("13-sound-panel"));

        QVERIFY(E2E::click(QStringLiteral("soundCut")));
        QQuickItem *handle = E2E::waitForItem(QStringLiteral("cuttingStartHandle"));
        QVERIFY(handle);
        // Waits for the stop text to show the full 2000 ms, so the drag starts on a timeline that
        // already knows the length.
        QTRY_COMPARE(textOf(QStringLiteral("cuttingStopText")), QStringLiteral("02.00"));
        QQuickItem *timeline = E2E::item(QStringLiteral("cuttingTimeline"));
        const QRect line = E2E::windowRect(timeline);
        const QPoint from = E2E::windowRect(handle).center();
        // A quarter along the timeline, at the height of the handle: about 500 ms of the 2000.
        E2E::drag(from, QPoint(line.left() + line.width() / 4, from.y()));
        QTRY_VERIFY(textOf(QStringLiteral("cuttingStartText")) != QStringLiteral("00:00.00"));
        const int start = E2E::window()->soundController()->cuttingStartPos();
        // Between 250 and 750 ms. The margin allows for where the handle is gripped and for
        // rounding to pixels.
        QVERIFY(start > SoundMs / 8 && start < SoundMs * 3 / 8);
        QCOMPARE(textOf(QStringLiteral("cuttingStartText")), CVDSoundController::formatTime(start, true, true));
        E2E::shot(QStringLiteral("14-sound-cutting"));
        QVERIFY(E2E::click(QStringLiteral("cuttingOk")));
        // The dialog counts as closed whether its button is gone or merely hidden.
        QTRY_VERIFY(!E2E::item(QStringLiteral("cuttingOk")) || !E2E::item(QStringLiteral("cuttingOk"))->isVisible());
        // The object's own settings must hold the same start in milliseconds, which shows that the
        // cut reached the sound and not just the dialog.
        QCOMPARE(selectedSetting(QStringLiteral("idCutStart")).toInt(), start);
    }

    // With a frame being edited, a new canvas first offers to save the frame into the
    // portrait, and the editing ends there: the new canvas is no frame.
    void aNewCanvasOffersToSaveTheEditedFrame()
    {
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        E2E::real::click(PageMatch::windowPosOf(QPointF(5, 190)));
        E2E::real::click(PageMatch::windowPosOf(PortraitRect.center()));
        const bool offered = E2E::waitForItem(QStringLiteral("portraitEdit0"));
        if (!offered)
            E2E::shot(QStringLiteral("15-no-frame-edit"));
        QVERIFY(offered);
        // Looked up before editing begins, because currentPage() then gives the page of the frame,
        // which does not hold the portrait. The pointer is used again at the end to read the saved
        // frame.
        CAnimatedPortraitObject *portrait = nullptr;
        for (CVDRootObject *object : PageMatch::currentPage()->getObjects()) {
            if (auto *found = dynamic_cast<CAnimatedPortraitObject *>(object))
                portrait = found;
        }
        QVERIFY(portrait);
        QVERIFY(E2E::real::click(QStringLiteral("portraitEdit0")));
        QTRY_VERIFY(E2E::window()->isVPEditing());
        const int documents = openDocuments();
        // The frame changes: a black picture over its page.
        IVdPage *frame = PageMatch::currentPage();
        // Exactly as large as the frame's page and placed at its origin, so it covers every pixel,
        // including the one tested at (4, 4).
        QImage black(frame->getPageSize().toSize(), QImage::Format_ARGB32);
        black.fill(Qt::black);
        CVDRootObject *cover = E2E::window()->framework()->createObjectFromImage(3, black, 0, true, frame);
        QVERIFY(cover && frame->addObject(cover, QPointF(0, 0), false, false));
        // Set by hand, since the picture was added through the engine and not by a user action,
        // and the question about saving depends on the frame having changes.
        frame->getDocument()->setModified(true);

        // The question is answered Yes with the mouse, as a person would.
        BoxAnswerer answer("primaryButton");
        // A reference and not a copy, so it also shows the boxes answered after this point.
        const QStringList &asked = answer.texts;
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        QTRY_COMPARE(openDocuments(), documents + 1);
        QVERIFY2(asked.contains(QStringLiteral("The frame being edited has changes. Save them?")),
                 qPrintable(asked.join(QLatin1Char('|'))));
        QVERIFY(!E2E::window()->isVPEditing());
        // Frame 0 was written as magenta, so black here proves that the answer Yes stored the
        // edited picture in the portrait.
        QCOMPARE(QColor(portrait->frameImage(0).pixel(4, 4)), QColor(Qt::black));
        E2E::shot(QStringLiteral("15-new-canvas-after-frame"));
    }
};

int main(int argc, char **argv)
{
    // The test object is passed as a factory, so none is built until PageMatch::main asks for it.
    return PageMatch::main(argc, argv, WriterSwitch, writeDocument, g_folder, [] { return new TestKindsTextE2e; },
                           DocumentName);
}

#include "tst_kinds_text_e2e.moc"
