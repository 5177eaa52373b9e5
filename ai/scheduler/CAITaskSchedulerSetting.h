/*
 * Declares the object that QML and C++ use to read and change the generation settings. The
 * invokable getters answer from members, except the seed ones, which read the current document.
 * The setters change a member and forward the value through the private write helpers. After a
 * switch of documents, loadCurrentDocumentSetting has to be called to refresh the members;
 * notifySettingLoadFinished then tells listeners to read them again.
 */
#pragma once

#include <QMap>
#include <QObject>
#include <QString>
#include <QVariant>

// The live generation's parameters: mode, auto policy and interval (also kept in the user
// configuration), denoising, the chosen style and the two switches. Each document keeps
// its own copy as named values, so switching documents brings their settings back.
class CAITaskSchedulerSetting : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool dsEnhanceEnabled READ isDsEnhanceEnable WRITE setDsEnhanceEnable NOTIFY dsEnhanceEnabledChanged)
    Q_PROPERTY(bool fineModeEnabled READ fineModeEnabled WRITE setFineModeEnabled NOTIFY fineModeEnabledChanged)

public:
    // The numbers are stored as plain integers in documents and settings, so existing ones must
    // keep their meaning.
    enum AITaskSchedulerMode { Manual = 0, Auto = 1 };
    Q_ENUM(AITaskSchedulerMode)
    enum AITaskAutoSchedulerModePolicy {
        // The one policy for which setAutoSchedulerPolicy asks for the server's interval.
        RealTimeUpdate = 0,
        PresetTimeIntervalUpdate = 1,
        CustomTimeIntervalUpdate = 2
    };
    Q_ENUM(AITaskAutoSchedulerModePolicy)

    static constexpr int MinTimerInterval = 3;
    // Both interval limits are inclusive: 3 and 999 are accepted.
    static constexpr int MaxTimerInterval = 999;
    static constexpr int MinDenoising = 1;
    static constexpr int MaxDenoising = 100;
    static constexpr int DefaultDenoising = 50;
    // Stands for "no seed" in getSeedKey, and writeDocumentValue does not store it in a document
    // that never had one.
    static constexpr int NoSeed = -1;

    explicit CAITaskSchedulerSetting(QObject *parent = nullptr);

    Q_INVOKABLE int schedulerMode() const { return m_schedulerMode; }
    Q_INVOKABLE void setSchedulerMode(int mode);
    Q_INVOKABLE int autoSchedulerPolicy() const { return m_autoSchedulerPolicy; }
    Q_INVOKABLE void setAutoSchedulerPolicy(int policy);
    Q_INVOKABLE int timerInterval() const { return m_timerInterval; }
    Q_INVOKABLE void setTimerInterval(int interval);
    Q_INVOKABLE int getDenoising() const { return m_denoising; }
    Q_INVOKABLE void setDenoising(int denoising);

    // Depends on the document open at the time of the call, so the result can change without any
    // setter being called.
    Q_INVOKABLE int getSeedKey() const;
    Q_INVOKABLE void setSeedKey(int seedKey);
    Q_INVOKABLE QString getSeedUUID() const;
    Q_INVOKABLE void setSeedUUID(const QString &itemUUID);

    // The four style getters belong together: the setters fill or clear all four texts at once.
    Q_INVOKABLE QString currentAIGCStyleName() const { return m_styleName; }
    Q_INVOKABLE QString currentAIGCStyleEName() const { return m_styleEName; }
    Q_INVOKABLE QString currentAIGCStyleImage() const { return m_styleImage; }
    Q_INVOKABLE QString currentAIGCStyleType() const { return m_styleType; }
    Q_INVOKABLE void setAIGCSelectedStyle(const QString &name, const QString &ename, const QString &image,
                                          const QString &type);
    Q_INVOKABLE void resetAIGCSelectedStyle();

    Q_INVOKABLE bool isDsEnhanceEnable() const { return m_dsEnhanceEnabled; }
    Q_INVOKABLE void setDsEnhanceEnable(bool enable);
    Q_INVOKABLE bool fineModeEnabled() const { return m_fineModeEnabled; }
    Q_INVOKABLE void setFineModeEnabled(bool enable);

    Q_INVOKABLE void reset();
    Q_INVOKABLE void loadCurrentDocumentSetting();
    // Writes the configuration file (the settings dialog's save).
    Q_INVOKABLE void saveSetting();

signals:
    // Not sent when loading finds no current document.
    void notifySettingLoadFinished();
    void notifySettingSeedKeyUUIDChanged();
    // The two switch signals come only with a real change of value, which keeps QML bindings from
    // looping.
    void dsEnhanceEnabledChanged();
    void fineModeEnabledChanged();

private:
    void writeDocumentValue(const QString &key, const QVariant &value);
    void writeDocumentTexts(const QMap<QString, QString> &values);
    void clearStyle();

    // These three defaults are replaced by the configured values in the constructor.
    int m_schedulerMode = Auto;
    int m_autoSchedulerPolicy = RealTimeUpdate;
    int m_timerInterval = MinTimerInterval;
    // Not read from the configuration: the default holds until a document or a caller sets another
    // value.
    int m_denoising = DefaultDenoising;
    QString m_styleName;
    QString m_styleEName;
    QString m_styleImage;
    QString m_styleType;
    bool m_dsEnhanceEnabled = true;
    bool m_fineModeEnabled = false;
};
