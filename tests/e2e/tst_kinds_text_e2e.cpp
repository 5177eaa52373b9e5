// A document of texts and media written by the engine alone, opened from the command
// line: the canvas shows what the engine's command line renders, one layer row per
// object; saved with Ctrl+S, closed and opened again by a second start, it still does.
#include "BoxCloser.h"
#include "PageMatch.h"

#include "CAnimatedPortraitObject.h"
#include "CArtTextObject.h"
#include "CImageKindsCallback.h"
#include "CLayerController.h"
#include "CObjectListModel.h"
#include "CPageBgProp.h"
#include "CTextObject.h"
#include "Framework.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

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

// A GIF of 2 × 2 pixels: a red frame, then a green one.
QByteArray twoFrameGif()
{
    QByteArray gif("GIF89a\x02\x00\x02\x00\xF1\x00\x00", 13);
    gif.append("\xFF\x00\x00\x00\xFF\x00\x00\x00\xFF\x00\x00\x00", 12);
    gif.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);
    for (char index : {char(0), char(1)}) {
        gif.append("\x21\xF9\x04\x00\x0A\x00\x00\x00", 8);
        gif.append("\x2C\x00\x00\x00\x00\x02\x00\x02\x00\x00\x02", 11);
        // Clear code, the index, four times over, then the end code: three bits each.
        const int codes[] = {4, index, 4, index, 4, index, 4, index, 5};
        quint32 bits = 0;
        int count = 0;
        QByteArray data;
        for (int code : codes) {
            bits |= quint32(code) << count;
            for (count += 3; count >= 8; count -= 8, bits >>= 8)
                data.append(char(bits & 0xff));
        }
        if (count > 0)
            data.append(char(bits & 0xff));
        gif.append(char(data.size()));
        gif.append(data);
        gif.append('\0');
    }
    gif.append('\x3B');
    return gif;
}

QImage solid(QColor colour)
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    image.fill(colour);
    return image;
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
int writeDocument(int argc, char **argv, const QString &folder)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    CImageKindsCallback callback;
    IFramework *framework = CreateFramework(0);
    framework->setCallback(&callback);
    framework->setScreenSize(PageSize.width(), PageSize.height());
    IDocument *document = framework->createDocument(1, QString(), true);
    IVdPage *page = document->getCurrentPage();
    CPageBgProp background;
    background.setFillType(CPageBgProp::FillColor);
    background.setFillEnable(true);
    background.setColor(Qt::white);
    page->setBackground(&background, true);

    bool ok = addText(framework, page, QStringLiteral("Row"), Horizontal, QPointF(10, 10))
        && addText(framework, page, QStringLiteral("Col"), Vertical, QPointF(260, 10));
    CVDRootObject *art = framework->createObject(CArtTextObject::kType, 0, true, page);
    auto *portrait = dynamic_cast<CAnimatedPortraitObject *>(
        framework->createObject(CAnimatedPortraitObject::kType, 0, true, page));
    const QString gifPath = folder + QStringLiteral("/two.gif");
    QFile gif(gifPath);
    ok = ok && art && portrait && gif.open(QIODevice::WriteOnly) && gif.write(twoFrameGif()) > 0;
    gif.close();
    CVDRootObject *animated = ok ? framework->createAnimatedImageObject(gifPath) : nullptr;
    if (ok && animated) {
        art->setAllAttributes({{"text", "Art"}, {"font_family", "DejaVu Sans"}, {"color", "#e05010"}}, true);
        art->setSize(QSizeF(120, 50), false, true);
        page->addObject(art, QPointF(20, 120), false, false);
        portrait->setFrames({{"a", solid(Qt::magenta)}, {"b", solid(Qt::cyan)}});
        portrait->setSize(QSizeF(40, 40), false, true);
        page->addObject(portrait, QPointF(160, 130), false, false);
        animated->setSize(QSizeF(40, 40), false, true);
        page->addObject(animated, QPointF(220, 130), false, false);
    }
    const QString path = folder + QLatin1Char('/') + DocumentName;
    const int result = ok && animated && page->getObjects().size() == ObjectCount
            && document->saveToFile(path, 0, 0, false, false) == 1
            && PageMatch::renderWithEngine(path, folder + QLatin1Char('/') + ReferenceName)
        ? 0
        : 1;
    ReleaseFramework();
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
    if (PageMatch::isHandOverStart(argc, argv))
        return PageMatch::handOverStart(argv);
    if (argc == 3 && QString::fromLocal8Bit(argv[1]) == WriterSwitch)
        return writeDocument(1, argv, QString::fromLocal8Bit(argv[2]));
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    g_folder = folder.path();
    if (!PageMatch::runWriter(argv[0], WriterSwitch, g_folder))
        return 1;
    return E2E::run(argc, argv, [] { return new TestKindsTextE2e; }, {documentPath()});
}

#include "tst_kinds_text_e2e.moc"
