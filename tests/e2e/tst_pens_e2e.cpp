// Pens and colours in the running application: the page colour set from Properties, a
// pen stroke of the width and colour chosen in the pen bar, the eyedropper reading it into
// the colour box, and the paint bucket filling half of an inserted two-colour picture,
// named in the History and undone from the top bar.
#include "E2EDriver.h"
#include "E2ERealInput.h"
#include "FakeCloudService.h"
#include "FakeCloudEndpointRoutes.h"
#include "EngineCodes.h"
#include "FileDialogs.h"

#include "CLayerController.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QGraphicsItem>
#include <QQuickItem>
#include <QQuickWidget>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

namespace {

// The same colour as the hex text add8e6 typed in the page colour test: ad is 173, d8 is 216, e6
// is 230. Change one and the other must follow.
const QColor LightBlue(173, 216, 230);
const QColor PenColour(200, 40, 120);
// Left and Right are the two halves of the test picture. Both are opaque and saved as PNG, which
// is lossless, so the tests can compare screen pixels with them exactly.
const QColor Left(30, 60, 200);
const QColor Right(240, 240, 240);
const QColor BucketColour(255, 0, 0);
// Row numbers in the penType combo box, counted from zero; they must follow the order of its list.
const int PencilIndex = 0;
const int ImagePenIndex = 4;

// Types a value into a text field: focus, select all, type, Return.
void typeInto(const QString &objectName, const QString &text)
{
    // A failed QVERIFY in a helper returns from the helper only. The test is marked as failed, but
    // the calling slot runs on to its own next check.
    QVERIFY(E2E::click(objectName));
    // Selecting everything first makes the typed text replace the old value instead of being added
    // to it.
    E2E::key(Qt::Key_A, Qt::ControlModifier);
    E2E::typeText(text);
    E2E::key(Qt::Key_Return);
}

// A slider at `value`: a click near it, then the arrow keys, as a person would.
void setSlider(QQuickItem *slider, int value)
{
    // Callers pass lookup results straight in, and channelSlider may return null.
    QVERIFY(slider);
    const QRect rect = E2E::windowRect(slider);
    const double from = slider->property("from").toDouble();
    const double to = slider->property("to").toDouble();
    // Turns the value into its share of the range, then of the width: 25 on a range of 0 to 100
    // and a slider 200 pixels wide gives left + 50. The qBound below keeps the click a pixel
    // inside either end, so the extreme values still hit the slider.
    const int x = rect.left() + int((value - from) / (to - from) * rect.width());
    E2E::clickAt(QPoint(qBound(rect.left() + 1, x, rect.right() - 1), rect.center().y()));
    // The click only lands close to the value, so the keys close the gap. The value is read again
    // before each press, which lets an overshoot turn back. The cap of 300 presses stops a slider
    // that doesn't respond from hanging the run; the comparison after the loop then reports it.
    for (int i = 0; i < 300 && qRound(slider->property("value").toDouble()) != value; ++i)
        E2E::key(qRound(slider->property("value").toDouble()) < value ? Qt::Key_Right : Qt::Key_Left);
    QTRY_COMPARE(qRound(slider->property("value").toDouble()), value);
}

// The slider inside one of the colour selector's labelled channel rows.
QQuickItem *channelSlider(const QString &rowName)
{
    // Returns null when the row never appears or has no slider among its direct children; deeper
    // descendants aren't searched. setSlider turns that null into a test failure.
    QQuickItem *row = E2E::waitForItem(rowName);
    if (!row)
        return nullptr;
    const QList<QQuickItem *> children = row->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickSlider"))
            return child;
    }
    return nullptr;
}

// Opens the combo box's list, walks to the row with the arrow keys and takes it with Return.
void chooseInCombo(const QString &objectName, int index)
{
    QQuickItem *combo = E2E::waitForItem(objectName);
    QVERIFY(combo);
    QVERIFY(E2E::click(objectName));
    // The popup is reached through the combo box's property, as it is a QObject and not one of its
    // child items.
    QObject *popup = combo->property("popup").value<QObject *>();
    QVERIFY(popup);
    // "opened" turns true only once the opening transition has ended, so the arrow keys below go
    // to a list that is ready for them.
    QTRY_VERIFY(popup->property("opened").toBool());
    // Steps from whatever row is highlighted: from 0 to 4 takes four Down presses, and from -1, no
    // highlight, it also starts with Down. Twenty presses is the limit, so a list with more rows
    // than that may need a higher one.
    for (int i = 0; i < 20 && combo->property("highlightedIndex").toInt() != index; ++i)
        E2E::key(combo->property("highlightedIndex").toInt() < index ? Qt::Key_Down : Qt::Key_Up);
    QCOMPARE(combo->property("highlightedIndex").toInt(), index);
    E2E::key(Qt::Key_Return);
    // Waiting until the popup has gone keeps the caller's next click from landing while the list
    // is still on screen.
    QTRY_VERIFY(!popup->property("visible").toBool());
    QTRY_COMPARE(combo->property("currentIndex").toInt(), index);
}

// An item can report itself visible while the QQuickWidget that hosts it is hidden, so both are
// asked. An item that doesn't exist counts as not shown, which lets "!shown" hold whether a dialog
// was hidden or destroyed.
bool shown(const QString &objectName)
{
    QQuickItem *item = E2E::item(objectName);
    QQuickWidget *view = item ? E2E::viewOf(item) : nullptr;
    return item && item->isVisible() && (!view || view->isVisible());
}

// Gives the text of the first Text item directly inside the history row, with rows counted from
// zero. A missing row gives an empty string and not a failure, so QTRY_COMPARE can keep calling
// this until the row has been created.
QString historyRowText(int row)
{
    QQuickItem *item = E2E::item(QStringLiteral("historyItem_%1").arg(row));
    if (!item)
        return QString();
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (child->inherits("QQuickText"))
            return child->property("text").toString();
    }
    return QString();
}

} // namespace

// Qt Test runs the slots in the order they are declared, and here they share one running window
// and build on each other. The eyedropper reads the stroke drawn two slots earlier, and the last
// two slots need m_picture from the bucket test. Reordering them, or running one of the later ones
// alone, breaks these links.
class TestPensE2E : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;
    // Holds two-colours.png, which the bucket test writes and the last test inserts again, so it
    // has to live as long as the test object.
    QTemporaryDir m_dir;

private slots:
    // Runs after each test slot, so QML warnings fail a test even when its own checks passed.
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    // If a check fails here, Qt Test runs none of the test slots, as they all need the canvas
    // opened below.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        CVDMainWindow *window = E2E::window();
        // Keys go to the active window, as a user's do.
        window->activateWindow();
        QTRY_VERIFY(window->isActiveWindow());
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        QVERIFY(window->GetCurrentPage());
    }

    // Has to run while the page is still empty: the pixel check looks at the page centre, which
    // must show the background and nothing drawn on it.
    void pageColourFromProperties()
    {
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        // With nothing selected, the document's properties carry the page colour.
        QVERIFY(E2E::waitForItem(QStringLiteral("docPageColour")));
        QVERIFY(E2E::click(QStringLiteral("docPageColour")));
        QVERIFY(E2E::waitForItem(QStringLiteral("colorSelectorHex")));
        E2E::shot(QStringLiteral("01-colour-selector"));
        typeInto(QStringLiteral("colorSelectorHex"), QStringLiteral("add8e6"));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        const QRectF page = E2E::window()->GetCurrentPage()->getPageRect();
        // The page rectangle is in scene coordinates, while the pixel is read from the window, so
        // toWindow converts the point. The wait allows for the repaint after the confirm.
        QVERIFY(E2E::waitForPixel(QStringLiteral("01-light-blue-page"), E2E::toWindow(page.center()), LightBlue));
        // The document's properties name the page's background as it now is.
        QTRY_COMPARE(E2E::item(QStringLiteral("propertyBackground"))->property("text").toString(),
                     QStringLiteral("Background: #add8e6"));
    }

    void penDrawsAStrokeOnANewLayer()
    {
        CVDMainWindow *window = E2E::window();
        QVERIFY(E2E::click(QStringLiteral("toolPen")));
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Pen));
        QVERIFY(E2E::waitForItem(QStringLiteral("penWidth")));
        E2E::shot(QStringLiteral("02-pen-bar"));
        // A wide stroke gives a solid middle for the pixel check below and for the eyedropper
        // test, away from the blended edge pixels.
        setSlider(E2E::item(QStringLiteral("penWidth")), 12);
        // The colour from the selector's RGB sliders.
        QVERIFY(E2E::click(QStringLiteral("penColour")));
        setSlider(channelSlider(QStringLiteral("redSlider")), PenColour.red());
        setSlider(channelSlider(QStringLiteral("greenSlider")), PenColour.green());
        setSlider(channelSlider(QStringLiteral("blueSlider")), PenColour.blue());
        // The hex field must agree with the three sliders: 200, 40 and 120 make c82878.
        // QColor::name() starts with "#", which the field doesn't hold, so mid(1) drops it.
        QTRY_COMPARE(E2E::item(QStringLiteral("colorSelectorHex"))->property("text").toString(),
                     PenColour.name().mid(1));
        E2E::shot(QStringLiteral("02-pen-colour"));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        // The dialog must be gone before the drag, or it could take the mouse input meant for the
        // canvas.
        QTRY_VERIFY(!shown(QStringLiteral("colorSelectorDialog")));
        QTRY_COMPARE(E2E::item(QStringLiteral("penColour"))->property("color").value<QColor>(), PenColour);
        // Counted before drawing, so that the check after the drag proves exactly one new layer.
        const int rows = window->layerController()->getCount();
        const QRectF page = window->GetCurrentPage()->getPageRect();
        // The stroke runs level from (-150, 100) to (150, 100) around the page centre. Its middle,
        // (0, 100), is the point read below and the one eyedropperReadsTheStroke clicks, so moving
        // the stroke means moving that click too.
        const QPointF from = page.center() + QPointF(-150, 100);
        E2E::drag(E2E::toWindow(from), E2E::toWindow(from + QPointF(300, 0)));
        QTRY_COMPARE(window->layerController()->getCount(), rows + 1);
        QVERIFY(E2E::waitForPixel(QStringLiteral("02-pen-stroke"), E2E::toWindow(from + QPointF(150, 0)), PenColour));
    }

    void imagePenDrawsMusicStamps()
    {
        CVDMainWindow *window = E2E::window();
        // The pen again: the stroke's selection put its own options in the bar.
        QVERIFY(E2E::click(QStringLiteral("toolPen")));
        chooseInCombo(QStringLiteral("penType"), ImagePenIndex);
        QVERIFY(E2E::waitForItem(QStringLiteral("penPattern_music")));
        QVERIFY(E2E::click(QStringLiteral("penPattern_music")));
        // Checked before drawing, so the drag below is made with the image pen and not with the
        // pen that was active before.
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::ArtPen));
        const int rows = window->layerController()->getCount();
        const QRectF page = window->GetCurrentPage()->getPageRect();
        // This drag goes from (-200, -150) to (200, -90) around the page centre. It stays well
        // above the pen stroke at 100, whose colour the next test still has to read.
        const QPointF from = page.center() + QPointF(-200, -150);
        E2E::drag(E2E::toWindow(from), E2E::toWindow(from + QPointF(400, 60)));
        QTRY_COMPARE(window->layerController()->getCount(), rows + 1);
        E2E::shot(QStringLiteral("03-music-stamps"));
        // Back to the pencil for what follows; the stamps' selection replaced the pen's bar.
        QVERIFY(E2E::click(QStringLiteral("toolPen")));
        chooseInCombo(QStringLiteral("penType"), PencilIndex);
    }

    void eyedropperReadsTheStroke()
    {
        CVDMainWindow *window = E2E::window();
        const QRectF page = window->GetCurrentPage()->getPageRect();
        QVERIFY(E2E::waitForItem(QStringLiteral("penColour")));
        QVERIFY(E2E::click(QStringLiteral("penColour")));
        // Black first, so that only the eyedropper can bring the stroke's colour back.
        QVERIFY(E2E::waitForItem(QStringLiteral("preset_000000")));
        QVERIFY(E2E::click(QStringLiteral("preset_000000")));
        // Proves that black has reached the field before the eyedropper starts; without it the
        // final comparison could pass on the old colour.
        QTRY_COMPARE(E2E::item(QStringLiteral("colorSelectorHex"))->property("text").toString(), QStringLiteral("000000"));
        QVERIFY(E2E::waitForItem(QStringLiteral("colorSelectorEyedropper")));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorEyedropper")));
        QVERIFY(E2E::waitForItem(QStringLiteral("eyedropperArea")));
        // The middle of the stroke from penDrawsAStrokeOnANewLayer.
        E2E::clickAt(E2E::toWindow(page.center() + QPointF(0, 100)));
        QQuickItem *hex = E2E::waitForItem(QStringLiteral("colorSelectorHex"));
        QTRY_COMPARE(hex->property("text").toString(), PenColour.name().mid(1));
        E2E::shot(QStringLiteral("04-eyedropper-hex"));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorCancel")));
    }

    void bucketFillsHalfAPictureAndUndoRestores()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        // The picture is 400 by 200: columns 0 to 199 become Left and columns 200 to 399 keep
        // Right, so the colours meet exactly at half the width.
        QImage picture(400, 200, QImage::Format_ARGB32);
        picture.fill(Right);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 200; ++x)
                picture.setPixelColor(x, y, Left);
        const QString path = m_dir.filePath(QStringLiteral("two-colours.png"));
        QVERIFY(picture.save(path, "png"));
        // Answers the file dialog with the saved path, so no dialog waits for a person. The path
        // is captured by value because the answerer is called later, from the insert command.
        FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
        // The answerer is global, and a failing QVERIFY returns early. The guard removes it on
        // every way out, so it can't answer dialogs in later tests.
        const auto restoreDialogs = qScopeGuard([] { FileDialogs::setAnswerer({}); });
        QVERIFY(E2E::click(QStringLiteral("topInsertPicture")));
        // Leaving the pen folds its strokes into one picture, so the new object is found by its size.
        const auto inserted = [page] {
            const QList<CVDRootObject *> objects = page->getObjects();
            for (CVDRootObject *object : objects) {
                if (object->getSize() == QSizeF(400, 200))
                    return object;
            }
            return static_cast<CVDRootObject *>(nullptr);
        };
        // The lambda returns null until an object of 400 by 200 is on the page, so this polls
        // until the insertion is done.
        QTRY_VERIFY(inserted());
        // Kept for the tests that follow. The undo at the end of this test must therefore take
        // back only the fill and leave the picture on the page.
        m_picture = inserted();
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        QTRY_VERIFY(!page->getSelectedObjects().isEmpty());
        // Confirms that row 0 of the layer list is the inserted picture, so the bucket works on
        // that one and not on an earlier drawing.
        QCOMPARE(page->getSelectedObjects().first(), m_picture);
        QVERIFY(E2E::click(QStringLiteral("toolBucket")));
        QTRY_VERIFY(window->isPaintBucketActive());
        QVERIFY(E2E::waitForItem(QStringLiteral("bucketTolerance")));
        // The bucket's colour from the selector's red swatch.
        QVERIFY(E2E::click(QStringLiteral("bucketColour")));
        QVERIFY(E2E::waitForItem(QStringLiteral("preset_ff0000")));
        QVERIFY(E2E::click(QStringLiteral("preset_ff0000")));
        QVERIFY(E2E::click(QStringLiteral("colorSelectorConfirm")));
        QTRY_COMPARE(E2E::item(QStringLiteral("bucketColour"))->property("color").value<QColor>(), BucketColour);
        const QRectF rect = m_picture->GetGraphicsItemPtr()->sceneBoundingRect();
        // The middles of the two halves: on a picture 400 wide they lie at left + 100 and left +
        // 300, each 100 away from where the colours meet.
        const QPointF leftHalf(rect.left() + rect.width() / 4, rect.center().y());
        const QPointF rightHalf(rect.left() + rect.width() * 3 / 4, rect.center().y());
        QQuickItem *history = E2E::waitForItem(QStringLiteral("historyListView"));
        QVERIFY(history);
        // Taken before the fill. Rows count from zero, so the old count is the number of the next
        // row: with 5 entries in rows 0 to 4, the fill shows up as historyItem_5.
        const int steps = history->property("count").toInt();
        E2E::clickAt(E2E::toWindow(leftHalf));
        QVERIFY(E2E::waitForPixel(QStringLiteral("05-bucket-left-half"), E2E::toWindow(leftHalf), BucketColour));
        // Read only after the left half has turned red, so the fill has already been painted and a
        // spill into the right half would show.
        QCOMPARE(E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(rightHalf)), Right);
        QTRY_COMPARE(historyRowText(steps), QStringLiteral("Fill"));
        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("06-undone"), E2E::toWindow(leftHalf), Left));
    }

    // The magic pen over the left half of the two-colour picture: the fake paints the
    // masked area, and only that area changes.
    void magicPenEliminatesThePaintedArea()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(m_picture);
        FakeCloudService fake;
        // The application calls this fixed address, so the fake must get exactly this port;
        // another process holding it fails the test here.
        QVERIFY2(fake.start(8610), "the shipped cloud address 127.0.0.1:8610 is taken");
        fake.useDerivedPictures();
        // Sets the selection directly, so the tool gets just this picture whatever the bucket test
        // left selected.
        page->clearSelection();
        page->selectObject(m_picture);
        QVERIFY(E2E::click(QStringLiteral("toolAiMagicPen")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aiMagicPenDialog")));
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::AiMagicPen));
        const QRectF rect = m_picture->GetGraphicsItemPtr()->sceneBoundingRect();
        const QPointF painted(rect.left() + rect.width() / 4, rect.center().y());
        const QPointF untouched(rect.left() + rect.width() * 3 / 4, rect.center().y());
        E2E::drag(E2E::toWindow(painted - QPointF(40, 0)), E2E::toWindow(painted + QPointF(40, 0)));
        E2E::shot(QStringLiteral("07-magic-pen-painted"));
        QVERIFY(E2E::click(QStringLiteral("aiMagicPenElimination")));
        QVERIFY(E2E::click(QStringLiteral("aiMagicPenSubmit")));
        // Waiting for the request first separates a submit that never reached the service from a
        // result that never reached the canvas.
        QVERIFY(fake.waitForRequests(QStringLiteral("/api/v3/tool/aigc/sd/imggetimgpc"), 1, 15000));
        // The picture travelled as JPEG: the fake's colour comes back nearly exact.
        const QColor pen(FakeCloudEndpoints::MagicPenColour);
        // Grabs the screen anew on each call, so the retry below sees fresh frames. Each channel
        // may differ by up to 7; a difference of 8 fails.
        const auto penAt = [pen](const QPointF &at) {
            const QColor c = E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(at));
            return qAbs(c.red() - pen.red()) < 8 && qAbs(c.green() - pen.green()) < 8
                   && qAbs(c.blue() - pen.blue()) < 8;
        };
        QTRY_VERIFY_WITH_TIMEOUT(penAt(painted), 15000);
        E2E::shot(QStringLiteral("07-magic-pen-result"));
        // Compared exactly, without the tolerance used above: outside the painted area the pixels
        // must not change at all.
        QCOMPARE(E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(untouched)), Right);
        QVERIFY(E2E::click(QStringLiteral("aiMagicPenClose")));
        QTRY_VERIFY(!shown(QStringLiteral("aiMagicPenDialog")));
    }

    // The pen's dialog shades the window around the canvas. Closed with its document (Ctrl+W
    // while it is open), the pen takes the shade with it: the next document's right panel
    // takes a person's clicks on its tabs.
    void penClosedWithItsDocumentLeavesThePanelClickable()
    {
        CVDMainWindow *window = E2E::window();
        // m_picture is set only after the PNG was saved, so this also tells that the file inserted
        // again below exists. The object itself isn't used here.
        QVERIFY(m_picture);
        const int documents = window->framework()->getDocuments().size();
        QVERIFY(E2E::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_COMPARE(window->framework()->getDocuments().size(), documents + 1);
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        const QString path = m_dir.filePath(QStringLiteral("two-colours.png"));
        FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
        const auto restoreDialogs = qScopeGuard([] { FileDialogs::setAnswerer({}); });
        QVERIFY(E2E::click(QStringLiteral("topInsertPicture")));
        // The new document's page starts empty, so a count of one means the picture has arrived
        // and first() is that picture.
        QTRY_COMPARE(page->getObjects().size(), 1);
        page->clearSelection();
        page->selectObject(page->getObjects().first());
        QVERIFY(E2E::real::click(QStringLiteral("toolAiMagicPen")));
        QVERIFY(E2E::waitForItem(QStringLiteral("aiMagicPenDialog")));
        // The shade must be seen to exist here, or its absence at the end would prove nothing.
        QTRY_VERIFY(window->findChild<QWidget *>(QStringLiteral("inkVaneMask")));
        E2E::shot(QStringLiteral("08-magic-pen-open"));

        // With the modified flag cleared, closing has no unsaved changes to ask about, and Ctrl+W
        // can go straight through.
        window->framework()->getCurrentDocument()->setModified(false);
        E2E::real::key(Qt::Key_W, Qt::ControlModifier);
        // Back at the earlier count, so the new document has really closed before the panel is
        // tried.
        QTRY_COMPARE(window->framework()->getDocuments().size(), documents);
        QTRY_VERIFY(!shown(QStringLiteral("aiMagicPenDialog")));
        QQuickItem *panel = E2E::waitForShown(QStringLiteral("rightPanel"));
        QVERIFY(panel);
        // Each tab after the first differs from the one before it, so its click has to change the
        // panel; a click swallowed by a leftover shade would leave the old tab in place.
        for (const char *tab : {"rightTabProperties", "rightTabLayers", "rightTabPictures", "rightTabLayers"}) {
            // Searched inside the panel now shown, since another document's panel may hold a
            // button of the same name.
            QQuickItem *button = E2E::shownIn(panel, QLatin1String(tab));
            QVERIFY2(button, tab);
            E2E::real::click(E2E::windowRect(button).center());
            // Derives the panel's tab key from the button's name: "rightTabLayers" without its
            // first 8 characters is "Layers", in lower case "layers".
            const QString key = QString::fromLatin1(tab).mid(int(qstrlen("rightTab"))).toLower();
            QTRY_COMPARE(panel->property("tab").toString(), key);
        }
        QVERIFY(!window->findChild<QWidget *>(QStringLiteral("inkVaneMask")));
        E2E::shot(QStringLiteral("09-magic-pen-closed-with-document"));
    }
};

// Hands over a factory instead of a finished object, so E2E::run decides when the test object is
// created.
int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestPensE2E; });
}

#include "tst_pens_e2e.moc"
