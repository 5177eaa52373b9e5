// A document of texts and media written by the engine alone, opened from the command
// line: the canvas shows what the engine's command line renders, one layer row per
// object; saved with Ctrl+S, closed and opened again by a second start, it still does.
#include "BoxCloser.h"
#include "FilesTestSupport.h"
#include "PageMatch.h"

#include "CAnimatedPortraitObject.h"
#include "CArtTextObject.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CTextObject.h"

#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

const QString WriterSwitch = QStringLiteral("--write-text-document");
const QString DocumentName = QStringLiteral("texts.pvd");
const QString ReferenceName = QStringLiteral("texts-render.png");
const QSize PageSize(320, 200);
constexpr int ObjectCount = 5;
constexpr int Horizontal = 1;
constexpr int Vertical = 2;
// Art text edges come out a few levels apart from one drawing to the next; a missing,
// moved or recoloured object is off by far more.
constexpr int Tolerance = 8;

QString g_folder;

QString documentPath() { return g_folder + QLatin1Char('/') + DocumentName; }

// A text as a layered file's text layer brings it: one run, at the position given.
QByteArray textPayload(const QString &content, qint32 orientation, QPointF at)
{
    const QJsonObject run{{"content", content}, {"font_pointsize", 6}, {"pen_color", "#1030c0"},
                          {"font_family", "DejaVu Sans"}, {"font_bold", true}};
    const QJsonObject root{{"block", QJsonArray{QJsonObject()}}, {"fragment", QJsonArray{QJsonArray{run}}}};
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    out << QJsonDocument(root).toJson(QJsonDocument::Compact) << false << orientation << 0.0 << 0.0 << at.x()
        << at.y();
    for (double v : {1.0, 0.0, 0.0, 1.0, 0.0, 0.0})
        out << v;
    out << qint32(0) << qint32(1) << 0.0 << 0.0 << 0.0;
    return bytes;
}

bool addText(IFramework *framework, IVdPage *page, const QString &content, qint32 orientation, QPointF at)
{
    auto *text = dynamic_cast<CTextObject *>(framework->createObject(CTextObject::kType, 0, true, page));
    if (!text)
        return false;
    QByteArray payload = textPayload(content, orientation, at);
    QBuffer buffer(&payload);
    buffer.open(QIODevice::ReadWrite);
    QDataStream stream(&buffer);
    return text->SetSpecialProperty(CTextObject::LayerPayload, stream, false)
        && page->addObject(text, text->getPos(), false, false);
}

// Runs in a child process, through the engine alone: horizontal and vertical text, art
// text, a portrait and a GIF on a white page, saved, then rendered by the engine's
// command line as the reference.
int writeDocument(const QString &folder)
{
    PageMatch::EngineDocument engine(PageSize);
    IFramework *framework = engine.framework;
    IVdPage *page = engine.page;
    bool ok = addText(framework, page, QStringLiteral("Row"), Horizontal, QPointF(10, 10))
        && addText(framework, page, QStringLiteral("Col"), Vertical, QPointF(260, 10));
    CVDRootObject *art = framework->createObject(CArtTextObject::kType, 0, true, page);
    auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
        framework->createObject(CAnimatedPortraitObject::kType, 0, true, page));
    const QString gifPath = folder + QStringLiteral("/two.gif");
    QFile gif(gifPath);
    ok = ok && art && portrait && gif.open(QIODevice::WriteOnly) && gif.write(makeGif({0, 1})) > 0;
    gif.close();
    CVDRootObject *animated = ok ? framework->createAnimatedImageObject(gifPath) : nullptr;
    if (ok && animated) {
        art->setAllAttributes({{"text", "Art"}, {"font_family", "DejaVu Sans"}, {"color", "#e05010"}}, true);
        art->setSize(QSizeF(120, 50), false, true);
        page->addObject(art, QPointF(20, 120), false, false);
        portrait->setFrames({{"a", solidImage(8, 8, Qt::magenta)}, {"b", solidImage(8, 8, Qt::cyan)}});
        portrait->setSize(QSizeF(40, 40), false, true);
        page->addObject(portrait, QPointF(160, 130), false, false);
        animated->setSize(QSizeF(40, 40), false, true);
        page->addObject(animated, QPointF(220, 130), false, false);
    }
    const QString path = folder + QLatin1Char('/') + DocumentName;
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

} // namespace

class TestKindsTextE2e : public QObject
{
    Q_OBJECT

    QImage m_reference;

    // The canvas against the engine's picture.
    void compareWithTheEngine(const QString &shotName)
    {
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
        m_reference = QImage(g_folder + QLatin1Char('/') + ReferenceName).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(m_reference.size(), PageSize);
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void theDocumentShowsAsTheEngineRendersIt()
    {
        BoxCloser closer;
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
        QVERIFY(file.open(QIODevice::ReadWrite));
        const QDateTime before = QDateTime::currentDateTime().addSecs(-3600);
        QVERIFY(file.setFileTime(before, QFileDevice::FileModificationTime));
        file.close();
        // Every box the steps raise is answered: the save reports itself in one.
        BoxCloser closer;
        E2E::key(Qt::Key_S, Qt::ControlModifier);
        QTRY_VERIFY(QFileInfo(path).lastModified() > before.addSecs(60));
        QTRY_VERIFY(!closer.texts().isEmpty());
        const QString saveReport = closer.texts();
        QVERIFY(!E2E::window()->framework()->getCurrentDocument()->isModified());

        QVERIFY(E2E::click(QStringLiteral("headerDocumentClose0")));
        QTRY_VERIFY(E2E::window()->framework()->getDocuments().isEmpty());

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
};

int main(int argc, char **argv)
{
    return PageMatch::main(argc, argv, WriterSwitch, writeDocument, g_folder, [] { return new TestKindsTextE2e; },
                           DocumentName);
}

#include "tst_kinds_text_e2e.moc"
