#include "CRecoveryManager.h"

#include "CDocument.h"
#include "CNativeDocWriter.h"
#include "CPageInteraction.h"
#include "Framework.h"
#include "IVdControllerApi.h"
#include "IVdPage.h"
#include "PlatformPaths.h"
#include "WriteFailure.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QSet>
#include <QThread>
#include <QUrl>
#include <QUuid>
#include <QtDebug>

#include <algorithm>
#include <climits>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kOtherPathKind = 0;
constexpr int kDefaultMinutes = 5;
const char kMainSuffix[] = ".lumaroo.main";
const QFileDevice::Permissions kOwnerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
const char kSessionLockName[] = "/.session.lock";
// The record's place of the document among the open ones.
const char kOpenPlaceKey[] = "open_place";
// A note of changes a signal's ending could not keep: "<name, percent-encoded>.lost".
const char kLostSuffix[] = ".lost";
// Room for the note's name below a file system's 255 bytes.
constexpr int kMaxLostNoteName = 200;

// Set once a failed autosave was told, until one succeeds: a full disk is said once, not
// at every interval.
bool failureTold = false;

// The name the person knows a document by: its own, else its file's.
QString shownName(const IDocument *document)
{
    const QString name = document->getValue(QStringLiteral("docName")).toString();
    return name.isEmpty() ? QFileInfo(document->getFilePath()).fileName() : name;
}

bool failedAutosave(const QString &path, const CDocument *document)
{
    qWarning().noquote() << "recovery: autosave failed for" << path;
    if (!failureTold) {
        failureTold = true;
        emit CRecoveryManager::instance()->autosaveFailed(path, shownName(document));
    }
    return false;
}

// Session folders whose lock this process holds, with the open lock file of each.
QHash<QString, int> &heldSessions()
{
    static QHash<QString, int> held;
    return held;
}

// A session belongs to the process that holds its lock, for as long as that process has
// its document open; the lock goes with the process however it ends. False only when
// another process holds it: a folder where no lock file can be made cannot be held by
// anyone either.
bool holdSession(const QString &folder)
{
    QHash<QString, int> &held = heldSessions();
    if (held.contains(folder))
        return true;
    const QByteArray lockFile = QFile::encodeName(folder + QLatin1String(kSessionLockName));
    int fd = ::open(lockFile.constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        fd = ::open(lockFile.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return true;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    held.insert(folder, fd);
    return true;
}

void releaseSession(const QString &folder)
{
    QHash<QString, int> &held = heldSessions();
    const auto it = held.find(folder);
    if (it == held.end())
        return;
    ::close(it.value());
    held.erase(it);
}

std::chrono::milliseconds &minuteLength()
{
    static std::chrono::milliseconds minute = std::chrono::minutes(1);
    return minute;
}

QString workingRoot()
{
    auto *framework = GetFramework();
    const QString root = framework ? framework->callPath(kOtherPathKind) : QString();
    return root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

bool autosaveOn(const IFramework *framework)
{
    return framework && framework->callSetting(QStringLiteral("auto_save")).toString() == QLatin1String("y");
}

// An empty file in the root named after the document: a full disk still makes one.
void noteLostChanges(const QString &name)
{
    const QString root = workingRoot();
    if (root.isEmpty() || !QDir().mkpath(root))
        return;
    QString shown = name.isEmpty() ? QStringLiteral("unnamed") : name;
    QByteArray encoded = QUrl::toPercentEncoding(shown);
    while (encoded.size() > kMaxLostNoteName) {
        shown.chop(1);
        encoded = QUrl::toPercentEncoding(shown);
    }
    QFile note(root + QLatin1Char('/') + QString::fromLatin1(encoded) + QLatin1String(kLostSuffix));
    if (!note.open(QIODevice::WriteOnly) || !note.setPermissions(kOwnerOnly))
        qWarning().noquote() << "recovery: no note of the lost changes of" << name << "could be made";
}

bool writeRecord(const QString &path, const QJsonObject &record)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(kOwnerOnly))
        return false;
    const QByteArray bytes = QJsonDocument(record).toJson();
    return file.write(bytes) == bytes.size() && WriteFailure::commit(file, path);
}

// The session folder of a path inside one, "" when the path is not in a session folder.
QString sessionOf(const QString &root, const QString &path)
{
    if (root.isEmpty() || path.isEmpty())
        return QString();
    const QString folder = QDir::cleanPath(QFileInfo(path).absolutePath());
    return QFileInfo(folder).path() == root ? folder : QString();
}

// Only a real folder directly below the root, never through a link, and never one that
// another running process holds.
void removeSession(const QString &root, const QString &folder)
{
    const QString clean = QDir::cleanPath(folder);
    if (root.isEmpty() || folder.isEmpty() || QFileInfo(clean).path() != root)
        return;
    const QFileInfo info(clean);
    if (!info.exists() || info.isSymLink() || !info.isDir() || !holdSession(clean))
        return;
    QDir(clean).removeRecursively();
    releaseSession(clean);
}

QFileInfoList recoveryCopies(const QString &folder)
{
    return QDir(folder).entryInfoList({QStringLiteral("*") + QLatin1String(kMainSuffix)}, QDir::Files | QDir::NoSymLinks);
}

// Session folders are named by a document's session id.
bool isSessionName(const QString &name)
{
    const QUuid id = QUuid::fromString(name);
    return !id.isNull() && id.toString(QUuid::WithoutBraces) == name;
}

} // namespace

CRecoveryManager *CRecoveryManager::instance()
{
    static CRecoveryManager manager;
    return &manager;
}

CRecoveryManager::CRecoveryManager()
{
    m_due.setSingleShot(true);
    connect(&m_due, &QTimer::timeout, this, &CRecoveryManager::autosaveDue);
    // The timer must not outlive the event loop it runs on.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CRecoveryManager::stop);
}

void CRecoveryManager::setMinuteForTesting(std::chrono::milliseconds minute) { minuteLength() = minute; }

void CRecoveryManager::start() { m_active = true; }

void CRecoveryManager::stop()
{
    m_active = false;
    m_due.stop();
}

void CRecoveryManager::noteChange()
{
    if (!m_active || m_due.isActive())
        return;
    if (QThread::currentThread() != thread()) {
        QMetaObject::invokeMethod(this, &CRecoveryManager::noteChange, Qt::QueuedConnection);
        return;
    }
    auto *framework = GetFramework();
    if (!autosaveOn(framework))
        return;
    bool ok = false;
    int minutes = framework->callSetting(QStringLiteral("auto_save_time")).toInt(&ok);
    if (!ok || minutes <= 0)
        minutes = kDefaultMinutes;
    m_due.start(minutes * minuteLength());
}

void CRecoveryManager::autosaveDue()
{
    auto *framework = GetFramework();
    if (!framework) {
        stop();
        return;
    }
    // The next change after this one starts the next interval.
    if (autosaveOn(framework))
        autosaveAll();
}

int CRecoveryManager::autosaveAll()
{
    IFramework *framework = GetFramework();
    if (!framework)
        return 0;
    int written = 0;
    for (IDocument *document : framework->getDocuments())
        if (document->isModified())
            written += autosave(dynamic_cast<CDocument *>(document)) ? 1 : 0;
    return written;
}

QString CRecoveryManager::workingFolder(const IDocument *document)
{
    const QString root = workingRoot();
    if (!document || root.isEmpty())
        return QString();
    return root + QLatin1Char('/') + document->getSessionId();
}

QString CRecoveryManager::recoveryName(const IDocument *document)
{
    QString name = document ? shownName(document) : QString();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0)
        name.truncate(dot);
    return name.isEmpty() || name == QLatin1String(".") ? QStringLiteral("unnamed") : name;
}

bool CRecoveryManager::autosave(CDocument *document)
{
    IFramework *framework = GetFramework();
    if (!document || !framework)
        return false;
    // A copy in the middle of a step would hold half of it.
    for (IVdPage *page : document->getPages())
        if (page->isBusy())
            return false;
    return writeCopy(document);
}

bool CRecoveryManager::writeCopy(CDocument *document)
{
    IFramework *framework = GetFramework();
    if (!document || !framework)
        return false;
    const QString folder = workingFolder(document);
    if (folder.isEmpty())
        return false;
    // A folder that cannot be made loses the work as surely as a full disk.
    if (!PlatformPaths::makePrivateDir(folder))
        return failedAutosave(folder, document);
    holdSession(QDir::cleanPath(folder));
    const QString name = recoveryName(document);
    const QString main = folder + QLatin1Char('/') + name + QLatin1String(kMainSuffix);
    framework->setBusy(true);
    const bool ok = CNativeDocWriter::write(document, main, QStringLiteral("recovery"), document->getFilePath());
    framework->setBusy(false);
    if (!ok)
        return failedAutosave(main, document);
    const QString record = folder + QLatin1Char('/') + name + QStringLiteral(".json");
    const QJsonObject fields{{QStringLiteral("original_path"), document->getFilePath()},
                             {QStringLiteral("name"), document->getValue(QStringLiteral("docName")).toString()},
                             {QStringLiteral("saved_at"), QDateTime::currentDateTimeUtc().toString(Qt::ISODate)},
                             {QLatin1String(kOpenPlaceKey), int(framework->getDocuments().indexOf(document))}};
    if (!writeRecord(record, fields))
        return failedAutosave(record, document);
    // One copy a document: a copy under a name it had before is older work, which would
    // come back beside this one after a crash.
    const QDir dir(folder);
    for (const QFileInfo &other : dir.entryInfoList({QStringLiteral("*") + QLatin1String(kMainSuffix)},
                                                    QDir::Files | QDir::NoSymLinks)) {
        if (other.absoluteFilePath() == QFileInfo(main).absoluteFilePath())
            continue;
        const QString base = other.fileName().chopped(int(qstrlen(kMainSuffix)));
        QFile::remove(other.absoluteFilePath());
        QFile::remove(dir.filePath(base + QStringLiteral(".json")));
    }
    failureTold = false;
    forgetRecoveredSession(document);
    return true;
}

bool CRecoveryManager::unsavedDocuments(QMap<QString, QString> &restoreToRecord)
{
    restoreToRecord.clear();
    const QString root = workingRoot();
    if (root.isEmpty())
        return false;
    QSet<QString> live;
    if (IFramework *framework = GetFramework()) {
        for (IDocument *document : framework->getDocuments()) {
            live.insert(QDir::cleanPath(workingFolder(document)));
            if (auto *own = dynamic_cast<CDocument *>(document))
                live.insert(sessionOf(root, own->recoveredFrom()));
        }
    }
    const QDir rootDir(root);
    for (const QFileInfo &session : rootDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QString folder = QDir::cleanPath(session.absoluteFilePath());
        // What the person keeps here is theirs; what another running process has open is
        // its own. Held from here on, so that no other start offers it too.
        if (!isSessionName(session.fileName()) || live.contains(folder) || !holdSession(folder))
            continue;
        const QDir dir(folder);
        const QFileInfoList mains = recoveryCopies(folder);
        if (mains.isEmpty()) {
            removeSession(root, folder);
            continue;
        }
        for (const QFileInfo &main : mains) {
            const QString base = main.fileName().chopped(int(qstrlen(kMainSuffix)));
            const QString record = dir.filePath(base + QStringLiteral(".json"));
            restoreToRecord.insert(main.absoluteFilePath(), QFileInfo::exists(record) ? record : QString());
        }
    }
    return !restoreToRecord.isEmpty();
}

QStringList CRecoveryManager::openOrder(const QMap<QString, QString> &restoreToRecord)
{
    QList<QPair<int, QString>> placed;
    for (auto it = restoreToRecord.cbegin(); it != restoreToRecord.cend(); ++it) {
        int place = INT_MAX;
        QFile record(it.value());
        if (!it.value().isEmpty() && record.open(QIODevice::ReadOnly)) {
            const QJsonValue value = QJsonDocument::fromJson(record.readAll()).object().value(QLatin1String(kOpenPlaceKey));
            if (value.isDouble() && value.toInt(-1) >= 0)
                place = value.toInt();
        }
        placed.append({place, it.key()});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const QPair<int, QString> &a, const QPair<int, QString> &b) { return a.first < b.first; });
    QStringList order;
    for (const auto &entry : qAsConst(placed))
        order << entry.second;
    return order;
}

QStringList CRecoveryManager::takeLostChanges()
{
    const QString root = workingRoot();
    if (root.isEmpty())
        return {};
    QStringList names;
    const QFileInfoList notes =
        QDir(root).entryInfoList({QStringLiteral("*") + QLatin1String(kLostSuffix)}, QDir::Files | QDir::NoSymLinks, QDir::Name);
    for (const QFileInfo &note : notes) {
        // Only the empty notes this manager makes: a file of the person's stays.
        if (note.size() != 0)
            continue;
        names << QUrl::fromPercentEncoding(note.fileName().chopped(int(qstrlen(kLostSuffix))).toLatin1());
        QFile::remove(note.absoluteFilePath());
    }
    return names;
}

void CRecoveryManager::removeWorkingFolder(const IDocument *document)
{
    const QString root = workingRoot();
    removeSession(root, workingFolder(document));
    if (auto *own = dynamic_cast<const CDocument *>(document))
        removeSession(root, sessionOf(root, own->recoveredFrom()));
}

void CRecoveryManager::forgetRecoveredSession(CDocument *document)
{
    if (!document || document->recoveredFrom().isEmpty())
        return;
    const QString root = workingRoot();
    const QString session = sessionOf(root, document->recoveredFrom());
    // Never the document's own working folder, which holds its newest copy.
    if (session != QDir::cleanPath(workingFolder(document)))
        removeSession(root, session);
    document->setRecoveredFrom(QString());
}

void CRecoveryManager::keepUnsavedWork()
{
    IFramework *framework = GetFramework();
    if (!framework)
        return;
    stop();
    // Told to nobody: the window is going.
    const QSignalBlocker quiet(this);
    endHeldSteps();
    for (IDocument *document : framework->getDocuments()) {
        if (!document->isModified())
            removeWorkingFolder(document);
        else if (!writeCopy(dynamic_cast<CDocument *>(document))) {
            qWarning().noquote() << "recovery: the changes of" << shownName(document)
                                 << "since its last recovery copy are lost";
            noteLostChanges(shownName(document));
        }
    }
}

void CRecoveryManager::endHeldSteps()
{
    IFramework *framework = GetFramework();
    if (!framework)
        return;
    if (IVdControllerApi *engine = framework->getPainterEngine(); engine && engine->isPainting())
        engine->endStroke();
    for (IDocument *document : framework->getDocuments()) {
        for (IVdPage *page : document->getPages()) {
            if (CPageInteraction *interaction = CPageInteraction::existing(page))
                interaction->cancel();
            page->setEditingObject(nullptr, true);
        }
    }
}

void CRecoveryManager::removeEmptySessions(const QString &root)
{
    if (root.isEmpty() || QDir::isRelativePath(root))
        return;
    const QString clean = QDir::cleanPath(root);
    const QFileInfo info(clean);
    if (clean == QLatin1String("/") || info.isSymLink() || !info.isDir())
        return;
    const QFileInfoList sessions = QDir(clean).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden);
    for (const QFileInfo &session : sessions)
        if (isSessionName(session.fileName()) && recoveryCopies(session.absoluteFilePath()).isEmpty())
            removeSession(clean, session.absoluteFilePath());
    // Succeeds only on an empty folder: what the person put there stays, and the folder with it.
    QDir().rmdir(clean);
}
