/*
 * Builds the main window around a picture widget, with two floating button bars laid over it, and
 * turns buttons, keys, drops and settings into calls on that widget. Opening and browsing go to
 * `picManager`, which reports back through imageChanged(); that slot sets the title, switches the
 * bars on or off and ends a slide show when nothing is shown. The slide show is just a timer wired
 * to the same nextPic() as the button. Settings are pushed down by applyConfig(), once at start
 * and again after each configChanged signal.
 */
#include "MainWindow.h"

#include "Action.h"
#include "Cache.h"
#include "Config.h"
#include "DesktopBus.h"
#include "FloatFrame.h"
#include "ImageWrapper.h"
#include "PicManager.h"

#include <QCursor>
#include <QDesktopServices>
#include <QDragEnterEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMimeData>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QWhatsThis>

namespace {
constexpr double kZoomStep = 0.1;
constexpr int kFrameHeight = 72;
constexpr int kFrameHideMs = 600;
constexpr int kMsPerSecond = 1000;
const QSize kDefaultSize(960, 640);

// Without a desktop the platform's theme may lack the tool icons: fall back to Breeze
// from the system's icon folders.
void ensureToolIcons()
{
    // One icon stands for the whole set: if the theme has this arrow, the search paths are left
    // untouched.
    if (QIcon::hasThemeIcon(QStringLiteral("go-next")))
        return;
    QStringList paths = QIcon::themeSearchPaths();
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    // These are the defaults the XDG base directory specification gives for an unset or empty
    // variable. They lead to /usr/local/share/icons and /usr/share/icons, each added only if it
    // exists and is not listed yet.
    if (dataDirs.isEmpty())
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    for (const QString &dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        const QString icons = dir + QStringLiteral("/icons");
        if (!paths.contains(icons) && QFileInfo(icons).isDir())
            paths << icons;
    }
    QIcon::setThemeSearchPaths(paths);
    QIcon::setFallbackThemeName(QStringLiteral("breeze"));
}
} // namespace

// Asks the desktop bus to show the file, and opens the containing folder instead when there is no
// bus or the request reports failure.
void showFileInExplorer(const QString &path)
{
    const QUrl url = QUrl::fromLocalFile(path);
    const QUrl folder = QUrl::fromLocalFile(QFileInfo(path).absolutePath());
    DesktopBus *bus = DesktopBus::instance();
    if (!bus) {
        QDesktopServices::openUrl(folder);
        return;
    }
    // The answer may come after this function has returned, so the lambda keeps its own copy of
    // `folder`.
    bus->showItemsLater(url.toString(), [folder](bool shown) {
        if (!shown)
            QDesktopServices::openUrl(folder);
    });
}

MainWindow::MainWindow(QWidget *parent)
    : QMainWindow(parent)
    , picManager(new PicManager(this))
    , slideTimer(new QTimer(this))
    , frameTop(new FloatFrame(picManager))
    , frameBottom(new FloatFrame(picManager))
    , barTop(new QWidget(frameTop))
    , barBottom(new QWidget(frameBottom))
{
    // Comes before the buttons are made, because addButton() looks up its icons in the theme
    // straight away.
    ensureToolIcons();
    setWindowTitle(tr("Picture Viewer"));
    setAcceptDrops(true);
    setCentralWidget(picManager);
    // The bars are placed by the size of `picManager`, so its resize events have to reach
    // eventFilter().
    picManager->installEventFilter(this);

    // The selector names the object, so the background applies to the bar alone and is not
    // inherited by the buttons in it.
    const QString barStyle = QStringLiteral(
        "QWidget#viewerBar { background-color: rgba(245, 245, 245, 220); border-radius: 6px; }"
        "QToolButton { border: none; padding: 4px; border-radius: 4px; }"
        "QToolButton:hover { background-color: rgba(0, 0, 0, 40); }");
    for (QWidget *bar : {barTop, barBottom}) {
        bar->setObjectName(QStringLiteral("viewerBar"));
        bar->setAttribute(Qt::WA_StyledBackground);
        bar->setStyleSheet(barStyle);
        // addButton() adds to this layout, so it must exist before the first button is made.
        auto *layout = new QHBoxLayout(bar);
        layout->setContentsMargins(6, 4, 6, 4);
        layout->setSpacing(2);
    }

    // qOverload<> picks the openFile() without arguments, the one that shows a dialog; the name
    // alone would be ambiguous.
    connect(addButton(barTop, QStringLiteral("document-open"), tr("Open File")), &QToolButton::clicked, this,
            qOverload<>(&MainWindow::openFile));
    connect(addButton(barTop, QStringLiteral("document-open-folder"), tr("Show in Folder")),
            &QToolButton::clicked, this, &MainWindow::showInExplorer);
    connect(addButton(barTop, QStringLiteral("dialog-information"), tr("Picture Information")),
            &QToolButton::clicked, this, &MainWindow::showAttribute);
    // Kept in a member because its icon changes between start and pause.
    slideButton = addButton(barTop, QStringLiteral("media-playback-start"), tr("Slide Show"));
    connect(slideButton, &QToolButton::clicked, this, &MainWindow::switchSlideShow);
    connect(addButton(barTop, QStringLiteral("view-fullscreen"), tr("Full Screen")), &QToolButton::clicked,
            this, &MainWindow::changeFullScreen);

    connect(addButton(barBottom, QStringLiteral("go-previous"), tr("Previous Picture")), &QToolButton::clicked,
            picManager, &PicManager::prePic);
    connect(addButton(barBottom, QStringLiteral("zoom-out"), tr("Zoom Out")), &QToolButton::clicked, this,
            [this] { zoomIn(-kZoomStep); });
    connect(addButton(barBottom, QStringLiteral("zoom-in"), tr("Zoom In")), &QToolButton::clicked, this,
            [this] { zoomIn(kZoomStep); });
    connect(addButton(barBottom, QStringLiteral("object-rotate-left"), tr("Rotate Left")),
            &QToolButton::clicked, picManager, &ImageViewer::rotateLeft);
    connect(addButton(barBottom, QStringLiteral("object-rotate-right"), tr("Rotate Right")),
            &QToolButton::clicked, picManager, &ImageViewer::rotateRight);
    connect(addButton(barBottom, QStringLiteral("object-flip-horizontal"), tr("Mirror Horizontally")),
            &QToolButton::clicked, picManager, &ImageViewer::mirrorHorizontal);
    connect(addButton(barBottom, QStringLiteral("object-flip-vertical"), tr("Mirror Vertically")),
            &QToolButton::clicked, picManager, &ImageViewer::mirrorVertical);
    connect(addButton(barBottom, QStringLiteral("edit-copy"), tr("Copy")), &QToolButton::clicked, picManager,
            &ImageViewer::copyToClipboard);
    connect(addButton(barBottom, QStringLiteral("go-next"), tr("Next Picture")), &QToolButton::clicked,
            picManager, &PicManager::nextPic);

    // Both frames start disabled, as there is no picture to act on; imageChanged() enables them
    // with the first non-empty name.
    for (FloatFrame *frame : {frameTop, frameBottom}) {
        frame->setHideInterval(kFrameHideMs);
        frame->set_enabled(false);
    }
    frameTop->addWidget(barTop);
    frameBottom->addWidget(barBottom);

    connect(picManager, &PicManager::imageChanged, this, &MainWindow::imageChanged);
    connect(picManager, &PicManager::browserBtnPressed, this, &MainWindow::onBrowserBtnPressed);
    connect(slideTimer, &QTimer::timeout, picManager, &PicManager::nextPic);
    Config *config = Config::instance();
    connect(config, &Config::configChanged, this, &MainWindow::applyConfig);
    // The signal only tells of later changes, so the present settings are applied by hand once.
    applyConfig();

    // The default size is used on a first start and also when the stored bytes cannot be restored.
    if (config->geometry.isEmpty() || !restoreGeometry(config->geometry))
        resize(kDefaultSize);
}

MainWindow::~MainWindow() = default;

QToolButton *MainWindow::addButton(QWidget *bar, const QString &icon, const QString &tip)
{
    auto *button = new QToolButton(bar);
    button->setIcon(QIcon::fromTheme(icon));
    button->setIconSize(QSize(24, 24));
    button->setToolTip(tip);
    // Without this a clicked button could take the keyboard focus, and keys such as the arrows
    // might no longer reach keyPressEvent().
    button->setFocusPolicy(Qt::NoFocus);
    bar->layout()->addWidget(button);
    return button;
}

bool MainWindow::isSlideShowRunning() const { return slideTimer->isActive(); }

// Lays one frame along the top and one along the bottom of the picture, then centres each bar in
// its frame. For a picture area of 960 x 640 the lower frame starts at 568, and a bar 400 wide and
// 40 high is put at (280, 16).
void MainWindow::placeFrames()
{
    const int w = picManager->width();
    const int h = picManager->height();
    frameTop->setGeometry(0, 0, w, kFrameHeight);
    // In an area lower than one frame the top edge is held at 0 instead of going negative.
    frameBottom->setGeometry(0, qMax(0, h - kFrameHeight), w, kFrameHeight);
    for (QWidget *bar : {barTop, barBottom}) {
        // Must come before the move, which uses the bar's new width and height.
        bar->adjustSize();
        bar->move((w - bar->width()) / 2, (kFrameHeight - bar->height()) / 2);
    }
}

void MainWindow::openFile(const QString &path)
{
    if (path.isEmpty())
        picManager->showTip(QString());
    else
        picManager->openFile(path);
}

void MainWindow::changeBgColor(const QColor &color)
{
    if (picManager)
        picManager->changeBgColor(color);
}

// The step is signed: the zoom-out button and the minus key pass the same amount with a minus.
void MainWindow::zoomIn(double step)
{
    if (picManager)
        picManager->zoomIn(step);
}

void MainWindow::onBrowserBtnPressed(int btnIndex) { emit browserBtnPressed(btnIndex); }

void MainWindow::applyConfig()
{
    const Config *config = Config::instance();
    picManager->changeScaleMode(config->scaleMode);
    picManager->changeAlignMode(config->alignMode);
    picManager->changeAntialiasMode(config->antialiasMode);
    // With the own colour switched off an invalid QColor is passed, which the receiver can tell
    // from any real colour, black included.
    picManager->changeBgColor(config->enableBgColor ? config->bgColor : QColor());
    // The setting is in seconds and the timer wants milliseconds: 5 becomes 5000.
    slideTimer->setInterval(config->timerInterval * kMsPerSecond);
    // The cache limits are set through the class, not on an object, so they are not tied to this
    // window.
    Cache::setCacheNumber(config->cacheValue);
    Cache::setPreReading(config->preReading);
}

// An empty name means that no picture is shown. The bars are then disabled and a running slide
// show is stopped, with its button set back to the start icon.
void MainWindow::imageChanged(const QString &fileName)
{
    const bool shown = !fileName.isEmpty();
    frameTop->set_enabled(shown);
    frameBottom->set_enabled(shown);
    if (!shown && slideTimer->isActive()) {
        slideTimer->stop();
        slideButton->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    }
    setWindowTitle(shown ? tr("%1 - Picture Viewer").arg(fileName) : tr("Picture Viewer"));
    emit setCurBrowserImageFileName(fileName);
}

void MainWindow::openFile()
{
    QString start;
    // The dialog starts in the folder of the current picture, or else in the user's pictures
    // folder; value(0) gives an empty string if the system names none.
    if (!picManager->currentPath().isEmpty())
        start = QFileInfo(picManager->currentPath()).absolutePath();
    else
        start = QStandardPaths::standardLocations(QStandardPaths::PicturesLocation).value(0);
    const QString filter = tr("Images (%1);;All Files (*)").arg(Config::instance()->filter);
    const QString file = QFileDialog::getOpenFileName(this, tr("Open File"), start, filter);
    // A cancelled dialog returns an empty string, and the current picture stays.
    if (!file.isEmpty())
        picManager->openFile(file);
}

void MainWindow::showInExplorer()
{
    if (!picManager->currentPath().isEmpty())
        showFileInExplorer(picManager->currentPath());
}

void MainWindow::changeFullScreen()
{
    if (isFullScreen()) {
        if (wasMaximized)
            showMaximized();
        else
            showNormal();
    } else {
        // Has to be noted before entering full screen, so that leaving it can bring back a
        // maximised window as maximised.
        wasMaximized = isMaximized();
        showFullScreen();
    }
}

void MainWindow::showAttribute()
{
    ImageWrapper *wrapper = picManager->imageWrapper();
    // Gives up only if both picture and path are missing. A file that could not be decoded still
    // has a path, so its name, size and date are shown.
    if (wrapper->currentImage().isNull() && picManager->currentPath().isEmpty())
        return;
    QWhatsThis::showText(QCursor::pos(), wrapper->attributeText(), this);
}

void MainWindow::switchSlideShow()
{
    // Without a path a show cannot be started, but one that is running can still be stopped.
    if (picManager->currentPath().isEmpty() && !slideTimer->isActive())
        return;
    if (slideTimer->isActive())
        slideTimer->stop();
    else
        slideTimer->start();
    // Read from the timer after the switch, so the icon matches its actual state.
    slideButton->setIcon(QIcon::fromTheme(slideTimer->isActive() ? QStringLiteral("media-playback-pause")
                                                                  : QStringLiteral("media-playback-start")));
}

void MainWindow::setting() {}
void MainWindow::about() {}

// Returns true only if an action was found and carried out. A key that is not in the table, or
// whose action reports failure, gets no tip and goes on to the built-in keys.
bool MainWindow::runShortcut(const QString &keyText)
{
    const auto &table = Config::shortcutTable();
    const auto it = table.constFind(keyText);
    if (it == table.constEnd())
        return false;
    Action *action = Config::action(it.value());
    if (!action || !action->execute())
        return false;
    picManager->showTip(action->text);
    return true;
}

void MainWindow::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Drops other flags such as the keypad one, so that a plus from the number pad matches the
    // same shortcut text as the main key.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    // A modifier pressed alone also arrives as a key event; it is not looked up as a shortcut of
    // its own.
    if (key != Qt::Key_unknown && key != Qt::Key_Shift && key != Qt::Key_Control && key != Qt::Key_Alt
        && key != Qt::Key_Meta) {
        // The portable form, for example Ctrl+C, does not change with the user's language, so it
        // can serve as the table key.
        const QString keyText = QKeySequence(int(mods) | key).toString(QKeySequence::PortableText);
        if (runShortcut(keyText))
            return;
    }
    switch (key) {
    case Qt::Key_Left:
    case Qt::Key_PageUp: picManager->prePic(); break;
    case Qt::Key_Right:
    case Qt::Key_PageDown: picManager->nextPic(); break;
    case Qt::Key_Plus:
    case Qt::Key_Equal: zoomIn(kZoomStep); break;
    case Qt::Key_Minus: zoomIn(-kZoomStep); break;
    case Qt::Key_F11: changeFullScreen(); break;
    case Qt::Key_Escape:
        if (isFullScreen())
            changeFullScreen();
        break;
    case Qt::Key_F5: switchSlideShow(); break;
    case Qt::Key_C:
        // An exact comparison: Ctrl+Shift+C does not copy and is passed to the base class, as is a
        // plain C.
        if (mods == Qt::ControlModifier)
            picManager->copyToClipboard();
        else
            QMainWindow::keyPressEvent(event);
        break;
    case Qt::Key_I: showAttribute(); break;
    default: QMainWindow::keyPressEvent(event); break;
    }
}

void MainWindow::closeEvent(QCloseEvent *event)
{
    slideTimer->stop();
    // Stores the bytes that the constructor hands to restoreGeometry() on the next start.
    Config::instance()->saveGeometry(saveGeometry());
    QMainWindow::closeEvent(event);
}

void MainWindow::dragEnterEvent(QDragEnterEvent *event)
{
    // Any URL is let in at this point; dropEvent() sorts out what can be opened.
    if (event->mimeData()->hasUrls())
        event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent *event)
{
    QStringList files;
    const QList<QUrl> urls = event->mimeData()->urls();
    for (const QUrl &url : urls) {
        // Web addresses, folders and files that no longer exist are left out, and the order of the
        // rest is kept.
        if (url.isLocalFile() && QFileInfo(url.toLocalFile()).isFile())
            files << url.toLocalFile();
    }
    if (files.isEmpty())
        return;
    // The drop is accepted only once at least one usable file is known, which also makes first()
    // below valid.
    event->acceptProposedAction();
    picManager->openFiles(files);
    emit setDropImageName(files.first());
}

void MainWindow::resizeEvent(QResizeEvent *event)
{
    QMainWindow::resizeEvent(event);
    placeFrames();
}

bool MainWindow::eventFilter(QObject *obj, QEvent *event)
{
    // Covers the case where the picture area changes size without a resize of the window itself.
    // The event is only watched: it goes on to the base class, so `picManager` still handles it.
    if (obj == picManager && event->type() == QEvent::Resize)
        placeFrames();
    return QMainWindow::eventFilter(obj, event);
}
