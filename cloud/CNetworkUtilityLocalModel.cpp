// Local-model endpoints.
// Still to come: these send nothing and emit nothing yet.
#include "CNetworkUtility.h"

void CNetworkUtility::doLocalModelCheckfile(const QString &, const QString &) {}
void CNetworkUtility::doLocalModelPrompt(const QString &, const QString &) {}
void CNetworkUtility::doGetLMLink(const QString &) {}
void CNetworkUtility::onGetLMLink(QNetworkReply::NetworkError, const QByteArray &) {}
