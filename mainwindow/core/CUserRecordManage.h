#pragma once

#include <QObject>
#include <QVariantMap>

class CVDMainWindow;

// Owns the file operations of the user record: the user's last choices in the editing
// page, kept as one compressed JSON object per data folder.
class CUserRecordManage : public QObject
{
    Q_OBJECT
public:
    // window: whose record is read and written.
    explicit CUserRecordManage(CVDMainWindow *window) : m_window(window) {}
    ~CUserRecordManage() override;

    // "<data folder>user_record/<md5 of that folder text>.ur"; creates the folder.
    QString userRecordFilePath() const;
    // Reads the file into the main window's record.
    void loadUserRecord();
    // Why the last loadUserRecord found nothing to read, naming the file; empty when it read
    // the record or there was no record yet.
    QString errorString() const { return m_errorString; }
    // Writes the main window's record when it has changed; false when a write failed.
    bool saveUserRecord();

    static QString userRecordFilePath(const QString &appDataPath);
    // An empty map when the file is missing, unreadable or damaged; errorString, when given,
    // says why (left empty for a missing file: there is no record before the first save).
    static QVariantMap readRecordFile(const QString &path, QString *errorString = nullptr);
    // Replaces the file in one step; the old file stays when anything fails.
    static bool writeRecordFile(const QString &path, const QVariantMap &record);

private:
    CVDMainWindow *m_window = nullptr;
    QString m_errorString;
};
