#pragma once

#include <QMap>
#include <QObject>
#include <QTimer>

#include <chrono>

class CDocument;
class IDocument;

// Autosave and recovery: "auto_save_time" minutes after the first change that no autosave
// holds yet, while "auto_save" is "y", each modified document is written as a recovery
// container "<n>.lumaroo.main" with a record "<n>.json" into its working folder (owner
// only). Autosaving changes neither the modified flag nor the file path. Recovery files
// left by an earlier run are found by scanning the root and offered at every start until
// the person saved the document elsewhere or discarded it.
class CRecoveryManager : public QObject
{
    Q_OBJECT

public:
    static CRecoveryManager *instance();

    void start();
    void stop();
    bool isActive() const { return m_active; }
    // A document changed: the next autosave is due one interval from the first such change.
    void noteChange();
    // The length of the interval's unit; a minute unless a test shortens it.
    static void setMinuteForTesting(std::chrono::milliseconds minute);

    // Writes every modified document now (the settings are not consulted); the number written.
    int autosaveAll();
    // One document; false when it was not written (busy page, no working folder, write error).
    static bool autosave(CDocument *document);

    // "<root>/<session>/" of a document; "" without a root.
    static QString workingFolder(const IDocument *document);
    // The file name part of a document's recovery files: its name, else its file's.
    static QString recoveryName(const IDocument *document);
    // restore path → record path ("" when the record is missing) of every session of an
    // earlier run; a session holding no recovery file is removed instead. Sessions of open
    // documents, of another running process (each holds a lock on the sessions it has open)
    // and folders that are no session are left alone. An offered session is held from then on.
    static bool unsavedDocuments(QMap<QString, QString> &restoreToRecord);
    // The restore paths of unsavedDocuments in the order their documents were open in (by
    // each record's place), those without one last.
    static QStringList openOrder(const QMap<QString, QString> &restoreToRecord);
    // The names of documents whose changes keepUnsavedWork could not write, each once: the
    // notes of them are removed.
    static QStringList takeLostChanges();
    // Removes a closed document's working folder and the session it was recovered from
    // (never a path outside the root): the person saved or discarded its work.
    static void removeWorkingFolder(const IDocument *document);
    // The earlier session a reopened recovery copy came from goes once the document has a
    // newer copy: saved in a place of its own, autosaved, or closed.
    static void forgetRecoveredSession(CDocument *document);
    // The run ends with nobody asked about the open documents (a signal ended it): what
    // the person holds is ended first (endHeldSteps), then each changed one is autosaved,
    // so that the next start offers it; the sessions of unchanged ones go. No window is left
    // to tell a failure: a note of a copy that could not be written, an empty file that a
    // full disk still takes, waits for the next start (takeLostChanges).
    void keepUnsavedWork();
    // Ends the step under way in every open document, so that every finished one can be
    // kept: a brush stroke is finished as drawn, typing becomes its step, a drag (move,
    // shape, selection, pen) goes back to where it began.
    static void endHeldSteps();
    // Removes the sessions below root that hold no recovery copy, then root itself when
    // that empties it. Only folders this manager names are removed, and a link (root
    // included) is never entered.
    static void removeEmptySessions(const QString &root);

signals:
    // An autosave of the document named documentName wrote nothing: the recovery file at
    // path. Sent once until one succeeds.
    void autosaveFailed(const QString &path, const QString &documentName);

private:
    CRecoveryManager();
    void autosaveDue();
    // The copy and its record of a document as it stands; false only when they could not be written.
    static bool writeCopy(CDocument *document);

    QTimer m_due;
    bool m_active = false;
};
