// Cloud AI image tools: face retouch, magic pen, face segmentation, style transfer,
// matting, sky segmentation and super resolution.
// Still to come: these send nothing and emit nothing yet.
#include "CNetworkUtility.h"

void CNetworkUtility::doFaceBeauty(const QString &, const QString &, int, int, int) {}
void CNetworkUtility::doFaceMakeup(const QString &, const QString &, int, int, int) {}
void CNetworkUtility::doFaceTidyup(const QString &, const QString &, const QVariantList &) {}
void CNetworkUtility::doLiquifyFace(const QString &, const QString &, int) {}
void CNetworkUtility::doRetouchSkin(const QString &, const QString &, int, int) {}
void CNetworkUtility::doAIMagicPenEffect(const QString &, const QVariantMap &) {}
void CNetworkUtility::doFaceSeparate(const QString &, const QString &, int, int, int, const QString &) {}
void CNetworkUtility::doStylizeImage(const QString &, const StyleTransferParams &) {}
void CNetworkUtility::doOnlineCutout(const QString &, const QString &, int, int, const QString &) {}
void CNetworkUtility::doSplitTheSky(const QString &, const QString &, int, int, const QString &) {}
void CNetworkUtility::doOnlineSuperPoints(const QString &, const QString &, const QString &, int, const QString &) {}
