#include "CPsdLoaderHelper.h"

#include "CDocRenderer.h"
#include "CDocument.h"
#include "CMaskItem.h"
#include "CObjectHelper.h"
#include "CPageBgProp.h"
#include "psd/CPePsdParser.h"
#include "CPsdLayerTool.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "CVDTranslator.h"
#include "CVdColorspaceUIControl.h"
#include "DialogPages.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "ImageUtil.h"
#include "IVdPage.h"
#include "PsdLayerEntry.h"
#include "PsdTextLayer.h"

#include <QDebug>
#include <QFileInfo>
#include <QTime>

#include <memory>

namespace {

constexpr int PercentPollMs = 100;
constexpr int ProgressKindPsd = 4;
constexpr int PhaseProgress = 1;
constexpr int PhaseEnd = 2;
constexpr int FullPercent = 100;
constexpr int AnswerNo = 1;
constexpr int FitPageZoom = -20;
constexpr int CmykColorSpace = 1;
constexpr int GuideUnitPixel = 1;
constexpr int GuideVertical = 1;
constexpr int GuideHorizontal = 0;
// The psd_layer_type values 0..20 that are adjustment or fill layers.
constexpr quint32 AdjustmentKinds = 0x171FFE;
constexpr int LastAdjustmentKind = 20;
const QString CancelResult = QStringLiteral("cancel");

QString timeStamp()
{
    return QTime::currentTime().toString(QStringLiteral("hh:mm:ss.zzz"));
}

QString translatedText(const char *id, const char *defaultText)
{
    return CVDTranslator::GetInstance()->getString(QLatin1String(id), QLatin1String(defaultText));
}

bool isAdjustmentKind(int kind)
{
    return kind >= 0 && kind <= LastAdjustmentKind && (AdjustmentKinds >> kind) & 1u;
}

} // namespace

CPsdLoaderHelper::CPsdLoaderHelper(CVDMainWindow *window)
    : m_window(window)
    , m_framework(GetFramework())
{
    connect(&m_percentTimer, &QTimer::timeout, this, &CPsdLoaderHelper::onPercentTimeout);
}

CPsdLoaderHelper::~CPsdLoaderHelper() = default;

void CPsdLoaderHelper::onPercentTimeout()
{
    if (!m_parser || !m_window)
        return;
    const int percent = m_parser->getReadedPercent();
    m_window->notifyProgressChanged(nullptr, percent, percent < FullPercent ? PhaseProgress : PhaseEnd);
}

QString CPsdLoaderHelper::runReadDialog(bool full)
{
    m_window->showProgressDialog(ProgressKindPsd);
    m_percentTimer.start(PercentPollMs);
    m_parser->startReadData(full);
    return m_window->waitModalResult(DialogPages::ProgressDialog);
}

void CPsdLoaderHelper::showOpenFailed(const QString &defaultText, const QString &path, const QString &reason)
{
    QString text = CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_OPEN_FILE_FAILED"), defaultText) + path;
    if (!reason.isEmpty())
        text += QLatin1Char('\n') + reason;
    m_window->showInformationBox(text);
}

bool CPsdLoaderHelper::loadPsdFile(const QString &path)
{
    if (!m_window)
        return false;
    // A local object: nothing of it outlives this call, whatever the dialogs' event loops do.
    CPePsdParser parser;
    m_parser = &parser;
    qDebug().noquote() << timeStamp() << "CPsdLoaderHelper::loadPsdFile start!";
    if (CVdColorspaceUIControl *control = m_window->colorspaceControl()) {
        const QByteArray profile = control->getFileProfileData();
        if (!profile.isEmpty())
            parser.colorProfile = profile;
    }
    const bool opened = parser.openPsd(path);
    if (!opened) {
        showOpenFailed(QStringLiteral("Can't open this file:"), path, parser.errorString());
        m_window->openDocumentFromList();
    } else {
        if (parser.hasTextLayer()) {
            const int answer = m_window->showMessage(
                translatedText("IDS_SETUP_MSG_TITLE", "Message"),
                translatedText("IDS_MSG_TEXT_RASTERIZATION_INFO",
                               "The file contains text layers and may have typographical or font problems. "
                               "Import after rasterization?"),
                QStringLiteral("YESNO"), QStringLiteral("QUESTION"), false);
            if (answer == AnswerNo)
                m_rasterizeText = false;
        }
        const QString result = runReadDialog(true);
        finishLoad(path, result);
    }
    m_parser = nullptr;
    m_percentTimer.stop();
    return opened;
}

void CPsdLoaderHelper::finishLoad(const QString &path, const QString &modalResult)
{
    CPePsdParser &parser = *m_parser;
    qDebug().noquote() << timeStamp() << "CPsdLoaderHelper::readimage finished!";
    for (const QString &warning : parser.warnings())
        qInfo().noquote() << "PSD import:" << warning;
    m_window->handle_for_afterLoadTool();
    const QPointF resolution = parser.getResolution();
    if (IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr)
        document->setDpi(int(resolution.x()));
    if (IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr)
        document->setModified(false);
    m_window->handle_for_afterLoadImage(true, path, false, true, 0);
    m_window->changeViewZoom(FitPageZoom, true);
    for (const QString &file : parser.getTmpPatternFiles())
        m_window->insertNewTmpFile(file);
    const int error = parser.errorState.load();
    if (modalResult == CancelResult || error != CPePsdParser::NoError) {
        if (error != CPePsdParser::NoError && error != CPePsdParser::CancelledError)
            showOpenFailed(QStringLiteral("OPen Error!"), path, parser.errorString());
        parser.cancelLoad();
        m_window->insertPsdLayerCanceled();
        return;
    }
    importLayers(&parser);
    for (const PSDGuideLineInfo &guide : parser.getGuideLineInfo())
        m_window->doDrawGuideLine(guide.direction == 0 ? GuideVertical : GuideHorizontal, int(guide.position),
                                  GuideUnitPixel);
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (const PSDHeader *header = parser.getPsdHeader()) {
        if (document
            && (header->colorMode == psd_color_mode_cmyk || header->colorMode == psd_color_mode_cmyk8)) {
            document->setColorSpace(CmykColorSpace);
            document->setCmykProfile(true);
        }
    }
    m_window->insertPsdLayerFinish(path, true);
    IVdPage *page = m_window->GetCurrentPage();
    if (page && !parser.hasRealMergedData()) {
        // The stored picture is a placeholder: the page's own render stands for it.
        QImageEx rendered(CDocRenderer::renderPage(page, false, true));
        page->setReferenceImage(&rendered);
        page->applyReferenceImage();
    } else if (page && parser.mergedImage()) {
        page->setReferenceImage(parser.mergedImage());
        page->applyReferenceImage();
    }
    document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!document)
        return;
    const QString name = QFileInfo(path).fileName();
    document->setValue(QStringLiteral("docName"), name);
    const QSize size = document->getDocumentSize();
    m_window->setDocInfo({{QStringLiteral("docName"), name},
                          {QStringLiteral("docWidth"), double(size.width())},
                          {QStringLiteral("docHeight"), double(size.height())},
                          {QStringLiteral("docRatio"), document->getDpi()}});
}

bool CPsdLoaderHelper::importPsdImage(const QString &path)
{
    if (!m_window)
        return false;
    CPePsdParser parser;
    m_parser = &parser;
    const bool opened = parser.openPsd(path);
    if (!opened) {
        showOpenFailed(QStringLiteral("Can't open this file:"), path, parser.errorString());
    } else if (m_window->GetCurrentPage()) {
        // A placeholder picture needs the layers to make the real one.
        const bool placeholder = !parser.hasRealMergedData();
        const QString result = runReadDialog(placeholder);
        // Taken after the wait: the dialog's loop may have closed the page that was current.
        IVdPage *page = m_window->GetCurrentPage();
        QImageEx rendered;
        if (placeholder && result != CancelResult && parser.errorState.load() == CPePsdParser::NoError)
            rendered = QImageEx(renderLayers(&parser));
        QImageEx *picture = placeholder ? &rendered : parser.mergedImage();
        if (result != CancelResult && parser.errorState.load() != CPePsdParser::NoError) {
            showOpenFailed(QStringLiteral("Can't open this file:"), path, parser.errorString());
        } else if (result != CancelResult && page && picture && !picture->isNull()) {
            CVDRootObject *object = m_framework->createObjectFromImage(ObjectType::Image, picture, -1, true, nullptr);
            if (object)
                m_window->doInsertImageObject(object, true, QStringLiteral("image"),
                                              int(parser.getResolution().x()), path, QString());
        }
        // Used up by this insert, whether or not a picture came of it.
        if (result != CancelResult)
            m_window->clearImgInsertPos();
    }
    m_percentTimer.stop();
    m_parser = nullptr;
    return opened;
}

QImageEx CPsdLoaderHelper::flattenedPicture(const QString &path, QString *error)
{
    CPePsdParser parser;
    const bool read = parser.openPsd(path) && parser.startReadData(!parser.hasRealMergedData()) && parser.waitForRead();
    if (error)
        *error = read ? QString() : parser.errorString();
    if (!read)
        return QImageEx();
    if (!parser.hasRealMergedData())
        return QImageEx(renderLayers(&parser));
    return parser.mergedImage() ? *parser.mergedImage() : QImageEx();
}

QImage CPsdLoaderHelper::renderLayers(CPePsdParser *parser)
{
    const PSDHeader *header = parser ? parser->getPsdHeader() : nullptr;
    if (!header || !parser->getLayerInfo())
        return QImage();
    CDocument document(QSize(header->width, header->height), qRound(parser->getResolution().x()));
    document.insertPage(0, document.createPage(0));
    document.setDocumentSize(QSizeF(header->width, header->height));
    IVdPage *page = document.getPage(0);
    if (!page)
        return QImage();
    CPsdLoaderHelper importer(nullptr);
    importer.populatePage(page, parser);
    return CDocRenderer::renderPage(page, false, true);
}

// ---- Layers to page objects -------------------------------------------------------------------

void CPsdLoaderHelper::importLayers(CPePsdParser *parser)
{
    IVdPage *page = m_window->GetCurrentPage();
    IDocument *document = m_framework ? m_framework->getCurrentDocument() : nullptr;
    if (!page || !document)
        return;
    const PSDHeader *header = parser->getPsdHeader();
    const int width = header ? header->width : 0;
    const int height = header ? header->height : 0;
    document->setDocumentSize(QSizeF(width, height));
    m_window->updateSceneSize(width, height, false);
    populatePage(page, parser);
}

void CPsdLoaderHelper::populatePage(IVdPage *page, CPePsdParser *parser)
{
    QList<PsdLayerEntry> groupEntries;
    QMap<int, CVDRootObject *> groupMap;
    importGroups(page, parser, groupEntries, groupMap);

    QList<PsdLayerEntry> layerEntries;
    QList<CVDRootObject *> clipped;
    const PSDLayerMaskSection *section = parser->getLayerInfo();
    // A file without a layer section has no layer records either.
    if (!section || section->layers.isEmpty()) {
        if (QImageEx *composite = parser->mergedImage()) {
            if (CVDRootObject *object =
                    m_framework->createObjectFromImage(ObjectType::Image, composite, -1, true, nullptr)) {
                page->addObject(object, QPointF(0, 0), false, false);
                object->setOtherParams(QStringLiteral("object_name"),
                                       translatedText("IDS_VP_BACKGROUND", "BackGround"));
                object->setLocked(true, false, false);
            }
        }
    } else {
        CPageBgProp background;
        background.setFillType(0);
        background.setFillEnable(true);
        background.setUseTransparentImage(true);
        page->setBackground(&background, false);
        m_framework->applyPageBackground(page, &background, true);
        for (PSDLayerRecord *record : section->layers) {
            CVDRootObject *object = importLayer(page, record, parser);
            if (!object)
                continue;
            if (record->clipping == 1)
                clipped.append(object);
            layerEntries.append({record->layerId, record->parentId, object});
        }
    }

    nestLayerEntries(page, groupEntries, layerEntries, groupMap);
    for (CVDRootObject *object : clipped)
        object->setOtherParams(QStringLiteral("clipmask_enable"), true);
    page->commitLayerOrder();
    page->commitLayerTree();
}

CVDRootObject *CPsdLoaderHelper::importLayer(IVdPage *page, PSDLayerRecord *record, CPePsdParser *parser)
{
    if (record->sectionKind == psd_section_open || record->sectionKind == psd_section_closed
        || record->sectionKind == psd_section_divider)
        return nullptr;
    if (isAdjustmentKind(record->layerKind)) {
        CVDRootObject *object = m_framework->createObject(ObjectType::EffectLayer, -1, true, nullptr);
        if (!object)
            return nullptr;
        page->addObject(object, QPointF(0, 0), false, false);
        CPsdLayerTool::setPsdAdjustLayerInfo(object, record, parser);
        CPsdLayerTool::setPsdLayerInfo(object, record, parser);
        importLayerMask(object, record, parser);
        return object;
    }
    if (!m_rasterizeText && record->isTextLayer) {
        QImageEx *image = parser->getLayerImage(record->layerId);
        if (!image)
            return nullptr;
        // A text the text kind cannot take still comes in, as the picture the file holds.
        if (CVDRootObject *object = createTextLayerObject(record, parser, *image))
            return object;
        return addLayerPicture(page, record, parser, *image);
    }
    if (record->top || record->left || record->bottom || record->right) {
        QImageEx *image = parser->getLayerImage(record->layerId);
        return image ? addLayerPicture(page, record, parser, *image) : nullptr;
    }
    const QRectF pageRect = page->getPageRect();
    QImageEx empty(int(pageRect.width()), int(pageRect.height()), QImage::Format_ARGB32);
    empty.fill(Qt::transparent);
    return addLayerPicture(page, record, parser, empty);
}

CVDRootObject *CPsdLoaderHelper::addLayerPicture(IVdPage *page, PSDLayerRecord *record, CPePsdParser *parser,
                                                 const QImageEx &image)
{
    CVDRootObject *object = m_framework->createObjectFromImage(ObjectType::Image, &image, -1, true, nullptr);
    if (!object)
        return nullptr;
    page->addObject(object, QPointF(record->left, record->top), false, false);
    CPsdLayerTool::setPsdLayerInfo(object, record, parser);
    importLayerMask(object, record, parser);
    return object;
}

void CPsdLoaderHelper::importGroups(IVdPage *page, CPePsdParser *parser, QList<PsdLayerEntry> &groupEntries,
                                    QMap<int, CVDRootObject *> &groupMap)
{
    if (!parser || !page)
        return;
    const QList<PSDGroupInfo> groups = parser->getGroupInfo();
    const PSDLayerMaskSection *section = parser->getLayerInfo();
    for (const PSDGroupInfo &group : groups) {
        CVDRootObject *object = page->createGroup(QString());
        if (!object)
            continue;
        PSDLayerRecord *record = nullptr;
        if (section) {
            for (PSDLayerRecord *candidate : section->layers) {
                if (candidate->layerId == group.id) {
                    record = candidate;
                    break;
                }
            }
        }
        CPsdLayerTool::setPsdGroupInfo(object, record, parser);
        if (record)
            importLayerMask(object, record, parser);
        groupMap.insert(group.id, object);
        groupEntries.append({group.id, group.parentId, object});
    }
    for (const PsdLayerEntry &entry : qAsConst(groupEntries)) {
        if (entry.parentId != 0)
            page->moveObjects(groupMap.value(entry.parentId, nullptr), nullptr, {entry.object}, false, QString(), true);
    }
}

void CPsdLoaderHelper::importLayerMask(CVDRootObject *object, PSDLayerRecord *record, CPePsdParser *parser)
{
    if (!parser->hasPixelMask(record->layerId))
        return;
    QRect rect;
    quint8 parameterByte = 0;
    double parameter = 0.0;
    QImageEx mask;
    if (QImageEx *image = parser->getLayerMaskImage(record->layerId, rect, parameterByte, parameter)) {
        mask = *image;
    } else {
        mask = QImageEx(record->width(), record->height(), QImage::Format_Grayscale8);
        mask.fill(Qt::white);
        rect = QRect(0, 0, record->width(), record->height());
    }
    if (mask.isNull())
        return;
    const bool inverted = record->maskDefaultColor != 0;
    if (inverted)
        invertImagePixels(mask);
    // The object's mask item is only a view of the attached mask: the flags go in with it.
    object->addMaskImage(mask, !record->maskDisabled, inverted, QRectF(rect), 0.0, false, false);
    if (record->maskHasParameters) {
        const int density = (parameterByte & CMaskItem::kHasDensity) ? qRound(record->maskDensity * CMaskItem::kFullDensity)
                                                                     : CMaskItem::kFullDensity;
        object->setMaskParameters(CMaskItem::packParameters(parameterByte, density), int(record->maskFeather));
    }
}

// ---- Text layers ------------------------------------------------------------------------------

CVDRootObject *CPsdLoaderHelper::createTextLayerObject(PSDLayerRecord *record, CPePsdParser *parser,
                                                       const QImage &layerImage)
{
    const QVector<QVariantMap> runs = record->textRuns;
    if (runs.isEmpty())
        return nullptr;
    TextLayerRecord text = textLayerRecordOf(*record);
    text.layerImage = layerImage;
    CVDRootObject *object = CObjectHelper::instance()->createTextObject(text);
    if (!object)
        return nullptr;
    CPsdLayerTool::setPsdLayerInfo(object, record, parser);
    object->onCreateFinished(false);
    importLayerMask(object, record, parser);
    return object;
}
