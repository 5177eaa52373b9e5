// Saving: the save and save-as roads with their dialog, the in-place save, the JPEG
// options road, picture export, the editing page's save roads and the save on closing.
#include "MainWindowFixture.h"
#include "MessageBoxes.h"

#include "BoxCloser.h"
#include "CVDMainWindow_p.h"
#include "DngFixture.h"
#include "FileNameCodec.h"
#include "WriteFailure.h"
#include "FileSizeLimit.h"
#include "PictureCompare.h"
#include "TestHelpers.h"
#include "CDocument.h"
#include "CEffectLayerObject.h"
#include "native/CRecoveryManager.h"

#include "CLSLayerStyleAllParams.h"
#include "CLayerController.h"
#include "CObjectHelper.h"
#include "CMaskItem.h"
#include "CPageBgProp.h"
#include "CPsdPageBuilder.h"
#include "CPsdSaveHelper.h"
#include "CObjectListModel.h"
#include "CPadController.h"
#include "CVDGraphicsView.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "FileUtil.h"
#include "GuideManager.h"
#include "CVdCallback.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "SaveFileRules.h"
#include "SaveInputGuard.h"
#include "EngineCodes.h"
#include "effectlayer/CELGradiantColorParams.h"
#include "effectlayer/CELLevelParams.h"
#include "effectlayer/CELPureColorParams.h"
#include "effectlayer/CELReverseParams.h"
#include "effectlayer/CELBlackWhiteParams.h"
#include "effectlayer/CELBrightContrastParams.h"
#include "effectlayer/CELColorBalanceParams.h"
#include "effectlayer/CELCurveParams.h"
#include "effectlayer/CELExposureParams.h"
#include "effectlayer/CELHslAdjustParams.h"
#include "effectlayer/CELPosterizeParams.h"
#include "effectlayer/CELSaturationParams.h"
#include "effectlayer/CELSelectiveColorParams.h"
#include "effectlayer/CELThresholdParams.h"
#include "psd/CPePsdParser.h"
#include "CPsdPageBuilder.h"
#include "PictureCompare.h"
#include "psd/PsdAdjustmentData.h"
#include "psd/PsdLayerEffects.h"
#include "psd/PsdRecords.h"
#include "psd/PsdTextData.h"
#include "TextLayerRecord.h"

#include <QApplication>
#include <QDialog>
#include <QPageSize>
#include <QProcess>
#include <QDirIterator>
#include <QLabel>
#include <QImageReader>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMetaMethod>
#include <QQuickItem>
#include <QQmlContext>
#include <QQuickWidget>
#include <QSet>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>
#include <qpa/qwindowsysteminterface.h>

#include <csignal>
#include <sys/resource.h>
#include <unistd.h>

namespace {

const QString JpgPage = QStringLiteral("VdJPGOptionDlg.qml");

// Levels that move the first channel's ends and middle.
CELLevelParams sampleLevels()
{
    CELLevelParams levels;
    levels.lowInput[0] = 10;
    levels.highInput[0] = 240;
    levels.gamma[0] = 1.5;
    return levels;
}

// A half see-through red-to-blue fill from the bottom up; the angle and scale stated beside
// the points are the ones the points make.
CELGradiantColorParams sampleGradient()
{
    CELGradiantColorParams gradient;
    gradient.stops = QStringLiteral(
        "[{\"position\":0,\"color\":\"#80ff0000\"},{\"position\":1,\"color\":\"#800000ff\"}]");
    gradient.beginPos = QStringLiteral("0.5,1");
    gradient.endPos = QStringLiteral("0.5,0");
    gradient.angle = 90;
    gradient.scale = 70;
    return gradient;
}

// Counts the presses that reach the object it watches.
class SaveClickProbe : public QObject
{
public:
    int count = 0;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            ++count;
        return QObject::eventFilter(watched, event);
    }
};

// A paragraph's "textalignment" at the end of its line, and at the foot of its column.
constexpr int LineEndAlignment = 2;
constexpr int ColumnEndAlignment = 64;

// Records the message boxes instead of running them.
class SavingWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;
    using CVDMainWindow::showFileWarning;
    QStringList messages;
    QStringList boxes;

    int messageAnswer = 0;
    int boxAnswer = CVDMsgBox::ResultYes;
    // The opening's question about text layers and the save's notice apart from the save's questions.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        CVDTranslator *translator = CVDTranslator::GetInstance();
        const bool opening =
            box.text
                == translator->getString(QStringLiteral("IDS_MSG_TEXT_RASTERIZATION_INFO"),
                                         QStringLiteral("The file contains text layers and may have typographical or "
                                                        "font problems. Import after rasterization?"))
            || box.text == translator->getString(QStringLiteral("IDS_SAVE_FILE_SUCCESS"), QString());
        (opening ? messages : boxes) << box.text;
        return opening ? messageAnswer : boxAnswer;
    }};
    // The system print dialog: counted, answered with printAnswer.
    int printDialogs = 0;
    int printAnswer = QDialog::Rejected;
    int runPrintDialog(QPrinter *, int) override
    {
        ++printDialogs;
        return printAnswer;
    }
};

// pdfinfo's page count and first page size in points.
struct PdfFacts {
    int pages = 0;
    QSizeF pageSize;
};

PdfFacts pdfFacts(const QString &path)
{
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {path});
    info.waitForFinished(30000);
    PdfFacts facts;
    const QStringList lines = QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n'));
    for (const QString &line : lines) {
        if (line.startsWith(QLatin1String("Pages:")))
            facts.pages = line.section(QLatin1Char(':'), 1).trimmed().toInt();
        if (line.startsWith(QLatin1String("Page size:"))) {
            const QStringList words = line.section(QLatin1Char(':'), 1).simplified().split(QLatin1Char(' '));
            facts.pageSize = QSizeF(words.value(0).toDouble(), words.value(2).toDouble());
        }
    }
    return facts;
}

// One page of the PDF as pdftoppm draws it at a low resolution.
QImage pdfPage(const QString &pdf, int number)
{
    const QString prefix = pdf + QStringLiteral("-page") + QString::number(number);
    QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "20", "-png", "-f", QString::number(number), "-l",
                                                   QString::number(number), "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

bool closeColours(QRgb a, QRgb b, int tolerance = 1)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A printed colour passes through the PDF writer's and the reader's 8-bit rounding.
constexpr int PrintedColourTolerance = 2;

QColor pageColour(int index)
{
    return QColor::fromHsv(index * 100, 200, 200);
}

QString filterWith(const QString &filters, const QString &pattern)
{
    const QStringList all = filters.split(QStringLiteral(";;"));
    for (const QString &filter : all) {
        if (filter.contains(pattern))
            return filter;
    }
    return QString();
}

QString text(const char *id, const char *fallback = "")
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

// The warning of a failed open or write as the window words it.
QString fileWarning(const char *id, const QString &path)
{
    return text(id) + QStringLiteral(" %1\n%2").arg(path, text("IDS_FILE_OPERATE_ERROR"));
}

// The warning of a write into a folder that takes no files, which names the folder.
QString folderWarning(const QString &path)
{
    const QFileInfo target(path);
    return QStringLiteral("This folder cannot be written to: %1\nSave %2 in another folder.")
        .arg(target.absolutePath(), target.fileName());
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first place where b differs from a, numbers within tolerance and colours in either case;
// empty when they agree. Keys of b that a leaves out are b's own defaults unless both count.
QString jsonDifference(const QJsonValue &a, const QJsonValue &b, double tolerance, bool bothKeys,
                       const QString &where = QString())
{
    if (a.isDouble() && b.isDouble())
        return qAbs(a.toDouble() - b.toDouble()) <= tolerance
            ? QString()
            : QStringLiteral("%1: %2 against %3").arg(where).arg(a.toDouble()).arg(b.toDouble());
    if (a.isObject() && b.isObject()) {
        const QJsonObject x = a.toObject();
        const QJsonObject y = b.toObject();
        QStringList keys = bothKeys ? x.keys() + y.keys() : x.keys();
        keys.removeDuplicates();
        for (const QString &key : qAsConst(keys)) {
            const QString difference = jsonDifference(x.value(key), y.value(key), tolerance, bothKeys, where + '/' + key);
            if (!difference.isEmpty())
                return difference;
        }
        return QString();
    }
    if (a.isArray() && b.isArray()) {
        const QJsonArray x = a.toArray();
        const QJsonArray y = b.toArray();
        if (x.size() != y.size())
            return QStringLiteral("%1: %2 items against %3").arg(where).arg(x.size()).arg(y.size());
        for (int i = 0; i < x.size(); ++i) {
            const QString difference =
                jsonDifference(x.at(i), y.at(i), tolerance, bothKeys, where + '/' + QString::number(i));
            if (!difference.isEmpty())
                return difference;
        }
        return QString();
    }
    if (a == b)
        return QString();
    if (a.isString() && b.isString() && a.toString().startsWith(QLatin1Char('#'))
        && a.toString().compare(b.toString(), Qt::CaseInsensitive) == 0)
        return QString();
    const auto shown = [](const QJsonValue &v) {
        return QString::fromUtf8(QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact));
    };
    return QStringLiteral("%1: %2 against %3").arg(where, shown(a), shown(b));
}

// Empty when the pictures agree but along the edges of what the reference draws (where
// smoothing may differ); otherwise the first pixel off inside a flat area.
QString differsAwayFromEdges(const QImage &ours, const QImage &reference)
{
    constexpr int Tolerance = 4;
    const QImage a = ours.convertToFormat(QImage::Format_ARGB32);
    const QImage b = reference.convertToFormat(QImage::Format_ARGB32);
    if (a.size() != b.size())
        return QStringLiteral("sizes differ: %1x%2 against %3x%4").arg(a.width()).arg(a.height()).arg(b.width()).arg(b.height());
    const QRect all = b.rect();
    for (int y = 0; y < b.height(); ++y)
        for (int x = 0; x < b.width(); ++x) {
            const QRgb want = b.pixel(x, y);
            if (PictureCompare::near(a.pixel(x, y), want, Tolerance, PictureCompare::Channels::ColourOnly))
                continue;
            bool edge = false;
            for (int dy = -1; dy <= 1 && !edge; ++dy)
                for (int dx = -1; dx <= 1 && !edge; ++dx)
                    edge = all.contains(x + dx, y + dy) && !PictureCompare::near(b.pixel(x + dx, y + dy), want, Tolerance);
            if (!edge)
                return QStringLiteral("at %1,%2: %3 against %4").arg(x).arg(y).arg(a.pixel(x, y), 8, 16).arg(want, 8, 16);
        }
    return QString();
}

QJsonObject jsonObjectOf(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

class TestSaving : public QObject
{
    Q_OBJECT

    QTemporaryDir m_home;
    std::unique_ptr<BasicWindowSession<SavingWindow>> m_session;
    // The object factory that start-up gives the engine.
    std::unique_ptr<CVdCallback> m_callback;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<FileDialogs::Request> m_requests;
    // Each dialog takes the next answer; an empty list cancels.
    QList<FileDialogs::Answer> m_answers;

    SavingWindow *window() const { return m_session->window.get(); }
    CPadController *pad() const { return CVDAppInstance::GetInstance()->getPadController(); }
    QString tmp(const QString &name) const { return m_dir->filePath(name); }
    IDocument *current() const { return GetFramework()->getCurrentDocument(); }

    IDocument *newCanvas(int width = 640, int height = 480, int dpi = 300)
    {
        window()->setDocInfo({{"docWidth", width}, {"docHeight", height}, {"docRatio", dpi}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        return current();
    }

    CVDRootObject *addPicture(const QSize &size = QSize(200, 100), const QColor &colour = Qt::darkCyan)
    {
        return placePicture(window()->GetCurrentPage(), solidPicture(size, colour), QPointF(40, 40));
    }

    void setLayerRows(int count)
    {
        CObjectListModel *model = window()->layerController()->getModel();
        model->clear();
        for (int i = 0; i < count; ++i)
            model->append(QVariantMap{{QStringLiteral("objId"), QString::number(i)}});
    }

    void answer(const QString &path, const QString &filterPattern = QString())
    {
        m_answers << FileDialogs::Answer{{path}, filterPattern};
    }

    QStringList productionFiles(const QString &suffix) const
    {
        return QDir(pad()->getProductionPath()).entryList({QStringLiteral("lumaroo-*.") + suffix}, QDir::Files);
    }

    CObjectListModel *documentList() const
    {
        return qobject_cast<CObjectListModel *>(
            window()->quickWidget()->rootContext()->contextProperty(QStringLiteral("documentListModel")).value<QObject *>());
    }

    QString lastWarning() { return MessageBoxes::lastRaised().text; }

    // A one-coloured picture named as the layer list names it, at place, in group or on the page.
    CVDRootObject *psdPicture(const char *name, const QRect &place, const QColor &colour, CVDRootObject *group = nullptr)
    {
        IVdPage *page = window()->GetCurrentPage();
        QImage picture(place.size(), QImage::Format_ARGB32);
        picture.fill(colour);
        CVDRootObject *object = GetFramework()->createObjectFromImage(3, picture, 0, true, page);
        if (!page->insertObject(group, nullptr, object, false, false, false))
            return nullptr;
        object->setPos(place.topLeft(), false);
        object->setOtherParams(QStringLiteral("object_name"), QString::fromLatin1(name));
        return object;
    }

    // An adjustment layer over the whole page, as the layer panel makes one.
    CVDRootObject *psdEffectLayer(const char *name, const QString &json)
    {
        IVdPage *page = window()->GetCurrentPage();
        CVDRootObject *layer = GetFramework()->createObject(ObjectType::EffectLayer, -1, true, nullptr);
        layer->setOtherParams(QStringLiteral("object_name"), QString::fromLatin1(name));
        layer->setOtherParams(QStringLiteral("effectlayer_params"), json);
        layer->setSize(page->getPageSize(), false, false);
        page->insertObject(nullptr, nullptr, layer, false, false, false);
        return layer;
    }

    static bool psdWithin(const QImage &a, const QImage &b, int tolerance)
    {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x) {
                const QRgb p = a.pixel(x, y);
                const QRgb q = b.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) > tolerance || qAbs(qGreen(p) - qGreen(q)) > tolerance
                    || qAbs(qBlue(p) - qBlue(q)) > tolerance || qAbs(qAlpha(p) - qAlpha(q)) > tolerance) {
                    qInfo("pixel %d,%d differs: %08x against %08x", x, y, p, q);
                    return false;
                }
            }
        return true;
    }

    // Two paragraphs "Hey" and "yo" at 144 dpi, the second run bold and aligned to its end.
    static TextLayerRecord psdTextRecord(int endAlignment = ColumnEndAlignment)
    {
        const QJsonObject heyRun{{"content", "Hey"}, {"font_family", "DejaVu Sans"}, {"font_pointsize", 18},
                                 {"pen_color", "#ffff0000"}};
        const QJsonObject yoRun{{"content", "yo"}, {"font_family", "DejaVu Sans"}, {"font_style", "Bold"},
                                {"font_pointsize", 18}, {"pen_color", "#ff000000"}};
        const QJsonObject doc{
            {"block", QJsonArray{QJsonObject{{"textalignment", 2048}, {"paragraph_head_tail_punctuation", 2},
                                             {"paragraph_before_space", 10}},
                                 QJsonObject{{"textalignment", endAlignment}, {"paragraph_punctuation_extra", 4}}}},
            {"fragment", QJsonArray{QJsonArray{heyRun}, QJsonArray{yoRun}}}};
        TextLayerRecord point;
        point.textData = QJsonDocument(doc).toJson(QJsonDocument::Compact);
        point.textRect = QRectF(0, 0, 120, 60);
        point.left = 20;
        point.top = 30;
        return point;
    }

    static CVDRootObject *psdText(const char *name, const TextLayerRecord &record)
    {
        CVDRootObject *object = CObjectHelper::instance()->createTextObject(record);
        if (object)
            object->setOtherParams(QStringLiteral("object_name"), QString::fromLatin1(name));
        return object;
    }

    // A transparent page at 144 dpi with a guide, holding a picture, a group, a levels layer, a
    // gradient fill, a drop shadow, a stroke and text both ways, saved as path.
    bool saveRoundTripPage(const QString &path)
    {
        newCanvas(400, 300, 144);
        window()->setDocInfo({{"docRatio", 144}});
        IVdPage *page = window()->GetCurrentPage();
        CPageBgProp none(page);
        none.setFillEnable(false);
        page->setBackground(&none, false);
        psdPicture("photo", QRect(0, 0, 400, 300), QColor(40, 90, 160));
        CVDRootObject *folder = page->createGroup(nullptr, nullptr, QStringLiteral("folder"));
        psdPicture("member", QRect(30, 200, 60, 40), Qt::darkGreen, folder)->setOpacity(80);
        const CELLevelParams levels = sampleLevels();
        psdEffectLayer("levels", levels.toJson());
        CELGradiantColorParams gradient = sampleGradient();
        psdEffectLayer("gradient", gradient.toJson());
        gradient.type = gradient.style = 1;
        gradient.beginPos = QStringLiteral("0.3,0.4");
        gradient.endPos = QStringLiteral("0.6,0.4");
        gradient.angle = 0;
        gradient.scale = 60;
        psdEffectLayer("glow", gradient.toJson());

        CLSLayerStyleAllParams shadowStyle;
        ShadowParams shadow;
        shadow.enable = true;
        shadow.angle = 120;
        shadowStyle.dropShadows << shadow;
        psdPicture("shadowed", QRect(120, 40, 60, 60), Qt::red)
            ->setOtherParams(QStringLiteral("layerStyleData"), shadowStyle.paramsToJson());
        CLSLayerStyleAllParams strokeStyle;
        StrokeParams stroke;
        stroke.enable = true;
        strokeStyle.strokes << stroke;
        psdPicture("outlined", QRect(220, 40, 60, 60), Qt::yellow)
            ->setOtherParams(QStringLiteral("layerStyleData"), strokeStyle.paramsToJson());

        // A line ends at its right, a column at its foot.
        const TextLayerRecord point = psdTextRecord(LineEndAlignment);
        TextLayerRecord box = psdTextRecord(ColumnEndAlignment);
        box.boxText = true;
        box.orientation = 2;
        box.left = 300;
        box.boxRect = QRectF(0, 0, 80, 150);
        box.boxBounds = QRectF(0, 0, 80, 150);
        if (!psdText("hey", point) || !psdText("down", box))
            return false;
        current()->getGuideManager()->addGuide({{"direction", 1}, {"position", 250}}, false);
        return CPsdSaveHelper(window()).savePsd(path);
    }

    // The file name rules, the paper placement and the PSD tables are plain functions:
    // building a window for each of their rows would be much of this test's time.
    static bool needsWindow()
    {
        static const QSet<QByteArray> windowless{
            "filterExtensionRule", "typedExtensionDecides", "sizeTextRoundsToTheNearestKilobyte",
            "placementOnThePaper", "psdBlendTables", "psdOpacityAndTurns", "psdGradientGeometry",
            "psdGradientStopsAndAngles", "psdEffectLayerKinds"};
        return !windowless.contains(QTest::currentTestFunction());
    }

private slots:
    void initTestCase()
    {
        qputenv("HOME", m_home.path().toUtf8());
        // The full-disk rows limit every file of the process: the QML loader's threads
        // must not be writing their cache then.
        qputenv("QML_DISABLE_DISK_CACHE", "1");
        QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));
        prepareApplicationFolders();
        registerQmlTypes();
    }

    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        if (needsWindow()) {
            m_session = std::make_unique<BasicWindowSession<SavingWindow>>(true);
            m_callback = std::make_unique<CVdCallback>();
            GetFramework()->setCallback(m_callback.get());
            window()->resize(1280, 800);
        }
        m_requests.clear();
        m_answers.clear();
        FileDialogs::setAnswerer([this](const FileDialogs::Request &request) {
            m_requests << request;
            if (m_answers.isEmpty())
                return FileDialogs::Answer{{}, request.selectedFilter};
            FileDialogs::Answer next = m_answers.takeFirst();
            // The pattern names the filter of the request's list that the user picked.
            next.selectedFilter = next.selectedFilter.isEmpty() ? request.filters.section(QStringLiteral(";;"), 0, 0)
                                                                : filterWith(request.filters, next.selectedFilter);
            return next;
        });
    }

    void cleanup()
    {
        FileDialogs::setAnswerer({});
        // A box one test left waiting must not answer for the next.
        MessageBoxes::dismissAll();
        m_session.reset();
        m_callback.reset();
        QDir(userDataPath()).removeRecursively();
    }

    // ---- Rules shared by the dialogs ------------------------------------------------------

    void filterExtensionRule_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("none added") << "/d/sketch" << "TIFF File(*.tif *.tiff)" << "/d/sketch.tif";
        QTest::newRow("case kept") << "/d/sketch.JPEG" << "JPEG File(*.jpg *.jpeg *.jfif)" << "/d/sketch.JPEG";
        QTest::newRow("replaced") << "/d/sketch.png" << "BMP File(*.bmp)" << "/d/sketch.bmp";
        QTest::newRow("dot in folder") << "/d/v1.2/x" << "PNG File(*.png)" << "/d/v1.2/x.png";
        QTest::newRow("jfif for export") << "/d/a.jfif" << "JPEG File(*.jpg *.jpeg)" << "/d/a.jpg";
        QTest::newRow("no filter") << "/d/a" << "" << "/d/a";
    }

    void filterExtensionRule()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, expected);
        QCOMPARE(SaveFileRules::applyFilterExtension(typed, filter), expected);
    }

    void typedExtensionDecides_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("selected");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<QString>("followed");
        const QString native = "Picture(*.pvd)";
        const QString psd = "PSD File(*.psd)";
        QTest::newRow("native typed, PSD remembered") << "/d/name.pvd" << psd << "/d/name.pvd" << native;
        QTest::newRow("case of the typed one") << "/d/NAME.PSD" << native << "/d/NAME.PSD" << psd;
        QTest::newRow("none typed") << "/d/name" << psd << "/d/name.psd" << psd;
        QTest::newRow("one no filter lists") << "/d/name.gif" << native << "/d/name.pvd" << native;
        QTest::newRow("dot in folder only") << "/d/v1.psd/x" << native << "/d/v1.psd/x.pvd" << native;
    }

    void typedExtensionDecides()
    {
        QFETCH(QString, typed);
        QFETCH(QString, selected);
        QFETCH(QString, expected);
        QFETCH(QString, followed);
        QCOMPARE(SaveFileRules::applyTypedExtension(typed, "Picture(*.pvd);;PSD File(*.psd)", &selected), expected);
        QCOMPARE(selected, followed);
    }

    void sizeTextRoundsToTheNearestKilobyte_data()
    {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<int>("kilobytes");
        QTest::newRow("511") << qint64(511) << 0;
        QTest::newRow("512") << qint64(512) << 1;
        QTest::newRow("1535") << qint64(1535) << 1;
        QTest::newRow("1536") << qint64(1536) << 2;
    }

    void sizeTextRoundsToTheNearestKilobyte()
    {
        QFETCH(qint64, bytes);
        QFETCH(int, kilobytes);
        QCOMPARE(SaveFileRules::kilobytesShown(bytes), kilobytes);
    }

    void cmykDocumentsAreOfferedOnlyKindsThatHoldCmyk()
    {
        const QStringList filters = SaveFileRules::documentFilters(false, true, true).split(QStringLiteral(";;"));
        QStringList patterns;
        for (const QString &filter : filters)
            patterns << filter.section(QLatin1Char('('), 1);
        QCOMPARE(patterns, QStringList({"*.pvd)", "*.pvt)", "*.jpg *.jpeg *.jfif)", "*.tif *.tiff)", "*.psd)"}));
        QCOMPARE(SaveFileRules::documentFilters(false, true, false).count(QStringLiteral(";;")), 7);
    }

    // ---- Save-as dialog -------------------------------------------------------------------

    void saveAsProposesTheNameInTheRememberedFolder_data()
    {
        QTest::addColumn<QString>("docName");
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("cut at the first dot") << "vacation.2024.final" << "" << "vacation";
        QTest::newRow("leading dot") << ".hidden" << "" << ".hidden";
        QTest::newRow("from the file") << "" << "/x/holiday.2024.png" << "holiday.2024";
    }

    void saveAsProposesTheNameInTheRememberedFolder()
    {
        QFETCH(QString, docName);
        QFETCH(QString, filePath);
        QFETCH(QString, proposed);
        IDocument *document = newCanvas();
        document->setValue(QStringLiteral("docName"), docName);
        document->setFilePath(filePath);
        QString path;
        QVERIFY(!window()->getSaveAsFileName(true, true, path));
        QCOMPARE(m_requests.size(), 1);
        QCOMPARE(m_requests.first().folder, m_home.path() + QStringLiteral("/Pictures/") + proposed);
        QCOMPARE(m_requests.first().title, QStringLiteral("Save as"));
    }

    void saveAsReopensOnTheFilterChosenLast()
    {
        newCanvas();
        answer(tmp(QStringLiteral("a")), QStringLiteral("*.tif"));
        QString path;
        QVERIFY(window()->getSaveAsFileName(true, true, path));
        QCOMPARE(path, tmp(QStringLiteral("a.tif")));
        QVERIFY(!QFileInfo::exists(path)); // the probe leaves nothing behind
        QVERIFY(!window()->getSaveAsFileName(true, true, path));
        QVERIFY(m_requests.last().selectedFilter.contains(QStringLiteral("*.tif")));
        // In save mode nothing is remembered or offered from memory.
        QVERIFY(!window()->getSaveAsFileName(true, false, path));
        QVERIFY(m_requests.last().selectedFilter.isEmpty());
    }

    void anUnopenablePathWarnsAndWritesNothing()
    {
        newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        answer(tmp(QStringLiteral("regular/x.pvd")));
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(lastWarning(), folderWarning(tmp(QStringLiteral("regular/x.pvd"))));
    }

    // The file written is the one the person named and the dialog asked about, whenever the
    // document can be written as its type; a name the save has to change is asked about
    // before it replaces a file. Every save road, each kind of typed name, one window.
    void theFileWrittenIsTheFileNamed()
    {
        struct Road
        {
            const char *road;
            const char *own;   // the extension of the filter the dialog opens on
            const char *other; // another kind the road writes
        };
        const Road roads[] = {{"save new", ".pvd", ".psd"}, {"save opened psd", ".pvd", ".psd"},
                              {"save as", ".pvd", ".psd"},  {"menu save as", ".pvd", ".psd"},
                              {"export", ".png", ".bmp"}};
        const QByteArray mine("a file of the person's own");
        newCanvas(64, 48);
        addPicture(QSize(20, 10));
        int folderNumber = 0;
        for (const Road &r : roads) {
            const QString road = QLatin1String(r.road);
            const QString own = QLatin1String(r.own);
            const QStringList typedKinds{own, QLatin1String(r.other), QStringLiteral(".xyz"), QString()};
            for (const QString &typed : typedKinds) {
                const QString folder = QString::number(++folderNumber);
                QVERIFY(QDir(m_dir->path()).mkpath(folder));
                const QString named = tmp(folder + QStringLiteral("/mid") + typed);
                const QString changed = tmp(folder + QStringLiteral("/mid") + own);
                for (const QString &path : {named, changed}) {
                    QFile file(path);
                    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(mine) == mine.size());
                }
                const bool kept = typed == own || typed == QLatin1String(r.other);
                const QString where = QStringLiteral("%1, typed \"mid%2\"").arg(road, typed);
                const auto save = [&] {
                    answer(named, QLatin1Char('*') + own);
                    current()->setValue(QStringLiteral("isOnline"), false);
                    if (road == QLatin1String("save new")) {
                        current()->setFilePath(QString());
                        window()->doSaveDocument();
                    } else if (road == QLatin1String("save opened psd")) {
                        current()->setFilePath(tmp(QStringLiteral("opened.psd")));
                        window()->doSaveDocument();
                    } else if (road == QLatin1String("save as")) {
                        window()->doSaveAsDocument();
                    } else if (road == QLatin1String("menu save as")) {
                        window()->saveAsDocument();
                    } else {
                        window()->doMenuSaveCanvasAsImageFile();
                    }
                };
                window()->boxes.clear();
                window()->boxAnswer = CVDMsgBox::ResultNo;
                save();
                if (kept) {
                    QVERIFY2(readAll(named) != mine && QFileInfo(named).size() > 0, qPrintable(where));
                    QVERIFY2(window()->boxes.isEmpty(),
                             qPrintable(where + QLatin1Char(' ') + window()->boxes.join('|')));
                    if (changed != named)
                        QVERIFY2(readAll(changed) == mine,
                                 qPrintable(where + QStringLiteral(": another file written")));
                    continue;
                }
                // Refused: the changed name was shown and nothing was replaced.
                QVERIFY2(window()->boxes.size() == 1 && window()->boxes.first().contains(QStringLiteral("\"mid") + own),
                         qPrintable(where + QLatin1Char(' ') + window()->boxes.join('|')));
                QVERIFY2(readAll(changed) == mine && readAll(named) == mine, qPrintable(where));
                // Agreed: the changed name is written, the typed one left alone.
                window()->boxAnswer = CVDMsgBox::ResultYes;
                save();
                QVERIFY2(readAll(changed) != mine && QFileInfo(changed).size() > 0, qPrintable(where));
                QVERIFY2(readAll(named) == mine, qPrintable(where));
            }
        }
    }

    // Ctrl+S leaves the person's tool, and so the panel they look at: the brush's layer stays
    // the one painted on, and no mode opens the canvas's properties. A first save through
    // the dialog and a save in place alike.
    void aSaveLeavesTheBrushAndThePanel()
    {
        newCanvas(64, 48);
        QVERIFY(window()->doSelectBrush(false));
        QVERIFY(window()->createPainterObject(true));
        CVDRootObject *layer = window()->d->m_graphicsView->getPainterObject();
        QVERIFY(layer);
        QSignalSpy modes(window(), &CVDMainWindow::objectSelectionChanged);
        const QString path = tmp(QStringLiteral("painted.pvd"));
        answer(path);
        for (const char *road : {"first save", "in place"}) {
            QVERIFY2(window()->doSaveDocument(), road);
            QVERIFY2(QFileInfo(path).size() > 0, road);
            QCOMPARE(current()->getFilePath(), path);
            QCOMPARE(window()->d->m_graphicsView->getPainterObject(), layer);
            QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Brush));
            for (const QList<QVariant> &mode : qAsConst(modes))
                QVERIFY2(mode.first().toString() != QLatin1String("adjustcanvas"), road);
        }
        QCOMPARE(m_requests.size(), 1);
    }

    // Every road out of the window into a folder that takes no files (below a file, whoever
    // runs the program, or a folder that is gone) names the folder instead of "open failed".
    // One window serves every road, each with a path of its own: a window costs seconds
    // under the sanitizer.
    void anUnwritableFolderIsNamed()
    {
        struct Road
        {
            const char *road;
            const char *name;
            const char *filter;
        };
        const Road roads[] = {
            {"save as", "regular/x.pvd", "*.pvd"}, {"save as", "gone/x.pvd", "*.pvd"},
            {"save as", "regular/x.psd", "*.psd"}, {"save as", "regular/x.png", "*.png"},
            {"export", "regular/y.png", "*.png"},  {"export", "regular/y.jpg", "*.jpg"},
            {"export", "gone/x.bmp", "*.bmp"},     {"pdf", "regular/x.pdf", ""},
            {"pdf", "gone/x.pdf", ""},
        };
        newCanvas(64, 48);
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        for (const Road &r : roads) {
            const QString road = QLatin1String(r.road);
            const QString target = tmp(QLatin1String(r.name));
            const QString where = road + QLatin1Char(' ') + QLatin1String(r.name);
            if (road == QLatin1String("pdf")) {
                QVERIFY2(!window()->doPrint(pdfJob(target), false), qPrintable(where));
            } else {
                answer(target, QLatin1String(r.filter));
                if (road == QLatin1String("export")) {
                    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write")));
                    window()->doMenuSaveCanvasAsImageFile();
                } else {
                    QVERIFY2(!window()->doSaveAsDocument(), qPrintable(where));
                }
            }
            QVERIFY2(lastWarning() == folderWarning(target), qPrintable(where + QStringLiteral(": ") + lastWarning()));
            QVERIFY2(!QFileInfo::exists(target), qPrintable(where));
        }
    }

    void aReadOnlyTargetStaysByteIdentical()
    {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        newCanvas();
        const QString target = tmp(QStringLiteral("keep.png"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old bytes");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        answer(target, QStringLiteral("*.png"));
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", target));
    }

    // A name that is not valid UTF-8 is written under its own bytes, native and PSD alike.
    void saveAsKeepsANameThatIsNotUtf8_data()
    {
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QByteArray>("suffix");
        QTest::newRow("native") << QStringLiteral("*.pvd") << QByteArray(".pvd");
        QTest::newRow("psd") << QStringLiteral("*.psd") << QByteArray(".psd");
        QTest::newRow("png") << QStringLiteral("*.png") << QByteArray(".png");
    }
    void saveAsKeepsANameThatIsNotUtf8()
    {
        QFETCH(QString, filter);
        QFETCH(QByteArray, suffix);
        FileNameCodec::install();
        newCanvas(64, 48);
        addPicture(QSize(20, 10));
        const QByteArray raw = QFile::encodeName(m_dir->path()) + "/\xFC" "ber" + suffix;
        answer(QFile::decodeName(raw), filter);
        QVERIFY(window()->doSaveAsDocument());
        QVERIFY(::access(raw.constData(), F_OK) == 0);
        QCOMPARE(QFile::encodeName(current()->getFilePath()), raw);
        QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList{QFileInfo(QFile::decodeName(raw)).fileName()});
    }

    void theJpegFilterOpensTheOptionsAndWritesOnlyOnConfirm()
    {
        newCanvas();
        addPicture();
        const QString target = tmp(QStringLiteral("photo.jpg"));
        answer(tmp(QStringLiteral("photo")), QStringLiteral("*.jpg"));
        QString shownPath;
        bool existedWhileOpen = true;
        QTimer::singleShot(0, window(), [&] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QVERIFY(view && view->rootObject());
            shownPath = view->rootObject()->property("filePath").toString();
            existedWhileOpen = QFileInfo::exists(target);
            window()->closeDialog(JpgPage, {{"modal_result", "cancel"}});
        });
        QVERIFY(!window()->doSaveAsDocument());
        QCOMPARE(shownPath, target);
        QVERIFY(!existedWhileOpen);
        QVERIFY(!QFileInfo::exists(target));

        answer(tmp(QStringLiteral("photo")), QStringLiteral("*.jpg"));
        QTimer::singleShot(0, window(), [&] {
            QQuickWidget *view = window()->getQuickDialogMap().value(JpgPage);
            QVERIFY(view && view->rootObject());
            QMetaObject::invokeMethod(view->rootObject()->findChild<QObject *>(QStringLiteral("jpgOptionConfirm")),
                                      "clicked");
        });
        QVERIFY(window()->doSaveAsDocument());
        QCOMPARE(QImageReader(target).format(), QByteArray("jpeg"));
        QCOMPARE(current()->getFilePath(), target);
        QCOMPARE(current()->getValue(QStringLiteral("docName")).toString(), QStringLiteral("photo.jpg"));
    }

    void aScaledDownWriteWarnsOnceAndCountsAsSaved()
    {
        // WEBP holds at most 16383 pixels a side: the engine writes the page scaled down.
        IDocument *document = newCanvas(20000, 10);
        answer(tmp(QStringLiteral("wide")), QStringLiteral("*.webp"));
        QVERIFY(window()->doSaveAsDocument());
        // The warning waits its turn in the queue of boxes, so it may come once the save is done.
        QTRY_COMPARE(window()->boxes.count(text("IDS_IMAGE_RESOLUTION_TOO_BIG", "Image resolution is too big!")), 1);
        QCOMPARE(QImageReader(tmp(QStringLiteral("wide.webp"))).size().width(), 16383);
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("wide.webp")));
    }

    // ---- Save command ---------------------------------------------------------------------

    void saveTypeOfTheCurrentDocument_data()
    {
        QTest::addColumn<QString>("filePath");
        QTest::addColumn<bool>("online");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("pathAfter");
        QTest::newRow("online") << "/d/a.pvd" << true << 0 << "";
        QTest::newRow("never saved") << "" << false << 0 << "";
        QTest::newRow("png emptied") << "/d/a.png" << false << 0 << "";
        QTest::newRow("psd") << "/d/a.psd" << false << 3 << "/d/a.psd";
        QTest::newRow("eps") << "/d/a.eps" << false << 3 << "/d/a.eps";
        QTest::newRow("pnd") << "/d/a.pnd" << false << 3 << "/d/a.pnd";
        QTest::newRow("gif") << "/d/a.GIF" << false << 3 << "/d/a.GIF";
        // "@" stands for the test's folder, where the file is written first.
        QTest::newRow("pvd") << "@a.pvd" << false << 2 << "@a.pvd";
        QTest::newRow("pvt") << "@a.PVT" << false << 2 << "@a.PVT";
        QTest::newRow("pvd never written (a PDF's page)") << "/d/a_1.pvd" << false << 0 << "";
    }

    void saveTypeOfTheCurrentDocument()
    {
        QFETCH(QString, filePath);
        QFETCH(bool, online);
        QFETCH(int, code);
        QFETCH(QString, pathAfter);
        QString path = QStringLiteral("untouched");
        QCOMPARE(window()->checkSaveFileType(path), -1);
        QCOMPARE(path, QStringLiteral("untouched"));
        IDocument *document = newCanvas();
        if (filePath.startsWith(QLatin1Char('@'))) {
            filePath = tmp(filePath.mid(1));
            pathAfter = tmp(pathAfter.mid(1));
            QFile saved(filePath);
            QVERIFY(saved.open(QIODevice::WriteOnly));
        }
        document->setFilePath(filePath);
        document->setValue(QStringLiteral("isOnline"), online);
        path.clear();
        QCOMPARE(window()->checkSaveFileType(path), code);
        QCOMPARE(path, pathAfter);
    }

    void aNativeDocumentIsWrittenInPlace()
    {
        IDocument *document = newCanvas();
        addPicture();
        const QString target = tmp(QStringLiteral("work.pvd"));
        QFile earlier(target);
        QVERIFY(earlier.open(QIODevice::WriteOnly));
        earlier.close();
        document->setFilePath(target);
        document->setModified(true);
        window()->setFileModified(true);
        QVERIFY(window()->doSaveDocument());
        QVERIFY(m_requests.isEmpty());
        QVERIFY(QFileInfo(target).size() > 0);
        QCOMPARE(window()->messages, QStringList{text("IDS_SAVE_FILE_SUCCESS")});
        QVERIFY(!document->isModified());
        QCOMPARE(window()->getSaveDirectory(), m_dir->path());
    }

    // The question before a changed document closes: Yes saves (a document without a
    // native file on disk asks for a name first, a PDF's page name included), No drops the
    // changes, Cancel keeps everything; only a save that wrote lets the close go on, and
    // it needs no confirmation of its own.
    void closeQuestion_data()
    {
        QTest::addColumn<int>("reply");
        QTest::addColumn<QString>("named");
        QTest::addColumn<QString>("typedName");
        QTest::addColumn<bool>("mayClose");
        QTest::addColumn<QString>("written");
        const int yes = CVDMsgBox::ResultYes;
        QTest::newRow("cancel") << int(CVDMsgBox::ResultCancel) << "kept.pvd" << QString() << false << QString();
        QTest::newRow("no") << int(CVDMsgBox::ResultNo) << "kept.pvd" << QString() << true << QString();
        QTest::newRow("yes, named") << yes << "kept.pvd" << QString() << true << "kept.pvd";
        QTest::newRow("yes, new, named in the dialog") << yes << QString() << "asked.pvd" << true << "asked.pvd";
        QTest::newRow("yes, new, dialog cancelled") << yes << QString() << QString() << false << QString();
        QTest::newRow("yes, a PDF's page name, named in the dialog")
            << yes << "~two-pages_1.pvd" << "chosen.pvd" << true << "chosen.pvd";
        QTest::newRow("yes, a PDF's page name, dialog cancelled")
            << yes << "~two-pages_1.pvd" << QString() << false << QString();
    }

    void closeQuestion()
    {
        QFETCH(int, reply);
        QFETCH(QString, named);
        QFETCH(QString, typedName);
        QFETCH(bool, mayClose);
        QFETCH(QString, written);
        IDocument *document = newCanvas();
        addPicture();
        // "~" marks a name with no file behind it; the others are files saved before.
        const bool onDisk = !named.startsWith(QLatin1Char('~'));
        const QString namedPath = named.isEmpty() ? QString() : tmp(named.mid(onDisk ? 0 : 1));
        if (!namedPath.isEmpty())
            QFile::remove(namedPath);
        if (onDisk && !namedPath.isEmpty()) {
            QFile earlier(namedPath);
            QVERIFY(earlier.open(QIODevice::WriteOnly));
            earlier.write("x");
        }
        document->setFilePath(namedPath);
        if (!typedName.isEmpty()) {
            QFile::remove(tmp(typedName));
            answer(tmp(typedName));
        }
        document->setModified(true);
        window()->boxAnswer = reply;
        window()->boxes.clear();
        window()->messages.clear();
        QCOMPARE(window()->askToSaveBeforeClose(document), mayClose);
        window()->boxAnswer = CVDMsgBox::ResultYes;
        QCOMPARE(window()->boxes.size(), 1);
        const bool asked = reply == CVDMsgBox::ResultYes && (named.isEmpty() || !onDisk);
        QCOMPARE(!m_requests.isEmpty(), asked);
        if (!written.isEmpty())
            QVERIFY(QFileInfo(tmp(written)).size() > 1);
        // The page name of a PDF is never written without being asked for.
        if (!onDisk)
            QVERIFY(!QFileInfo::exists(namedPath));
        if (onDisk && !namedPath.isEmpty() && written.isEmpty())
            QCOMPARE(QFileInfo(namedPath).size(), 1);
        QCOMPARE(document->isModified(), written.isEmpty());
        QVERIFY2(window()->messages.isEmpty(), qPrintable(window()->messages.join(QLatin1Char('\n'))));
    }

    void aNewDocumentIsSavedWhereTheUserSays()
    {
        IDocument *document = newCanvas();
        addPicture();
        window()->setFileModified(true);
        QCOMPARE(documentList()->get(0).value(QStringLiteral("modify")).toString(), QStringLiteral("*"));
        answer(tmp(QStringLiteral("art.pvd")));
        QVERIFY(window()->doSaveDocument());
        QCOMPARE(m_requests.first().title, QStringLiteral("Save"));
        QVERIFY(QFileInfo::exists(tmp(QStringLiteral("art.pvd"))));
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("art.pvd")));
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("art.pvd"));
        const QVariantMap tab = documentList()->get(0);
        QCOMPARE(tab.value(QStringLiteral("name")).toString(), QStringLiteral("art.pvd"));
        QCOMPARE(tab.value(QStringLiteral("modify")).toString(), QString());
        QCOMPARE(window()->messages, QStringList{text("IDS_SAVE_FILE_SUCCESS")});
        QVERIFY(!document->getValue(QStringLiteral("isOnline")).toBool());
    }

    void anUnwritableFileIsNotWritten()
    {
        if (geteuid() == 0)
            QSKIP("root may write read-only files");
        IDocument *document = newCanvas();
        const QString target = tmp(QStringLiteral("locked.pvd"));
        QFile file(target);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("old");
        file.close();
        QFile::setPermissions(target, QFileDevice::ReadOwner);
        document->setFilePath(target);
        QVERIFY(!window()->doSaveDocument());
        QCOMPARE(window()->boxes.size(), 1);
        QVERIFY(window()->boxes.first().endsWith(QStringLiteral("try again!")));
        QCOMPARE(readAll(target), QByteArray("old"));
    }

    void inPlaceOrDialogByLayers_data()
    {
        QTest::addColumn<int>("layers");
        QTest::addColumn<bool>("dialog");
        QTest::newRow("layered asks") << 2 << true;
        QTest::newRow("one layer in place") << 1 << false;
    }

    void inPlaceOrDialogByLayers()
    {
        QFETCH(int, layers);
        QFETCH(bool, dialog);
        IDocument *document = newCanvas();
        addPicture();
        const QString source = tmp(QStringLiteral("photo.png"));
        document->setFilePath(source);
        setLayerRows(layers);
        const bool saved = window()->saveCurrentDocument(true);
        QCOMPARE(saved, !dialog);
        QCOMPARE(m_requests.size(), dialog ? 1 : 0);
        if (dialog) {
            // Native and template only, titled "Save".
            QCOMPARE(m_requests.first().filters.count(QStringLiteral(";;")), 1);
            QCOMPARE(m_requests.first().title, QStringLiteral("Save"));
            QVERIFY(!QFileInfo::exists(source));
        } else {
            QCOMPARE(QImageReader(source).format(), QByteArray("png"));
        }
    }

    void aFailedInPlaceWriteIsReported()
    {
        IDocument *document = newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        document->setFilePath(tmp(QStringLiteral("regular/photo.png")));
        setLayerRows(1);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write")));
        QVERIFY(!window()->saveCurrentDocument(true));
        QCOMPARE(lastWarning(), folderWarning(tmp(QStringLiteral("regular/photo.png"))));
    }

    void savingAPortraitEditKeepsThePath()
    {
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("portrait.png")));
        document->setModified(true);
        window()->setIsVPEditing(true);
        QVERIFY(window()->doSaveDocument());
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("portrait.png")));
        QVERIFY(!document->isModified());
        QVERIFY(m_requests.isEmpty());
        window()->setIsVPEditing(false);
    }

    // ---- JPEG options ---------------------------------------------------------------------

    void jpegWriterEntry()
    {
        QVERIFY(window()->saveToJpgFile(QString(), 80, false, false, false));
        QVERIFY(!window()->saveToJpgFile(QString(), 80, false, false, true));
        QVERIFY(!window()->saveToJpgFile(tmp(QStringLiteral("a.jpg")), 80, false, false, true)); // no page
        newCanvas();
        addPicture();
        QSignalSpy size(window(), &CVDMainWindow::updateJpegFileSize);
        QVERIFY(window()->saveToJpgFile(tmp(QStringLiteral("a.jpg")), 80, false, false, true));
        QCOMPARE(size.count(), 1);
        QVERIFY(size.first().first().toInt() > 0);
        QVERIFY(!QFileInfo::exists(tmp(QStringLiteral("a.jpg"))));
    }

    // ---- Export ---------------------------------------------------------------------------

    void exportOfTheSelection_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bare name") << "picture" << "picture.png" << QByteArray("png");
        QTest::newRow("jpeg") << "picture.jpeg" << "picture.jpeg" << QByteArray("jpeg");
        QTest::newRow("tiff") << "picture.tiff" << "picture.tiff" << QByteArray("tiff");
        QTest::newRow("gif writes nothing") << "picture.gif" << "picture.gif" << QByteArray();
    }

    void exportOfTheSelection()
    {
        QFETCH(QString, name);
        QFETCH(QString, file);
        QFETCH(QByteArray, format);
        newCanvas(640, 480, 150);
        // Nothing selected: nothing written.
        window()->menuSaveAsImageFile(tmp(name), false);
        QVERIFY(!QFileInfo::exists(tmp(file)));
        window()->GetCurrentPage()->selectObject(addPicture());
        window()->menuSaveAsImageFile(tmp(name), false);
        QCOMPARE(QImageReader(tmp(file)).format(), format);
        // TIFF keeps whole dots per inch, which read back rounded.
        if (!format.isEmpty())
            QVERIFY(qAbs(QImage(tmp(file)).dotsPerMeterX() - 5905) <= (format == "tiff" ? 1 : 0));
    }

    void exportOfThePageLeavesTheDocumentAlone()
    {
        IDocument *document = newCanvas(320, 200);
        document->setValue(QStringLiteral("docName"), QStringLiteral("kept"));
        document->setModified(true);
        answer(tmp(QStringLiteral("logo")), QStringLiteral("*.bmp"));
        window()->doMenuSaveCanvasAsImageFile();
        const QImage written(tmp(QStringLiteral("logo.bmp")));
        QCOMPARE(written.size(), QSize(320, 200));
        QCOMPARE(written.pixelColor(5, 5), QColor(Qt::white));
        QCOMPARE(document->getValue(QStringLiteral("docName")).toString(), QStringLiteral("kept"));
        QVERIFY(document->getFilePath().isEmpty());
        QVERIFY(document->isModified());
        QCOMPARE(window()->getSaveDirectory(), m_dir->path());
    }

    void videoFramesAreEvenAndWithinFullHd()
    {
        newCanvas(2000, 1200);
        QImage picture(50, 40, QImage::Format_RGB32);
        picture.fill(Qt::red);
        for (int i = 0; i < 2; ++i) {
            const QString path = tmp(QStringLiteral("p%1.png").arg(i));
            QVERIFY(picture.save(path));
            window()->d->m_batchImageItems << path;
        }
        QVERIFY(window()->setAllImageItemLinkPath());
        const QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/pict2Video/");
        QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name), QStringList({"0.jpg", "1.jpg"}));
        QCOMPARE(QImage(folder + QStringLiteral("1.jpg")).size(), QSize(1920, 1080));
        window()->d->m_batchImageItems << tmp(QStringLiteral("missing.png"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused")));
        QVERIFY(!window()->setAllImageItemLinkPath());
    }

    // ---- Folders --------------------------------------------------------------------------

    void rememberedSaveFolder()
    {
        QCOMPARE(window()->getAppSaveDir(), m_home.path() + QStringLiteral("/Pictures/"));
        QSignalSpy changed(window(), &CVDMainWindow::updateSaveFolderInfo);
        window()->setAppSaveDir(QStringLiteral("/home/u/work/a.pvd"));
        QCOMPARE(window()->getSaveDirectory(), QStringLiteral("/home/u/work"));
        QCOMPARE(window()->getUserOperRecord().value("dirparam").toMap().value("savedir").toString(),
                 QStringLiteral("/home/u/work"));
        QCOMPARE(window()->getAppSaveDir(), QStringLiteral("/home/u/work/"));
        QCOMPARE(changed.count(), 1);
        window()->setAppSaveDir(QStringLiteral("/elsewhere/lumaroo.main"));
        QCOMPARE(window()->getSaveDirectory(), QStringLiteral("/home/u/work"));
        QCOMPARE(changed.count(), 1);
    }

    void browseFolderFallsBack()
    {
        window()->setCurDirectory(m_dir->path());
        QCOMPARE(window()->getCurrentFolder(), m_dir->path());
        window()->setCurDirectory(QString());
        QCOMPARE(window()->getCurrentFolder(), m_home.path() + QStringLiteral("/Pictures"));
        QDir(m_home.path()).rmdir(QStringLiteral("Pictures"));
        window()->setCurDirectory(tmp(QStringLiteral("missing")));
        QCOMPARE(window()->getCurrentFolder(), m_home.path());
        QDir(m_home.path()).mkpath(QStringLiteral("Pictures"));
    }

    // ---- Editing page's save roads ---------------------------------------------------------

    void padSavesANewDocumentInTheProductionFolder()
    {
        IDocument *document = newCanvas();
        addPicture();
        QVERIFY(pad()->doSaveDocument(false));
        const QStringList saved = productionFiles(QStringLiteral("pvd"));
        QCOMPARE(saved.size(), 1);
        QVERIFY(QRegularExpression(QStringLiteral("^lumaroo-\\d{8}_\\d{6}\\.pvd$")).match(saved.first()).hasMatch());
        QCOMPARE(document->getFilePath(), pad()->getProductionPath() + saved.first());
        QVERIFY(pad()->getProductionPath().endsWith(QStringLiteral("/production/0/")));
    }

    void padSavesByFormatText()
    {
        newCanvas();
        QVERIFY(pad()->doMenuSaveFileWithType(QStringLiteral("jpg")));
        QVERIFY(productionFiles(QStringLiteral("jpg")).isEmpty());
        QVERIFY(pad()->doMenuSaveFileWithType(QStringLiteral("JPG")));
        QCOMPARE(productionFiles(QStringLiteral("jpg")).size(), 1);
    }

    void aFailedPadSaveAnswersFalse()
    {
        newCanvas();
        QFile regular(tmp(QStringLiteral("regular")));
        QVERIFY(regular.open(QIODevice::WriteOnly));
        regular.close();
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^native: cannot write")));
        QVERIFY(!pad()->doMenuSaveFileWithFilePath(tmp(QStringLiteral("regular/x.pvd"))));
        QCOMPARE(lastWarning(), folderWarning(tmp(QStringLiteral("regular/x.pvd"))));
    }

    void padPlainSaveKeepsAForeignSourceFile()
    {
        IDocument *document = newCanvas();
        const QString source = tmp(QStringLiteral("scan.psd"));
        QFile file(source);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("layered source");
        file.close();
        document->setFilePath(source);
        document->setModified(true);
        QVERIFY(pad()->doMenuSaveDocument());
        QCOMPARE(readAll(source), QByteArray("layered source"));
        QCOMPARE(productionFiles(QStringLiteral("pvd")).size(), 1);
    }

    void aPictureIsSavedAsTemplateBesideItOrInProduction()
    {
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("photo.JPG")));
        document->setModified(true);
        // No photo.pvt beside it yet: the production folder takes it.
        QVERIFY(pad()->doSaveDocument(false));
        QCOMPARE(document->getFilePath(), pad()->getProductionPath() + QStringLiteral("photo.pvt"));
        QFile beside(tmp(QStringLiteral("photo.pvt")));
        QVERIFY(beside.open(QIODevice::WriteOnly));
        beside.close();
        document->setFilePath(tmp(QStringLiteral("photo.JPG")));
        QVERIFY(pad()->doSaveDocument(false));
        QCOMPARE(document->getFilePath(), tmp(QStringLiteral("photo.pvt")));
        QVERIFY(QFileInfo(tmp(QStringLiteral("photo.pvt"))).size() > 0);
    }

    // A changed document closed by index comes into view and gets the close question, named:
    // Cancel keeps it, No closes it, and nothing is written behind the person's back.
    void closingAChangedDocumentAsksAboutItInView()
    {
        IDocument *closing = newCanvas();
        addPicture();
        closing->setFilePath(tmp(QStringLiteral("photo.png")));
        closing->setValue(QStringLiteral("docName"), QStringLiteral("holiday"));
        closing->setModified(true);
        IDocument *other = newCanvas();
        QCOMPARE(current(), other);
        const int views = window()->d->m_viewList.size();
        const int index = views - 2;
        QCOMPARE(window()->d->m_viewList.at(index)->getDocument(), closing);
        const QStringList before = productionFiles(QStringLiteral("pvt")) + productionFiles(QStringLiteral("pvd"));

        window()->boxes.clear();
        window()->boxAnswer = CVDMsgBox::ResultCancel;
        QVERIFY(window()->closeDocument(index, false));
        QCOMPARE(window()->boxes.size(), 1);
        QVERIFY2(window()->boxes.first().contains(QLatin1String("holiday")), qPrintable(window()->boxes.first()));
        QCOMPARE(window()->d->m_viewList.size(), views);
        QCOMPARE(window()->getCurrentCanvasView()->getDocument(), closing);
        QVERIFY(closing->isModified());

        window()->boxAnswer = CVDMsgBox::ResultNo;
        QVERIFY(window()->closeDocument(index, false));
        window()->boxAnswer = CVDMsgBox::ResultYes;
        QCOMPARE(window()->boxes.size(), 2);
        QCOMPARE(window()->d->m_viewList.size(), views - 1);
        QCOMPARE(current(), other);
        QCOMPARE(productionFiles(QStringLiteral("pvt")) + productionFiles(QStringLiteral("pvd")), before);
        QVERIFY(!QFileInfo::exists(tmp(QStringLiteral("photo.png"))));
    }

    // ---- AI pictures: results as layers, their save-as, the snapshot and the upload copy ----

    void aiPictureSaveAs_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("written");
        QTest::addColumn<QByteArray>("format");
        QTest::newRow("bare name under BMP") << "art" << "*.bmp" << "art.bmp" << QByteArray("bmp");
        QTest::newRow("jpeg under JPEG stays") << "art.jpeg" << "*.jpg" << "art.jpeg" << QByteArray("jpeg");
        QTest::newRow("tif under PNG") << "art.tif" << "*.png" << "art.png" << QByteArray("png");
        QTest::newRow("upper-case PNG kept") << "art.PNG" << "*.png" << "art.PNG" << QByteArray("png");
        QTest::newRow("dot in the folder") << "v1.2/art" << "*.jpg" << "v1.2/art.jpg" << QByteArray("jpeg");
    }

    void aiPictureSaveAs()
    {
        QFETCH(QString, typed);
        QFETCH(QString, filter);
        QFETCH(QString, written);
        QFETCH(QByteArray, format);
        QDir(m_dir->path()).mkpath(QStringLiteral("v1.2"));
        QImage picture(6, 4, QImage::Format_RGB32);
        picture.fill(Qt::green);
        const QString source = tmp(QStringLiteral("result.png"));
        QVERIFY(picture.save(source));
        window()->setAppSaveDir(m_home.path() + QStringLiteral("/Pictures/x.png"));
        answer(tmp(typed), filter);
        window()->onNotitfySaveContent(source);
        QCOMPARE(m_requests.size(), 1);
        // The remembered folder and the proposed name, joined as a path.
        QCOMPARE(m_requests.first().folder, m_home.path() + QStringLiteral("/Pictures/Aigc"));
        QCOMPARE(m_requests.first().filters, QStringLiteral("PNG File(*.png);;JPEG File(*.jpg *.jpeg);;BMP File(*.bmp)"));
        QImageReader reader(tmp(written));
        QCOMPARE(reader.format(), format);
        QCOMPARE(reader.size(), QSize(6, 4));
        QCOMPARE(window()->getAppSaveDir(), QFileInfo(tmp(written)).absolutePath() + QLatin1Char('/'));

        // A cancelled dialog and an empty source write nothing.
        m_requests.clear();
        window()->onNotitfySaveContent(source);
        window()->onNotitfySaveContent(QString());
        QCOMPARE(m_requests.size(), 1);
    }

    // The result's Save on a full disk: the file that was there stays, nothing is left
    // beside it, and the person is told.
    void aiPictureSaveOnAFullDiskKeepsTheOldFile()
    {
        const QString source = tmp(QStringLiteral("result.png"));
        QVERIFY(TestHelpers::noise(400, 300, QImage::Format_RGB32).save(source));
        const QString target = tmp(QStringLiteral("keep.png"));
        TestHelpers::writeBytes(target, "old bytes");
        answer(target, QStringLiteral("*.png"));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: encoding failed .*keep")));
        {
            const FileSizeLimit full(4096);
            QVERIFY(full.isActive());
            window()->onNotitfySaveContent(source);
        }
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("keep*")}, QDir::Files), QStringList{"keep.png"});
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", target));
    }

    void aiTextSnapshot()
    {
        QCOMPARE(window()->saveFileForAIText(), QString());
        newCanvas(2400, 1200);
        const QString path = window()->saveFileForAIText();
        QVERIFY(path.startsWith(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/")));
        QVERIFY(path.endsWith(QStringLiteral(".jpg")));
        QImageReader reader(path);
        QCOMPARE(reader.format(), QByteArray("jpeg"));
        QCOMPARE(reader.size(), QSize(800, 400));
        QVERIFY(!QApplication::overrideCursor());
    }

    void picToPicUploadCopy_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QSize>("sent");      // empty: the file itself
        QTest::addColumn<QVariant>("width");  // as the request asks for it
        QTest::addColumn<QVariant>("height");
        QTest::newRow("8000 x 2000") << QSize(8000, 2000) << QSize(768, 192) << QVariant(4000) << QVariant(1000);
        QTest::newRow("1000 x 4500") << QSize(1000, 4500) << QSize(170, 768) << QVariant(888) << QVariant(4000);
        QTest::newRow("640 x 480") << QSize(640, 480) << QSize() << QVariant(640.0) << QVariant(480.0);
    }

    void picToPicUploadCopy()
    {
        QFETCH(QSize, size);
        QFETCH(QSize, sent);
        QFETCH(QVariant, width);
        QFETCH(QVariant, height);
        QImage picture(size, QImage::Format_RGB32);
        picture.fill(Qt::darkCyan);
        const QString source = tmp(QStringLiteral("source.png"));
        QVERIFY(picture.save(source));
        const QVariantMap map = window()->imageScalingSave(source);
        QCOMPARE(map.value("width"), width);
        QCOMPARE(map.value("width").userType(), width.userType());
        QCOMPARE(map.value("height"), height);
        const QString image = map.value("image").toString();
        if (sent.isEmpty()) {
            QCOMPARE(image, source);
            return;
        }
        QVERIFY(image.endsWith(QStringLiteral("_o.jpg")));
        QCOMPARE(QImageReader(image).size(), sent);
        // An equal picture reuses its copy.
        QCOMPARE(window()->imageScalingSave(source).value("image").toString(), image);
    }

    void picToPicMissingOrUnwritable()
    {
        QSignalSpy progress(window(), &CVDMainWindow::imageRecChanged);
        BoxCloser closer;
        QCOMPARE(window()->imageScalingSave(tmp(QStringLiteral("gone.png"))), QVariantMap());
        QCOMPARE(closer.shown, 1);
        QCOMPARE(progress.size(), 1);
        QCOMPARE(progress.first().first().toInt(), 100);

        // A reduced copy that cannot be written is not handed on.
        QImage picture(900, 900, QImage::Format_RGB32);
        picture.fill(Qt::darkRed);
        const QString source = tmp(QStringLiteral("big.png"));
        QVERIFY(picture.save(source));
        const QString folder = QDir::cleanPath(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp"));
        QDir(folder).removeRecursively();
        QFile blocker(folder);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(window()->imageScalingSave(source), QVariantMap());
        QFile::remove(folder);
    }

    void aiResultsBecomeLayers()
    {
        newCanvas();
        IVdPage *page = window()->GetCurrentPage();
        const int before = page->getObjects().size();
        window()->onReplyGenerateImg(-1, QJsonObject{{"message", "Network error, please try again!"}});
        QCOMPARE(window()->boxes, QStringList{"Network error, please try again!"});
        QCOMPARE(page->getObjects().size(), before);
        QImage picture(32, 32, QImage::Format_RGB32);
        picture.fill(Qt::magenta);
        const QString result = tmp(QStringLiteral("generated.png"));
        QVERIFY(picture.save(result));
        window()->onReplyGenerateImg(0, QJsonObject{{"message", ""}, {"strResultFile", result}});
        QCOMPARE(page->getObjects().size(), before + 1);
    }

    void snapshotKeepsTheLongerSideWithinTheMaximum_data()
    {
        QTest::addColumn<double>("maximum");
        QTest::addColumn<QSize>("expected");
        QTest::newRow("default") << 1280.0 << QSize(1280, 960);
        QTest::newRow("above") << 5000.0 << QSize(4000, 3000);
        QTest::newRow("none") << -1.0 << QSize(4000, 3000);
    }

    void snapshotKeepsTheLongerSideWithinTheMaximum()
    {
        QFETCH(double, maximum);
        QFETCH(QSize, expected);
        newCanvas(4000, 3000);
        const QString path = pad()->getCuttentCanvasSnapShotPath(false, maximum);
        QVERIFY(!path.isEmpty());
        QCOMPARE(QImageReader(path).size(), expected);
        QFile::remove(path);
    }

    void conversionAndNames()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        const QString source = tmp(QStringLiteral("a.png"));
        QVERIFY(picture.save(source));
        QCOMPARE(pad()->convertToFormat(source, QStringLiteral("png")), source);
        const QString copy = pad()->convertToFormat(source, QStringLiteral("PNG"));
        QVERIFY(copy.startsWith(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("tmp/")));
        QVERIFY(QFileInfo::exists(copy));
        QVERIFY(pad()->convertToFormat(tmp(QStringLiteral("none.png")), QStringLiteral("jpg")).isEmpty());

        QVERIFY(pad()->getCurrentDocumentFileName().isEmpty());
        IDocument *document = newCanvas();
        document->setFilePath(tmp(QStringLiteral("art.v2.pvd")));
        QCOMPARE(pad()->getCurrentDocumentFileName(), QStringLiteral("art"));
    }

    void closeDocumentAsyncAnswersWhenDone()
    {
        QSignalSpy done(pad(), &CPadController::notifyCloseDocumentAsyncComplete);
        pad()->closeDocumentAsync(0, true, true);
        QVERIFY(done.isEmpty());
        QTRY_COMPARE(done.count(), 1);
    }

    // ---- Printing ----------------------------------------------------------------------------

    // Three pages, each covered by a picture of its own colour; the first page current.
    void threeColouredPages()
    {
        newCanvas(600, 400, 72);
        addPicture(QSize(600, 400), pageColour(0));
        for (int i = 1; i < 3; ++i) {
            window()->insertPage(-1);
            window()->gotoPage(i);
            addPicture(QSize(600, 400), pageColour(i));
        }
        window()->gotoPage(0);
        QCOMPARE(current()->getPageCount(), 3);
    }

    QVariantMap pdfJob(const QString &path, const QVariantMap &extra = {}) const
    {
        QVariantMap job{{"printerName", CVDMainWindow::PdfPrinterName}, {"outputPath", path}, {"printDpi", 72}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            job.insert(it.key(), it.value());
        return job;
    }

    void printsIntoAPdfFile_data()
    {
        QTest::addColumn<QVariantMap>("extra");
        QTest::addColumn<QList<int>>("order");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("whole document") << QVariantMap() << QList<int>{0, 1, 2} << false;
        QTest::newRow("range 2-2") << QVariantMap{{"printRange", "range"}, {"fromPage", 2}, {"toPage", 2}}
                                   << QList<int>{1} << false;
        QTest::newRow("range past the end") << QVariantMap{{"printRange", "range"}, {"fromPage", 2}, {"toPage", 9}}
                                            << QList<int>{1, 2} << false;
        QTest::newRow("current page") << QVariantMap{{"printRange", "current"}} << QList<int>{2} << false;
        QTest::newRow("x is landscape") << QVariantMap{{"pageLayout", "x"}} << QList<int>{0, 1, 2} << true;
        QTest::newRow("X is portrait") << QVariantMap{{"pageLayout", "X"}} << QList<int>{0, 1, 2} << false;
        QTest::newRow("custom paper id keeps A4") << QVariantMap{{"sizeId", int(QPageSize::Custom)}}
                                                  << QList<int>{0, 1, 2} << false;
        QTest::newRow("two copies repeat the set")
            << QVariantMap{{"printNumber", 2}, {"positionMode", "fillPage"}} << QList<int>{0, 1, 2, 0, 1, 2} << false;
    }

    void printsIntoAPdfFile()
    {
        QFETCH(QVariantMap, extra);
        QFETCH(QList<int>, order);
        QFETCH(bool, landscape);
        threeColouredPages();
        window()->gotoPage(2);
        const QString pdf = tmp(QStringLiteral("pages.pdf"));
        QVERIFY(window()->doPrint(pdfJob(pdf, extra), false));
        const PdfFacts facts = pdfFacts(pdf);
        QCOMPARE(facts.pages, order.size());
        QCOMPARE(facts.pageSize.width() > facts.pageSize.height(), landscape);
        const QSizeF a4 = QPageSize(QPageSize::A4).size(QPageSize::Point);
        QCOMPARE(qRound(qMax(facts.pageSize.width(), facts.pageSize.height())), qRound(a4.height()));
        for (int k = 0; k < order.size(); ++k) {
            const QImage printed = pdfPage(pdf, k + 1);
            QVERIFY(!printed.isNull());
            const QImage rendered = current()->getPage(order.at(k))->renderPageImage(true, true);
            const QRgb expected = rendered.pixel(rendered.width() / 2, rendered.height() / 2);
            const QRgb actual = printed.pixel(printed.width() / 2, printed.height() / 2);
            QVERIFY2(closeColours(actual, expected, PrintedColourTolerance), qPrintable(QStringLiteral("sheet %1: %2 against %3")
                                                                    .arg(k + 1)
                                                                    .arg(QColor(actual).name(), QColor(expected).name())));
        }
    }

    void printingThatPrintsNothing()
    {
        const QString pdf = tmp(QStringLiteral("none.pdf"));
        // No document: nothing to print, as asked.
        QVERIFY(window()->doPrint(pdfJob(pdf), false));
        threeColouredPages();
        QVERIFY(!window()->doPrint(pdfJob(pdf, {{"printNumber", 0}}), false));
        QVERIFY(!window()->doPrint(pdfJob(pdf), true));
        QCOMPARE(window()->printDialogs, 1);
        // An unknown kind prints nothing and says so the way the print dialog expects.
        QVERIFY(window()->doPrint(pdfJob(pdf, {{"docType", "poster"}}), false));
        // A puzzle picture that does not load, and a PDF that cannot be written.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused")));
        QVERIFY(!window()->doPrint(pdfJob(pdf, {{"docType", "puzzleImg"}, {"filePath", tmp("missing.png")}}), false));
        QVERIFY(!window()->doPrint(pdfJob(tmp(QStringLiteral("missing/x.pdf"))), false));
        QVERIFY(!window()->doPrint(pdfJob(QString()), false));
        QVERIFY(!QFileInfo::exists(pdf));
    }

    void aPuzzlePicturePrintsOneSheetPerCopy()
    {
        QImage picture(400, 300, QImage::Format_RGB32);
        picture.fill(Qt::darkMagenta);
        QVERIFY(picture.save(tmp(QStringLiteral("puzzle.png"))));
        const QString pdf = tmp(QStringLiteral("puzzle.pdf"));
        window()->printAnswer = QDialog::Accepted;
        QVERIFY(window()->doPrint(
            pdfJob(pdf, {{"docType", "puzzleImg"}, {"filePath", tmp("puzzle.png")}, {"printNumber", 2}}), true));
        QCOMPARE(pdfFacts(pdf).pages, 2);
        const QImage sheet = pdfPage(pdf, 2);
        QVERIFY(closeColours(sheet.pixel(sheet.width() / 2, sheet.height() / 2), QColor(Qt::darkMagenta).rgb()));
    }

    void placementOnThePaper_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("picture");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("alignment");
        QTest::addColumn<QRectF>("target");
        QTest::addColumn<QRectF>("source");
        QTest::newRow("autoFit, top right") << QSize(3000, 2000) << QSize(600, 900) << "autoFit" << 2
                                            << QRectF(1667, 0, 1333, 2000) << QRectF(0, 0, 600, 900);
        QTest::newRow("autoFit of a wide picture fits the width")
            << QSize(1000, 2000) << QSize(3000, 1000) << "autoFit" << 4 << QRectF(0, 833, 1000, 333)
            << QRectF(0, 0, 3000, 1000);
        QTest::newRow("widthFit, centred") << QSize(2480, 3508) << QSize(4000, 2000) << "widthFit" << 4
                                           << QRectF(0, 1134, 2480, 1240) << QRectF(0, 0, 4000, 2000);
        QTest::newRow("widthFit cuts the source") << QSize(2480, 3508) << QSize(1000, 2000) << "widthFit" << 4
                                                  << QRectF(0, 0, 2480, 3508) << QRectF(0, 293, 1000, 1414);
        QTest::newRow("heightFit cuts the source") << QSize(1000, 800) << QSize(3000, 1000) << "heightFit" << 4
                                                   << QRectF(0, 0, 1000, 800) << QRectF(875, 0, 1250, 1000);
        QTest::newRow("trueSize, bottom right") << QSize(2480, 3508) << QSize(1000, 800) << "trueSize" << 8
                                                << QRectF(1480, 2708, 1000, 800) << QRectF(0, 0, 1000, 800);
        QTest::newRow("trueSize larger than the page") << QSize(1000, 800) << QSize(1200, 1000) << "freeScale" << 4
                                                       << QRectF(0, 0, 1000, 800) << QRectF(100, 100, 1000, 800);
        QTest::newRow("alignment 9 places like 0") << QSize(2480, 3508) << QSize(1000, 800) << "trueSize" << 9
                                                   << QRectF(0, 0, 1000, 800) << QRectF(0, 0, 1000, 800);
        QTest::newRow("fillPage") << QSize(1000, 800) << QSize(300, 200) << "fillPage" << 4 << QRectF(0, 0, 1000, 800)
                                  << QRectF(0, 0, 300, 200);
        QTest::newRow("no page") << QSize() << QSize(300, 200) << "autoFit" << 4 << QRectF() << QRectF();
        QTest::newRow("no picture width") << QSize(1000, 800) << QSize(0, 200) << "autoFit" << 4 << QRectF() << QRectF();
        QTest::newRow("no picture height") << QSize(1000, 800) << QSize(300, 0) << "widthFit" << 4 << QRectF()
                                           << QRectF();
    }

    void placementOnThePaper()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, picture);
        QFETCH(QString, mode);
        QFETCH(int, alignment);
        QFETCH(QRectF, target);
        QFETCH(QRectF, source);
        const QImage paper = page.isEmpty() ? QImage() : QImage(page, QImage::Format_Mono);
        QSize part = picture;
        QRectF placed(1, 1, 1, 1);
        QRectF taken(1, 1, 1, 1);
        CVDMainWindow::getPrintRect(placed, taken, &paper, part, picture, mode, alignment);
        QCOMPARE(placed, target);
        QCOMPARE(taken, source);
    }

    void thePrinterListEndsWithThePdfPrinter()
    {
        const QVariantList printers = window()->getPrinterList(300);
        QVERIFY(!printers.isEmpty());
        const QVariantMap pdf = printers.last().toMap();
        QCOMPARE(pdf.value("printerName").toString(), CVDMainWindow::PdfPrinterName);
        const QVariantMap a4 = pdf.value("supportedPageSizes").toList().first().toMap();
        QCOMPARE(a4.value("id").toInt(), 0);
        QCOMPARE(a4.value("key").toString(), QStringLiteral("A4"));
        QCOMPARE(a4.value("size").toSize(), QPageSize(QPageSize::A4).sizePixels(300));
    }

    // ---- Print, share and cloud-print files ----------------------------------------------------

    QString dataPath() const { return CVDAppSetting::GetInstance()->getAppDataPath(false); }

    void thePrintFileFitsThePreview()
    {
        newCanvas(3200, 1200, 72);
        QSignalSpy saved(window(), &CVDMainWindow::notifyPrintImgSaved);
        const QString path = window()->saveFileForPrint(800, 600);
        QVERIFY(path.startsWith(dataPath() + QStringLiteral("tmp/print/")));
        QCOMPARE(QImage(path).size(), QSize(800, 300));
        QCOMPARE(saved.size(), 1);
        QCOMPARE(saved.first(), (QVariantList{path, 0.25}));
    }

    void theShareFileKeepsWithinItsPixels_data()
    {
        QTest::addColumn<QSize>("page");
        QTest::addColumn<QSize>("written");
        QTest::newRow("at the limit") << QSize(2000, 2000) << QSize(2000, 2000);
        QTest::newRow("above it") << QSize(2001, 2000) << QSize(2000, 1999);
    }

    void theShareFileKeepsWithinItsPixels()
    {
        QFETCH(QSize, page);
        QFETCH(QSize, written);
        newCanvas(page.width(), page.height(), 72);
        QSignalSpy saved(window(), &CVDMainWindow::notifyShareImgSaved);
        const QString path = window()->saveFileForShare();
        QVERIFY(path.startsWith(dataPath() + QStringLiteral("tmp/share/")));
        QCOMPARE(QImageReader(path).size(), written);
        QCOMPARE(saved.size(), 1);
    }

    void withoutAPageNothingIsWritten()
    {
        QSignalSpy printed(window(), &CVDMainWindow::notifyPrintImgSaved);
        QSignalSpy shared(window(), &CVDMainWindow::notifyShareImgSaved);
        QCOMPARE(window()->saveFileForPrint(800, 600), QString());
        QCOMPARE(window()->saveFileForShare(), QString());
        QCOMPARE(window()->createCloudPrintFile(), QString());
        QCOMPARE(window()->createPngFile(QStringLiteral("x")), QString());
        QCOMPARE(printed.size() + shared.size(), 0);
    }

    void shareOpensTheSkinsPage_data()
    {
        QTest::addColumn<bool>("cute");
        QTest::addColumn<QString>("pageName");
        QTest::newRow("normal") << false << "VdShareImage.qml";
        QTest::newRow("cute") << true << "./pad/VdShareImageForCuteTheme.qml";
    }

    void shareOpensTheSkinsPage()
    {
        QFETCH(bool, cute);
        QFETCH(QString, pageName);
        newCanvas(300, 200, 72);
        pad()->setCuteTheme(cute);
        QSignalSpy shared(window(), &CVDMainWindow::notifyShareImgSaved);
        window()->share();
        QVERIFY(window()->d->m_dialogMap.contains(pageName));
        // Rendered once: by the cute page's opener, or by the normal page itself.
        QCOMPARE(shared.size(), 1);
        QQuickWidget *view = window()->getQuickDialogMap().value(pageName);
        QTRY_COMPARE(view->rootObject()->findChild<QQuickItem *>("sharePicture")->property("status").toInt(), 1);
        // A reply that is not the service's JSON shows the failure, not a link.
        QQuickItem *root = view->rootObject();
        root->setProperty("waiting", true);
        emit window()->httpPostEnd(QStringLiteral("createShareLink"), QStringLiteral("<html>502</html>"));
        QCOMPARE(root->property("waiting").toBool(), false);
        QCOMPARE(root->property("shareLink").toString(), QString());
        QVERIFY(!root->findChild<QQuickItem *>("shareMessage")->property("text").toString().isEmpty());
        pad()->setCuteTheme(false);
    }

    void pngFilesOfTheCurrentPage()
    {
        newCanvas(2000, 4000, 72);
        const QString path = window()->createPngFile(QStringLiteral("x"));
        QVERIFY(path.startsWith(dataPath() + QStringLiteral("tmp/x/")));
        QCOMPARE(QImageReader(path).size(), QSize(512, 1024));
        // One folder level is made, no more.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: cannot write")));
        QCOMPARE(window()->createPngFile(QStringLiteral("a/b")), QString());
        const QString cloud = window()->createCloudPrintFile();
        QVERIFY(cloud.startsWith(dataPath() + QStringLiteral("tmp/cloudPrint/")));
        QCOMPARE(QImageReader(cloud).size(), QSize(2000, 4000));
    }

    void albumUploadRelaysTheReply()
    {
        FakeCloudService fake;
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("album-token"));
        auto signOut = qScopeGuard([setting] {
            setting->setUserToken(QString());
            setting->setUserLogon(false);
        });
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);
        QImage picture(32, 24, QImage::Format_RGB32);
        picture.fill(Qt::blue);
        QVERIFY(picture.save(tmp(QStringLiteral("page.png")), "PNG"));

        window()->uploadToAlbum(tmp(QStringLiteral("page.png")), QStringLiteral("Sea view"), 42);
        QTRY_COMPARE(ended.size(), 1);
        QCOMPARE(ended.first().first().toString(), QStringLiteral("uploadToAlbum"));
        const QList<FakePart> parts =
            FakeCloudService::splitMultipart(fake.requestsTo(QStringLiteral("/api/v1/album/uploadImage")).first());
        QCOMPARE(parts.size(), 3);
        QCOMPARE(parts.at(0).body, readAll(tmp(QStringLiteral("page.png"))));
        QCOMPARE(parts.at(1).body, QByteArray("42"));
        QCOMPARE(parts.at(2).body, QByteArray("Sea view"));

        // A reply that is no JSON reaches the page as it came.
        fake.setReply(QStringLiteral("/api/v1/album/uploadImage"), FakeReply::bytes("<html>busy</html>", "text/html"));
        window()->uploadToAlbum(tmp(QStringLiteral("page.png")), QStringLiteral("again"), 42);
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(ended.last(), (QVariantList{QStringLiteral("uploadToAlbum"), QStringLiteral("<html>busy</html>")}));
    }

    void shareLinksSendThePictureOrNothing()
    {
        FakeCloudService fake;
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("share-token"));
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);

        QImage picture(64, 48, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(tmp(QStringLiteral("B.TIF")), "TIFF"));
        QVERIFY(picture.save(tmp(QStringLiteral("c.jpg")), "JPEG"));
        QVERIFY(window()->createShareLink(tmp(QStringLiteral("B.TIF")), 7));
        QVERIFY(window()->createShareLink(tmp(QStringLiteral("c.jpg")), 30));
        QTRY_COMPARE(ended.size(), 2);
        const QList<FakeRequest> sent = fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink"));
        QCOMPARE(sent.size(), 2);
        QList<QByteArray> periods;
        QList<QByteArray> bodies;
        for (const FakeRequest &request : sent) {
            const QList<FakePart> parts = FakeCloudService::splitMultipart(request);
            bodies << parts.value(0).body;
            periods << parts.value(1).body;
        }
        QVERIFY(periods.contains("7") && periods.contains("30"));
        QVERIFY(bodies.contains(readAll(tmp(QStringLiteral("c.jpg")))));
        const QByteArray converted = bodies.at(periods.indexOf("7"));
        QVERIFY(converted.startsWith("\x89PNG"));
        QCOMPARE(QImage::fromData(converted).size(), QSize(64, 48));
        QCOMPARE(ended.first().first().toString(), QStringLiteral("createShareLink"));

        // Nothing that cannot be sent is waited for.
        QFile broken(tmp(QStringLiteral("broken.tif")));
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("not a picture");
        broken.close();
        QVERIFY(QFile::copy(tmp(QStringLiteral("broken.tif")), tmp(QStringLiteral("broken.psd"))));
        QVERIFY(QFile::copy(tmp(QStringLiteral("broken.tif")), tmp(QStringLiteral("page.eps"))));
        QVERIFY(QFile::copy(tmp(QStringLiteral("c.jpg")), tmp(QStringLiteral("shot.NEF"))));
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: ")));
        for (const char *name : {"missing.png", "broken.tif", "broken.psd", "page.eps", "shot.NEF"})
            QVERIFY2(!window()->createShareLink(tmp(QLatin1String(name)), 1), name);
        setting->setUserToken(QString());
        setting->setUserLogon(false);
        QVERIFY(!window()->createShareLink(tmp(QStringLiteral("c.jpg")), 1));
        QTest::qWait(100);
        QCOMPARE(fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink")).size(), 2);
        QCOMPARE(ended.size(), 2);
    }

    // Kinds the share service cannot show go as their PNG rendering.
    void shareLinksSendEpsAndRawAsPng_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::newRow("eps") << QStringLiteral("drawing.eps") << QSize(40, 30);
        QTest::newRow("dng") << QStringLiteral("shot.DNG") << QSize(DngFixture::Width, DngFixture::Height);
    }
    void shareLinksSendEpsAndRawAsPng()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        const QString path = tmp(name);
        if (name.endsWith(QLatin1String(".eps"))) {
            // A red left half and a blue right half, written as EPS by Ghostscript itself.
            const QString program = tmp(QStringLiteral("halves.ps"));
            QFile ps(program);
            QVERIFY(ps.open(QIODevice::WriteOnly));
            ps.write("<< /PageSize [40 30] >> setpagedevice\n"
                     "1 0 0 setrgbcolor 0 0 20 30 rectfill 0 0 1 setrgbcolor 20 0 20 30 rectfill showpage\n");
            ps.close();
            QProcess gs;
            gs.start(QStringLiteral("gs"), {QStringLiteral("-q"), QStringLiteral("-dBATCH"), QStringLiteral("-dNOPAUSE"),
                                            QStringLiteral("-dSAFER"), QStringLiteral("-sDEVICE=eps2write"),
                                            QStringLiteral("-sOutputFile=") + path, program});
            QVERIFY(gs.waitForFinished(30000));
            QCOMPARE(gs.exitCode(), 0);
        } else {
            QVERIFY(DngFixture::write(path));
        }
        FakeCloudService fake;
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        setting->setUserLogon(true);
        setting->setUserToken(QStringLiteral("share-token"));
        QSignalSpy ended(window(), &CVDMainWindow::httpPostEnd);
        const bool started = window()->createShareLink(path, 3);
        setting->setUserToken(QString());
        setting->setUserLogon(false);
        QVERIFY(started);
        QTRY_COMPARE(ended.size(), 1);
        const QList<FakeRequest> sent = fake.requestsTo(QStringLiteral("/api/v1/photo/shareLink"));
        QCOMPARE(sent.size(), 1);
        const QList<FakePart> parts = FakeCloudService::splitMultipart(sent.first());
        QCOMPARE(parts.value(1).body, QByteArray("3"));
        QVERIFY(parts.value(0).body.startsWith("\x89PNG"));
        const QImage shared = QImage::fromData(parts.value(0).body);
        QVERIFY(qAbs(shared.width() - size.width()) <= 2 && qAbs(shared.height() - size.height()) <= 2);
        const QRgb left = shared.pixel(shared.width() / 4, shared.height() / 2);
        const QRgb right = shared.pixel(shared.width() * 3 / 4, shared.height() / 2);
        QVERIFY2(qRed(left) > qBlue(left) && qBlue(right) > qRed(right),
                 qPrintable(QStringLiteral("%1 %2").arg(left, 0, 16).arg(right, 0, 16)));
    }

    void transfersAreFiledOnceAndListedEachTime()
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        const QString source = tmp(QStringLiteral("sent.png"));
        QVERIFY(picture.save(source));
        const QString name = QStringLiteral("kid/../1");
        const QVariantMap map{{"user_name", "--"}, {"user_pic", "p.png"}, {"pic_path", source}, {"transfer_state", 0}};
        window()->addFileTransfer(name, map);
        const QString target = dataPath() + QStringLiteral("transfer_files/") + safeIdName(name) + QStringLiteral("/sent.png");
        QCOMPARE(readAll(target), readAll(source));
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup
            | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther | QFileDevice::ExeOwner;
        QCOMPARE(QFile::permissions(target) & others, QFileDevice::Permissions());
        QVERIFY(QFile::permissions(target).testFlag(QFileDevice::WriteOwner));
        picture.fill(Qt::blue);
        QVERIFY(picture.save(source));
        QVariantMap other = map;
        other.insert(QStringLiteral("user_name"), QStringLiteral("someone"));
        window()->addFileTransfer(name, other);
        window()->addFileTransfer(name, QVariantMap{{"user_name", "someone"}, {"pic_path", source}});
        QVERIFY(readAll(target) != readAll(source));

        QQmlContext *context = window()->quickWidget()->rootContext();
        auto *lists = qobject_cast<CObjectListModel *>(context->contextProperty("transferFileListModel").value<QObject *>());
        auto *items = qobject_cast<CObjectListModel *>(context->contextProperty("transferFileItemModel").value<QObject *>());
        QCOMPARE(lists->length(), 3);
        QCOMPARE(lists->get(0, QStringLiteral("list_name")).toString(), name);
        QVERIFY(!lists->get(1).contains(QStringLiteral("list_name")));
        const QVariantMap listed = lists->get(0, QStringLiteral("list")).toList().value(0).toMap();
        QCOMPARE(listed.value("pic_path").toString(), target);
        QCOMPARE(listed.value("transfer_state").toString(), QStringLiteral("0"));
        QCOMPARE(items->length(), 1);
        QCOMPARE(items->get(0, QStringLiteral("pic_path")).toString(), target);
    }

    // ---- Layered PSD files ---------------------------------------------------------------------

    void psdBlendTables_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("layerKey");
        QTest::addColumn<QString>("effectValue");
        const char *rows[][3] = {
            {"PassThrough", "pass", "Nrml"}, {"SourceOver", "norm", "Nrml"}, {"Dissolve", "diss", "Dslv"},
            {"Darken", "dark", "Drkn"}, {"Multiply", "mul ", "Mltp"}, {"ColorBurn", "idiv", "CBrn"},
            {"LinerBurn", "lbrn", "linearBurn"}, {"DarkenColor", "dkCl", "darkerColor"}, {"Lighten", "lite", "Lghn"},
            {"Screen", "scrn", "Scrn"}, {"ColorDodge", "div ", "CDdg"}, {"LinearDodge", "lddg", "linearDodge"},
            {"LighterColor", "lgCl", "lighterColor"}, {"Overlay", "over", "Ovrl"}, {"SoftLight", "sLit", "SftL"},
            {"HardLight", "hLit", "HrdL"}, {"VividLight", "vLit", "vividLight"}, {"LinearLight", "lLit", "linearLight"},
            {"PinLight", "pLit", "pinLight"}, {"HardMix", "hMix", "hardMix"}, {"Difference", "diff", "Dfrn"},
            {"Exclusion", "smud", "Xclu"}, {"Substraction", "fsub", "blendSubtraction"},
            {"Divide", "fdiv", "blendDivide"}, {"Hue", "hue ", "H   "}, {"Saturation", "sat ", "Strt"},
            {"Color", "colr", "Clr "}, {"Luminosity", "lum ", "Lmns"},
            // Unknown, and known in another letter case.
            {"Glow", "norm", "Nrml"}, {"multiply", "norm", "Nrml"}};
        for (const auto &row : rows)
            QTest::newRow(row[0]) << QString::fromLatin1(row[0]) << QString::fromLatin1(row[1])
                                  << QString::fromLatin1(row[2]);
    }

    void psdBlendTables()
    {
        QFETCH(QString, name);
        QFETCH(QString, layerKey);
        QFETCH(QString, effectValue);
        QCOMPARE(CPsdSaveHelper::psdBlendKey(name), layerKey);
        QCOMPARE(CPsdSaveHelper::effectBlendMode(name), effectValue);
    }

    void psdOpacityAndTurns()
    {
        const QList<QPair<int, int>> opacities{{0, 0}, {50, 127}, {80, 204}, {100, 255}, {130, 255}};
        for (const auto &pair : opacities)
            QCOMPARE(int(CPsdSaveHelper::opacityByte(pair.first)), pair.second);
        // Truncated as the canvas does: whole negative turns count as turned.
        const QList<QPair<double, bool>> turns{{2.5, true},    {0.5, false},  {-0.5, false}, {-1.2, true},
                                               {720, false},   {360.3, false}, {0.995, true}, {-0.999, false},
                                               {359.995, false}, {-360, true}};
        for (const auto &pair : turns)
            QVERIFY2(CPsdSaveHelper::isRotated(pair.first) == pair.second, qPrintable(QString::number(pair.first)));
    }

    void psdGradientGeometry_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("angle");
        QTest::addColumn<int>("scale");
        QTest::addColumn<QPoint>("offset");
        QTest::newRow("linear across") << 0 << "0,0.5" << "1,0.5" << 0 << 70 << QPoint();
        QTest::newRow("linear bottom to top") << 0 << "0.5,1" << "0.5,0" << 90 << 70 << QPoint();
        QTest::newRow("linear diagonal") << 0 << "0,0" << "1,1" << -45 << 100 << QPoint();
        QTest::newRow("radial from the centre") << 1 << "0.5,0.5" << "1,0.5" << 0 << 100 << QPoint();
        QTest::newRow("radial clamped") << 1 << "0,0" << "1,1" << -45 << 150 << QPoint(-50, -50);
        QTest::newRow("coincident points") << 0 << "0.3,0.3" << "0.3,0.3" << 0 << 10 << QPoint(-20, -20);
        QTest::newRow("diamond off centre") << 4 << "0.1,0.15" << "0.4,0.35" << -33 << 25 << QPoint(-25, -25);
        QTest::newRow("angle") << 2 << "0.5,0.5" << "1,0.5" << 0 << 100 << QPoint();
        QTest::newRow("other type") << 7 << "0,0" << "1,1" << 0 << 10 << QPoint();
    }

    void psdGradientGeometry()
    {
        QFETCH(int, type);
        QFETCH(QString, begin);
        QFETCH(QString, end);
        int angle = 0;
        int scale = 0;
        QPoint offset;
        CPsdSaveHelper::gradientGeometry(type, begin, end, angle, scale, offset);
        QTEST(angle, "angle");
        QTEST(scale, "scale");
        QTEST(offset, "offset");
    }

    void psdGradientStopsAndAngles()
    {
        PSDGradient gradient;
        QVERIFY(CPsdSaveHelper::parseGradientStops(
            gradient, QStringLiteral("[{\"position\": 0.2, \"color\": \"#c000ff00\"}, {\"position\": 0.8, \"color\": \"#0000ff\"}]")));
        QCOMPARE(gradient.colorStops.size(), 2);
        QCOMPARE(gradient.transparencyStops[0].opacity, 75.0);
        QCOMPARE(gradient.colorStops[0].color, QColor(0, 255, 0));
        QCOMPARE(gradient.colorStops[0].location, 0.2);
        QCOMPARE(gradient.transparencyStops[1].opacity, 100.0);
        QCOMPARE(gradient.colorStops[1].color, QColor(0, 0, 255));
        QVERIFY(!CPsdSaveHelper::parseGradientStops(gradient, QStringLiteral("none")));
        QCOMPARE(gradient.colorStops.size(), 2);
        QCOMPARE(CPsdSaveHelper::foldedAngle(200), -160);
        QCOMPARE(CPsdSaveHelper::foldedAngle(270), -90);
        QCOMPARE(CPsdSaveHelper::foldedAngle(180), 180);
        QCOMPARE(CPsdSaveHelper::foldedAngle(-30), -30);
    }

    void psdEffectLayerKinds()
    {
        const QList<int> kinds{5, 4, 11, 6, 1, 2, 10, 16, 3, -1, 17, 18, 8, 7, 20, -1, 12};
        for (int type = 1000; type <= 1016; ++type)
            QCOMPARE(CPsdSaveHelper::effectLayerKind(type), kinds.at(type - 1000));
        QCOMPARE(CPsdSaveHelper::effectLayerKind(0), -1);
    }

    // Groups nested two deep with the page's last object inside both, the flags, blends,
    // turns and masks each once: the file holds them in the walk's order.
    void psdLayerWalk()
    {
        window()->setDocInfo({{"docWidth", 500}, {"docHeight", 400}, {"docRatio", 150}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
        // The new document announces the engine's own resolution.
        window()->setDocInfo({{"docRatio", 150}});
        IVdPage *page = window()->GetCurrentPage();
        QVERIFY(page);
        CVDRootObject *hidden = psdPicture("hidden", QRect(10, 10, 40, 30), Qt::red);
        hidden->setShowContent(false, false, false, false);
        psdPicture("locked", QRect(60, 10, 40, 30), Qt::green)->setLocked(true, false, false);
        psdPicture("base", QRect(110, 10, 60, 60), Qt::blue);
        CVDRootObject *clipped = psdPicture("clipped", QRect(130, 30, 60, 60), Qt::yellow);
        page->setClipMask(clipped, false);
        CVDRootObject *fade = psdPicture("fade", QRect(200, 10, 50, 50), Qt::magenta);
        fade->setOpacity(80);
        fade->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Hue"));
        psdPicture("screen", QRect(260, 10, 50, 50), Qt::cyan)
            ->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("screen"));
        CVDRootObject *turned = psdPicture("turned", QRect(20, 120, 80, 40), Qt::darkRed);
        turned->rotateObj(2.5, false);
        CVDRootObject *tilted = psdPicture("tilted", QRect(120, 120, 80, 40), Qt::darkGreen);
        tilted->rotateObj(0.5, false);
        QImage grey(30, 20, QImage::Format_Grayscale8);
        grey.fill(200);
        CVDRootObject *inverted = psdPicture("inverted", QRect(220, 120, 30, 20), Qt::darkBlue);
        QVERIFY(inverted->addMaskImage(grey, true, true, QRectF(220, 120, 30, 20), 0, false, false));
        inverted->setMaskParameters(CMaskItem::packParameters(CMaskItem::kHasDensity | CMaskItem::kHasFeather, 128), 3);
        CVDRootObject *off = psdPicture("off", QRect(260, 120, 30, 20), Qt::darkYellow);
        QVERIFY(off->addMaskImage(grey, false, false, QRectF(260, 120, 30, 20), 0, false, false));
        CVDRootObject *outer = page->createGroup(nullptr, nullptr, QStringLiteral("outer"));
        psdPicture("a", QRect(20, 200, 40, 40), Qt::gray, outer);
        CVDRootObject *inner = page->createGroup(outer, nullptr, QStringLiteral("inner"));
        inner->setOtherParams(QStringLiteral("obj_expand"), false);
        psdPicture("deep", QRect(80, 200, 40, 40), Qt::black, inner);
        QCOMPARE(page->getAllObjects().last(), outer);
        current()->getGuideManager()->addGuide({{"direction", 1}, {"position", 250}}, false);

        const QString path = tmp(QStringLiteral("walk.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));

        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QCOMPARE(parser.getResolution().x(), 150.0);
        QCOMPARE(parser.getGuideLineInfo().size(), 1);
        QCOMPARE(parser.getGuideLineInfo().first().direction, 0);
        QCOMPARE(parser.getGuideLineInfo().first().position, 250.0);
        QHash<QString, PSDLayerRecord *> byName;
        QStringList walk;
        const QVector<PSDLayerRecord *> layers = parser.getLayerInfo()->layers;
        for (auto it = layers.crbegin(); it != layers.crend(); ++it) {
            walk << (*it)->name;
            byName.insert((*it)->name, *it);
        }
        const QString end = QStringLiteral("</Layer group>");
        QCOMPARE(walk, QStringList({"outer", "inner", "deep", end, "a", end, "off", "inverted", "tilted", "turned",
                                    "screen", "fade", "clipped", "base", "locked", "hidden", "BackGround"}));
        QCOMPARE(byName["outer"]->sectionKind, int(psd_section_open));
        QCOMPARE(byName["inner"]->sectionKind, int(psd_section_closed));
        QCOMPARE(int(byName["fade"]->opacity), 204);
        QCOMPARE(byName["fade"]->blendKey, QStringLiteral("hue "));
        QCOMPARE(byName["screen"]->blendKey, QStringLiteral("norm"));
        QCOMPARE(int(byName["clipped"]->clipping), 1);
        QCOMPARE(int(byName["base"]->clipping), 0);
        QVERIFY(!byName["hidden"]->visible);
        QVERIFY(byName["locked"]->locked);
        QCOMPARE(byName["turned"]->bounds(), turned->getRotateObjPos().toRect());
        QVERIFY(byName["turned"]->bounds().width() > 80);
        QCOMPARE(byName["tilted"]->bounds(), QRect(120, 120, 80, 40));

        PSDLayerRecord *maskInverted = byName["inverted"];
        QCOMPARE(int(maskInverted->maskDefaultColor), 255);
        QVERIFY(!maskInverted->maskDisabled);
        QRect rect;
        quint8 flags = 0;
        double parameter = 0;
        const QImageEx *written = parser.getLayerMaskImage(maskInverted->layerId, rect, flags, parameter);
        QVERIFY(written && !written->isNull());
        QCOMPARE(rect, QRect(220, 120, 30, 20));
        QCOMPARE(qGray(written->pixel(5, 5)), 55);
        // Density and feather go back as the mask's parameters.
        QVERIFY(maskInverted->maskHasParameters);
        QCOMPARE(int(maskInverted->maskParameterFlags), 0x03);
        QCOMPARE(qRound(maskInverted->maskDensity * 255), 128);
        QCOMPARE(maskInverted->maskFeather, 3.0);
        QVERIFY(byName["off"]->maskDisabled);
        QVERIFY(!byName["off"]->maskHasParameters);
        QCOMPARE(int(byName["off"]->maskDefaultColor), 0);

        PSDLayerRecord *background = byName["BackGround"];
        QVERIFY(background->locked);
        QCOMPARE(background->bounds(), QRect(0, 0, 500, 400));
        const QImage render = page->renderAreaToImage(QRectF(0, 0, 500, 400), Qt::transparent)
                                  .convertToFormat(QImage::Format_ARGB32);
        // The flattened picture is a read of its own.
        CPePsdParser flat;
        QVERIFY(flat.openPsd(path) && flat.startReadData(false) && flat.waitForRead());
        QVERIFY(flat.mergedImage());
        const QImage composite = flat.mergedImage()->convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(composite.size(), render.size());
        QVERIFY(psdWithin(composite, render, 1));

        // Another program reads the same flattened picture and every layer by its name.
        if (QStandardPaths::findExecutable(QStringLiteral("convert")).isEmpty())
            QSKIP("ImageMagick is not installed");
        const QString flattened = tmp(QStringLiteral("walk-composite.png"));
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), {path + QStringLiteral("[0]"), flattened}), 0);
        QVERIFY(psdWithin(QImage(flattened).convertToFormat(QImage::Format_ARGB32), render, 1));
        QProcess identify;
        identify.start(QStringLiteral("identify"), {QStringLiteral("-format"), QStringLiteral("%[label]\n"), path});
        QVERIFY(identify.waitForFinished(60000));
        const QStringList labels = QString::fromUtf8(identify.readAllStandardOutput()).split(QLatin1Char('\n'));
        for (const char *name : {"deep", "a", "off", "inverted", "tilted", "turned", "fade", "base", "BackGround"})
            QVERIFY2(labels.contains(QLatin1String(name)), qPrintable(labels.join(QLatin1Char('|'))));
    }

    // The transparent page of an opened PSD gets no background layer of its own.
    void psdTransparentPageHasNoBackgroundLayer()
    {
        newCanvas(64, 48);
        IVdPage *page = window()->GetCurrentPage();
        CPageBgProp none(page);
        none.setFillEnable(false);
        page->setBackground(&none, false);
        QVERIFY(page->getBackgroundImage().isNull());
        psdPicture("only", QRect(4, 4, 10, 10), Qt::red);
        const QString path = tmp(QStringLiteral("clear.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QCOMPARE(parser.getLayerInfo()->layers.size(), 1);
        QCOMPARE(parser.getLayerInfo()->layers.first()->name, QStringLiteral("only"));
    }

    void psdCmykDocumentIsWrittenInCmyk()
    {
        newCanvas(64, 48);
        current()->setColorSpace(1);
        psdPicture("ink", QRect(4, 4, 20, 20), Qt::cyan);
        const QString path = tmp(QStringLiteral("cmyk.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path));
        QCOMPARE(parser.getPsdHeader()->channels, 5);
        QCOMPARE(int(parser.getPsdHeader()->colorMode), int(psd_color_mode_cmyk));
    }

    void psdSaveAsBelowAFileFailsAndSaysSo()
    {
        newCanvas(64, 48);
        QFile plain(tmp(QStringLiteral("plain")));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        const QString target = tmp(QStringLiteral("plain/art.psd"));
        answer(target, QStringLiteral("*.psd"));
        current()->setModified(true);
        QVERIFY(!window()->doSaveAsDocument());
        QVERIFY(!QFileInfo::exists(target));
        QCOMPARE(lastWarning(), folderWarning(target));
        QVERIFY(current()->isModified());
    }

    // A write that fails part way (the file size limit stops it, as a full disk does) keeps
    // the old file whole, leaves no piece beside it and names the file in its warning.
    void failedWriteKeepsTheOldFile_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("filter");
        // What the writer logs of its failure.
        QTest::addColumn<QStringList>("warnings");
        QTest::addColumn<bool>("cmyk");
        const QString encoding = QStringLiteral("^image: encoding failed .*keep");
        QTest::newRow("native") << "keep.pvd" << "*.pvd" << QStringList{"^native: could not write .*keep.pvd"} << false;
        QTest::newRow("psd") << "keep.psd" << "*.psd" << QStringList{} << false;
        QTest::newRow("png") << "keep.png" << "*.png" << QStringList{encoding} << false;
        QTest::newRow("bmp") << "keep.bmp" << "*.bmp" << QStringList{encoding} << false;
        QTest::newRow("webp") << "keep.webp" << "*.webp" << QStringList{encoding} << false;
        QTest::newRow("tiff") << "keep.tif" << "*.tif *.tiff" << QStringList{} << false;
        // A CMYK document goes through the engine's own CMYK writer.
        QTest::newRow("tiff, CMYK") << "keep.tiff" << "*.tif *.tiff" << QStringList{encoding} << true;
    }

    void failedWriteKeepsTheOldFile()
    {
        QFETCH(QString, name);
        QFETCH(QString, filter);
        QFETCH(QStringList, warnings);
        QFETCH(bool, cmyk);
        constexpr qint64 RoomLeft = 4096;
        newCanvas(640, 480);
        placePicture(window()->GetCurrentPage(), TestHelpers::noise(400, 300, QImage::Format_ARGB32), QPointF(40, 40));
        if (cmyk)
            current()->setColorSpace(1);
        const QString target = tmp(name);
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("old bytes");
        old.close();
        current()->setModified(true);
        answer(target, filter);
        for (const QString &warning : warnings)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(warning));
        bool saved = true;
        {
            const FileSizeLimit full(RoomLeft);
            QVERIFY(full.isActive());
            saved = window()->doSaveAsDocument();
        }
        QVERIFY(!saved);
        QCOMPARE(readAll(target), QByteArray("old bytes"));
        QCOMPARE(QDir(m_dir->path()).entryList({QStringLiteral("keep.*")}, QDir::Files), QStringList{name});
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", target));
        QVERIFY(current()->isModified());
    }

    // An autosave that found no room names its document in the window.
    void aFailedAutosaveNamesTheDocument()
    {
        newCanvas(64, 64);
        current()->setValue(QStringLiteral("docName"), QStringLiteral("harbour sketch"));
        current()->setModified(true);
        static QString root;
        root = tmp(QStringLiteral("recovery"));
        GetFramework()->setPathCallback([](int) { return root; });
        auto restore = qScopeGuard([] { GetFramework()->setPathCallback(nullptr); });
        const QRegularExpression failed(
            QStringLiteral("^(native: (cannot|could not) (write|commit)|recovery: autosave failed)"));
        QTest::ignoreMessage(QtWarningMsg, failed);
        QTest::ignoreMessage(QtWarningMsg, failed);
        {
            const FileSizeLimit full(16);
            QVERIFY(full.isActive());
            QVERIFY(!CRecoveryManager::autosave(static_cast<CDocument *>(current())));
        }
        QCOMPARE(lastWarning(), text("IDS_AUTOSAVE_FAILED", "The recovery copy of this document was not written:")
                                    + QStringLiteral(" harbour sketch\n")
                                    + text("IDS_FILE_OPERATE_ERROR"));
        // The next interval succeeds and ends the streak.
        QVERIFY(CRecoveryManager::autosave(static_cast<CDocument *>(current())));
    }

    // What the person clicked while a save held the window's thread is dropped when it is
    // delivered; other queued work waits for the event loop, and later clicks land again.
    // A box the save raises takes the person's clicks meanwhile.
    void inputDuringASaveGoesNowhere()
    {
        newCanvas(200, 150);
        window()->show();
        QVERIFY(QTest::qWaitForWindowExposed(window()));
        constexpr qreal DoubleClickAway = 40;
        QWidget *canvas = window()->getCurrentCanvasView()->viewport();
        QVERIFY(canvas->isVisible());
        SaveClickProbe presses;
        canvas->installEventFilter(&presses);
        // Queued in the window system, as a click reaches a busy window.
        const auto click = [](QWidget *widget, QPointF at) {
            QWindow *handle = widget->window()->windowHandle();
            const QPointF local = widget->mapTo(widget->window(), at.toPoint());
            const QPoint global = handle->mapToGlobal(local.toPoint());
            QWindowSystemInterface::handleMouseEvent(handle, local, global, Qt::LeftButton, Qt::LeftButton,
                                                     QEvent::MouseButtonPress);
            QWindowSystemInterface::handleMouseEvent(handle, local, global, Qt::NoButton, Qt::LeftButton,
                                                     QEvent::MouseButtonRelease);
        };
        const QPointF centre = canvas->rect().center();
        bool queuedRan = false;
        {
            SaveInputGuard busy;
            click(canvas, centre);
            QMetaObject::invokeMethod(canvas, [&queuedRan] { queuedRan = true; }, Qt::QueuedConnection);
        }
        QVERIFY(!queuedRan);
        QTRY_VERIFY(queuedRan && QWindowSystemInterface::windowSystemEventsQueued() == 0);
        QCOMPARE(presses.count, 0);
        // Away from the first, so that the two make no double click.
        click(canvas, centre + QPointF(DoubleClickAway, DoubleClickAway));
        QTRY_COMPARE(presses.count, 1);

        SaveClickProbe answers;
        {
            SaveInputGuard busy;
            QDialog box(window());
            box.setModal(true);
            box.resize(200, 100);
            box.show();
            QVERIFY(QTest::qWaitForWindowExposed(&box));
            box.installEventFilter(&answers);
            click(&box, box.rect().center());
            QTRY_COMPARE(answers.count, 1);
        }
    }

    // A write that found the disk full says so, in place of checking the file.
    void aFullDiskIsNamedInTheWarning()
    {
        QFile full(QStringLiteral("/dev/full"));
        if (!full.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            QSKIP("no /dev/full here");
        QCOMPARE(full.write("bytes"), qint64(-1));
        const QString target = tmp(QStringLiteral("art.psd"));
        WriteFailure::note(target, full);
        window()->showFileWarning("IDS_MSGBOX_ERRORWRITE", target);
        const QString advice = text("IDS_DISK_FULL", "The disk is full: make room on it or save somewhere else.");
        QCOMPARE(lastWarning(), text("IDS_MSGBOX_ERRORWRITE") + QStringLiteral(" %1\n%2").arg(target, advice));
        // Another file's failure keeps the usual advice.
        window()->showFileWarning("IDS_MSGBOX_ERRORWRITE", tmp(QStringLiteral("other.psd")));
        QCOMPARE(lastWarning(), fileWarning("IDS_MSGBOX_ERRORWRITE", tmp(QStringLiteral("other.psd"))));
    }

    // Adjustment layers keep their settings, styles become effects, and a style whose
    // gradient stops cannot be read is dropped for its layer alone.
    void psdEffectLayersAndStyles()
    {
        newCanvas(200, 100);
        IVdPage *page = window()->GetCurrentPage();
        const CELLevelParams levels = sampleLevels();
        psdEffectLayer("levels", levels.toJson());
        psdEffectLayer("invert", CELReverseParams().toJson());
        psdEffectLayer("none", QStringLiteral("{\"effecttype\":1009}"));
        psdEffectLayer("patch", CELPureColorParams().toJson())
            ->setOtherParams(CEffectLayerObject::fillRectKey(), QRectF(20, 30, 50, 40));

        CLSLayerStyleAllParams style;
        ShadowParams shadow;
        shadow.enable = true;
        shadow.angle = 200;
        style.dropShadows << shadow;
        StrokeParams stroke;
        stroke.enable = true;
        stroke.filltype = 3;
        style.strokes << stroke;
        style.bevel.contains = true;
        style.bevel.angle = 180;
        psdPicture("styled", QRect(10, 10, 40, 40), Qt::red)
            ->setOtherParams(QStringLiteral("layerStyleData"), style.paramsToJson());
        CLSLayerStyleAllParams broken;
        broken.dropShadows << shadow;
        GradientOverlayParams overlay;
        overlay.color.stops = QStringLiteral("none");
        broken.gradientOverlays << overlay;
        psdPicture("broken", QRect(60, 10, 40, 40), Qt::blue)
            ->setOtherParams(QStringLiteral("layerStyleData"), broken.paramsToJson());
        Q_UNUSED(page)

        const QString path = tmp(QStringLiteral("effects.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QHash<QString, PSDLayerRecord *> byName;
        for (PSDLayerRecord *record : parser.getLayerInfo()->layers)
            byName.insert(record->name, record);
        QVERIFY(!byName.contains(QStringLiteral("none")));
        // A fill over part of the page keeps its bounds; one over the page has none.
        const PSDLayerRecord *patch = byName["patch"];
        QCOMPARE(int(patch->layerKind), int(psd_layer_type_solid_color));
        QCOMPARE(patch->bounds(), QRect(20, 30, 50, 40));
        QCOMPARE(byName["levels"]->width(), 0);
        QCOMPARE(int(byName["invert"]->layerKind), int(psd_layer_type_invert));
        PSDLayerRecord *levelsLayer = byName["levels"];
        QCOMPARE(int(levelsLayer->layerKind), int(psd_layer_type_levels));
        QVERIFY(levelsLayer->adjustment);
        QCOMPARE(levelsLayer->adjustment->levelCount, 29);
        QCOMPARE(int(levelsLayer->adjustment->levels[0].inputFloor), 10);
        QCOMPARE(int(levelsLayer->adjustment->levels[0].inputCeiling), 240);
        QCOMPARE(levelsLayer->adjustment->levels[0].gamma, 1.5);

        PSDLayerEffects *effects = byName["styled"]->effects.get();
        QVERIFY(effects);
        QCOMPARE(effects->dropShadows.size(), 1);
        QCOMPARE(effects->dropShadows[0].angle, -160);
        QCOMPARE(effects->strokes.size(), 1);
        QCOMPARE(effects->strokes[0].fillType, int(psd_fill_pattern));
        QCOMPARE(effects->bevels.size(), 1);
        QCOMPARE(effects->bevels[0].angle, 180);
        QVERIFY(!byName["broken"]->effects || byName["broken"]->effects->dropShadows.isEmpty());
    }

    // Text objects become text layers whose engine data another editor reads back.
    void psdTextLayers()
    {
        newCanvas(400, 300, 144);
        window()->setDocInfo({{"docRatio", 144}});
        const TextLayerRecord point = psdTextRecord();
        CVDRootObject *horizontal = CObjectHelper::instance()->createTextObject(point);
        QVERIFY(horizontal);
        horizontal->setOtherParams(QStringLiteral("object_name"), QStringLiteral("hey"));
        TextLayerRecord box = point;
        box.boxText = true;
        box.orientation = 2;
        box.left = 200;
        box.boxRect = QRectF(0, 0, 80, 150);
        box.boxBounds = QRectF(0, 0, 80, 150);
        CVDRootObject *vertical = CObjectHelper::instance()->createTextObject(box);
        QVERIFY(vertical);
        vertical->setOtherParams(QStringLiteral("object_name"), QStringLiteral("down"));
        CVDRootObject *broken = CObjectHelper::instance()->createTextObject(point);
        QVERIFY(broken);
        broken->setOtherParams(QStringLiteral("object_name"), QStringLiteral("broken"));
        broken->setOtherParams(QStringLiteral("document_data"), QStringLiteral("{\"fragment\": 3"));

        const QString path = tmp(QStringLiteral("text.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        QHash<QString, PSDLayerRecord *> byName;
        for (PSDLayerRecord *record : parser.getLayerInfo()->layers)
            byName.insert(record->name, record);

        QVERIFY(byName.contains("broken"));
        QVERIFY(!byName["broken"]->textData);
        QVERIFY(!byName["broken"]->bounds().isEmpty());

        PSDTextData *text = byName["hey"]->textData.get();
        QVERIFY(text);
        QCOMPARE(text->text, QStringLiteral("Hey\ryo"));
        QCOMPARE(text->orientation, QStringLiteral("Hrzn"));
        const PsdValue &engine = text->engineDict;
        QCOMPARE(engine.at("ParagraphRun/RunLengthArray/0").toInt(), 4);
        QCOMPARE(engine.at("ParagraphRun/RunLengthArray/1").toInt(), 3);
        QCOMPARE(engine.at("StyleRun/RunLengthArray/0").toInt(), 4);
        QCOMPARE(engine.at("StyleRun/RunLengthArray/1").toInt(), 3);
        QCOMPARE(engine.at("StyleRun/RunArray/0/StyleSheet/StyleSheetData/FontSize").toDouble(), 36.0);
        QCOMPARE(engine.at("ParagraphRun/RunArray/0/ParagraphSheet/Properties/Justification").toInt(), 4);
        QCOMPARE(engine.at("ParagraphRun/RunArray/1/ParagraphSheet/Properties/Justification").toInt(), 1);
        QCOMPARE(engine.at("ParagraphRun/RunArray/0/ParagraphSheet/Properties/Kinsoku").toInt(), 0);
        QCOMPARE(engine.at("ParagraphRun/RunArray/1/ParagraphSheet/Properties/Mojikumi").toInt(), 3);
        QCOMPARE(engine.at("ParagraphRun/RunArray/0/ParagraphSheet/Properties/SpaceAfter").toDouble(), 20.0);
        // The preset "AnCr".
        QCOMPARE(engine.at("AntiAlias").toInt(), 1);
        QStringList fonts;
        const PsdValue fontSet = text->resourceDict.value("FontSet");
        for (const PsdValue &entry : fontSet.items())
            fonts << entry.value("Name").toString();
        QCOMPARE(fonts.size(), 4);
        QCOMPARE(fonts.mid(2), QStringList({"AdobeInvisFont", "AdobeHeitiStd-Regular"}));
        // Each run names its own entry: the family, then the family with its face.
        QCOMPARE(engine.at("StyleRun/RunArray/0/StyleSheet/StyleSheetData/Font").toInt(), 0);
        QCOMPARE(engine.at("StyleRun/RunArray/1/StyleSheet/StyleSheetData/Font").toInt(), 1);
        const QVector<PsdValue> red = engine.at("StyleRun/RunArray/0/StyleSheet/StyleSheetData/FillColor/Values").items();
        QCOMPARE(red.size(), 4);
        QCOMPARE(red[1].toDouble(), 1.0);
        QCOMPARE(red[2].toDouble(), 0.0);

        PSDTextData *down = byName["down"]->textData.get();
        QVERIFY(down);
        QCOMPARE(down->orientation, QStringLiteral("Vrtc"));
        QCOMPARE(down->engineDict.at("Rendered/Shapes/WritingDirection").toInt(), 2);
        QCOMPARE(down->engineDict.at("Rendered/Shapes/Children/0/Lines/WritingDirection").toInt(), 1);
        QCOMPARE(down->shapeType(), 1);
        QCOMPARE(down->boxBounds().size(), 4);
        QCOMPARE(down->boxBounds().at(2), 80.0);
    }

    // Saved and opened again, keeping the text editable: the page comes back as it was.
    void psdRoundTrip_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("key");
        QTest::newRow("levels") << "levels" << "effectlayer_params";
        QTest::newRow("gradient fill") << "gradient" << "effectlayer_params";
        QTest::newRow("radial gradient fill") << "glow" << "effectlayer_params";
        QTest::newRow("drop shadow") << "shadowed" << "layerStyleData";
        QTest::newRow("stroke") << "outlined" << "layerStyleData";
        QTest::newRow("horizontal text") << "hey" << "document_data";
        QTest::newRow("vertical text") << "down" << "document_data";
    }

    void psdRoundTrip()
    {
        QFETCH(QString, name);
        QFETCH(QString, key);
        const QString path = tmp(QStringLiteral("round.psd"));
        QVERIFY(saveRoundTripPage(path));
        IDocument *saved = current();
        const QList<CVDRootObject *> before = saved->getPage(0)->getObjects();
        CVDRootObject *original = named(saved->getPage(0)->getAllObjects(), name);
        QVERIFY(original);

        window()->messageAnswer = CVDMsgBox::ResultNo;
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IDocument *opened = current();
        QVERIFY(opened && opened != saved);
        const QList<CVDRootObject *> after = opened->getPage(0)->getObjects();
        QCOMPARE(treeOf(after), treeOf(before));
        QCOMPARE(opened->getGuideManager()->getGuides(), saved->getGuideManager()->getGuides());
        QCOMPARE(window()->getDocInfo().value(QStringLiteral("docRatio")).toInt(), 144);

        CVDRootObject *copy = named(opened->getPage(0)->getAllObjects(), name);
        QVERIFY(copy);
        QJsonObject was = jsonObjectOf(original->getOtherParams(key));
        QJsonObject is = jsonObjectOf(copy->getOtherParams(key));
        QVERIFY(!was.isEmpty());
        double tolerance = 0;
        bool bothKeys = true;
        if (key == QLatin1String("document_data")) {
            // The text comes back with every setting spelt out.
            bothKeys = false;
            QCOMPARE(copy->getCreateType(), int(ObjectType::Text));
            was = QJsonObject{{"block", was.value("block")}, {"fragment", was.value("fragment")}};
            is = QJsonObject{{"block", is.value("block")}, {"fragment", is.value("fragment")}};
            tolerance = 1e-3;
        }
        if (name == QLatin1String("gradient") || name == QLatin1String("glow")) {
            // The file keeps the points as angle, scale and offset only.
            QJsonObject wasInfo = was.value("colorInfos").toObject();
            QJsonObject isInfo = is.value("colorInfos").toObject();
            int wasAngle = 0, wasScale = 0, isAngle = 0, isScale = 0;
            QPoint wasOffset, isOffset;
            CPsdSaveHelper::gradientGeometry(wasInfo.value("type").toInt(), wasInfo.value("beginPos").toString(),
                                             wasInfo.value("endPos").toString(), wasAngle, wasScale, wasOffset);
            CPsdSaveHelper::gradientGeometry(isInfo.value("type").toInt(), isInfo.value("beginPos").toString(),
                                             isInfo.value("endPos").toString(), isAngle, isScale, isOffset);
            QCOMPARE(isAngle, wasAngle);
            QCOMPARE(isScale, wasScale);
            QCOMPARE(isOffset, wasOffset);
            for (const char *point : {"beginPos", "endPos"}) {
                wasInfo.remove(point);
                isInfo.remove(point);
            }
            for (QJsonObject *info : {&wasInfo, &isInfo})
                info->insert("stops", QJsonDocument::fromJson(info->value("stops").toString().toUtf8()).array());
            was.insert("colorInfos", wasInfo);
            is.insert("colorInfos", isInfo);
        }
        const QString difference = jsonDifference(was, is, tolerance, bothKeys);
        QVERIFY2(difference.isEmpty(), qPrintable(difference));
    }

    // Each kind of layer the application makes, on a white page with pictures and a hidden
    // layer below it: saved and opened again, the page looks as it did and lists the same
    // layers; the page background stays paper that adjustment layers leave alone.
    void psdLayerKindsReadBackAsShown_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *kind : {"invert", "levels", "brightness and contrast", "curves", "exposure", "saturation",
                                 "hue and saturation", "colour balance", "black and white", "posterize", "threshold",
                                 "selective colour", "solid fill", "gradient fill", "drop shadow", "stroke", "mask",
                                 "clipping", "group at 48 % multiplied", "text", "stroked shapes"})
            QTest::newRow(kind) << QString::fromLatin1(kind);
    }

    void psdLayerKindsReadBackAsShown()
    {
        QFETCH(QString, kind);
        constexpr int Width = 160;
        constexpr int Height = 120;
        newCanvas(Width, Height, 144);
        window()->setDocInfo({{"docRatio", 144}});
        IVdPage *page = window()->GetCurrentPage();
        psdPicture("left", QRect(10, 10, 60, 90), QColor(200, 60, 30));
        psdPicture("shade", QRect(50, 30, 70, 60), QColor(20, 120, 220, 128));
        psdPicture("hidden", QRect(90, 20, 40, 40), Qt::green)->setShowContent(false, false, false, false);
        CELBrightContrastParams brightness;
        brightness.bright = 40;
        brightness.contrast = 20;
        CELExposureParams exposure;
        exposure.exposure = 0.5;
        CELSaturationParams saturation;
        saturation.saturation = -60;
        CELColorBalanceParams balance;
        balance.cyanMidtones = 40;
        CELPosterizeParams posterize;
        CELThresholdParams threshold;
        CELPureColorParams solid;
        solid.color = QColor(255, 200, 0, 160);
        const CELGradiantColorParams gradient = sampleGradient();
        const CELLevelParams levels = sampleLevels();
        const QMap<QString, QString> adjustments{{"invert", CELReverseParams().toJson()},
                                                 {"levels", levels.toJson()},
                                                 {"brightness and contrast", brightness.toJson()},
                                                 {"curves", CELCurveParams().toJson()},
                                                 {"exposure", exposure.toJson()},
                                                 {"saturation", saturation.toJson()},
                                                 {"hue and saturation", CELHslAdjustParams().toJson()},
                                                 {"colour balance", balance.toJson()},
                                                 {"black and white", CELBlackWhiteParams().toJson()},
                                                 {"posterize", posterize.toJson()},
                                                 {"threshold", threshold.toJson()},
                                                 {"selective colour", CELSelectiveColorParams().toJson()},
                                                 {"solid fill", solid.toJson()},
                                                 {"gradient fill", gradient.toJson()}};
        if (adjustments.contains(kind)) {
            psdEffectLayer("adjustment", adjustments.value(kind));
        } else if (kind == QLatin1String("drop shadow") || kind == QLatin1String("stroke")) {
            CLSLayerStyleAllParams style;
            if (kind == QLatin1String("stroke")) {
                StrokeParams stroke;
                stroke.enable = true;
                style.strokes << stroke;
            } else {
                ShadowParams shadow;
                shadow.enable = true;
                shadow.angle = 120;
                style.dropShadows << shadow;
            }
            psdPicture("styled", QRect(60, 60, 40, 30), Qt::yellow)
                ->setOtherParams(QStringLiteral("layerStyleData"), style.paramsToJson());
        } else if (kind == QLatin1String("mask")) {
            QImage mask(40, 30, QImage::Format_Grayscale8);
            for (int x = 0; x < mask.width(); ++x)
                for (int y = 0; y < mask.height(); ++y)
                    mask.setPixel(x, y, qRgb(x * 6, x * 6, x * 6));
            QVERIFY(psdPicture("masked", QRect(60, 60, 40, 30), Qt::magenta)
                        ->addMaskImage(mask, true, false, QRectF(60, 60, 40, 30), 0, false, false));
        } else if (kind == QLatin1String("clipping")) {
            page->setClipMask(psdPicture("clipped", QRect(30, 50, 80, 60), Qt::darkGreen), false);
        } else if (kind == QLatin1String("group at 48 % multiplied")) {
            CVDRootObject *folder = page->createGroup(nullptr, nullptr, QStringLiteral("folder"));
            psdPicture("member", QRect(20, 40, 60, 40), Qt::cyan, folder);
            psdPicture("over", QRect(60, 60, 60, 40), Qt::darkMagenta, folder)->setOpacity(70);
            folder->setOpacity(48);
            folder->setOtherParams(QStringLiteral("org_blendmode"), QStringLiteral("Multiply"));
        } else if (kind == QLatin1String("stroked shapes")) {
            // Their strokes reach past their frames.
            const QMap<QString, QRect> shapes{{"box", QRect(6, 8, 148, 70)}, {"bar", QRect(10, 92, 140, 14)}};
            for (auto it = shapes.cbegin(); it != shapes.cend(); ++it) {
                CVDRootObject *shape = GetFramework()->createObject(ObjectType::Shape, 0, true, page);
                QVERIFY(shape && page->insertObject(nullptr, nullptr, shape, false, false, false));
                shape->setOtherParams(QStringLiteral("object_name"), it.key());
                shape->setPos(it.value().topLeft(), false);
                shape->setSize(it.value().size(), false, true);
            }
        } else {
            QVERIFY(psdText("hey", psdTextRecord(LineEndAlignment)));
        }
        const QRectF area(0, 0, Width, Height);
        const QImage shown = page->renderAreaToImage(area, Qt::transparent).convertToFormat(QImage::Format_ARGB32);
        const QString layers = treeOf(page->getObjects());
        const QString path = tmp(QStringLiteral("kind.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));

        window()->messageAnswer = CVDMsgBox::ResultNo;
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IVdPage *opened = window()->GetCurrentPage();
        QVERIFY(opened && opened != page);
        QCOMPARE(treeOf(opened->getObjects()), layers);
        const QImage again = opened->renderAreaToImage(area, Qt::transparent).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(again.size(), shown.size());
        // A text's edges are drawn again: a few of their pixels may differ.
        constexpr int Tolerance = 3;
        constexpr int EdgePixels = Width * Height / 200;
        int differing = 0;
        for (int y = 0; y < shown.height(); ++y)
            for (int x = 0; x < shown.width(); ++x) {
                const QRgb p = shown.pixel(x, y);
                const QRgb q = again.pixel(x, y);
                if (qAbs(qRed(p) - qRed(q)) > Tolerance || qAbs(qGreen(p) - qGreen(q)) > Tolerance
                    || qAbs(qBlue(p) - qBlue(q)) > Tolerance || qAbs(qAlpha(p) - qAlpha(q)) > Tolerance) {
                    if (!differing)
                        qInfo("first difference at %d,%d: %08x shown, %08x read back", x, y, p, q);
                    ++differing;
                }
            }
        QVERIFY2(differing <= EdgePixels, qPrintable(QStringLiteral("%1 pixels differ").arg(differing)));
    }

    // Files written elsewhere with gradient fills, levels, brightness and contrast, masked
    // pass-through groups and fill opacity: the page shows what their own flattened
    // picture shows, when opened and again after a save as PSD and reopening.
    void psdAdjustmentsDrawAsTheirComposite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("gradient fill of each style, RGB") << QStringLiteral("adjusted-gradients-rgb");
        QTest::newRow("gradient fill of each style, greyscale") << QStringLiteral("adjusted-gradients-grey");
        QTest::newRow("levels in a greyscale file") << QStringLiteral("adjusted-levels-grey");
        QTest::newRow("brightness and contrast, old formula") << QStringLiteral("adjusted-brightness-legacy");
        QTest::newRow("brightness and contrast, newer formula") << QStringLiteral("adjusted-brightness-current");
        QTest::newRow("adjustments in and beside a masked pass-through group") << QStringLiteral("adjusted-pass-through");
        QTest::newRow("fill opacity of pixel, text and gradient fill layers") << QStringLiteral("adjusted-fill-opacity");
    }

    void psdAdjustmentsDrawAsTheirComposite()
    {
        QFETCH(QString, name);
        const QString source = qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/psd/%1.psd").arg(name);
        QString error;
        const QImage composite = CPsdPageBuilder::flattenedPicture(source, &error);
        QVERIFY2(!composite.isNull(), qPrintable(error));
        const QRectF area(QPointF(0, 0), composite.size());
        constexpr int Tolerance = 3;
        auto shownAfterOpening = [&](const QString &path) {
            window()->messageAnswer = CVDMsgBox::ResultNo;
            window()->d->m_pageIndex = 0;
            window()->openDocument(path, false, true, true, 0, QString());
            IVdPage *page = window()->GetCurrentPage();
            return page ? page->renderAreaToImage(area, Qt::transparent) : QImage();
        };
        const QImage opened = shownAfterOpening(source);
        QString difference = PictureCompare::worstDifference(opened, composite, Tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("opened: ") + difference));

        const QString saved = tmp(name + QStringLiteral(".psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(saved));
        difference = PictureCompare::worstDifference(shownAfterOpening(saved), composite, Tolerance);
        QVERIFY2(difference.isEmpty(), qPrintable(QStringLiteral("saved and reopened: ") + difference));
    }

    // The picture browser shows a PSD by the flattened picture it stores, within the size asked.
    void psdBrowsesAsItsFlattenedPicture()
    {
        newCanvas(400, 200);
        psdPicture("left", QRect(0, 0, 200, 200), Qt::red);
        psdPicture("right", QRect(200, 0, 200, 200), Qt::blue);
        const QString path = tmp(QStringLiteral("browsed #1 & more.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));
        const QString url = QString::fromLatin1(QUrl::toPercentEncoding(QUrl::fromLocalFile(path).toString()));
        const QImage shown = window()->requestImage(
            QStringLiteral("layeredpicture?url=%1&width=100&height=100").arg(url), nullptr, QSize());
        QCOMPARE(shown.size(), QSize(100, 50));
        QCOMPARE(QColor(shown.pixel(10, 25)), QColor(Qt::red));
        QCOMPARE(QColor(shown.pixel(90, 25)), QColor(Qt::blue));
        QVERIFY(window()->requestImage(QStringLiteral("layeredpicture?url=%1&width=100&height=100")
                                           .arg(QString::fromLatin1(QUrl::toPercentEncoding(tmp("none.psd")))),
                                       nullptr, QSize())
                    .isNull());
    }

    // Other programs apply an adjustment layer to every layer below it, the page background
    // included, which the canvas leaves alone: written as PSD, the page's layers sit in a
    // normal group of their own above the background. Read back, that group is no layer.
    void psdAdjustmentsReachOnlyThePageLayers()
    {
        newCanvas(64, 48, 72);
        IVdPage *page = window()->GetCurrentPage();
        psdPicture("picture", QRect(8, 8, 20, 20), Qt::red);
        psdEffectLayer("invert", CELReverseParams().toJson());
        const QString layers = treeOf(page->getObjects());
        const QString path = tmp(QStringLiteral("paper.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(path));

        CPePsdParser parser;
        QVERIFY(parser.openPsd(path) && parser.startReadData(true) && parser.waitForRead());
        const QVector<PSDLayerRecord *> records = parser.getLayerInfo()->layers;
        QCOMPARE(records.size(), 5);
        // Bottom first: the background, the group's closing record, its two layers, its opening.
        QVERIFY(!records.at(0)->pageBackground.isEmpty());
        QCOMPARE(records.at(1)->sectionKind, int(psd_section_divider));
        QCOMPARE(records.at(2)->name, QStringLiteral("picture"));
        QCOMPARE(records.at(3)->name, QStringLiteral("invert"));
        QCOMPARE(records.at(4)->sectionKind, int(psd_section_open));
        QCOMPARE(records.at(4)->blendKey, QStringLiteral("norm"));
        QVERIFY(records.at(4)->pageLayers);
        QVERIFY(parser.getGroupInfo().isEmpty());

        window()->messageAnswer = CVDMsgBox::ResultNo;
        window()->d->m_pageIndex = 0;
        window()->openDocument(path, false, true, true, 0, QString());
        IVdPage *opened = window()->GetCurrentPage();
        QVERIFY(opened && opened != page);
        QCOMPARE(treeOf(opened->getObjects()), layers);
    }

    // Shape layers of another editor (fill layers bounded by vector masks, pictures cut by
    // them): opened, the canvas shows the file's own flattened picture; saved as PSD and
    // opened again, it still does, the new file's flattened picture with it, and every
    // outline is kept as a vector mask.
    void psdShapesDrawAsTheirComposite_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("outlines");
        QTest::newRow("two rectangles combined") << "shape-combine" << 1;
        QTest::newRow("the front rectangle subtracted") << "shape-subtract" << 1;
        QTest::newRow("the rectangles intersected") << "shape-intersect" << 1;
        QTest::newRow("the overlap excluded") << "shape-exclude" << 1;
        QTest::newRow("a shape with an empty layer rectangle") << "shape-empty-bounds" << 1;
        QTest::newRow("half-transparent circles") << "shape-circles" << 3;
        QTest::newRow("a vector mask at half density") << "shape-half-density" << 1;
        QTest::newRow("a picture with an inverted outline") << "shape-inverted-picture" << 1;
        // Written again as the one raster mask both make.
        QTest::newRow("a picture with a raster mask and an outline") << "shape-raster-and-outline" << 0;
    }

    void psdShapesDrawAsTheirComposite()
    {
        QFETCH(QString, name);
        QFETCH(int, outlines);
        const QString fixture = QFINDTESTDATA(QStringLiteral("../data/psd/") + name + QStringLiteral(".psd"));
        QVERIFY(!fixture.isEmpty());
        const QString path = tmp(name + QStringLiteral(".psd"));
        QFile::remove(path);
        QVERIFY(QFile::copy(fixture, path));
        const QImage composite = CPsdPageBuilder::flattenedPicture(path).convertToFormat(QImage::Format_ARGB32);
        QVERIFY(!composite.isNull());
        const QRectF area(QPointF(0, 0), composite.size());
        const auto openedCanvas = [&](const QString &file) {
            window()->messageAnswer = CVDMsgBox::ResultNo;
            window()->d->m_pageIndex = 0;
            window()->openDocument(file, false, true, true, 0, QString());
            IVdPage *page = window()->GetCurrentPage();
            return page ? page->renderAreaToImage(area, Qt::white) : QImage();
        };
        const QString opened = differsAwayFromEdges(openedCanvas(path), composite);
        QVERIFY2(opened.isEmpty(), qPrintable(QStringLiteral("opened: ") + opened));

        const QString again = tmp(name + QStringLiteral("-again.psd"));
        QVERIFY(CPsdSaveHelper(window()).savePsd(again));
        const QString written = differsAwayFromEdges(CPsdPageBuilder::flattenedPicture(again), composite);
        QVERIFY2(written.isEmpty(), qPrintable(QStringLiteral("written flattened picture: ") + written));
        CPePsdParser parser;
        QVERIFY(parser.openPsd(again) && parser.startReadData(true) && parser.waitForRead());
        int kept = 0;
        for (const PSDLayerRecord *record : parser.getLayerInfo()->layers)
            kept += record->vectorMask ? 1 : 0;
        QCOMPARE(kept, outlines);
        const QString reopened = differsAwayFromEdges(openedCanvas(again), composite);
        QVERIFY2(reopened.isEmpty(), qPrintable(QStringLiteral("reopened: ") + reopened));
    }

    // Another program reads every layer of the round-trip file with its opacity, and its composite.
    void psdRoundTripFileReadsElsewhere()
    {
        const QString path = tmp(QStringLiteral("round.psd"));
        QVERIFY(saveRoundTripPage(path));
        if (QStandardPaths::findExecutable(QStringLiteral("identify")).isEmpty())
            QSKIP("ImageMagick is not installed");
        QProcess identify;
        identify.start(QStringLiteral("identify"),
                       {QStringLiteral("-format"), QStringLiteral("%[label]|%[psd:layer.opacity]|%q\n"), path});
        QVERIFY(identify.waitForFinished(60000));
        // The opacity is told on the reader's own scale, 2^depth - 1 for opaque.
        QMap<QString, int> opacities;
        for (const QString &row : QString::fromUtf8(identify.readAllStandardOutput()).split(QLatin1Char('\n'))) {
            const QStringList fields = row.split(QLatin1Char('|'));
            if (fields.size() == 3 && !fields[0].isEmpty())
                opacities.insert(fields[0], qRound(fields[1].toDouble() * 255 / ((1 << fields[2].toInt()) - 1)));
        }
        const QMap<QString, int> expected{{"photo", 255}, {"member", 204}, {"shadowed", 255},
                                          {"outlined", 255}, {"hey", 255}, {"down", 255}};
        for (auto it = expected.cbegin(); it != expected.cend(); ++it)
            QVERIFY2(opacities.value(it.key(), -1) == it.value(), qPrintable(it.key()));

        const QImage render = window()->GetCurrentPage()->renderAreaToImage(QRectF(0, 0, 400, 300), Qt::transparent)
                                  .convertToFormat(QImage::Format_ARGB32);
        const QString flattened = tmp(QStringLiteral("round-composite.png"));
        QCOMPARE(QProcess::execute(QStringLiteral("convert"), {path + QStringLiteral("[0]"), flattened}), 0);
        QVERIFY(psdWithin(QImage(flattened).convertToFormat(QImage::Format_ARGB32), render, 1));
    }

    // ---- The editing-page controller's frame ---------------------------------------------------

    void padControllerFrame()
    {
        QStringList signalNames;
        const QMetaObject &meta = CPadController::staticMetaObject;
        for (int i = meta.methodOffset(); i < meta.methodCount(); ++i) {
            const QMetaMethod method = meta.method(i);
            // A default argument adds a shorter clone of the same signal.
            if (method.methodType() == QMetaMethod::Signal && !(method.attributes() & QMetaMethod::Cloned))
                signalNames << QString::fromLatin1(method.name());
        }
        QCOMPARE(signalNames,
                 QStringList({"documentPickerResultSignal", "goLastEditedPage", "goThirdPullUpLogin",
                              "inputDialogResultSignal", "alertDialogResultSignal", "replyAIGCImgGenerateImgByTurbo",
                              "notifyXfRecognizerResult", "notifyXfRecognizerEnd",
                              "notifyCommunityPhotoUploadComplete", "aigcModeChanged", "aigcSelectedStyleChanged",
                              "aigcStyleClosed", "notifyFailedUserShare", "notifySuccessUserSharePoster",
                              "notifyAIInkVaneAvailable", "notifyCacheSizeChanged", "notifyShareAIPainting",
                              "notifyReplyGetRemoteImage", "multiScreenModeChanged", "safeAreaInsetsMapChanged",
                              "cuteThemeChanged", "notifyEnterTextInsertingMode", "notifyExitTextInsertingMode",
                              "notifyShowObjBackgroundColorSelectorDialog", "notifyUpImageMatrix4x4",
                              "notifyInitImagePos", "notifyCloseDocumentAsyncComplete", "notifyClearCanvasComplete",
                              "aigcStyleSelectedPosChanged", "aigcStyleSelectedTypePosChanged",
                              "notifyAlertDialogHandler", "notifyQiNiuUpload", "notifyQiNiuCancellationSignal",
                              "notifyOpenCloudSpaceData"}));

        CPadController *controller = pad();
        QSignalSpy position(controller, &CPadController::aigcStyleSelectedPosChanged);
        QSignalSpy typePosition(controller, &CPadController::aigcStyleSelectedTypePosChanged);
        QVERIFY(controller->setProperty("aigcStyleSelectedPos", 3));
        QVERIFY(controller->setProperty("aigcStyleSelectedPos", 3));
        QVERIFY(controller->setProperty("aigcStyleSelectedTypePos", 0));
        QCOMPARE(position.size(), 2);
        QCOMPARE(typePosition.size(), 1);
        QCOMPARE(controller->property("aigcStyleSelectedPos").toInt(), 3);

        QSignalSpy insets(controller, &CPadController::safeAreaInsetsMapChanged);
        const QVariantMap zero{{"bottom", 0}, {"left", 0}, {"right", 0}, {"top", 0}};
        QCOMPARE(controller->property("safeAreaInsetsMap").toMap(), zero);
        controller->setProperty("safeAreaInsetsMap", QVariantMap{{"top", 44}});
        QCOMPARE(controller->property("safeAreaInsetsMap").toMap(), zero);
        QCOMPARE(insets.size(), 0);

        controller->setDataForUploadToCloudSpace(QStringLiteral("/a/b.png"));
        QCOMPARE(controller->getDataForUploadToCloudSpace(), QStringLiteral("/a/b.png"));

        CVDAppSetting::GetInstance()->setChannelCode(QStringLiteral("123"));
        CPadController another;
        QCOMPARE(CVDAppSetting::GetInstance()->getChannelCode(), QStringLiteral("000"));
    }
};

} // namespace

QTEST_MAIN(TestSaving)
#include "tst_saveexport.moc"
