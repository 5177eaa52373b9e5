// Tools family: the canvas cursors. Named cursors are skin pictures built once per name
// and rotation; the brush circle is painted at the pen's on-screen size.
#include "CVDMainWindow.h"
#include "CVDMainWindow_p.h"
#include "WindowNames.h"

#include "CPenSizer.h"
#include "CVDAppSetting.h"
#include "CVDGraphicsView.h"
#include "IFramework.h"
#include "PlatformPaths.h"
#include "ShellImageUtil.h"

#include <QHash>
#include <QTransform>

#include <algorithm>

namespace {

// Builds cursors from skin pictures, keeps them in m_cursorMap and sets them on the graphics view.
// setCustomCursor and getCursor go through buildCursor, which finds the picture in a table;
// setSelectionCursor uses the cursor name as the file name but shares the same map. The pen circle
// has its own stored cursor and size. Every path that changes the view's cursor also records
// m_cursorName, which setSelectionCursor compares to skip a cursor already shown. The pen preview
// scales by the same view zoom as the pen cursor.
constexpr int kMinPenCursorSize = 18;
constexpr int kSliderCursorSide = 32;
// The preview keeps this far from the right panel's edge, beside its own side.
constexpr int kPreviewMargin = 18;

// The cursor folder of the common skin as a local path, ending in "/".
QString cursorFolder()
{
    QString folder = PlatformPaths::toLocalPath(CVDAppSetting::GetInstance()->getCommonSkinPath());
    // An empty path gets no slash, so the result stays the relative "cursor/" instead of pointing
    // at the root.
    if (!folder.isEmpty() && !folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder + QStringLiteral("cursor/");
}

// Built on first use and then shared. "move" is not listed because buildCursor gives it the
// system's open hand.
const QHash<QString, QString> &cursorFiles()
{
    static const QHash<QString, QString> files{
        {QStringLiteral("select"), QStringLiteral("image_choice.svg")},
        {QStringLiteral("rotate"), QStringLiteral("image_cursor_rotate.svg")},
        {QStringLiteral("SizeBDiagCursor"), QStringLiteral("cut_oblique.svg")},
        {QStringLiteral("SizeFDiagCursor"), QStringLiteral("cut_oblique_back.svg")},
        {QStringLiteral("SizeVerCursor"), QStringLiteral("cut_vertical.svg")},
        {QStringLiteral("SizeHorCursor"), QStringLiteral("cut_horizontal.svg")},
        {QStringLiteral("magic"), QStringLiteral("image_magicstick.svg")},
        {QStringLiteral("moveshape"), QStringLiteral("image_shape_move.svg")},
        {QStringLiteral("addanchor"), QStringLiteral("add_cursor.svg")},
        {QStringLiteral("paintbucket"), QStringLiteral("precinct_bucket.svg")},
        {QStringLiteral("other"), QStringLiteral("image_choice.svg")},
        {QStringLiteral("zoomin"), QStringLiteral("image_zoomin.svg")},
        {QStringLiteral("zoomout"), QStringLiteral("image_zoomout.svg")},
        {QStringLiteral("bezier_pen_create"), QStringLiteral("bezier_pen_create.svg")},
        {QStringLiteral("bezier_pen_normal"), QStringLiteral("bezier_pen_normal.svg")},
        {QStringLiteral("bezier_pen_drag_1"), QStringLiteral("bezier_pen_drag_1.svg")},
        {QStringLiteral("bezier_pen_drag_2"), QStringLiteral("bezier_pen_drag_2.svg")},
        {QStringLiteral("bezier_pen_drag_line"), QStringLiteral("bezier_pen_drag_line.svg")},
        {QStringLiteral("bezier_pen_add"), QStringLiteral("bezier_pen_add.svg")},
        {QStringLiteral("bezier_pen_delete"), QStringLiteral("bezier_pen_delete.svg")},
        {QStringLiteral("bezier_pen_arrow"), QStringLiteral("bezier_pen_arrow.svg")},
        {QStringLiteral("bezier_pen_close"), QStringLiteral("bezier_pen_close.svg")},
        {QStringLiteral("clone_selection"), QStringLiteral("image_clone_selection.svg")},
        {QStringLiteral("move_selection"), QStringLiteral("cursor_selection_move.svg")},
        {QStringLiteral("move_selected_image"), QStringLiteral("cursor_selection_move.svg")},
        {QStringLiteral("text-horizontal"), QStringLiteral("input_horizontal.svg")},
        {QStringLiteral("text-vertical"), QStringLiteral("input_vertical.svg")},
        {QStringLiteral("text-horizontal-in"), QStringLiteral("type_in_horizontal.svg")},
        {QStringLiteral("text-vertical-in"), QStringLiteral("type_in_vertical.svg")},
    };
    return files;
}

// Whole turns count as unrotated. Comparing with zero also works for negative angles, whose
// remainder can be negative.
bool isRotated(int angle)
{
    return (angle % FullTurn) != 0;
}

// A picture that did not load gives a cursor without a picture, not a broken one.
QCursor pictureCursor(const QPixmap &pixmap, int hotX, int hotY)
{
    return pixmap.isNull() ? QCursor(Qt::BlankCursor) : QCursor(pixmap, hotX, hotY);
}

} // namespace

// Fills the map with unrotated cursors in advance; names not listed here are built when first
// asked for.
void CVDMainWindow::initCursors()
{
    static const char *const preloaded[] = {
        "select", "rotate", "SizeBDiagCursor", "SizeFDiagCursor", "SizeVerCursor", "SizeHorCursor",
        "magic", "paintbucket", "moveshape", "move", "other", "zoomin", "zoomout",
        "bezier_pen_create", "bezier_pen_normal", "bezier_pen_drag_1", "bezier_pen_drag_2",
        "bezier_pen_drag_line", "clone_selection", "text-horizontal", "text-vertical",
        "text-horizontal-in", "text-vertical-in"};
    for (const char *name : preloaded)
        buildCursor(QLatin1String(name), 0);
}

void CVDMainWindow::initCustomResIcons()
{
    if (!d->m_framework)
        return;
    const QString folder = cursorFolder();
    d->m_framework->setResourceIcon(QStringLiteral("res_clone_icon"), folder + QStringLiteral("image_clone_location.svg"));
    d->m_framework->setResourceIcon(QStringLiteral("res_rotate_icon"), folder + QStringLiteral("rotate-2x.svg"));
}

// Builds one cursor and stores it under its key, replacing any earlier entry. Without a view this
// still works, as only the map is changed.
void CVDMainWindow::buildCursor(const QString &name, int angle)
{
    // An unknown name gets the ordinary selection picture instead of failing.
    const QString file = cursorFiles().value(name, QStringLiteral("image_choice.svg"));
    // A missing or broken file gives an empty picture, cached like any other.
    QPixmap pixmap(cursorFolder() + file);
    QString key = name;
    if (isRotated(angle)) {
        pixmap = pixmap.transformed(QTransform().rotate(angle), Qt::SmoothTransformation);
        // The key says only that the picture is rotated, not by how much, so the map holds a
        // single rotated version of each name.
        key += QStringLiteral("_r");
    }
    // These point with their top left corner. The others use the middle, measured after rotation
    // because a turned picture has a larger bounding box.
    static const QStringList topLeftHotSpot{QStringLiteral("select"), QStringLiteral("magic"),
                                            QStringLiteral("paintbucket"), QStringLiteral("other")};
    QCursor cursor;
    if (name == QLatin1String("move"))
        cursor = QCursor(Qt::OpenHandCursor);
    else if (topLeftHotSpot.contains(name))
        cursor = pictureCursor(pixmap, 0, 0);
    else
        cursor = pictureCursor(pixmap, pixmap.width() / 2, pixmap.height() / 2);
    d->m_cursorMap.insert(key, cursor);
}

void CVDMainWindow::setCustomCursor(const QString &strCursorName, int nRotate)
{
    QString key = strCursorName;
    if (isRotated(nRotate))
        key += QStringLiteral("_r");
    // All angles of a name share one key, so a change of angle since the last call forces a
    // rebuild: going from 30 to 60 degrees must not show the 30 degree picture.
    if (!d->m_cursorMap.contains(key) || nRotate != d->m_cursorAngle)
        buildCursor(strCursorName, nRotate);
    if (d->m_graphicsView)
        d->m_graphicsView->setCursor(d->m_cursorMap.value(key));
    // Stores the key with its "_r" ending, so a rotated cursor does not count as the plain one in
    // setSelectionCursor.
    d->m_cursorName = key;
    d->m_cursorAngle = nRotate;
}

// Only fetches the cursor, building it if needed; the view and the recorded current name stay
// unchanged.
QCursor CVDMainWindow::getCursor(const QString &name)
{
    if (!d->m_cursorMap.contains(name))
        buildCursor(name, 0);
    return d->m_cursorMap.value(name);
}

void CVDMainWindow::setSelectionCursor(const QString &strCursorName)
{
    if (!d->m_graphicsView || strCursorName.isEmpty() || strCursorName == d->m_cursorName)
        return;
    // A name already built by buildCursor, such as "magic", is taken from the map with the hot
    // spot it got there.
    if (!d->m_cursorMap.contains(strCursorName)) {
        const QPixmap pixmap(cursorFolder() + strCursorName + QStringLiteral(".svg"));
        // The middle is the default. For a 32 x 32 picture, names with "magic" use (4, 4) and
        // those with "precinct_color_range" use (0, 16), the middle of the left edge.
        QPoint hotSpot(pixmap.width() / 2, pixmap.height() / 2);
        if (strCursorName.contains(QLatin1String("magic")))
            hotSpot = QPoint(pixmap.width() / 8, pixmap.height() / 8);
        else if (strCursorName.contains(QLatin1String("precinct_color_range")))
            hotSpot = QPoint(0, pixmap.height() / 2);
        d->m_cursorMap.insert(strCursorName, pictureCursor(pixmap, hotSpot.x(), hotSpot.y()));
    }
    d->m_graphicsView->setCursor(d->m_cursorMap.value(strCursorName));
    d->m_cursorName = strCursorName;
}

// Acts on the window itself, not on the graphics view, and leaves the cursor map and m_cursorName
// alone.
void CVDMainWindow::setSliderComboBoxCustomCursor(bool hovered)
{
    if (!hovered) {
        setCursor(Qt::ArrowCursor);
        return;
    }
    const QPixmap pixmap(cursorFolder() + QStringLiteral("cursor_slidding.svg"));
    // If the picture did not load, the present cursor stays.
    if (pixmap.isNull())
        return;
    // With no hot spot given, QCursor uses the middle, here (16, 16).
    setCursor(QCursor(pixmap.scaled(kSliderCursorSide, kSliderCursorSide, Qt::IgnoreAspectRatio, Qt::FastTransformation)));
}

void CVDMainWindow::createPenCursor(int width, bool reuse)
{
    if (!d->m_graphicsView)
        return;
    // Outside these four drawing actions nothing changes, and the given width is not remembered
    // either.
    if (d->m_curAction != GRAFFITI && d->m_curAction != ADJUSTPEN && d->m_curAction != ERASEBRUSH && d->m_curAction != NEWGRAFFITI)
        return;
    // With reuse the argument is ignored and the last width is taken, so the circle can be drawn
    // again at a new zoom.
    if (reuse)
        width = d->m_penCursorWidth;
    else
        d->m_penCursorWidth = width;
    const float zoom = d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
    int size = int(float(width) * zoom);
    // A circle larger than the view's shorter side is replaced by the small one: width 300 at zoom
    // 3 gives 900, which on a view 800 high becomes 18.
    if (size > std::min(d->m_graphicsView->width(), d->m_graphicsView->height()))
        size = kMinPenCursorSize;
    // Compares sizes on screen, so width 20 at zoom 1 and width 10 at zoom 2 share one picture and
    // nothing is painted again.
    if (size != d->m_penCursorSize) {
        const QPixmap circle = createCrossCircleCursorPixmap(size);
        d->m_penCursor = QCursor(circle, circle.width() / 2, circle.height() / 2);
        d->m_penCursorSize = size;
    }
    // Recorded even when the picture is reused, so the next setSelectionCursor sees a different
    // name and does set its cursor.
    d->m_cursorName = QStringLiteral("pen");
    d->m_graphicsView->setCursor(d->m_penCursor);
}

// Places a square to the left of the right panel, centred vertically. With a window of 1600 x 900,
// a panel of 300, ratio 1 and side 40, x is 1600 - 300 - 40 - 18 = 1242 and y is 450 - 20 = 430.
QRect CVDMainWindow::penSizePreviewRect(int penSize) const
{
    const float zoom = d->m_framework ? d->m_framework->getViewZoom() : 1.0f;
    const int size = int(float(penSize) * zoom);
    // Small pens still get a square of 18, so the box has a minimum size.
    const int side = std::max(size, kMinPenCursorSize);
    const CVDAppSetting *setting = CVDAppSetting::GetInstance();
    // A missing entry reads as 0, which puts the square against the window's right edge, less the
    // margin.
    const int rightPanel = setting->workArea().value(QStringLiteral("rightPanelWidth")).toInt();
    const int x = int(width() - rightPanel * setting->getObjectWidthRatio() - side - kPreviewMargin);
    const int y = height() / 2 - side / 2;
    return QRect(x, y, side, side);
}

void CVDMainWindow::doPreviewPenSize(int iPenSize)
{
    CPenSizer *sizer = CPenSizer::getInstance(this);
    if (!sizer)
        return;
    const QRect rect = penSizePreviewRect(iPenSize);
    // The sizer gets the real size on screen without the minimum of 18 that applies to the
    // rectangle.
    sizer->setPenSize(int(float(iPenSize) * (d->m_framework ? d->m_framework->getViewZoom() : 1.0f)));
    // Moved before it is shown, so it does not appear at its previous place first.
    sizer->move(rect.topLeft());
    sizer->show();
    sizer->raise();
}

void CVDMainWindow::doHidePenSize()
{
    CPenSizer *sizer = CPenSizer::getInstance(nullptr);
    if (sizer && !sizer->isHidden())
        sizer->hide();
}
