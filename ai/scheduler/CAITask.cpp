/*
 * Builds a task from a request, writing its session, number and kind into its own copy of the map,
 * over values already under those keys.
 */
#include "CAITask.h"

CAITask::CAITask(qulonglong sessionId, qulonglong taskId, int requestType, const QVariantMap &requestData)
    : m_taskSessionId(sessionId), m_taskId(taskId), m_taskRequestType(requestType), m_requestData(requestData)
{
    m_requestData.insert(QStringLiteral("taskSessionId"), QVariant::fromValue(sessionId));
    m_requestData.insert(QStringLiteral("taskId"), QVariant::fromValue(taskId));
    m_requestData.insert(QStringLiteral("taskRequestType"), QVariant::fromValue(requestType));
}
