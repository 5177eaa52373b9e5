// AI image generation, generation templates and style lists, picture evaluation and
// same-style pictures.
// Still to come: these send nothing and emit nothing yet.
#include "CNetworkUtility.h"

void CNetworkUtility::doAIGCExtrasImg(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCExtrasImgPro(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImg(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImgByPC(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImgByTurbo(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImgByTurboFlux(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCTxtGenerateImg(const QString &, const QVariantMap &) {}
void CNetworkUtility::doGetAIGCRandom(const QString &) {}
void CNetworkUtility::doGetAIGCStyleList(const QString &, const QString &) {}
void CNetworkUtility::onReplyAIGCStyleList(QNetworkReply::NetworkError, const QByteArray &, const QString &) {}
void CNetworkUtility::onReplyAIGCRandom(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::doPicEvaluate(const QString &, const QVariantMap &) {}
void CNetworkUtility::doGenerateSameStylePictures(const QString &, const QString &, int, int, int) {}
void CNetworkUtility::doQuerySameStylePicturesResult(const QString &, const QString &) {}
void CNetworkUtility::doSameStylePictureDownload(const QString &, const QString &, const QString &, const QString &) {}
