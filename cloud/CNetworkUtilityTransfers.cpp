// Uploads and downloads.
// Still to come: these send nothing and emit nothing yet.
#include "CNetworkUtility.h"

void CNetworkUtility::doUploadFile(const QString &, const QString &, const QString &, const QString &) {}
void CNetworkUtility::uploadPublishedPict(const QString &, const QString &) {}
void CNetworkUtility::doDownload(const QString &, const QString &, const QString &) {}
void CNetworkUtility::doDownloadFile(const QString &, const QString &) {}
void CNetworkUtility::doDownloadImage(const QString &, const QString &, const QString &, const QString &,
                                      const QString &)
{
}
void CNetworkUtility::onDownloadImage(const QString &, const QString &, const QString &, const QString &,
                                      const QString &, QNetworkReply::NetworkError, const QByteArray &)
{
}
void CNetworkUtility::doGetPuzzleParams(const QString &, const QString &) {}
void CNetworkUtility::onReplyPuzzleParams(const QString &, const QString &, QNetworkReply::NetworkError,
                                          const QByteArray &)
{
}
void CNetworkUtility::doGetRemoteImage(const QString &) {}
