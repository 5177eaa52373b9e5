// AI creation record and image-to-video requests.
// Still to come: these send nothing and emit nothing yet.
#include "CHttpApi.h"

void CHttpApi::getUserAIGCRecordsList(int, int, int, JsonCallback) {}
void CHttpApi::getUserAIGCRecordByGCID(const QString &, int, JsonCallback) {}
void CHttpApi::doStartAIGCImageToVideo(const QVariantMap &, JsonCallback) {}
void CHttpApi::getFileByUrl(const QString &, ByteCallback) {}
