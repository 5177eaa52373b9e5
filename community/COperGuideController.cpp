/*
 * Turns a JSON guide file into a walk through steps, with the current step held in members that
 * the getters hand to the page. Opening loads the file, marks this version as shown, and asks the
 * controls to record their geometry; each further step then reads its entry, looks its target up
 * in the process-wide table and computes the panel and arrow. A target must therefore be recorded
 * before its step is reached, or the previous placement stays. The shown-record is read by the
 * automatic check and written when a guide opens.
 */
#include "COperGuideController.h"

#include "CVDAppInstance.h"
#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "WriteFailure.h"

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QSaveFile>
#include <QWidget>

namespace {

// Part of both the guide's file name and the record key, so a new value selects another file and
// lets the guide show by itself once more.
const QString GuideVersion = QStringLiteral("202504");
bool autoShowSuppressed = false;
// Gap kept between a panel and the page's edge, and beside an aligned target, in design pixels.
constexpr float EdgeGap = 16.0f;

// The controls' layout records by target name; the first record of a name wins.
QMap<QString, QVariantMap> &targetTable()
{
    // Built on first use and shared by all controllers in the process.
    static QMap<QString, QVariantMap> table;
    return table;
}

float widthRatio()
{
    return CVDAppSetting::GetInstance()->getObjectWidthRatio();
}

QString rootFolder()
{
    // Callers append relative paths without a separator, so the folder must end in one.
    return CVDAppSetting::GetInstance()->getRootPath(false);
}

} // namespace

const QString COperGuideController::GuidePage = QStringLiteral("./pad/operGuide/VdOperGuidePage.qml");

COperGuideController::COperGuideController(QObject *parent) : QObject(parent) {}

QString COperGuideController::guideFilePath()
{
    // Gives the root folder followed by guidance/operating_guide_202504.json.
    return rootFolder() + QStringLiteral("guidance/%1%2.json").arg(QStringLiteral("operating_guide_"), GuideVersion);
}

QString COperGuideController::recordFilePath()
{
    return CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("guide_record");
}

QString COperGuideController::recordKey()
{
    return QStringLiteral("%1%2").arg(QStringLiteral("shouldAutoShowOperationGuide_"), GuideVersion);
}

bool COperGuideController::isSupportManualOperGuide()
{
    return QFileInfo::exists(guideFilePath());
}

bool COperGuideController::isSupportAutoOperGuide()
{
    return isSupportManualOperGuide();
}

// Only a stored false for this version's key stops the guide. A missing record, one that is not a
// JSON object, or one without the key all count as not yet shown.
bool COperGuideController::shouldAutoShowOperGuide()
{
    if (!isSupportAutoOperGuide())
        return false;
    // Emptied first so that nothing from an earlier read remains when the file cannot be used.
    m_record.clear();
    QFile file(recordFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return true;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return true;
    // The whole object is kept, since writeRecord writes m_record back whole and keys of other
    // versions would otherwise be lost.
    m_record = document.object().toVariantMap();
    return m_record.value(recordKey(), true).toBool();
}

void COperGuideController::autoShowOperGuide()
{
    if (!loadGuide())
        return;
    // Set only after the guide has loaded, so a missing or unusable guide file does not use up the
    // automatic showing.
    m_record.insert(recordKey(), false);
    writeRecord();
    QWidget *window = CVDAppInstance::GetInstance()->getMainWindow();
    if (!window)
        return;
    // layoutStep keeps panels inside these bounds, so they are taken before any step is laid out.
    m_boundsWidth = window->width();
    m_boundsHeight = window->height();
    bool shown = false;
    // The call must be direct, because a queued one cannot fill in a return value.
    QMetaObject::invokeMethod(window, "showDialog", Qt::DirectConnection, Q_RETURN_ARG(bool, shown),
                              Q_ARG(QString, GuidePage), Q_ARG(QString, QString()), Q_ARG(bool, true), Q_ARG(int, 0),
                              Q_ARG(int, 0), Q_ARG(int, window->width()), Q_ARG(int, window->height()),
                              Q_ARG(bool, true));
}

void COperGuideController::setAutoShowSuppressedForTesting(bool suppressed)
{
    autoShowSuppressed = suppressed;
}

void COperGuideController::autoShowIfDue()
{
    // The suppression flag is tested first, so a suppressed start touches neither the guide nor
    // the record file.
    if (!autoShowSuppressed && isSupportAutoOperGuide() && shouldAutoShowOperGuide())
        autoShowOperGuide();
}

void COperGuideController::manualShowOperGuide()
{
    // Shares the automatic path, so a guide opened by hand is also marked as shown and will not
    // start by itself later.
    autoShowOperGuide();
}

void COperGuideController::writeRecord()
{
    // A record that cannot be written keeps what it held: the guide then shows once more.
    QSaveFile file(recordFilePath());
    if (!file.open(QIODevice::WriteOnly))
        return;
    file.write(QJsonDocument(QJsonObject::fromVariantMap(m_record)).toJson(QJsonDocument::Compact));
    WriteFailure::commit(file);
}

bool COperGuideController::loadGuide()
{
    QFile file(guideFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    if (!document.isObject())
        return false;
    const QJsonObject guide = document.object();
    // Both keys must be present. A content value that is not an array becomes an empty list and is
    // refused below.
    if (!guide.contains(QLatin1String("stepCount")) || !guide.contains(QLatin1String("content")))
        return false;
    m_stepCount = guide.value(QLatin1String("stepCount")).toInt();
    m_content = guide.value(QLatin1String("content")).toArray().toVariantList();
    m_stepIndex = 0;
    if (m_content.isEmpty())
        return false;
    // The start panel is centred by the page: the previous step's placement stays.
    readEntry(m_content.first().toMap());
    // Sent before the first step with a target, since layoutStep finds only what has been recorded
    // by then.
    emit notifyRecordStepGeometryInfo();
    return true;
}

// Sizes in the file are design pixels: a width of 400 at a ratio of 0.5 gives a panel 200 wide.
// Missing texts become empty and missing sizes 0.
void COperGuideController::readEntry(const QVariantMap &entry)
{
    const float ratio = widthRatio();
    m_title = translated(entry.value(QStringLiteral("title")).toString());
    m_desc = translated(entry.value(QStringLiteral("desc")).toString());
    m_demonstrate = rootFolder() + entry.value(QStringLiteral("demonstrate")).toString();
    m_panelWidth = entry.value(QStringLiteral("width")).toFloat() * ratio;
    m_panelHeight = entry.value(QStringLiteral("height")).toFloat() * ratio;
}

void COperGuideController::goNextStepGuide()
{
    // Entry 0 is the start panel, so the index may reach stepCount itself: with a count of 3 it
    // runs from 0 to 3, and four entries fill it.
    if (m_stepIndex >= m_stepCount)
        return;
    ++m_stepIndex;
    // The count and the list come from separate keys. When the count is larger, the index still
    // advances but the last entry's texts and layout stay.
    if (m_stepIndex >= m_content.size())
        return;
    const QVariantMap entry = m_content.at(m_stepIndex).toMap();
    readEntry(entry);
    layoutStep(entry.value(QStringLiteral("target")).toString());
}

void COperGuideController::layoutStep(const QString &target)
{
    const auto found = targetTable().constFind(target);
    // An unrecorded target leaves the old position, though readEntry has already set the new texts
    // and size.
    if (found == targetTable().constEnd())
        return;
    const QVariantMap &record = found.value();
    const double cx = record.value(QStringLiteral("targetCenterX")).toDouble();
    const double cy = record.value(QStringLiteral("targetCenterY")).toDouble();
    const double tw = record.value(QStringLiteral("targetWidth")).toDouble();
    const double th = record.value(QStringLiteral("targetHeight")).toDouble();
    const QString align = record.value(QStringLiteral("alignConstraint")).toString();
    const double margin = record.value(QStringLiteral("marginToTarget")).toDouble();
    const double pw = m_panelWidth;
    const double ph = m_panelHeight;
    // Only the gap is scaled here; the recorded geometry and margin are used as the controls
    // reported them.
    const double gap = EdgeGap * widthRatio();
    m_targetCenterX = cx;
    m_targetCenterY = cy;
    m_targetWidth = tw;
    m_targetHeight = th;
    m_relativeConstraint = record.value(QStringLiteral("relativeConstraint")).toString();

    const bool below = m_relativeConstraint == QLatin1String("toBottomOfTarget");
    const bool above = m_relativeConstraint == QLatin1String("toTopOfTarget");
    const bool right = m_relativeConstraint == QLatin1String("toRightOfTarget");
    const bool left = m_relativeConstraint == QLatin1String("toLeftOfTarget");
    // Example: a target 80 x 40 centred at 500,100, a 300 x 200 panel below it, aligned left, gap
    // 16, margin 10. x is 500 - 40 - 16 = 444 and y is 100 + 20 + 10 = 130. In a page 700 wide,
    // 444 + 300 + 16 passes the edge, so x becomes 384.
    if (below || above) {
        if (align == QLatin1String("alignTargetLeft"))
            m_panelX = cx - tw / 2 - gap;
        else if (align == QLatin1String("alignTargetHorizontalCenter"))
            m_panelX = cx - pw / 2;
        else if (align == QLatin1String("alignTargetRight"))
            m_panelX = cx + tw / 2 + gap - pw;
        // Only the right edge is held inside the page.
        if (m_panelX + pw + gap > m_boundsWidth)
            m_panelX = m_boundsWidth - pw - gap;
        // Taken after the edge correction, so the arrow still points at the target's centre: 500 -
        // 384 = 116 instead of 56.
        m_arrowX = cx - m_panelX;
        m_panelY = below ? cy + th / 2 + margin : cy - th / 2 - margin - ph;
        // Relative to the panel: its top edge when it sits below the target, its bottom edge when
        // above.
        m_arrowY = below ? 0 : ph;
    } else if (right || left) {
        // Beside the target the axes swap roles: x follows from the side and margin, y from the
        // alignment.
        m_panelX = right ? cx + tw / 2 + margin : cx - tw / 2 - margin - pw;
        m_arrowX = right ? 0 : pw;
        if (align == QLatin1String("alignTargetTop"))
            m_panelY = cy - th / 2 - gap;
        else if (align == QLatin1String("alignTargetVerticalCenter"))
            m_panelY = cy - ph / 2;
        else if (align == QLatin1String("alignTargetBottom"))
            m_panelY = cy + th / 2 + gap - ph;
        if (m_panelY + ph + gap > m_boundsHeight)
            m_panelY = m_boundsHeight - ph - gap;
        // Follows the vertical correction for the same reason as the arrow's x above.
        m_arrowY = cy - m_panelY;
    }
}

void COperGuideController::closeOperGuide()
{
    // The dialog is found by the same page path that autoShowOperGuide opened it with.
    if (QWidget *window = CVDAppInstance::GetInstance()->getMainWindow())
        QMetaObject::invokeMethod(window, "closeDialog", Qt::DirectConnection, Q_ARG(QString, GuidePage),
                                  Q_ARG(QVariantMap, QVariantMap()));
}

void COperGuideController::recordStepLayoutInfoForTarget(const QString &target, double targetCenterX,
                                                         double targetCenterY, double targetWidth,
                                                         double targetHeight, const QString &relativeConstraint,
                                                         const QString &alignConstraint, double marginToTarget)
{
    // A control that has moved keeps its old record until clearStepLayoutInfo runs.
    if (targetTable().contains(target))
        return;
    targetTable().insert(target, QVariantMap{{QStringLiteral("targetCenterX"), targetCenterX},
                                             {QStringLiteral("targetCenterY"), targetCenterY},
                                             {QStringLiteral("targetWidth"), targetWidth},
                                             {QStringLiteral("targetHeight"), targetHeight},
                                             {QStringLiteral("relativeConstraint"), relativeConstraint},
                                             {QStringLiteral("alignConstraint"), alignConstraint},
                                             {QStringLiteral("marginToTarget"), marginToTarget}});
}

void COperGuideController::clearStepLayoutInfo()
{
    targetTable().clear();
}
