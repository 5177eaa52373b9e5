#pragma once

#include <QObject>
#include <QVariantMap>

// One queued generation request: its session, its number within the session, its kind
// and the request map, which carries the three as keys too.
class CAITask : public QObject
{
    Q_OBJECT

public:
    CAITask(qulonglong sessionId, qulonglong taskId, int requestType, const QVariantMap &requestData);

    qulonglong taskSessionId() const { return m_taskSessionId; }
    qulonglong taskId() const { return m_taskId; }
    int taskRequestType() const { return m_taskRequestType; }
    const QVariantMap &requestData() const { return m_requestData; }

private:
    qulonglong m_taskSessionId;
    qulonglong m_taskId;
    int m_taskRequestType;
    QVariantMap m_requestData;
};
