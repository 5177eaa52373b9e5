// Materials, text materials, canvas presets and favourites.
// Still to come: these send nothing and emit nothing yet.
#include "CNetworkUtility.h"

void CNetworkUtility::doGetMaterialClassList(const QString &) {}
void CNetworkUtility::doGetMaterialCatagoryList(const QString &, int) {}
void CNetworkUtility::doGetMaterialItemList(const QString &, int, const QString &, int, int) {}
void CNetworkUtility::doGetMaterialList(const QString &, int, int, int, int) {}
void CNetworkUtility::doGetCanvasJsonFile(const QString &, const QString &, const QString &) {}
void CNetworkUtility::doGetUserFavoriteList() {}
void CNetworkUtility::onTextMaterialClassList(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onTextMaterialCatagoryList(QNetworkReply::NetworkError, const QByteArray &) {}
void CNetworkUtility::onTextMaterialItemList(const QString &, int, int, const QString &, int, int,
                                             QNetworkReply::NetworkError, const QByteArray &)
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
