#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class CObjectListModel;
class IPanelHost;
class CVdColorspaceManager;
class IDocument;
class IFramework;

// The colour-management settings (colorspaceSetting.ini), the profile lists the pages show,
// and the profile decisions when a document is opened, switched between RGB and CMYK, and
// saved. Modes: 0 RGB, 1 CMYK; towards pages "RGB" and "CMYK".
class CVdColorspaceUIControl : public QObject
{
    Q_OBJECT
public:
    // window may be null (the control then keeps its own models and shows no dialog);
    // folder: the colour-space folder to scan, empty for the application's.
    CVdColorspaceUIControl(IPanelHost *window, IFramework *framework, const QString &folder = QString());
    ~CVdColorspaceUIControl() override;

    Q_INVOKABLE void getColorspaceModel(const QString &mode, const QString &qmlName);
    Q_INVOKABLE int getModelCurrentIndex(const QString &mode, bool setupPage = false);
    Q_INVOKABLE int getDefaultConfigRgb() const { return m_configModeRgb; }
    Q_INVOKABLE int getDefaultConfigCMYK() const { return m_configModeCmyk; }
    Q_INVOKABLE bool getOpenAskState() const { return m_openAsk; }
    Q_INVOKABLE bool getPasteAskState() const { return m_pasteAsk; }
    Q_INVOKABLE bool getMissingAskState() const { return m_missingAsk; }
    Q_INVOKABLE void qmlNotifyInit(bool isFinished) { m_settingsPageReady = isFinished; }
    Q_INVOKABLE void changeConfigAsk(const QString &type);
    Q_INVOKABLE void changeDefaultConfigMode(const QString &type, int selectMode);
    Q_INVOKABLE void changeColorspace(const QString &type, int index);
    Q_INVOKABLE QStringList getColorspaceNameList(const QString &mode) const;
    Q_INVOKABLE void selectColorspace(const QString &type, int index);
    Q_INVOKABLE void showMismatchDialog(const QString &fileName, const QString &colorMode, const QString &srcIccName,
                                        const QString &dstIccName);
    Q_INVOKABLE void setMismatchValue(int value) { m_mismatchAnswer = value; }
    Q_INVOKABLE void showMissingDialog(const QString &fileName, const QString &colorMode, const QString &dstIccName);
    Q_INVOKABLE void setMissingValue(int value, const QString &profileName);
    Q_INVOKABLE int getDialodDefaltButtonMode(const QString &colorMode, const QString &qmlMode) const;

    // Entry points of the open, switch and save paths.
    bool checkOpenFileProfile(const QString &filePath, const QByteArray &embeddedProfile, int colorMode);
    QByteArray getFileProfileData() const { return m_fileProfileData; }
    QByteArray getDefaultProfileData(const QString &mode) const;
    void transformObjectColorspace(IDocument *document) const;
    QByteArray getProfileDataByName(const QString &name, const QString &mode) const;

    void loadProfileFromFile(const QString &mode);
    void saveProfileAs(const QString &mode);
    void saveSettings();

    CVdColorspaceManager *manager() const;
    QString workingSpace(const QString &mode) const { return mode == QLatin1String("RGB") ? m_spaceRgb : m_spaceCmyk; }
    int missingRecord(const QString &mode) const;
    QString missingRecordName(const QString &mode) const;
    static QString settingsPath();
    // The name a dialog shows for a path: long ones cut to 18 characters, "... .", suffix.
    static QString shortFileName(const QString &fileName);

signals:
    void notifyColorspaceRecover(const QString &mode, int index);
    void notifyUpdateModel(const QString &mode);

private:
    CObjectListModel *model(const QString &mode) const;
    void readSettings();
    void initModels();
    // The profile folder is scanned and the lists filled when first needed, or once the
    // window's first frame is out, not while the application starts.
    void ensureProfiles() const;
    void showError(const QString &text);
    // Each returns whether it handled the file; status 2 is a cancel.
    bool missingStep(const QString &filePath, const QString &mode, const QByteArray &embedded, int &status,
                     QByteArray &result);
    bool mismatchStep(const QString &filePath, const QString &mode, const QByteArray &embedded, int &status,
                      QByteArray &result);
    int &configMode(const QString &mode) { return mode == QLatin1String("RGB") ? m_configModeRgb : m_configModeCmyk; }

    IPanelHost *m_window;
    IFramework *m_framework;
    QString m_folder;
    mutable std::unique_ptr<CVdColorspaceManager> m_manager;
    CObjectListModel *m_ownRgbModel = nullptr;
    CObjectListModel *m_ownCmykModel = nullptr;
    bool m_settingsPageReady = false;
    QString m_spaceRgb;
    QString m_spaceCmyk;
    int m_configModeRgb = 1;
    int m_configModeCmyk = 1;
    bool m_openAsk = false;
    bool m_pasteAsk = false;
    bool m_missingAsk = false;
    int m_mismatchAnswer = 4;
    int m_missingAnswer = 4;
    int m_missingRecordRgb = 2;
    int m_missingRecordCmyk = 2;
    QString m_missingRecordNameRgb;
    QString m_missingRecordNameCmyk;
    QString m_missingAnswerProfile;
    QByteArray m_fileProfileData;
};
