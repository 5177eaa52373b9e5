#pragma once

// The window with its file dialogs answered, and the helpers that the saving, export,
// printing and PSD tests of this folder share.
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

namespace SaveExportTest {


const QString JpgPage = QStringLiteral("VdJPGOptionDlg.qml");

// Levels that move the first channel's ends and middle.
inline CELLevelParams sampleLevels()
{
    CELLevelParams levels;
    levels.lowInput[0] = 10;
    levels.highInput[0] = 240;
    levels.gamma[0] = 1.5;
    return levels;
}

// A half see-through red-to-blue fill from the bottom up; the angle and scale stated beside
// the points are the ones the points make.
inline CELGradiantColorParams sampleGradient()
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
    // When set, answers each box by its text in place of boxAnswer.
    std::function<int(const QString &text)> boxRule;
    // The opening's question about text layers and the save's notice apart from the save's questions.
    MessageBoxes::Answerer answerer{[this](const CVDMsgBoxQueue::Request &box) {
        CVDTranslator *translator = CVDTranslator::GetInstance();
        const bool opening =
            box.text
                == translator->getString(QStringLiteral("IDS_MSG_TEXT_RASTERIZATION_INFO"),
                                         QStringLiteral("The file contains text layers. Yes imports them as pictures that look as they do "
                                                        "in the file; their text can no longer be edited. No keeps them as editable text, "
                                                        "laid out again with the fonts of this computer: sizes, line breaks and places "
                                                        "may change, and text on a path is set on a straight line. Import text layers as "
                                                        "pictures?"))
            || box.text == translator->getString(QStringLiteral("IDS_SAVE_FILE_SUCCESS"), QString());
        (opening ? messages : boxes) << box.text;
        return opening ? messageAnswer : boxRule ? boxRule(box.text) : boxAnswer;
    }};
    // The system print dialog: counted, answered with printAnswer.
    int printDialogs = 0;
    int printAnswer = QDialog::Rejected;
    int runPrintDialog(QPrinter *, int) override
    {
        ++printDialogs;
        return printAnswer;
    }
    // What a row starts from when the window served rows before it.
    void resetAnswers()
    {
        messages.clear();
        boxes.clear();
        messageAnswer = 0;
        boxAnswer = CVDMsgBox::ResultYes;
        boxRule = {};
        printDialogs = 0;
        printAnswer = QDialog::Rejected;
    }
};

// pdfinfo's page count and first page size in points.
struct PdfFacts {
    int pages = 0;
    QSizeF pageSize;
};

inline PdfFacts pdfFacts(const QString &path)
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
inline QImage pdfPage(const QString &pdf, int number)
{
    const QString prefix = pdf + QStringLiteral("-page") + QString::number(number);
    QProcess::execute(QStringLiteral("pdftoppm"), {"-r", "20", "-png", "-f", QString::number(number), "-l",
                                                   QString::number(number), "-singlefile", pdf, prefix});
    return QImage(prefix + QStringLiteral(".png"));
}

inline bool closeColours(QRgb a, QRgb b, int tolerance = 1)
{
    return qAbs(qRed(a) - qRed(b)) <= tolerance && qAbs(qGreen(a) - qGreen(b)) <= tolerance
        && qAbs(qBlue(a) - qBlue(b)) <= tolerance;
}

// A printed colour passes through the PDF writer's and the reader's 8-bit rounding.
constexpr int PrintedColourTolerance = 2;

inline QColor pageColour(int index)
{
    return QColor::fromHsv(index * 100, 200, 200);
}

inline QString filterWith(const QString &filters, const QString &pattern)
{
    const QStringList all = filters.split(QStringLiteral(";;"));
    for (const QString &filter : all) {
        if (filter.contains(pattern))
            return filter;
    }
    return QString();
}

inline QString text(const char *id, const char *fallback = "")
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(fallback));
}

// The warning of a failed open or write as the window words it.
inline QString fileWarning(const char *id, const QString &path)
{
    return text(id) + QStringLiteral(" %1\n%2").arg(path, text("IDS_FILE_OPERATE_ERROR"));
}

// The warning of a write into a folder that takes no files, which names the folder; one
// that is gone is said to be gone.
inline QString folderWarning(const QString &path)
{
    const QFileInfo target(path);
    const QString says = QFileInfo::exists(target.absolutePath()) ? QStringLiteral("This folder cannot be written to:")
                                                                  : QStringLiteral("This folder does not exist:");
    return QStringLiteral("%1 %2\nSave %3 in another folder.").arg(says, target.absolutePath(), target.fileName());
}

inline QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The first place where b differs from a, numbers within tolerance and colours in either case;
// empty when they agree. Keys of b that a leaves out are b's own defaults unless both count.
inline QString jsonDifference(const QJsonValue &a, const QJsonValue &b, double tolerance, bool bothKeys,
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
inline QString differsAwayFromEdges(const QImage &ours, const QImage &reference)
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

inline QJsonObject jsonObjectOf(const QVariant &text)
{
    return QJsonDocument::fromJson(text.toString().toUtf8()).object();
}

class SaveExportFixture : public QObject
{
protected:

    QTemporaryDir m_home;
    std::unique_ptr<BasicWindowSession<SavingWindow>> m_session;
    // The object factory that start-up gives the engine.
    std::unique_ptr<CVdCallback> m_callback;
    std::unique_ptr<QTemporaryDir> m_dir;
    QList<FileDialogs::Request> m_requests;
    // Building a window is most of a row's time, so rows share one and its documents close
    // between them; these functions' rows read the window's first state and get one of their own.
    QSet<QByteArray> m_freshWindowFor;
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

    bool rowSharesTheWindow() const { return !m_freshWindowFor.contains(QTest::currentTestFunction()); }

    void closeWindow()
    {
        m_session.reset();
        m_callback.reset();
        QDir(userDataPath()).removeRecursively();
    }

    void init()
    {
        if (m_session && !rowSharesTheWindow())
            closeWindow();
        m_dir = std::make_unique<QTemporaryDir>();
        if (needsWindow() && !m_session) {
            m_session = std::make_unique<BasicWindowSession<SavingWindow>>(true);
            m_callback = std::make_unique<CVdCallback>();
            GetFramework()->setCallback(m_callback.get());
            window()->resize(1280, 800);
        }
        if (m_session) {
            window()->resetAnswers();
            // Saves there are named by the second: an earlier row's may or may not be replaced.
            QDir production(pad()->getProductionPath());
            for (const QString &name : production.entryList(QDir::Files))
                production.remove(name);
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
        if (!m_session || !rowSharesTheWindow()) {
            closeWindow();
            return;
        }
        // The next row starts from the window's one empty view.
        closeEveryDocument(*window());
    }

    void cleanupTestCase() { closeWindow(); }

    QVariantMap pdfJob(const QString &path, const QVariantMap &extra = {}) const
    {
        QVariantMap job{{"printerName", CVDMainWindow::PdfPrinterName}, {"outputPath", path}, {"printDpi", 72}};
        for (auto it = extra.cbegin(); it != extra.cend(); ++it)
            job.insert(it.key(), it.value());
        return job;
    }

    QString dataPath() const { return CVDAppSetting::GetInstance()->getAppDataPath(false); }
};

} // namespace SaveExportTest
