#include "CPsdSaveHelper.h"
#include "CVDMainWindow.h"

#include "CPsdDocumentWriter.h"
#include "Log.h"
#include "QImageEx.h"
#include "psd/CPePsdSaver.h"

const QString &CPsdSaveHelper::kReadGreyKey = CPsdDocumentWriter::kReadGreyKey;
const QString &CPsdSaveHelper::kReadDepthKey = CPsdDocumentWriter::kReadDepthKey;
const QString &CPsdSaveHelper::kReadModeKey = CPsdDocumentWriter::kReadModeKey;
const QString &CPsdSaveHelper::kReadResolutionKey = CPsdDocumentWriter::kReadResolutionKey;
const QString &CPsdSaveHelper::kReadLightAngleKey = CPsdDocumentWriter::kReadLightAngleKey;
const QString &CPsdSaveHelper::kReadProfileKey = CPsdDocumentWriter::kReadProfileKey;
const QString &CPsdSaveHelper::kReadPatternsKey = CPsdDocumentWriter::kReadPatternsKey;

CPsdSaveHelper::CPsdSaveHelper(CVDMainWindow *window)
    : m_window(window)
    , m_writer(std::make_unique<CPsdDocumentWriter>())
{
}

CPsdSaveHelper::~CPsdSaveHelper() = default;

bool CPsdSaveHelper::savePsd(const QString &path)
{
    IVdPage *page = m_window && !path.isEmpty() ? m_window->GetCurrentPage() : nullptr;
    if (!page)
        return false;
    return savePage(page, m_window->getDocInfo().value(QStringLiteral("docRatio")), path);
}

bool CPsdSaveHelper::savePage(IVdPage *page, const QVariant &ratio, const QString &path)
{
    if (m_writer->savePage(page, ratio, path))
        return true;
    if (!m_writer->errorString().isEmpty())
        writeLog(m_writer->errorString());
    return false;
}

QStringList CPsdSaveHelper::losses() const { return m_writer->losses(); }

QString CPsdSaveHelper::psdBlendKey(const QString &blendMode) { return CPsdDocumentWriter::psdBlendKey(blendMode); }

QString CPsdSaveHelper::effectBlendMode(const QString &blendMode) { return CPsdDocumentWriter::effectBlendMode(blendMode); }

quint8 CPsdSaveHelper::opacityByte(int percent) { return CPsdDocumentWriter::opacityByte(percent); }

bool CPsdSaveHelper::isRotated(double degrees) { return CPsdDocumentWriter::isRotated(degrees); }

int CPsdSaveHelper::effectLayerKind(int effectType) { return CPsdDocumentWriter::effectLayerKind(effectType); }

void CPsdSaveHelper::gradientGeometry(int type, const QString &begin, const QString &end, int &angle, int &scale,
                                      QPoint &offset)
{
    CPsdDocumentWriter::gradientGeometry(type, begin, end, angle, scale, offset);
}

bool CPsdSaveHelper::parseGradientStops(PSDGradient &gradient, const QString &stops)
{
    return CPsdDocumentWriter::parseGradientStops(gradient, stops);
}

QByteArray CPsdSaveHelper::gradientMethodKey(int method) { return CPsdDocumentWriter::gradientMethodKey(method); }

int CPsdSaveHelper::foldedAngle(int degrees) { return CPsdDocumentWriter::foldedAngle(degrees); }

PE_Pattern CPsdSaveHelper::makePattern(const QString &path) { return CPsdDocumentWriter::makePattern(path); }

bool CPsdSaveHelper::rasterizeObject(CVDRootObject *obj, QImageEx &image, QRect &rect) const
{
    return m_writer->rasterizeObject(obj, image, rect);
}

bool CPsdSaveHelper::objectMaskImage(CVDRootObject *obj, QImageEx &image, QRect &rect, bool &disabled,
                                     bool &inverted) const
{
    return m_writer->objectMaskImage(obj, image, rect, disabled, inverted);
}

void CPsdSaveHelper::addLayerMask(CVDRootObject *obj, PSDLayerRecord *record) { m_writer->addLayerMask(obj, record); }

void CPsdSaveHelper::applyBlendAndOpacity(CVDRootObject *obj, PSDLayerRecord *record)
{
    m_writer->applyBlendAndOpacity(obj, record);
}

void CPsdSaveHelper::addLayerStyles(CVDRootObject *obj, PSDLayerRecord *record) { m_writer->addLayerStyles(obj, record); }

void CPsdSaveHelper::exportEffectLayer(CVDRootObject *obj, IVdPage *page) { m_writer->exportEffectLayer(obj, page); }

void CPsdSaveHelper::exportTextLayer(CVDRootObject *obj, IVdPage *page, int resolution)
{
    m_writer->exportTextLayer(obj, page, resolution);
}

void CPsdSaveHelper::addGuideLines(IVdPage *page) { m_writer->addGuideLines(page); }
