#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

// The step-by-step operation guide over the editing page: loads the guide file, keeps
// the record that it was shown, and lays each step's panel and arrow out beside the
// control it points at. The controls report their own geometry into one table shared by
// the whole process; a window resize empties it so they report afresh.
class COperGuideController : public QObject
{
    Q_OBJECT

public:
    explicit COperGuideController(QObject *parent = nullptr);

    Q_INVOKABLE bool isSupportManualOperGuide();
    Q_INVOKABLE bool isSupportAutoOperGuide();
    Q_INVOKABLE bool shouldAutoShowOperGuide();
    Q_INVOKABLE void autoShowOperGuide();
    Q_INVOKABLE void manualShowOperGuide();
    // Starts the guide when it is supported and not yet shown for this version.
    void autoShowIfDue();
    // Window tests share one data folder that some of them empty: they never meet the
    // guide by itself.
    static void setAutoShowSuppressedForTesting(bool suppressed);
    Q_INVOKABLE void goNextStepGuide();
    Q_INVOKABLE void closeOperGuide();
    Q_INVOKABLE void recordStepLayoutInfoForTarget(const QString &target, double targetCenterX, double targetCenterY,
                                                   double targetWidth, double targetHeight,
                                                   const QString &relativeConstraint, const QString &alignConstraint,
                                                   double marginToTarget);
    Q_INVOKABLE int getStepCount() const { return m_stepCount; }
    Q_INVOKABLE int getCurrentStepIndex() const { return m_stepIndex; }
    Q_INVOKABLE QString getCurrentStepTitle() const { return m_title; }
    Q_INVOKABLE QString getCurrentStepDesc() const { return m_desc; }
    Q_INVOKABLE QString getCurrentStepDemonstrate() const { return m_demonstrate; }
    Q_INVOKABLE double getCurrentTargetCenterX() const { return m_targetCenterX; }
    Q_INVOKABLE double getCurrentTargetCenterY() const { return m_targetCenterY; }
    Q_INVOKABLE double getCurrentTargetWidth() const { return m_targetWidth; }
    Q_INVOKABLE double getCurrentTargetHeight() const { return m_targetHeight; }
    Q_INVOKABLE double getCurrentStepPanelOriginX() const { return m_panelX; }
    Q_INVOKABLE double getCurrentStepPanelOriginY() const { return m_panelY; }
    Q_INVOKABLE double getCurrentStepPanelWidth() const { return m_panelWidth; }
    Q_INVOKABLE double getCurrentStepPanelHeight() const { return m_panelHeight; }
    Q_INVOKABLE QString getCurrentStepPanelRelativeConstraint() const { return m_relativeConstraint; }
    Q_INVOKABLE double getCurrentStepPanelArrowRelativeX() const { return m_arrowX; }
    Q_INVOKABLE double getCurrentStepPanelArrowRelativeY() const { return m_arrowY; }

    // Forgets every recorded control position (the window calls it on each resize).
    static void clearStepLayoutInfo();

    static QString guideFilePath();
    static QString recordFilePath();
    static QString recordKey();
    static const QString GuidePage;

signals:
    // Asks every control that a step points at to record its geometry.
    void notifyRecordStepGeometryInfo();

private:
    bool loadGuide();
    void readEntry(const QVariantMap &entry);
    void layoutStep(const QString &target);
    void writeRecord();

    int m_stepCount = 0;
    QVariantList m_content;
    int m_stepIndex = 0;
    QString m_title;
    QString m_desc;
    QString m_demonstrate;
    double m_panelX = 0;
    double m_panelY = 0;
    double m_panelWidth = 0;
    double m_panelHeight = 0;
    double m_targetCenterX = 0;
    double m_targetCenterY = 0;
    double m_targetWidth = 0;
    double m_targetHeight = 0;
    QString m_relativeConstraint;
    double m_arrowX = 0;
    double m_arrowY = 0;
    QVariantMap m_record;
    double m_boundsWidth = 0;
    double m_boundsHeight = 0;
};
