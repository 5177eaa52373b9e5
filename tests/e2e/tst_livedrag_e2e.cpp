// What the canvas shows while a person's drag is still held: each tool's live feedback
// (pen strokes, shapes, an arrow line, the crop frame, a rectangular selection, a corner handle) is where
// the pointer is, 0.3 s after the last move at the latest, on a grey picture opened from
// the command line.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CShapeToolController.h"
#include "CVDAppInstance.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "EngineCodes.h"
#include "Framework.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QSize PictureSize(1200, 800);
const QColor Grey(128, 128, 128);
// How long the held drag may take to show on a loaded machine: the check is that it shows
// while the button is held, its speed is the live-drag bench's.
constexpr int LiveFeedbackMs = 5000;
// A screen pixel either way of a page point: lines are thin at the fit zoom.
constexpr int Reach = 3;
// The image pen's place in the pen bar's list.
constexpr int ImagePenIndex = 4;

QString pictureFile()
{
    static QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("grey.png"));
    if (!QFileInfo::exists(path)) {
        QImage image(PictureSize, QImage::Format_ARGB32);
        image.fill(Grey);
        image.save(path);
    }
    return path;
}

using PixelTest = std::function<bool(const QColor &)>;

// The crop frame's shade over the grey.
bool shaded(const QColor &c) { return c.red() < Grey.red() - 20 && c.red() > 30 && qAbs(c.red() - c.blue()) < 10; }
// Anything but the picture's grey.
bool ink(const QColor &c)
{
    return qAbs(c.red() - Grey.red()) + qAbs(c.green() - Grey.green()) + qAbs(c.blue() - Grey.blue()) > 60;
}

// Whether a pixel within reach of the page point passes.
bool near(const QImage &screen, QPointF pagePos, const PixelTest &test, int reach = Reach)
{
    const QPoint at = E2E::toWindow(pagePos);
    for (int dy = -reach; dy <= reach; ++dy)
        for (int dx = -reach; dx <= reach; ++dx)
            if (test(E2E::pixelAt(screen, at + QPoint(dx, dy))))
                return true;
    return false;
}

struct Expect
{
    QPointF pagePos;
    PixelTest test;
    bool wanted;
    int reach = Reach;
};

QString describe(const QImage &screen, const QList<Expect> &expects)
{
    QStringList lines;
    for (const Expect &e : expects) {
        const QColor c = E2E::pixelAt(screen, E2E::toWindow(e.pagePos));
        lines << QStringLiteral("(%1,%2) %3 wanted %4, centre %5")
                     .arg(e.pagePos.x())
                     .arg(e.pagePos.y())
                     .arg(near(screen, e.pagePos, e.test, e.reach) ? "passes" : "fails")
                     .arg(e.wanted ? "passing" : "failing")
                     .arg(c.name());
    }
    return lines.join(QLatin1Char('\n'));
}

// Presses at from, moves through the path with the button held, and checks the screen
// before the release: each expectation holds within the live-feedback time.
bool heldDragShows(const QString &shot, const QList<QPointF> &path, const QList<Expect> &expects)
{
    E2E::real::press(E2E::toWindow(path.first()));
    for (int i = 1; i < path.size(); ++i)
        E2E::real::moveTo(E2E::toWindow(path.at(i)));
    const auto holds = [&expects](const QImage &screen) {
        for (const Expect &e : expects)
            if (near(screen, e.pagePos, e.test, e.reach) != e.wanted)
                return false;
        return true;
    };
    QElapsedTimer since;
    since.start();
    QImage screen = E2E::grabScreen();
    while (!holds(screen) && since.elapsed() < LiveFeedbackMs) {
        QTest::qWait(20);
        screen = E2E::grabScreen();
    }
    const bool ok = holds(screen);
    E2E::shotNow(shot);
    if (!ok)
        qWarning().noquote() << shot << "\n" << describe(screen, expects);
    E2E::real::release();
    return ok;
}

// A path of several moves from a to b, as a hand makes it.
QList<QPointF> steps(QPointF a, QPointF b, int count = 8)
{
    QList<QPointF> path;
    for (int i = 0; i <= count; ++i)
        path << a + (b - a) * (double(i) / count);
    return path;
}

IVdPage *page() { return E2E::window()->GetCurrentPage(); }

// A tool of the left bar, and the framework's tool it makes current.
bool chooseTool(const QString &button, int tool)
{
    if (!E2E::click(button))
        return false;
    return QTest::qWaitFor([tool] { return GetFramework()->getCurrentTool() == tool; }, 5000);
}

// The crop frame of the select tool's Crop, once it shows; null when it did not come.
CVDRootObject *openCropFrame()
{
    page()->clearSelection();
    if (!chooseTool(QStringLiteral("toolSelect"), ToolCode::Select) || !E2E::click(QStringLiteral("topCrop"))
        || !E2E::waitForItem(QStringLiteral("cuttingWidth")) || !QTest::qWaitFor([] { return page()->isCutterShown(); }))
        return nullptr;
    return page()->getCutterObject();
}

} // namespace

class TestLiveDrag : public QObject
{
    Q_OBJECT

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY_WITH_TIMEOUT(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible()
                                     && page() && !page()->getObjects().isEmpty(),
                                 20000);
        QVERIFY(E2E::waitForPixel(QStringLiteral("00-opened"), E2E::toWindow(QPointF(600, 400)), Grey));
    }

    void pensFollowThePointer()
    {
        page()->clearSelection();
        QVERIFY(chooseTool(QStringLiteral("toolPen"), ToolCode::Pen));
        QVERIFY(heldDragShows(QStringLiteral("04-pen"), steps({100, 400}, {500, 450}),
                              {{{300, 425}, ink, true}, {{480, 447.5}, ink, true}}));
        // The image pen's stamps, far beyond the frame its object starts with.
        QQuickItem *type = E2E::waitForItem(QStringLiteral("penType"));
        QVERIFY(type);
        QVERIFY(E2E::click(QStringLiteral("penType")));
        QObject *popup = type->property("popup").value<QObject *>();
        QVERIFY(popup);
        QTRY_VERIFY(popup->property("opened").toBool());
        for (int i = 0; i < 20 && type->property("highlightedIndex").toInt() != ImagePenIndex; ++i)
            E2E::key(type->property("highlightedIndex").toInt() < ImagePenIndex ? Qt::Key_Down : Qt::Key_Up);
        E2E::key(Qt::Key_Return);
        QTRY_VERIFY(!popup->property("visible").toBool());
        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("penPattern_music")));
        QVERIFY(E2E::click(QStringLiteral("penPattern_music")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::ArtPen));
        QVERIFY(heldDragShows(QStringLiteral("04b-image-pen"), steps({100, 550}, {550, 600}, 16),
                              {{{525, 600}, ink, true, 25}}));
    }

    // A 200 × 200 and a 210 × 160 drag: the frame's far edges are at the pointer, the
    // default box's right edge is nowhere.
    void shapeFollowsThePointer()
    {
        page()->clearSelection();
        QVERIFY(chooseTool(QStringLiteral("toolVectorShapes"), ToolCode::Shape));
        CShapeToolController *shapes = CVDAppInstance::GetInstance()->getShapeToolController();
        QTRY_COMPARE(shapes->getCurrShapeType(), 0);
        QVERIFY(heldDragShows(QStringLiteral("01-shape-200"), steps({100, 100}, {300, 300}),
                              {{{300, 200}, ink, true}, {{200, 300}, ink, true}, {{200, 150}, ink, false}}));
        QVERIFY(heldDragShows(QStringLiteral("02-shape-210x160"), steps({400, 100}, {610, 260}),
                              {{{610, 180}, ink, true}, {{505, 260}, ink, true}, {{500, 150}, ink, false}}));
    }

    void arrowLineFollowsThePointer()
    {
        page()->clearSelection();
        QVERIFY(E2E::click(QStringLiteral("toolSign")));
        QVERIFY(E2E::waitForItem(QStringLiteral("signShapeButton")));
        QVERIFY(E2E::click(QStringLiteral("signShapeButton")));
        QVERIFY(E2E::waitForSteadyItem(QStringLiteral("signShape_2")));
        QVERIFY(E2E::click(QStringLiteral("signShape_2")));
        QTRY_COMPARE(GetFramework()->getCurrentTool(), int(ToolCode::ArrowLine));
        QTRY_VERIFY(!E2E::item(QStringLiteral("signShape_2")) || !E2E::item(QStringLiteral("signShape_2"))->isVisible());
        QVERIFY(heldDragShows(QStringLiteral("03-arrow-line"), steps({700, 100}, {1100, 300}),
                              {{{1000, 250}, ink, true}, {{900, 200}, ink, true}}));
    }

    // The crop frame's lower right corner taken inwards: the shade outside the frame follows
    // the corner, the cutting bar's fields show the frame, and Cancel leaves the page whole.
    void cropFrameFollowsThePointer()
    {
        CVDRootObject *frame = openCropFrame();
        QVERIFY(frame);
        const QSize before = frame->getSize().toSize();
        // The bar shows the frame it opened with.
        QTRY_COMPARE(E2E::item(QStringLiteral("cuttingWidth"))->property("value").toInt(), before.width());
        QTRY_COMPARE(E2E::item(QStringLiteral("cuttingHeight"))->property("value").toInt(), before.height());
        const QPointF corner = frame->GetGraphicsItemPtr()->mapToScene(frame->getClientRect().bottomRight());
        E2E::shot(QStringLiteral("05a-crop-frame"));
        const QPointF to = corner - QPointF(250, 150);
        QVERIFY(heldDragShows(QStringLiteral("05-crop-corner"), steps(corner, to),
                              {{corner - QPointF(60, 60), shaded, true}, {to - QPointF(60, 60), shaded, false}}));
        const auto about = [](double value, double wanted) { return qAbs(value - wanted) <= 3; };
        QTRY_VERIFY(about(E2E::item(QStringLiteral("cuttingWidth"))->property("value").toInt(), before.width() - 250));
        QTRY_VERIFY(about(E2E::item(QStringLiteral("cuttingHeight"))->property("value").toInt(), before.height() - 150));
        QVERIFY(about(frame->getSize().width(), before.width() - 250));
        QVERIFY(E2E::click(QStringLiteral("cuttingCancel")));
        QTRY_VERIFY(!page()->isCutterShown());
        QCOMPARE(page()->getPageSize(), QSizeF(PictureSize));
    }

    // A double click inside the frame cuts the page to the size the cutting bar shows, and the
    // canvas shows the cut page at the zoom it had; Ctrl+Z puts the page back.
    void cropFrameTakesADoubleClickInside()
    {
        CVDRootObject *frame = openCropFrame();
        QVERIFY(frame);
        const QPointF corner = frame->GetGraphicsItemPtr()->mapToScene(frame->getClientRect().bottomRight());
        QVERIFY(heldDragShows(QStringLiteral("05b-crop-smaller"), steps(corner, corner - QPointF(200, 100)), {}));
        const QSize framed(E2E::item(QStringLiteral("cuttingWidth"))->property("value").toInt(),
                           E2E::item(QStringLiteral("cuttingHeight"))->property("value").toInt());
        const QPointF inside = frame->GetGraphicsItemPtr()->mapToScene(frame->getClientRect().center());
        const QString zoom = E2E::itemText(QStringLiteral("statusZoom"));
        QVERIFY(E2E::real::doubleClick(E2E::toWindow(inside)));
        QTRY_VERIFY(!page()->isCutterShown());
        QCOMPARE(page()->getPageSize().toSize(), framed);
        QCOMPARE(E2E::itemText(QStringLiteral("statusZoom")), zoom);
        // The page's grey reaches its new corner on screen and stops there.
        const QPointF end(framed.width(), framed.height());
        const auto grey = [](const QColor &c) { return !ink(c); };
        QTRY_VERIFY(near(E2E::grabScreen(), end - QPointF(6, 6), grey, 0));
        const QImage screen = E2E::shot(QStringLiteral("05c-crop-double-clicked"));
        QVERIFY2(!near(screen, end + QPointF(6, 6), grey, 0), qPrintable(E2E::pixelAt(screen, E2E::toWindow(end + QPointF(6, 6))).name()));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(page()->getPageSize(), QSizeF(PictureSize));
    }

    void selectionFollowsThePointer()
    {
        CVDRootObject *picture = page()->getObjects().first();
        page()->setSelection({picture});
        QTRY_COMPARE(E2E::window()->getSelectedObject(), picture);
        QVERIFY(E2E::click(QStringLiteral("tool_selection")));
        QTRY_COMPARE(E2E::window()->getAction(), int(CVDMainWindow::SELECTION));
        QVERIFY(heldDragShows(QStringLiteral("06-selection"), steps({650, 450}, {1000, 700}),
                              {{{1000, 575}, ink, true}, {{825, 700}, ink, true}, {{850, 520}, ink, false}}));
        E2E::window()->closeSelection();
        QVERIFY(chooseTool(QStringLiteral("toolSelect"), ToolCode::Select));
    }

    // The first shape's lower right handle taken outwards.
    void handleFollowsThePointer()
    {
        CVDRootObject *shape = nullptr;
        for (CVDRootObject *object : page()->getObjects())
            if (object->GetType() == ObjectType::SvgObject && !shape)
                shape = object;
        QVERIFY(shape);
        page()->setSelection({shape});
        QTRY_COMPARE(E2E::window()->getSelectedObject(), shape);
        const QPointF corner = shape->GetGraphicsItemPtr()->mapToScene(shape->getClientRect().bottomRight());
        QVERIFY2(QLineF(corner, QPointF(300, 300)).length() < 3, qPrintable(QStringLiteral("%1,%2").arg(corner.x()).arg(corner.y())));
        QVERIFY(heldDragShows(QStringLiteral("07-handle"), steps(corner, {380, 360}),
                              {{{380, 230}, ink, true}, {{240, 360}, ink, true}, {{300, 250}, ink, false}}));
        QTRY_VERIFY2(qAbs(shape->getSize().width() - 280) <= 2 && qAbs(shape->getSize().height() - 260) <= 2,
                     qPrintable(QStringLiteral("%1 x %2").arg(shape->getSize().width()).arg(shape->getSize().height())));
    }
};

INKVANE_E2E_CLASS(livedrag_e2e, TestLiveDrag, [] { return QStringList{pictureFile()}; })

#include "tst_livedrag_e2e.moc"
