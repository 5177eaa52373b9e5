// Album uploads, share links and cloud-storage upload tokens.
// Still to come: these send nothing and emit nothing yet.
#include "CHttpApi.h"

bool CHttpApi::createShareLink(const QString &, int)
{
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
bool CHttpApi::onEndCreateShareLink(QNetworkReply *)
{
    return true;
}
bool CHttpApi::onEndUploadToAlbum(QNetworkReply *)
{
    return false;
}
void CHttpApi::onEndReportUpLocalPicture(QNetworkReply *) {}
