// Operations whose endpoint families are still to come: they send nothing and emit
// nothing yet, so that owners can be wired against the whole client now.
#include "CNetworkUtility.h"

// The parameters have no names because the empty body reads none of them, which also keeps
// compilers from warning about unused ones. A call returns at once and no signal follows, so an
// owner must not block or show a waiting state that ends only with an answer.
void CNetworkUtility::doFaceBeauty(const QString &, const QString &, int, int, int) {}
void CNetworkUtility::doFaceMakeup(const QString &, const QString &, int, int, int) {}
void CNetworkUtility::doFaceTidyup(const QString &, const QString &, const QVariantList &) {}
void CNetworkUtility::doLiquifyFace(const QString &, const QString &, int) {}
void CNetworkUtility::doRetouchSkin(const QString &, const QString &, int, int) {}
void CNetworkUtility::doAIMagicPenEffect(const QString &, const QVariantMap &) {}
void CNetworkUtility::doFaceSeparate(const QString &, const QString &, int, int, int, const QString &) {}
// The parameters come by const reference and are not read, so a call copies no picture data or
// settings and keeps no reference after it returns.
void CNetworkUtility::doStylizeImage(const QString &, const StyleTransferParams &) {}
void CNetworkUtility::doOnlineCutout(const QString &, const QString &, int, int, const QString &) {}
void CNetworkUtility::doSplitTheSky(const QString &, const QString &, int, int, const QString &) {}
void CNetworkUtility::doOnlineSuperPoints(const QString &, const QString &, const QString &, int, const QString &) {}

// The options in the map are not looked at, so a missing key or a wrong value type shows no effect
// here. A call that returns quietly is no proof that its map is well formed.
void CNetworkUtility::doAIGCExtrasImg(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCExtrasImgPro(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImg(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImgByPC(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImgByTurbo(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCImgGenerateImgByTurboFlux(const QString &, const QVariantMap &) {}
void CNetworkUtility::doAIGCTxtGenerateImg(const QString &, const QVariantMap &) {}

// With an empty body, neither an empty token nor an odd argument makes a difference: nothing is
// sent and nothing is answered.
void CNetworkUtility::doGetAIGCRandom(const QString &) {}
void CNetworkUtility::doGetAIGCStyleList(const QString &, const QString &) {}

void CNetworkUtility::doPicEvaluate(const QString &, const QVariantMap &) {}
void CNetworkUtility::doGenerateSameStylePictures(const QString &, const QString &, int, int, int) {}
// Each call ends the same way whatever the arguments, so a loop that repeats it until a result
// arrives would need its own limit.
void CNetworkUtility::doQuerySameStylePicturesResult(const QString &, const QString &) {}
void CNetworkUtility::doSameStylePictureDownload(const QString &, const QString &, const QString &, const QString &) {}

void CNetworkUtility::doGetMaterialClassList(const QString &) {}
void CNetworkUtility::doGetMaterialCatagoryList(const QString &, int) {}
void CNetworkUtility::doGetMaterialItemList(const QString &, int, const QString &, int, int) {}
void CNetworkUtility::doGetMaterialList(const QString &, int, int, int, int) {}
void CNetworkUtility::doGetCanvasJsonFile(const QString &, const QString &, const QString &) {}
void CNetworkUtility::doGetUserFavoriteList() {}

void CNetworkUtility::doLocalModelCheckfile(const QString &, const QString &) {}
void CNetworkUtility::doLocalModelPrompt(const QString &, const QString &) {}
void CNetworkUtility::doGetLMLink(const QString &) {}

void CNetworkUtility::doUploadFile(const QString &, const QString &, const QString &, const QString &) {}
void CNetworkUtility::uploadPublishedPict(const QString &, const QString &) {}

// No file or folder is created and no progress is reported, so a caller cannot take the return of
// the call as a sign that the target exists.
void CNetworkUtility::doDownload(const QString &, const QString &, const QString &) {}
void CNetworkUtility::doDownloadFile(const QString &, const QString &) {}
void CNetworkUtility::doDownloadImage(const QString &, const QString &, const QString &, const QString &,
                                      const QString &)
{
}
void CNetworkUtility::doGetPuzzleParams(const QString &, const QString &) {}
void CNetworkUtility::doGetRemoteImage(const QString &) {}

void CNetworkUtility::onTextMaterialClassList(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onTextMaterialCatagoryList(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onTextMaterialItemList(const QString &, int, int, const QString &, int, int,
                                             QNetworkReply::NetworkError, const QByteArray &)
{
}
void CNetworkUtility::onDownloadImage(const QString &, const QString &, const QString &, const QString &,
                                      const QString &, QNetworkReply::NetworkError, const QByteArray &)
{
}
// An answer handler with an empty body drops both the transport error and the bytes. Whoever fills
// it in has to cover a failed request and an unreadable body as well, since the receiver learns of
// them only through a signal.
void CNetworkUtility::onReplyAIGCStyleList(QNetworkReply::NetworkError, const QByteArray &, const QString &) {}
void CNetworkUtility::onReplyAIGCRandom(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onReplyPuzzleParams(const QString &, const QString &, QNetworkReply::NetworkError,
                                          const QByteArray &)
{
}
void CNetworkUtility::onCanvasJsonFile(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onUserFavoriteList(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onMaterialClassList(const QString &, QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onMaterialCatagoryList(const QString &, QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onMaterialItemList(const QString &, int, int, const QString &, int, int,
                                         QNetworkReply::NetworkError, const QByteArray &)
{
}
void CNetworkUtility::onGetLMLink(QNetworkReply::NetworkError, const QByteArray &) {}
