// Endpoint families still to come: they send nothing and emit nothing yet.
#include "CHttpApi.h"

// The callback is dropped without being called, here and in the empty bodies below, so a caller
// that waits for it gets no answer, not even a failure object. C++ allows one definition of a
// non-inline member per program, so such a body cannot be linked beside a working one.
void CHttpApi::getProductDetailsById(const QString &, JsonCallback) {}
void CHttpApi::likeProductById(const QString &, JsonCallback) {}
void CHttpApi::canceLikeProductById(const QString &, JsonCallback) {}
void CHttpApi::collectProductById(const QString &, JsonCallback) {}
void CHttpApi::cancelCollectProductById(const QString &, JsonCallback) {}
void CHttpApi::userFollowById(const QString &, JsonCallback) {}
void CHttpApi::userCancelFollowById(const QString &, JsonCallback) {}
void CHttpApi::getDiscussList(const QString &, const QString &, int, int, JsonCallback) {}
void CHttpApi::saveDiscuss(const QString &, const QString &, const QString &, const QString &, JsonCallback) {}
void CHttpApi::likeDiscussById(const QString &, JsonCallback) {}
void CHttpApi::cancelikeDiscussById(const QString &, JsonCallback) {}
void CHttpApi::discussDeleteById(const QString &, JsonCallback) {}
void CHttpApi::deleteProductDetailsById(const QString &, JsonCallback) {}
void CHttpApi::checkfileurl(const QString &, JsonCallback) {}
void CHttpApi::reportSave(const QString &, const QString &, const QString &, const QString &, const QString &,
                          JsonCallback)
{
}

void CHttpApi::getUserAIGCRecordsList(int, int, int, JsonCallback) {}
void CHttpApi::getUserAIGCRecordByGCID(const QString &, int, JsonCallback) {}
void CHttpApi::doStartAIGCImageToVideo(const QVariantMap &, JsonCallback) {}
// Takes a ByteCallback: its result is raw bytes, not a parsed JSON object.
void CHttpApi::getFileByUrl(const QString &, ByteCallback) {}

bool CHttpApi::createShareLink(const QString &, int)
{
    // A fixed result that depends on neither argument; no notifyHttpPostEnd follows it.
    return true;
}
bool CHttpApi::uploadToAlbum(const QString &, const QString &, int)
{
    return false;
}
void CHttpApi::uplocalPictureToAlbum(const QString &, const QString &, const QString &) {}
void CHttpApi::saveByType(const QVariantMap &, JsonCallback) {}
void CHttpApi::getQiniuUploadSpaceToken(int, const QString &, double, JsonCallback) {}
void CHttpApi::getQiniuUploadToken(int, const QString &, double, JsonCallback) {}

// Leaves the reply untouched. sendToHandler hands the release to its handler, so a body that
// receives replies has to call deleteLater itself.
bool CHttpApi::onEndCreateShareLink(QNetworkReply *)
{
    return true;
}
bool CHttpApi::onEndUploadToAlbum(QNetworkReply *)
{
    return false;
}
void CHttpApi::onEndReportUpLocalPicture(QNetworkReply *) {}
