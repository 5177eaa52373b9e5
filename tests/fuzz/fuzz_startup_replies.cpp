// Reply bodies read at start-up: the update check, the automatic login and the server
// function parameters.
#include "FuzzSupport.h"

#include "CFuncParamManage.h"
#include "CStartUpThread.h"
#include "CloudEnvelope.h"
#include "FileUpdateRequestController.h"
#include "upgradeBusinessImp.h"

#include <QJsonArray>

// Hands the same body to three readers in turn, whatever the earlier ones made of it. The version
// comparison runs only for an accepted update reply, and the function parameters are passed on
// only from a JSON object.
INKVANE_FUZZ_INIT

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), int(size));

    FileUpdateRequestRsp_S rsp;
    if (FileUpdateRequestController::parseReply(body, rsp))
        upgradeBusinessImp::isNewVersion(rsp.versionNum, QStringLiteral("1.0.1.50728"));

    CStartUpThread::applyLoginReply(body);

    const CloudEnvelope::Parsed reply = CloudEnvelope::parse(body);
    // A "data" value that is absent or not an array arrives as an empty array.
    if (reply.isObject)
        CFuncParamManage::GetInstance()->onGetSysFuncParam(
            reply.code, reply.object.value(QStringLiteral("data")).toArray());
    return 0;
}
