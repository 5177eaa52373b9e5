/*
 * Fetches named parameters from the back end and keeps one record for each key, which the getters
 * look up. loadSysFuncParam sends two queries whose replies arrive later in the same slot, so
 * until then the getters answer false, null or empty text. Function records are filed under their
 * instruct text, the timer record under its own name.
 */
#include "CFuncParamManage.h"

#include "CNetworkUtility.h"
#include "CVDAppSetting.h"
#include "CVDFuncConfigModel.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QQmlEngine>

namespace {
const QString QueryPath = QStringLiteral("/api/v1/common/queryparambyname");
const QString FunctionsSet = QStringLiteral("aifunctions");
const QString FunctionsSystemType = QStringLiteral("5");
const QString TimerSet = QStringLiteral("airttimer");
const QString TimerSystemType = QStringLiteral("3");
// Values of "aifunctions" that switch a function on.
constexpr int LowestOnLevel = 1;
constexpr int HighestOnLevel = 3;

QString textOf(const QJsonObject &entry, const char *field)
{
    // A missing field gives an empty text, and so does one that is not a JSON string: the number 3
    // is read as empty, "3" as 3.
    return entry.value(QLatin1String(field)).toString();
}
} // namespace

CFuncParamManage *CFuncParamManage::GetInstance()
{
    // Lives until the process ends, as its records are handed to QML.
    static CFuncParamManage *instance = new CFuncParamManage;
    return instance;
}

CFuncParamManage::CFuncParamManage()
{
    NetworkUrlConfig urls;
    urls.queryParamByNameUrl = CVDAppSetting::GetInstance()->getBackEndUrl() + QueryPath;
    m_client = std::make_unique<CNetworkUtility>(urls);
    connect(m_client.get(), &CNetworkUtility::queryParamByName, this, &CFuncParamManage::onGetSysFuncParam);
}

CFuncParamManage::~CFuncParamManage() = default;

void CFuncParamManage::loadSysFuncParam()
{
    m_client->doQueryParamByName(FunctionsSet, FunctionsSystemType);
    m_client->doQueryParamByName(TimerSet, TimerSystemType);
}

void CFuncParamManage::onGetSysFuncParam(int retCode, const QJsonArray &arrParam)
{
    // A failed or empty reply keeps the earlier records and sends no finished signal.
    if (retCode != 0 || arrParam.isEmpty())
        return;
    for (const QJsonValue &element : arrParam) {
        const QJsonObject entry = element.toObject();
        const QString name = textOf(entry, "name");
        const QString instruct = textOf(entry, "instruct");
        const QString value = textOf(entry, "value");
        QString key;
        bool enabled = true;
        if (name == FunctionsSet) {
            key = instruct;
            bool isNumber = false;
            const int level = value.toInt(&isNumber, 10);
            // "1" to "3" switch a function on; "0", "4" or text that is no number switch it off.
            // The timer record skips this test and stays enabled.
            enabled = isNumber && level >= LowestOnLevel && level <= HighestOnLevel;
        } else if (name == TimerSet) {
            key = TimerSet;
        }
        auto *record = new CVDFuncConfigModel(key, this);
        record->setEnable(enabled);
        record->setInstruct(instruct);
        record->setValue(value);
        record->setMemo(textOf(entry, "memo"));
        // QML is handed records by look-up; a later reply may replace them.
        QQmlEngine::setObjectOwnership(record, QQmlEngine::CppOwnership);
        // Frees the record that the new one replaces, so a pointer from getFuncConfigByName must
        // not be kept across a reload. For a new key take gives null, and deleting null does
        // nothing.
        delete m_records.take(key);
        m_records.insert(key, record);
    }
    // Sent for each reply that was taken in, so one load can send it twice, the first time with
    // only one set present.
    emit loadSysFuncParamFinished();
}

CVDFuncConfigModel *CFuncParamManage::getFuncConfigByName(const QString &strFuncName) const
{
    return m_records.value(strFuncName, nullptr);
}

bool CFuncParamManage::getFuncEnable(const QString &strFuncName) const
{
    const CVDFuncConfigModel *record = getFuncConfigByName(strFuncName);
    // An unknown name counts as switched off.
    return record && record->isEnable();
}

QString CFuncParamManage::getFuncDetail(const QString &strFuncName) const
{
    const CVDFuncConfigModel *record = getFuncConfigByName(strFuncName);
    return record ? record->instruct() : QString();
}

QString CFuncParamManage::getFuncValue(const QString &strFuncName) const
{
    const CVDFuncConfigModel *record = getFuncConfigByName(strFuncName);
    // An unknown name gives an empty text, which setAutoSchedulerPolicy treats as a failed
    // conversion.
    return record ? record->getValue() : QString();
}

QString CFuncParamManage::getFuncMemo(const QString &strFuncName) const
{
    const CVDFuncConfigModel *record = getFuncConfigByName(strFuncName);
    return record ? record->getMemo() : QString();
}
