/*
 * Setters change the live members and pass the values on: mode, policy and interval go to the
 * application settings and the current document, denoising, style, seed and fine mode to the
 * document only, and the enhance switch stays in memory. Document writes go through two helpers,
 * which skip equal values and decide whether the document counts as modified. Loading a document
 * sends most of its stored values back through the same setters, so the modified flag is read
 * first and restored last. The seed has no member; its getters ask the document at each call.
 */
#include "CAITaskSchedulerSetting.h"

#include "CFuncParamManage.h"
#include "CVDAppSetting.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "Log.h"

#include <QStringList>

namespace {

// Values are found in a document by these exact names, so after a rename anything stored under the
// old name is no longer read.
const QString ModeKey = QStringLiteral("schedulerMode");
const QString PolicyKey = QStringLiteral("autoSchedulerPolicy");
const QString IntervalKey = QStringLiteral("timerInterval");
const QString DenoisingKey = QStringLiteral("denoising");
const QString SeedKey = QStringLiteral("seedKey");
const QString SeedUuidKey = QStringLiteral("seedUUID");
const QString StyleNameKey = QStringLiteral("aigcSelectedStyleName");
const QString StyleENameKey = QStringLiteral("aigcSelectedStyleEName");
const QString StyleImageKey = QStringLiteral("aigcSelectedStyleImage");
const QString StyleTypeKey = QStringLiteral("aigcSelectedStyleType");
const QString FineModeKey = QStringLiteral("fineModeEnabled");
// Must equal the key under which CFuncParamManage files the timer record; otherwise
// setAutoSchedulerPolicy gets an empty text and falls back to MinTimerInterval.
const QString ServerIntervalName = QStringLiteral("airttimer");

QVariant documentValue(const QString &key)
{
    IDocument *document = GetCurrentDocument();
    // Without a document the result is an invalid QVariant, which getSeedKey turns into NoSeed and
    // getSeedUUID into an empty string.
    return document ? document->getValue(key) : QVariant();
}

} // namespace

CAITaskSchedulerSetting::CAITaskSchedulerSetting(QObject *parent) : QObject(parent)
{
    CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // The user's configured values replace the member defaults; no document is written during
    // construction.
    m_schedulerMode = setting->getAISchedulerMode();
    m_autoSchedulerPolicy = setting->getAIAutoSchedulerPolicy();
    m_timerInterval = setting->getAITimerInterval();
}

void CAITaskSchedulerSetting::writeDocumentValue(const QString &key, const QVariant &value)
{
    IDocument *document = GetCurrentDocument();
    if (!document)
        return;
    const QVariant old = document->getValue(key);
    // Setting a value the document already holds must not mark it modified. A key it lacks yields
    // an invalid QVariant, which differs from the value, so the first write goes through.
    if (old == value)
        return;
    // Clearing a seed the document never had is no change.
    if (!old.isValid() && key == SeedKey && value.toInt() == NoSeed)
        return;
    document->setValue(key, value);
    document->setModified(true);
}

// Stores several texts as one change and marks the document modified at most once, after the loop.
// Four new style keys leave the flag alone; if one of them already held a different text, the flag
// is set.
void CAITaskSchedulerSetting::writeDocumentTexts(const QMap<QString, QString> &values)
{
    IDocument *document = GetCurrentDocument();
    if (!document)
        return;
    bool replacedExisting = false;
    for (auto it = values.cbegin(); it != values.cend(); ++it) {
        const QVariant old = document->getValue(it.key());
        if (old.isValid() && old.toString() == it.value())
            continue;
        if (old.isValid())
            replacedExisting = true;
        document->setValue(it.key(), it.value());
    }
    // A first style in a document is no user change of it.
    if (replacedExisting)
        document->setModified(true);
}

void CAITaskSchedulerSetting::setSchedulerMode(int mode)
{
    m_schedulerMode = mode;
    CVDAppSetting::GetInstance()->setAISchedulerMode(mode);
    writeDocumentValue(ModeKey, mode);
}

void CAITaskSchedulerSetting::setAutoSchedulerPolicy(int policy)
{
    m_autoSchedulerPolicy = policy;
    CVDAppSetting::GetInstance()->setAIAutoSchedulerPolicy(policy);
    writeDocumentValue(PolicyKey, policy);
    // Only the real-time policy takes its interval from the server; the other two keep the
    // interval in force.
    if (policy != RealTimeUpdate)
        return;
    const QString value = CFuncParamManage::GetInstance()->getFuncValue(ServerIntervalName);
    bool ok = false;
    const int seconds = value.toInt(&ok, 10);
    writeLog(QStringLiteral("---setAutoSchedulerPolicy--- airttimer interval from server: %1, bConvertOK: %2")
                 .arg(value, ok ? QStringLiteral("true") : QStringLiteral("false")));
    // Text that is no number, including the empty text before the server has answered, gives
    // MinTimerInterval. A number still has to pass the range check: "10" sets 10 seconds, while
    // "1000" is refused and the former interval stays.
    setTimerInterval(ok ? seconds : MinTimerInterval);
}

void CAITaskSchedulerSetting::setTimerInterval(int interval)
{
    // Values out of range are dropped, not clamped: 2 or 1000 changes neither the member, the
    // settings nor the document.
    if (interval < MinTimerInterval || interval > MaxTimerInterval)
        return;
    m_timerInterval = interval;
    CVDAppSetting::GetInstance()->setAITimerInterval(interval);
    writeDocumentValue(IntervalKey, interval);
}

void CAITaskSchedulerSetting::setDenoising(int denoising)
{
    // Clamped, unlike the interval: 0 becomes 1 and 150 becomes 100. The document gets the clamped
    // value, not the argument.
    m_denoising = qBound(MinDenoising, denoising, MaxDenoising);
    writeDocumentValue(DenoisingKey, m_denoising);
}

int CAITaskSchedulerSetting::getSeedKey() const
{
    const QVariant value = documentValue(SeedKey);
    // A document without a seed and one whose seed was cleared to NoSeed both answer -1, so
    // callers need not tell them apart.
    return value.isValid() ? value.toInt() : NoSeed;
}

void CAITaskSchedulerSetting::setSeedKey(int seedKey)
{
    writeDocumentValue(SeedKey, seedKey);
}

QString CAITaskSchedulerSetting::getSeedUUID() const
{
    return documentValue(SeedUuidKey).toString();
}

void CAITaskSchedulerSetting::setSeedUUID(const QString &itemUUID)
{
    writeDocumentValue(SeedUuidKey, itemUUID);
    // Sent on every call, even when the UUID is unchanged or no document is open.
    emit notifySettingSeedKeyUUIDChanged();
}

void CAITaskSchedulerSetting::setAIGCSelectedStyle(const QString &name, const QString &ename, const QString &image,
                                                   const QString &type)
{
    // The four texts form one style, so a single empty one refuses the whole call and the former
    // style stays complete.
    if (name.isEmpty() || ename.isEmpty() || image.isEmpty() || type.isEmpty())
        return;
    m_styleName = name;
    m_styleEName = ename;
    m_styleImage = image;
    m_styleType = type;
    writeDocumentTexts({{StyleNameKey, name}, {StyleENameKey, ename}, {StyleImageKey, image}, {StyleTypeKey, type}});
}

// Empties the members only. The style texts stored in the document remain, and loading that
// document again brings them back.
void CAITaskSchedulerSetting::clearStyle()
{
    m_styleName.clear();
    m_styleEName.clear();
    m_styleImage.clear();
    m_styleType.clear();
}

void CAITaskSchedulerSetting::resetAIGCSelectedStyle()
{
    clearStyle();
}

void CAITaskSchedulerSetting::setDsEnhanceEnable(bool enable)
{
    if (m_dsEnhanceEnabled == enable)
        return;
    m_dsEnhanceEnabled = enable;
    emit dsEnhanceEnabledChanged();
}

void CAITaskSchedulerSetting::setFineModeEnabled(bool enable)
{
    if (m_fineModeEnabled == enable)
        return;
    m_fineModeEnabled = enable;
    // Fine mode and the enhance switch do not stay on together when fine mode is turned on. Both
    // members are set before the first signal, so a listener already sees the final state. Turning
    // fine mode off does not bring the enhance switch back.
    if (enable && m_dsEnhanceEnabled) {
        m_dsEnhanceEnabled = false;
        emit dsEnhanceEnabledChanged();
    }
    writeDocumentValue(FineModeKey, enable);
    emit fineModeEnabledChanged();
}

void CAITaskSchedulerSetting::reset()
{
    setSchedulerMode(Auto);
    setAutoSchedulerPolicy(RealTimeUpdate);
    // Has to follow the policy call, which may just have set the server's interval: with "10" from
    // the server the interval goes to 10 and then to 3 here.
    setTimerInterval(MinTimerInterval);
    m_denoising = DefaultDenoising;
    writeDocumentValue(DenoisingKey, DefaultDenoising);
    clearStyle();
    setDsEnhanceEnable(false);
    if (m_fineModeEnabled) {
        m_fineModeEnabled = false;
        writeDocumentValue(FineModeKey, false);
        emit fineModeEnabledChanged();
    }
}

void CAITaskSchedulerSetting::loadCurrentDocumentSetting()
{
    IDocument *document = GetCurrentDocument();
    if (!document)
        return;
    // Taking the document's own values is no change of it; only the missing mode is
    // written into it.
    const bool wasModified = document->isModified();
    const QVariant mode = document->getValue(ModeKey);
    // A document without a mode takes over the live one, and this call also stores it there.
    setSchedulerMode(mode.isValid() ? mode.toInt() : m_schedulerMode);
    const QVariant policy = document->getValue(PolicyKey);
    if (policy.isValid())
        setAutoSchedulerPolicy(policy.toInt());
    const QVariant interval = document->getValue(IntervalKey);
    if (interval.isValid())
        setTimerInterval(interval.toInt());
    const QVariant denoising = document->getValue(DenoisingKey);
    if (denoising.isValid())
        setDenoising(denoising.toInt());
    const QVariant name = document->getValue(StyleNameKey);
    const QVariant ename = document->getValue(StyleENameKey);
    const QVariant image = document->getValue(StyleImageKey);
    const QVariant type = document->getValue(StyleTypeKey);
    // The style is taken only when all four texts are present; otherwise it is cleared, so the
    // previous document's style does not linger.
    if (name.isValid() && ename.isValid() && image.isValid() && type.isValid()) {
        // Assigned directly, since setAIGCSelectedStyle would write the texts back to the document
        // they came from.
        m_styleName = name.toString();
        m_styleEName = ename.toString();
        m_styleImage = image.toString();
        m_styleType = type.toString();
    } else {
        clearStyle();
    }
    const QVariant fineMode = document->getValue(FineModeKey);
    if (fineMode.isValid()) {
        setFineModeEnabled(fineMode.toBool());
    } else if (m_fineModeEnabled) {
        // The document says nothing about fine mode, so the state left by the previous document is
        // switched off.
        m_fineModeEnabled = false;
        writeDocumentValue(FineModeKey, false);
        emit fineModeEnabledChanged();
    }
    // The setters above may have marked the document modified, so this has to come after the last
    // of them.
    document->setModified(wasModified);
    emit notifySettingLoadFinished();
}

void CAITaskSchedulerSetting::saveSetting()
{
    CVDAppSetting::GetInstance()->saveSetting();
}
