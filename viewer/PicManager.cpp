/*
 * Opens a picture and keeps track of its neighbours. openFile() lists the file's folder and
 * openFiles() takes a longer list as given; both drop the old watches, show the picture, pre-read
 * the next one and then set new watches. showFile() sets the path and name, loads the picture,
 * switches the wrapper and then emits imageChanged. When a watch fires, the list is brought up to
 * date, and a curIndex of -1 makes recoverCurrent() choose another picture.
 */
#include "PicManager.h"

#include "CVDAppSetting.h"
#include "CVDTranslator.h"
#include "Cache.h"
#include "Config.h"
#include "ImageWrapper.h"
#include "QImageEx.h"

#include <QApplication>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QImageReader>

namespace {
const QLatin1String kNullImagePath("show null image");

QString tempFolder()
{
    QString folder = CVDAppSetting::GetInstance()->getAppDataPath(false);
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("tmp/");
}

bool isNativeDocument(const QString &suffix)
{
    const QString s = suffix.toLower();
    return s == QLatin1String("pvd") || s == QLatin1String("pvt");
}
} // namespace

PicManager::PicManager(QWidget *parent)
    : ImageViewer(parent)
{
    useWrapper(Cache::getWrapper(QString()));
    connect(&watcher, &QFileSystemWatcher::directoryChanged, this, &PicManager::directoryChanged);
    connect(&watcher, &QFileSystemWatcher::fileChanged, this, &PicManager::fileChanged);
}

QString PicManager::filePathAt(int index) const
{
    // value() gives an empty string for an index out of range, so the result is then curDir alone.
    // A bare "a.png" in "/p/" becomes "/p/a.png", while an entry with a slash or backslash is
    // returned as it stands.
    const QString entry = fileList.value(index);
    if (entry.contains(QLatin1Char('/')) || entry.contains(QLatin1Char('\\')))
        return entry;
    return curDir + entry;
}

void PicManager::unwatchAll()
{
    if (!watcher.files().isEmpty())
        watcher.removePaths(watcher.files());
    if (!watcher.directories().isEmpty())
        watcher.removePaths(watcher.directories());
}

void PicManager::useWrapper(ImageWrapper *next)
{
    if (next == wrapper)
        return;
    if (wrapper)
        wrapper->releaseAnimation();
    wrapper = next;
    // Old wrappers stay connected, and UniqueConnection keeps a wrapper that comes back from being
    // connected twice. A late signal from an old one only redraws the current wrapper's image.
    connect(wrapper, &ImageWrapper::animationUpdated, this, &PicManager::updateAnimation, Qt::UniqueConnection);
    connect(wrapper, &ImageWrapper::frameUpdated, this, &PicManager::updateAnimation, Qt::UniqueConnection);
}

void PicManager::openFile(const QString &file)
{
    unwatchAll();
    listMode = 0;
    const QFileInfo info(file);
    if (info.suffix().toLower() == QLatin1String("eps")) {
        QImageReader reader(file);
        // The EPS reader takes its parameters through the scaled size, each followed by a read.
        reader.setScaledSize(QSize(3, 300));
        reader.read();
        reader.setScaledSize(QSize(4, 1));
        reader.read();
        reader.setScaledSize(QSize(5, 2));
        const QImageEx picture(reader.read());
        const QString folder = tempFolder();
        QDir().mkpath(folder);
        if (!picture.isNull())
            picture.save(QStringLiteral("%1%2%3").arg(folder, info.completeBaseName(), QStringLiteral(".png")),
                         nullptr, -1, false);
        // The list comes from the folder of the EPS file itself, although the picture shown is the
        // PNG copy.
        updateFileList(info.absoluteFilePath());
        // showFile() turns this name into the copy's path: for a.eps it loads a.png from the
        // temporary folder and keeps a.eps as the shown name.
        showFile(QStringLiteral("%1%2%3").arg(folder, info.completeBaseName(), QStringLiteral(".eps")));
    } else {
        updateFileList(file);
        showFile(file);
    }
    preloadNext();
    if (!curDir.isEmpty()) {
        QString dir = curDir;
        // With its trailing slash, "/a/b/" would have "/a/b" as its absolutePath(); without it the
        // parent comes out as "/a".
        if (dir.size() > 1 && dir.endsWith(QLatin1Char('/')))
            dir.chop(1);
        watcher.addPath(dir);
        // The parent's watch notices the folder itself being renamed or removed.
        const QString parentDir = QFileInfo(dir).absolutePath();
        if (!QDir(dir).isRoot() && parentDir != dir)
            watcher.addPath(parentDir);
    }
}

void PicManager::openFiles(const QStringList &list)
{
    if (list.isEmpty())
        return;
    if (list.size() == 1) {
        openFile(list.first());
        return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    unwatchAll();
    listMode = 1;
    curDir.clear();
    listedPath.clear();
    fileList = list;
    curIndex = 0;
    showFile(filePathAt(0));
    preloadNext();
    QStringList existing;
    for (const QString &path : list) {
        if (QFileInfo::exists(path))
            existing << path;
    }
    if (!existing.isEmpty())
        watcher.addPaths(existing);
    QApplication::restoreOverrideCursor();
}

void PicManager::updateFileList(const QString &path)
{
    const QFileInfo info(path);
    listedPath = path;
    curDir = info.absolutePath();
    if (!curDir.endsWith(QLatin1Char('/')))
        curDir += QLatin1Char('/');
    QDir dir(curDir);
    dir.setNameFilters(Config::instance()->filter.split(QLatin1Char(' '), Qt::SkipEmptyParts));
    dir.setFilter(QDir::Files);
    dir.setSorting(QDir::Name | QDir::LocaleAware);
    fileList = dir.entryList();
    // Becomes -1 when the file is gone or the name filter leaves it out, and recoverCurrent() acts
    // on that value.
    curIndex = fileList.indexOf(info.fileName());
}

void PicManager::showFile(const QString &path)
{
    const QFileInfo info(path);
    const QString suffix = info.suffix();
    const bool native = isNativeDocument(suffix);
    // A path ending in .eps never matches, because curPath then holds the PNG copy's path, so it
    // is loaded anew.
    if (info.absoluteFilePath() == curPath && !native)
        return;

    qint64 size = 0;
    if (suffix == QLatin1String("eps")) {
        curPath = QStringLiteral("%1/%2%3").arg(info.absolutePath(), info.completeBaseName(), QStringLiteral(".png"));
        curName = QStringLiteral("%1%2").arg(info.completeBaseName(), QStringLiteral(".eps"));
        size = QFileInfo(curPath).size();
    } else {
        curPath = info.absoluteFilePath();
        curName = info.fileName();
        size = info.size();
    }

    QImageEx picture;
    const QString source = suffix == QLatin1String("eps") ? curPath : path;
    if (path != kNullImagePath && QFileInfo::exists(source)) {
        // A native document's loader gives its page picture.
        if (!picture.load(source))
            picture = QImageEx();
    }
    if (native && picture.isNull())
        qDebug() << "viewer: no preview in" << path;
    // A failed load only shows a tip: the path and name are already set, and the view, wrapper and
    // listeners still move on to this file with a null picture.
    if (picture.isNull() && path != kNullImagePath)
        showTip(CVDTranslator::GetInstance()->getString(QStringLiteral("IDS_BROWSER_LOADERROR"),
                                                        QStringLiteral("Load error")));
    useWrapper(Cache::getWrapper(path == kNullImagePath ? QString() : curPath));
    loadImage(picture, QString(), curName, double(size));
    emit imageChanged(curName);
}

void PicManager::directoryChanged()
{
    // Saved first because updateFileList() overwrites curIndex.
    const int oldIndex = curIndex;
    updateFileList(listedPath.isEmpty() ? curPath : listedPath);
    recoverCurrent(oldIndex);
}

void PicManager::fileChanged(const QString &filePath)
{
    const int oldIndex = curIndex;
    if (!QFileInfo::exists(filePath))
        fileList.removeOne(filePath);
    curIndex = -1;
    for (int i = 0; i < fileList.size(); ++i) {
        if (QFileInfo(filePathAt(i)).absoluteFilePath() == curPath) {
            curIndex = i;
            break;
        }
    }
    recoverCurrent(oldIndex);
}

void PicManager::recoverCurrent(int oldIndex)
{
    if (curIndex != -1)
        return;
    if (fileList.isEmpty()) {
        // useWrapper() returns early if the wrapper it is given is already in use, and would then
        // not release the animation.
        if (wrapper)
            wrapper->releaseAnimation();
        useWrapper(Cache::getWrapper(QString()));
        curName.clear();
        curPath.clear();
        loadImage(QImageEx(), QString(), QString(), 0);
        emit imageChanged(QString());
        return;
    }
    // The following picture slides into the old index. With the last of five files gone, index 4
    // is no longer below size 4, so index 3 is taken; an old index of -1 ends as 0.
    int index = oldIndex < fileList.size() ? oldIndex : fileList.size() - 1;
    if (index < 0)
        index = 0;
    curIndex = index;
    showFile(filePathAt(index));
    preloadNext();
}

void PicManager::preloadNext()
{
    if (fileList.size() <= 1)
        return;
    // After the last entry it wraps round: with three files and curIndex 2, entry 0 is read.
    const int next = curIndex + 1 < fileList.size() ? curIndex + 1 : 0;
    Cache::preRead(filePathAt(next));
}

bool PicManager::prePic()
{
    // Refuses while the wrapper is not ready. The acquire load pairs with a release store, so what
    // was written before the flag is visible here. curIndex stays as it is; the signal only asks
    // for the step.
    if (curPath.isEmpty() || fileList.isEmpty() || !wrapper->ready.load(std::memory_order_acquire))
        return false;
    emit browserBtnPressed(0);
    return true;
}

bool PicManager::nextPic()
{
    if (!wrapper->ready.load(std::memory_order_acquire))
        return false;
    emit browserBtnPressed(1);
    return true;
}

void PicManager::switchAnimationState() { wrapper->togglePaused(); }
void PicManager::nextAnimationFrame() { wrapper->nextFrame(); }
void PicManager::setAnimationPaused(bool paused) { wrapper->setPaused(paused); }

void PicManager::updateAnimation() { updatePixmap(wrapper->currentImage()); }

void PicManager::updateImage() { loadImage(QImageEx(wrapper->currentImage()), QString(), QString(), 0); }

void PicManager::hideEvent(QHideEvent *event)
{
    setAnimationPaused(true);
    ImageViewer::hideEvent(event);
}

void PicManager::showEvent(QShowEvent *event)
{
    setAnimationPaused(false);
    ImageViewer::showEvent(event);
}
