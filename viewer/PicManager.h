#pragma once

#include "ImageViewer.h"

#include <QFileSystemWatcher>
#include <QStringList>

class ImageWrapper;

// The viewer's picture area: the image view plus which file is shown, the pictures
// around it (a folder, or a given list), a watch that keeps that list current and the
// pre-reading of the next picture.
class PicManager : public ImageViewer
{
    Q_OBJECT
public:
    explicit PicManager(QWidget *parent = nullptr);

    QString currentPath() const { return curPath; }
    QString currentName() const { return curName; }
    QString currentDir() const { return curDir; }
    QStringList files() const { return fileList; }
    int currentIndex() const { return curIndex; }
    int mode() const { return listMode; }
    ImageWrapper *imageWrapper() const { return wrapper; }
    QString filePathAt(int index) const;

signals:
    void imageChanged(const QString &fileName);
    void browserBtnPressed(int btnIndex);

public slots:
    void openFile(const QString &file);
    void openFiles(const QStringList &list);
    bool prePic();
    bool nextPic();
    void switchAnimationState();
    void nextAnimationFrame();
    void setAnimationPaused(bool paused);

protected slots:
    void updateAnimation();
    void updateImage();
    void directoryChanged();
    void fileChanged(const QString &filePath);
    void hideEvent(QHideEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void updateFileList(const QString &path);
    void showFile(const QString &path);
    void recoverCurrent(int oldIndex);
    void preloadNext();
    void unwatchAll();
    void useWrapper(ImageWrapper *next);

    ImageWrapper *wrapper = nullptr;
    QString curPath;
    QString curName;
    int listMode = 0;
    QString curDir;
    QStringList fileList;
    int curIndex = -1;
    QFileSystemWatcher watcher;
    // The path the folder listing was last built from: the EPS file itself, not its
    // converted copy in the temporary folder.
    QString listedPath;
};
