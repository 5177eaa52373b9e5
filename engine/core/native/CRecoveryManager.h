#pragma once

#include <QDateTime>
#include <QMap>
#include <QObject>
#include <QTimer>

class CDocument;
class IDocument;

// Autosave and recovery: every "auto_save_time" minutes while "auto_save" is "y", each
// modified document is written as a recovery container "<n>.lumaroo.main" with a record
// "<n>.json" into its working folder. Autosaving changes neither the modified flag nor
// the file path. Recovery files left by an earlier run are found by scanning the root.
class CRecoveryManager : public QObject
{
    Q_OBJECT

public:
    static CRecoveryManager *instance();

    // Ticks once a minute; each tick saves when the configured time has passed.
    void start();
    void stop();
    bool isActive() const { return m_timer.isActive(); }

    // Writes every modified document now (the settings are not consulted); the number written.
    int autosaveAll();
    // One document; false when it was not written (busy page, no working folder, write error).
    static bool autosave(CDocument *document);

    // "<root>/<session>/" of a document; "" without a root.
    static QString workingFolder(const IDocument *document);
    // The file name part of a document's recovery files.
    static QString recoveryName(const IDocument *document);
    // restore path → record path ("" when the record is missing).
    static bool unsavedDocuments(QMap<QString, QString> &restoreToRecord);
    // Removes a closed document's working folder (never a path outside the root).
    static void removeWorkingFolder(const IDocument *document);

private:
    CRecoveryManager();
    void tick();

    QTimer m_timer;
    QDateTime m_lastSave;
};
