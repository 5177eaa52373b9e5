// Image adjustments, effects and AI image services family: nothing is built yet.
#include "CVDMainWindow.h"

#include "CEffectLayerParams.h"
#include "CVDRootObject.h"

void CVDMainWindow::buildStylizePreviewList()
{
}

void CVDMainWindow::onReplyRetouchSkin(int, const QJsonObject &)
{
}

void CVDMainWindow::onReplyGenerateImg(int, const QJsonObject &)
{
}

void CVDMainWindow::onReplyAIMagicPenFilling(int, const QJsonObject &)
{
}

void CVDMainWindow::doImageColorBalana(int, int, int, const QString &)
{
}

void CVDMainWindow::doImageBrightnessAndContrast(int, double, const QString &, const QString &)
{
}

void CVDMainWindow::doImageBlur(const QString &, int, int, const QString &, const QString &)
{
}

void CVDMainWindow::doImageHSLAdjust(const QVariantList &, const QVariantList &, const QVariantList &, const QVariantList &, const QVariantList &, const QVariantList &, const QVariantList &, bool, const QString &, const QString &)
{
}

void CVDMainWindow::doImageStylize(int, bool, const QString &, int, int, const QString &, bool, int, int)
{
}

void CVDMainWindow::doImageEffectForSpreadImage(int, const QString &)
{
}

void CVDMainWindow::doImageEffectForSpiralImage(double, const QString &)
{
}

void CVDMainWindow::doImageEffectForRotate3DImage(double, qlonglong, bool, const QString &)
{
}

void CVDMainWindow::doImageEffectForRollImage(int, int, const QString &)
{
}

void CVDMainWindow::doImageEffectForMosaicImage(int, int, const QString &)
{
}

void CVDMainWindow::doImageEffectForWind(int, int, const QString &)
{
}

void CVDMainWindow::doImageEffectForShake(int, int, const QString &)
{
}

void CVDMainWindow::doImageHSL(const QString &, int, int, const QString &)
{
}

void CVDMainWindow::doImageEffectForRippleImage(qlonglong, qlonglong, qlonglong, int, const QString &)
{
}

void CVDMainWindow::doImageUSMsharpen(int, double, int, const QString &)
{
}

void CVDMainWindow::doImageMoresharpen(int, const QString &)
{
}

void CVDMainWindow::doImageEdgesharpen(double, const QString &)
{
}

void CVDMainWindow::doImageColorBalance(int, int, int, int, int, int, int, int, int, bool, const QString &, const QString &)
{
}

void CVDMainWindow::closeAiMagicPen(const QString &, bool)
{
}

void CVDMainWindow::setObjBeforeDoAiMagicPenEffect(bool)
{
}

void CVDMainWindow::doActivateImageEditing(bool)
{
}

void CVDMainWindow::clickAdjustLayer(bool)
{
}

QString CVDMainWindow::getSelectedImageObjectPath(CVDRootObject *)
{
    return QString();
}

int CVDMainWindow::getEffectLayerType(CVDRootObject *object)
{
    if (!object)
        return 0;
    CEffectLayerParams params;
    params.fromJson(object->getOtherParams(QStringLiteral("effectlayer_params")).toString());
    return params.getEffectType();
}
