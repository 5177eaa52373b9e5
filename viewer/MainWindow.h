/*
 * Ties a picture area, two floating button bars and a slide timer together in one main window.
 * Outside code calls the public methods and reaches the parts through getters that return the
 * window's own pointers. The picture manager has signals with the same names and arguments as
 * imageChanged and browserBtnPressed here, and its button index is 0 from prePic() and 1 from
 * nextPic().
 */
#pragma once

#include <QMainWindow>

class FloatFrame;
class PicManager;
class QTimer;
class QToolButton;

// The picture viewer's top-level window: the picture manager with two floating button
// bars, the slide show, full screen and the picture information popup.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit MainWindow(QWidget *parent = nullptr);
    ~MainWindow() override;

    // The name is overloaded with a slot that takes no argument, so a connect() by member pointer
    // needs qOverload to pick one.
    void openFile(const QString &path);
    void changeBgColor(const QColor &color);
    void zoomIn(double step);

    PicManager *pictureManager() const { return picManager; }
    FloatFrame *topFrame() const { return frameTop; }
    FloatFrame *bottomFrame() const { return frameBottom; }
    QTimer *slideShowTimer() const { return slideTimer; }
    bool isSlideShowRunning() const;

signals:
    void browserBtnPressed(int btnIndex);
    void setCurBrowserImageFileName(const QString &fileName);
    void setDropImageName(const QString &fileName);

protected slots:
    void onBrowserBtnPressed(int btnIndex);
    void closeEvent(QCloseEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *obj, QEvent *event) override;
    void applyConfig();
    void imageChanged(const QString &fileName = QString());
    void openFile();
    void showInExplorer();
    void changeFullScreen();
    void showAttribute();
    void switchSlideShow();
    void setting();
    void about();

private:
    QToolButton *addButton(QWidget *bar, const QString &icon, const QString &tip);
    void placeFrames();
    bool runShortcut(const QString &keyText);

    // Has no default value, so the constructor must set it before the getter is used.
    PicManager *picManager;
    bool wasMaximized = false;
    QTimer *slideTimer;
    FloatFrame *frameTop;
    FloatFrame *frameBottom;
    QWidget *barTop;
    QWidget *barBottom;
    QToolButton *slideButton = nullptr;
};

// Shows the file in the desktop's file manager, or opens its folder; never waits.
void showFileInExplorer(const QString &path);
