#include "CRecoveryManager.h"

#include "CDocument.h"
#include "CFramework.h"
#include "CNativeDocWriter.h"
#include "Framework.h"
#include "IVdPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QtDebug>

namespace {

constexpr int kTickMs = 60 * 1000;
constexpr int kOtherPathKind = 0;
const char kMainSuffix[] = ".lumaroo.main";

QString workingRoot()
{
    auto *framework = dynamic_cast<CFramework *>(GetFramework());
    const QString root = framework ? framework->callPath(kOtherPathKind) : QString();
    return root.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(root).absoluteFilePath());
}

bool writeRecord(const QString &path, const QJsonObject &record)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(record).toJson();
    return file.write(bytes) == bytes.size() && file.commit();
}

} // namespace

CRecoveryManager *CRecoveryManager::instance()
{
    static CRecoveryManager manager;
    return &manager;
}

CRecoveryManager::CRecoveryManager()
{
    m_timer.setInterval(kTickMs);
    connect(&m_timer, &QTimer::timeout, this, &CRecoveryManager::tick);
    // The timer must not outlive the event loop it runs on.
    if (QCoreApplication *app = QCoreApplication::instance())
        connect(app, &QCoreApplication::aboutToQuit, this, &CRecoveryManager::stop);
}

void CRecoveryManager::start()
{
    m_lastSave = QDateTime::currentDateTimeUtc();
    m_timer.start();
}

void CRecoveryManager::stop() { m_timer.stop(); }

void CRecoveryManager::tick()
{
    auto *framework = dynamic_cast<CFramework *>(GetFramework());
    if (!framework) {
        stop();
        return;
    }
    if (framework->callSetting(QStringLiteral("auto_save")).toString() != QLatin1String("y"))
        return;
    bool ok = false;
    int minutes = framework->callSetting(QStringLiteral("auto_save_time")).toInt(&ok);
    if (!ok || minutes <= 0)
        minutes = 5;
    if (m_lastSave.secsTo(QDateTime::currentDateTimeUtc()) < qint64(minutes) * 60 - 5)
        return;
    m_lastSave = QDateTime::currentDateTimeUtc();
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
    QString name = document ? document->getValue(QStringLiteral("docName")).toString() : QString();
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
    for (IVdPage *page : document->getPages())
        if (page->isBusy())
            return false;
    const QString folder = workingFolder(document);
    if (folder.isEmpty() || !QDir().mkpath(folder))
        return false;
    const QString name = recoveryName(document);
    framework->setBusy(true);
    const bool ok = CNativeDocWriter::write(document, folder + QLatin1Char('/') + name + QLatin1String(kMainSuffix),
                                            QStringLiteral("recovery"), document->getFilePath());
    framework->setBusy(false);
    if (!ok) {
        qWarning() << "recovery: autosave failed for" << name;
        return false;
    }
    return writeRecord(folder + QLatin1Char('/') + name + QStringLiteral(".json"),
                       QJsonObject{{QStringLiteral("original_path"), document->getFilePath()},
                                   {QStringLiteral("name"), document->getValue(QStringLiteral("docName")).toString()},
                                   {QStringLiteral("saved_at"),
                                    QDateTime::currentDateTimeUtc().toString(Qt::ISODate)}});
}

bool CRecoveryManager::unsavedDocuments(QMap<QString, QString> &restoreToRecord)
{
    restoreToRecord.clear();
    const QString root = workingRoot();
    if (root.isEmpty())
        return false;
    const QDir rootDir(root);
    for (const QFileInfo &session : rootDir.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks)) {
        const QDir dir(session.absoluteFilePath());
        for (const QFileInfo &main : dir.entryInfoList({QStringLiteral("*") + QLatin1String(kMainSuffix)},
                                                       QDir::Files | QDir::NoSymLinks)) {
            const QString base = main.fileName().chopped(int(qstrlen(kMainSuffix)));
            const QString record = dir.filePath(base + QStringLiteral(".json"));
            restoreToRecord.insert(main.absoluteFilePath(), QFileInfo::exists(record) ? record : QString());
        }
    }
    return !restoreToRecord.isEmpty();
}

void CRecoveryManager::removeWorkingFolder(const IDocument *document)
{
    const QString root = workingRoot();
    const QString folder = workingFolder(document);
    // Only a real folder strictly below the root, never through a link.
    if (root.isEmpty() || folder.isEmpty() || !folder.startsWith(root + QLatin1Char('/')))
        return;
    const QFileInfo info(folder);
    if (!info.exists() || info.isSymLink() || !info.isDir())
        return;
    QDir(folder).removeRecursively();
}
