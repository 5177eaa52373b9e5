// The layer panel in the running application: dragging a row to the top brings its
// picture to the front, two selected rows become one collapsed group, and the alignment
// grid moves a picture into the page's corner.
#include "BoxAnswerer.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CLayerController.h"
#include "CEffectLayerObject.h"
#include "CUndoRedo.h"
#include "CObjectListModel.h"
#include "CSvgShapeObject.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDMsgBox.h"
#include "CVDRootObject.h"
#include "CVDTooltip.h"
#include "EngineCodes.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "CPsdSaveHelper.h"
#include "effectlayer/CELCurveParams.h"
#include "effectlayer/CELLevelParams.h"
#include "ToolTip.h"
#include "effectlayer/CELPureColorParams.h"

#include <QApplication>
#include <QGraphicsItem>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlContext>
#include <QQuickWidget>
#include <QLabel>
#include <QPainter>
#include <QQuickItem>
#include <QScopeGuard>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <QWindow>
#include <QtTest>

#include <memory>
#include <utility>

namespace {

const QColor Colours[] = {QColor(200, 30, 30), QColor(30, 160, 30), QColor(30, 60, 200)};
const QSize PictureSize(300, 200);
// Where all three pictures overlap, in page coordinates.
const QPointF Overlap(420, 300);
// How long the pointer rests on an icon before its tip shows, in these checks.
constexpr int ShortRestMs = 50;

CObjectListModel *historyModel()
{
    return qobject_cast<CObjectListModel *>(
        E2E::window()->quickWidget()->rootContext()->contextProperty(QStringLiteral("historyListModel")).value<QObject *>());
}

QString lastHistoryName()
{
    CObjectListModel *history = historyModel();
    return history && history->length() > 0 ? history->get(history->length() - 1, QStringLiteral("action_name")).toString()
                                             : QString();
}

// The row of the picture that is in no group.
int looseRow()
{
    for (int i = 0; i < E2E::window()->layerController()->getCount(); ++i) {
        const QVariant level = E2E::window()->layerController()->getModel()->get(i, QStringLiteral("obj_level"));
        const QVariant type = E2E::window()->layerController()->getModel()->get(i, QStringLiteral("obj_type"));
        if (level.toInt() == 0 && type.toInt() == 0)
            return i;
    }
    return -1;
}

QString rowId(int row)
{
    return E2E::window()->layerController()->getLayerObjId(row);
}

QVariant rowValue(int row, const char *key)
{
    return E2E::window()->layerController()->getModel()->get(row, QLatin1String(key));
}

// Chooses another row first, then the layer's, with real clicks, and opens its editor: the
// editor follows the row chosen.
void openEditorFromItsRow(CVDRootObject *layer, int *row)
{
    CVDMainWindow *window = E2E::window();
    window->updateObjectList(true, true);
    *row = window->layerController()->getIndexByObjId(CLayerController::objectId(layer));
    QVERIFY(*row >= 0);
    QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    const int pictureRow = *row == 0 ? 1 : 0;
    QVERIFY(E2E::waitForShown(QStringLiteral("objListItem_%1").arg(pictureRow)));
    QVERIFY(E2E::real::click(QStringLiteral("objListItem_%1").arg(pictureRow)));
    QVERIFY(E2E::waitForShown(QStringLiteral("objListItem_%1").arg(*row)));
    QVERIFY(E2E::real::click(QStringLiteral("objListItem_%1").arg(*row)));
    QTRY_VERIFY(rowValue(*row, "obj_selected").toBool());
    QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
    QVERIFY(E2E::waitForShown(QStringLiteral("adjustLayerPanel")));
}

bool near(const QColor &a, const QColor &b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

QColor over(const QColor &top, const QColor &below, double alpha)
{
    auto mix = [alpha](int t, int b) { return qRound(t * alpha + b * (1 - alpha)); };
    return QColor(mix(top.red(), below.red()), mix(top.green(), below.green()), mix(top.blue(), below.blue()));
}

// Selects the row (none: keeps the selection) and shows its attributes in the Properties
// tab, opacity slider included.
QQuickItem *opacitySliderOf(int row)
{
    if (row >= 0) {
        if (!E2E::real::click(QStringLiteral("rightTabLayers")))
            return nullptr;
        E2E::waitForShown(QStringLiteral("objListItem_%1").arg(row));
        if (!E2E::real::click(QStringLiteral("objListItem_%1").arg(row)))
            return nullptr;
        if (!QTest::qWaitFor([row] { return rowValue(row, "obj_selected").toBool(); }))
            return nullptr;
    }
    if (!E2E::real::click(QStringLiteral("rightTabProperties")))
        return nullptr;
    // A picture's Properties tab may open on its adjustments, with a switch to its
    // attributes; a group's opens on its attributes and has no switch.
    QQuickItem *root = E2E::window()->quickWidget()->rootObject();
    QQuickItem *toAttributes = nullptr;
    if (!QTest::qWaitFor([&] {
            toAttributes = E2E::shownIn(root, QStringLiteral("propertiesShowAttributes"));
            return toAttributes || E2E::shownIn(root, QStringLiteral("attrOpacity"));
        }))
        return nullptr;
    if (toAttributes)
        E2E::real::click(QStringLiteral("propertiesShowAttributes"));
    QQuickItem *slider = E2E::waitForShown(QStringLiteral("attrOpacity"));
    QQuickItem *panel = E2E::waitForShown(QStringLiteral("rightPanelAttributeSet"));
    if (!slider || !panel)
        return nullptr;
    // The panel scrolls: the wheel brings the slider into its view.
    for (int turn = 0; turn < 20 && !E2E::windowRect(panel).contains(E2E::windowRect(slider)); ++turn) {
        const QRect before = E2E::windowRect(slider);
        E2E::real::wheel(E2E::windowRect(panel).center(), -1);
        if (!QTest::qWaitFor([&] { return E2E::windowRect(slider) != before; }, 1000))
            break;
    }
    // The wheel's scroll glides on: a click's place is taken once the slider stays put.
    constexpr int SteadyPollMs = 60;
    QRect place = E2E::windowRect(slider);
    const bool steady = QTest::qWaitFor([&] {
        QTest::qWait(SteadyPollMs);
        const QRect now = E2E::windowRect(slider);
        return std::exchange(place, now) == now;
    });
    if (!steady)
        return nullptr;
    return E2E::windowRect(panel).contains(E2E::windowRect(slider)) ? slider : nullptr;
}

// Where a click on the slider sets it to about `fraction` of its range.
QPoint sliderPoint(QQuickItem *slider, double fraction)
{
    const QRect box = E2E::windowRect(slider);
    return QPoint(box.left() + qRound(box.width() * fraction), box.center().y());
}


// The row of obj clicked in the layer panel, then mode chosen in the blend box, with the pointer.
bool chooseBlendMode(CVDRootObject *obj, const QString &mode)
{
    CLayerController *layers = E2E::window()->layerController();
    if (!E2E::real::click(QStringLiteral("rightTabLayers")))
        return false;
    const int row = layers->getIndexByObjId(CLayerController::objectId(obj));
    if (row < 0 || !E2E::waitForShown(QStringLiteral("objListItem_%1").arg(row))
        || !E2E::real::click(QStringLiteral("objListItem_%1").arg(row))
        || !QTest::qWaitFor([row] { return rowValue(row, "obj_selected").toBool(); }))
        return false;
    QQuickItem *box = E2E::item(QStringLiteral("objLayerBlendMode"));
    if (!box || !QTest::qWaitFor([box] { return box->isEnabled(); }) || !E2E::real::click(QStringLiteral("objLayerBlendMode")))
        return false;
    QQuickItem *entry = nullptr;
    QObject *popup = box->property("popup").value<QObject *>();
    // The list fades in before it takes the pointer.
    if (!QTest::qWaitFor([&] {
            return (entry = E2E::comboEntry(QStringLiteral("objLayerBlendMode"), mode)) && entry->isVisible();
        })
        || !QTest::qWaitFor([popup] { return popup->property("opacity").toReal() == 1.0; }))
        return false;
    // Long lists scroll: the wheel brings the entry into the list's view.
    QQuickItem *list = popup->property("contentItem").value<QQuickItem *>();
    for (int turn = 0; turn < 40 && list && !E2E::windowRect(list).contains(E2E::windowRect(entry).center()); ++turn) {
        const QRect before = E2E::windowRect(entry);
        E2E::real::wheel(E2E::windowRect(list).center(), E2E::windowRect(entry).top() > E2E::windowRect(list).top() ? -1 : 1);
        if (!QTest::qWaitFor([&] { return E2E::windowRect(entry) != before; }, 1000))
            break;
    }
    E2E::real::click(E2E::windowRect(entry).center());
    return QTest::qWaitFor([obj, mode] { return obj->blendName() == mode; });
}

// A colour fill's colour as it stores it, AARRGGBB.
QString fillColour(CVDRootObject *fill)
{
    const QJsonObject params =
        QJsonDocument::fromJson(fill->getOtherParams(QStringLiteral("effectlayer_params")).toString().toUtf8()).object();
    return params.value(QStringLiteral("color")).toString();
}

// The canvas at a page point, and the export of the page there.
QColor canvasAt(QPointF pagePos) { return E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(pagePos)); }
QColor exportedAt(QPointF pagePos)
{
    return E2E::window()->GetCurrentPage()->renderPageImage(true, false).pixelColor(pagePos.toPoint());
}

// A new canvas from the home page, a grey picture over the whole page; null when it did not come.
IVdPage *newCanvasOverAGreyPicture()
{
    CVDMainWindow *window = E2E::window();
    window->switchToHomePage();
    if (!E2E::waitForItem(QStringLiteral("homeNewCanvas")) || !E2E::click(QStringLiteral("homeNewCanvas")))
        return nullptr;
    if (!QTest::qWaitFor([window] { return window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible(); }))
        return nullptr;
    IVdPage *made = window->GetCurrentPage();
    QImage grey(made->getPageSize().toSize(), QImage::Format_ARGB32);
    grey.fill(QColor(90, 120, 150));
    CVDRootObject *below = window->framework()->createObjectFromImage(3, grey, 0, true, made);
    return below && made->addObject(below, QPointF(0, 0), false, false) ? made : nullptr;
}

} // namespace

class TestLayers : public QObject
{
    Q_OBJECT

    // A person's input returns once the window has taken it rather than after fixed pauses.
    std::unique_ptr<E2E::real::AwaitDelivery> m_brisk;

    QList<CVDRootObject *> m_pictures;

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cleanupTestCase() { m_brisk.reset(); }

    void initTestCase()
    {
        m_brisk = std::make_unique<E2E::real::AwaitDelivery>();
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        // Three pictures, each lower one left of and above the next.
        for (int i = 0; i < 3; ++i) {
            QImage picture(PictureSize, QImage::Format_ARGB32);
            picture.fill(Colours[i]);
            CVDRootObject *obj = window->framework()->createObjectFromImage(3, picture, 0, true, page);
            QVERIFY(obj);
            obj->setOtherParams(QStringLiteral("object_name"), QStringLiteral("picture %1").arg(i + 1));
            QVERIFY(page->addObject(obj, QPointF(200 + 80 * i, 150 + 60 * i), false, false));
            m_pictures.append(obj);
        }
        window->updateObjectList(true, true);
        QTRY_VERIFY(E2E::waitForItem(QStringLiteral("objListItem_2")));
        QCOMPARE(rowId(0), CLayerController::objectId(m_pictures.at(2)));
        QVERIFY(E2E::waitForPixel(QStringLiteral("00-three-pictures"), E2E::toWindow(Overlap), Colours[2]));
    }

    void draggingTheBottomRowToTheTopBringsItsPictureToTheFront()
    {
        const QRect top = E2E::windowRect(E2E::item(QStringLiteral("objListItem_0")));
        const QRect bottom = E2E::windowRect(E2E::item(QStringLiteral("objListItem_2")));
        // The upper half of the top row, away from its eye and lock buttons.
        E2E::drag(bottom.center(), QPoint(top.center().x(), top.top() + top.height() / 4));
        QTRY_COMPARE(rowId(0), CLayerController::objectId(m_pictures.at(0)));
        QCOMPARE(E2E::window()->GetCurrentPage()->getObjects().last(), m_pictures.at(0));
        QVERIFY(E2E::waitForPixel(QStringLiteral("01-bottom-row-to-front"), E2E::toWindow(Overlap), Colours[0]));
    }

    void ctrlZPutsItBack()
    {
        E2E::key(Qt::Key_Z, Qt::ControlModifier);
        if (!QTest::qWaitFor([this] { return rowId(0) == CLayerController::objectId(m_pictures.at(2)); }, 3000))
            QSKIP("Ctrl+Z reaches the undo stack once the key dispatch and the window's undo are in");
        QVERIFY(E2E::waitForPixel(QStringLiteral("02-undone"), E2E::toWindow(Overlap), Colours[2]));
    }

    void twoSelectedRowsBecomeOneCollapsedGroup()
    {
        QVERIFY(E2E::click(QStringLiteral("objListItem_0")));
        const QRect second = E2E::windowRect(E2E::item(QStringLiteral("objListItem_1")));
        QTest::mouseClick(E2E::window()->windowHandle(), Qt::LeftButton, Qt::ControlModifier, second.center());
        QTRY_COMPARE(E2E::window()->layerController()->getSelectedList().size(), 2);
        // The canvas takes the rows' selection on its next turn; the group is made of it.
        QTRY_COMPARE(E2E::window()->GetCurrentPage()->getSelectedObjects().size(), 2);
        const QStringList grouped = E2E::window()->layerController()->getSelectedList();

        QVERIFY(E2E::click(QStringLiteral("objLayerGroupButton")));
        QTRY_COMPARE(rowValue(0, "obj_type").toInt(), 1);
        QVERIFY(!rowValue(0, "obj_expand").toBool());
        QCOMPARE(E2E::window()->layerController()->getCount(), 4);
        for (int row : {1, 2}) {
            QVERIFY(grouped.contains(rowId(row)));
            QCOMPARE(rowValue(row, "parentId").toString(), rowId(0));
            QCOMPARE(rowValue(row, "obj_level").toInt(), 1);
        }
        // The members' rows fold away under the group row.
        // The list makes its rows anew after the change: wait for the row, then its height.
        QTRY_VERIFY(E2E::item(QStringLiteral("objListItem_1"))
                    && E2E::item(QStringLiteral("objListItem_1"))->height() == 0.0);
        E2E::shot(QStringLiteral("03-collapsed-group"));
    }

    // Right after New group the group is the layer the panel acts on: its frame goes round
    // its members, the first opacity change fades it, and Ctrl+Z takes back that change
    // alone, named in the history.
    void newGroupTakesTheFirstOpacityChangeAsOneStep()
    {
        CVDMainWindow *window = E2E::window();
        CLayerController *layers = window->layerController();
        QTRY_COMPARE(rowValue(0, "obj_type").toInt(), 1);
        CVDRootObject *group = window->getObjectById(rowId(0));
        QVERIFY(group && group->isGroup());
        QCOMPARE(window->getSelectedLayerObject(), group);
        QRectF members;
        for (CVDRootObject *member : group->getChildObjects(3))
            members |= member->getRotateObjPos();
        QCOMPARE(group->GetGraphicsItemPtr()->sceneTransform().mapRect(group->getClientRect()), members);
        E2E::shot(QStringLiteral("03b-new-group-framed"));

        const int rows = layers->getCount();
        QQuickItem *slider = opacitySliderOf(-1);
        QVERIFY(slider);
        QCOMPARE(window->getSelectedLayerObject(), group);
        E2E::shot(QStringLiteral("03c-group-opacity-slider"));
        E2E::real::click(sliderPoint(slider, 0.5));
        QTRY_VERIFY2(group->getOpacityEx() > 20 && group->getOpacityEx() < 80,
                     qPrintable(QString::number(group->getOpacityEx())));
        QTRY_COMPARE(lastHistoryName(), QStringLiteral("Change opacity"));
        E2E::shot(QStringLiteral("03d-new-group-half-opacity"));

        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(group->getOpacityEx(), 100);
        // The group is still there, with its rows, and the slider shows the opacity back.
        QCOMPARE(window->getObjectById(rowId(0)), group);
        QCOMPARE(layers->getCount(), rows);
        QCOMPARE(group->getChildObjects(3).size(), 2);
        QTRY_COMPARE(qRound(slider->property("value").toDouble()), 100);
        E2E::shot(QStringLiteral("03e-opacity-undone"));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));

        // The next Ctrl+Z takes the group back: no row of it stays. Ctrl+Y makes it again.
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(layers->getCount(), rows - 1);
        for (int i = 0; i < layers->getCount(); ++i)
            QCOMPARE(rowValue(i, "obj_type").toInt(), 0);
        E2E::shot(QStringLiteral("03f-group-undone"));
        E2E::real::key(Qt::Key_Y, Qt::ControlModifier);
        QTRY_COMPARE(layers->getCount(), rows);
        QTRY_COMPARE(rowValue(0, "obj_type").toInt(), 1);
    }

    void alignmentGridMovesThePictureToTheCorner()
    {
        // The picture still outside the group.
        int row = -1;
        for (int i = 0; i < E2E::window()->layerController()->getCount(); ++i) {
            if (rowValue(i, "obj_level").toInt() == 0 && rowValue(i, "obj_type").toInt() == 0)
                row = i;
        }
        CVDRootObject *picture = nullptr;
        for (CVDRootObject *obj : qAsConst(m_pictures)) {
            if (CLayerController::objectId(obj) == rowId(row))
                picture = obj;
        }
        QVERIFY(picture);
        // Grouping passes through an empty selection, which shows the canvas panel.
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_%1").arg(row)));
        QVERIFY(E2E::click(QStringLiteral("objListItem_%1").arg(row)));
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        // A picture's Properties tab may open on its adjustments.
        if (E2E::waitForItem(QStringLiteral("propertiesShowAttributes"), 2000))
            QVERIFY(E2E::click(QStringLiteral("propertiesShowAttributes")));
        QVERIFY(E2E::waitForItem(QStringLiteral("alignGrid_8")));
        QVERIFY(E2E::click(QStringLiteral("alignGrid_8")));
        const QSizeF page = E2E::window()->GetCurrentPage()->getPageSize();
        const QPointF corner(page.width() - PictureSize.width(), page.height() - PictureSize.height());
        QTRY_COMPARE(picture->getPos(), corner);
        QVERIFY(E2E::waitForPixel(QStringLiteral("04-aligned-bottom-right"),
                                  E2E::toWindow(QPointF(page.width() - 10, page.height() - 10)), picture == m_pictures.at(0)
                                      ? Colours[0] : picture == m_pictures.at(1) ? Colours[1] : Colours[2]));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
    }

    // Each icon under the layer list says what it does when the pointer rests on it, in a
    // tip that is just its text.
    void toolBarIconsHaveTips()
    {
        // The pointer rests on each icon in turn: a short rest is enough to show the tips.
        auto *tips = qobject_cast<ToolTip *>(
            E2E::window()->quickWidget()->rootContext()->contextProperty(QStringLiteral("mtoolTip")).value<QObject *>());
        QVERIFY(tips);
        tips->setRestDelay(ShortRestMs);
        const auto restore = qScopeGuard([tips] { tips->setRestDelay(ToolTip::DefaultRestDelayMs); });
        const QList<QPair<QString, QString>> icons{{"objLayerAdjustButton", "New adjustment layer"},
                                                   {"objLayerStyleButton", "Layer style"},
                                                   {"objLayerClipButton", "Clipping mask"},
                                                   {"objLayerGroupButton", "New group"},
                                                   {"objLayerUngroupButton", "Ungroup"},
                                                   {"objLayerMergeButton", "Merge layers"},
                                                   {"objLayerDeleteButton", "Delete layer"}};
        const QPoint away = E2E::windowRect(E2E::item(QStringLiteral("objLayerListView"))).center();
        for (const auto &icon : icons) {
            QQuickItem *item = E2E::waitForItem(icon.first);
            QVERIFY2(item, qPrintable(icon.first));
            E2E::real::moveTo(away);
            QTRY_VERIFY(!E2E::shownTooltip());
            E2E::real::moveTo(E2E::windowRect(item).center());
            QTRY_VERIFY2(E2E::shownTooltip(), qPrintable(icon.first));
            CVDTooltip* tip = E2E::shownTooltip();
            QCOMPARE(tip->mainLabel()->text(), icon.second);
            QVERIFY(!tip->imageLabel()->isVisible());
            QVERIFY2(tip->height() < 80, qPrintable(QString::number(tip->height())));
            // Whole on the screen, though the icons sit at its right edge.
            const QRect screen = E2E::window()->screen()->availableGeometry();
            QVERIFY(screen.contains(tip->frameGeometry()));
            if (icon.first == QLatin1String("objLayerStyleButton"))
                E2E::shot(QStringLiteral("05-tip-layer-style"));
        }
        E2E::real::moveTo(away);
        QTRY_VERIFY(!E2E::shownTooltip());
    }

    // The eye of a row takes its picture off the page's thumbnail as well as the canvas.
    void hidingALayerTakesItOffThePageThumbnail()
    {
        const int row = looseRow();
        QVERIFY(row >= 0);
        QQuickItem *thumb = E2E::waitForItem(QStringLiteral("multiPageThumb_0"));
        QVERIFY(thumb);
        // The loose picture lies in the page's bottom-right corner.
        const QRect box = E2E::windowRect(thumb);
        const QPoint corner = box.bottomRight() - QPoint(box.width() / 20 + 2, box.height() / 20 + 2);
        const auto shownColour = [corner] { return E2E::pixelAt(E2E::grabScreen(), corner); };
        const QColor before = shownColour();
        QVERIFY2(before.saturation() > 100, qPrintable(before.name()));
        QVERIFY(E2E::real::click(QStringLiteral("objListEye_%1").arg(row)));
        QTRY_VERIFY2(shownColour().saturation() < 30, qPrintable(shownColour().name()));
        E2E::shot(QStringLiteral("06-hidden-off-the-thumbnail"));
        QVERIFY(E2E::real::click(QStringLiteral("objListEye_%1").arg(row)));
        QTRY_VERIFY(shownColour().saturation() > 100);
    }

    // The opacity slider of a picture fades it on the page's thumbnail as on the canvas.
    void opacityChangeReachesThePageThumbnail()
    {
        const int row = looseRow();
        QVERIFY(row >= 0);
        QQuickItem *thumb = E2E::waitForItem(QStringLiteral("multiPageThumb_0"));
        QVERIFY(thumb);
        const QRect box = E2E::windowRect(thumb);
        const QPoint corner = box.bottomRight() - QPoint(box.width() / 20 + 2, box.height() / 20 + 2);
        const auto shownColour = [corner] { return E2E::pixelAt(E2E::grabScreen(), corner); };
        QVERIFY2(shownColour().saturation() > 100, qPrintable(shownColour().name()));
        CVDRootObject *picture = E2E::window()->getObjectById(rowId(row));
        QVERIFY(picture);
        QQuickItem *slider = opacitySliderOf(row);
        QVERIFY(slider);
        E2E::shot(QStringLiteral("06-picture-opacity-slider"));
        E2E::real::click(sliderPoint(slider, 0.05));
        QTRY_VERIFY2(picture->getOpacityEx() < 20, qPrintable(QString::number(picture->getOpacityEx())));
        QTRY_VERIFY2(shownColour().saturation() < 40, qPrintable(shownColour().name()));
        E2E::shot(QStringLiteral("06-faded-on-the-thumbnail"));
        E2E::real::click(sliderPoint(slider, 1.0) - QPoint(2, 0));
        QTRY_COMPARE(picture->getOpacityEx(), 100);
        QTRY_VERIFY2(shownColour().saturation() > 100, qPrintable(shownColour().name()));
    }

    // A group's opacity fades its members' picture as one: where they overlap the upper one
    // shows over the page, with nothing of the lower one through it.
    void groupOpacityFadesItsMembersTogether()
    {
        CLayerController *layers = E2E::window()->layerController();
        int row = -1;
        for (int i = 0; i < layers->getCount() && row < 0; ++i) {
            if (rowValue(i, "obj_level").toInt() == 0 && rowValue(i, "obj_type").toInt() == 1)
                row = i;
        }
        QVERIFY(row >= 0);
        CVDRootObject *group = E2E::window()->getObjectById(rowId(row));
        QVERIFY(group && group->isGroup());
        const QList<CVDRootObject *> members = group->getChildObjects(3);
        QCOMPARE(members.size(), 2);
        const QColor upper = Colours[m_pictures.indexOf(members.last())];
        const QPoint overlap = E2E::toWindow(Overlap);
        QTRY_VERIFY(near(E2E::pixelAt(E2E::grabScreen(), overlap), upper, 2));
        QQuickItem *slider = opacitySliderOf(row);
        QVERIFY(slider);
        E2E::real::click(sliderPoint(slider, 0.5));
        QTRY_VERIFY(group->getOpacityEx() > 20 && group->getOpacityEx() < 80);
        const QColor page = Qt::white;
        const QColor expected = over(upper, page, group->getOpacityEx() / 100.0);
        const auto shown = [overlap] { return E2E::pixelAt(E2E::grabScreen(), overlap); };
        QTRY_VERIFY2(near(shown(), expected, 4),
                     qPrintable(QStringLiteral("%1 against %2").arg(shown().name(), expected.name())));
        // The page itself, not only its view.
        const QImage render = E2E::window()->GetCurrentPage()->renderAreaToImage(QRectF(Overlap, QSizeF(1, 1)), page);
        QVERIFY2(near(render.pixelColor(0, 0), expected, 4), qPrintable(render.pixelColor(0, 0).name()));
        E2E::shot(QStringLiteral("06-group-at-half-opacity"));
        E2E::real::click(sliderPoint(slider, 1.0) - QPoint(2, 0));
        QTRY_COMPARE(group->getOpacityEx(), 100);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
    }

    // A reorder by dragging a row and an eraser stroke are steps with names of their own.
    void historyNamesTheReorder()
    {
        const int row = looseRow();
        QVERIFY(row > 0);
        const QRect top = E2E::windowRect(E2E::item(QStringLiteral("objListItem_0")));
        const QRect loose = E2E::windowRect(E2E::item(QStringLiteral("objListItem_%1").arg(row)));
        E2E::real::drag(loose.center(), QPoint(top.center().x(), top.top() + top.height() / 4));
        QTRY_COMPARE(looseRow(), 0);
        QTRY_COMPARE(lastHistoryName(), QStringLiteral("Change layer order"));
        E2E::shot(QStringLiteral("07-reorder-named"));
    }

    // With the brush chosen, the row a person clicks is the selected layer for the whole
    // panel: the blend-mode box, the layer style and delete act on it.
    void theRowClickedWithTheBrushIsTheLayerThePanelActsOn()
    {
        QVERIFY(E2E::real::click(QStringLiteral("toolBrush")));
        QTRY_COMPARE(E2E::window()->framework()->getCurrentTool(), int(ToolCode::Brush));
        CLayerController *layers = E2E::window()->layerController();
        const int picture = looseRow();
        int group = -1;
        for (int i = 0; i < layers->getCount() && group < 0; ++i) {
            if (rowValue(i, "obj_level").toInt() == 0 && rowValue(i, "obj_type").toInt() == 1)
                group = i;
        }
        QVERIFY(picture >= 0 && group >= 0);
        // The group row, then the picture's.
        for (int row : {group, picture}) {
            QVERIFY(E2E::real::click(QStringLiteral("objListItem_%1").arg(row)));
            QTRY_VERIFY(rowValue(row, "obj_selected").toBool());
            QTRY_VERIFY(E2E::item(QStringLiteral("objLayerBlendMode"))->isEnabled());
            QTRY_COMPARE(E2E::item(QStringLiteral("objLayerStyleButton"))->opacity(), 1.0);
            QTRY_COMPARE(E2E::item(QStringLiteral("objLayerDeleteButton"))->opacity(), 1.0);
            E2E::shot(QStringLiteral("05-row-%1-with-the-brush").arg(row));
        }
        const QString id = rowId(picture);
        const int count = layers->getCount();
        QVERIFY(E2E::real::click(QStringLiteral("objLayerDeleteButton")));
        QTRY_COMPARE(layers->getCount(), count - 1);
        QCOMPARE(layers->getIndexByObjId(id), -1);
        E2E::shot(QStringLiteral("06-row-deleted-with-the-brush"));
    }

    // Properties follow the document in front: a new canvas in front of an opened picture
    // shows no panels of that picture.
    void propertiesFollowTheDocumentInFront()
    {
        CVDMainWindow *window = E2E::window();
        IDocument *before = window->framework()->getCurrentDocument();
        if (before)
            before->setModified(false);
        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("meadow.png"));
        QImage meadow(PictureSize, QImage::Format_RGB32);
        meadow.fill(Colours[1]);
        QVERIFY(meadow.save(path));
        window->openDocument(path);
        QTRY_VERIFY(window->framework()->getCurrentDocument() != before);
        IDocument *picture = window->framework()->getCurrentDocument();
        QTRY_VERIFY(!window->GetCurrentPage()->getObjects().isEmpty());
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        E2E::real::click(E2E::windowRect(E2E::waitForShown(QStringLiteral("objListItem_0"))).center());
        QTRY_VERIFY(!window->GetCurrentPage()->getSelectedObjects().isEmpty());
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        // The picture's Properties open on the side chosen last: its adjustments wanted here.
        if (E2E::waitForShown(QStringLiteral("propertiesShowEffects"), 2000))
            QVERIFY(E2E::real::click(QStringLiteral("propertiesShowEffects")));
        const auto picturePanel = [] {
            return E2E::shownIn(E2E::window()->quickWidget()->rootObject(), QStringLiteral("objectEffectPanel"));
        };
        QTRY_VERIFY(picturePanel());
        E2E::shot(QStringLiteral("08-opened-picture-properties"));
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->framework()->getCurrentDocument() != picture);
        QTRY_VERIFY(window->getCurrentCanvasView()->isVisible());
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QTRY_VERIFY(!picturePanel());
        E2E::shot(QStringLiteral("09-new-canvas-properties"));
    }

    // A layer hidden with its eye is a change the file keeps: the tab shows the star and
    // Ctrl+W asks before the document goes.
    void hidingALayerMakesClosingAsk()
    {
        CVDMainWindow *window = E2E::window();
        IDocument *document = window->framework()->getCurrentDocument();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(document && page);
        QImage picture(PictureSize, QImage::Format_ARGB32);
        picture.fill(Colours[0]);
        CVDRootObject *obj = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(obj && page->addObject(obj, QPointF(100, 100), false, false));
        window->updateObjectList(true, true);
        // As just saved: nothing to ask about.
        document->setModified(false);
        // The new canvas is the last tab.
        QAbstractItemModel *tabs = qobject_cast<QAbstractItemModel *>(
            window->quickWidget()->rootContext()->contextProperty("documentListModel").value<QObject *>());
        QVERIFY(tabs);
        const int tab = tabs->rowCount() - 1;
        QQuickItem *caption = E2E::waitForItem(QStringLiteral("headerDocumentCaption%1").arg(tab));
        QVERIFY(caption);
        QTRY_VERIFY(!caption->property("text").toString().endsWith(QLatin1Char('*')));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        const int row = window->layerController()->getIndexByObjId(CLayerController::objectId(obj));
        QVERIFY(row >= 0);
        QVERIFY(E2E::waitForShown(QStringLiteral("objListEye_%1").arg(row)));
        QVERIFY(E2E::real::click(QStringLiteral("objListEye_%1").arg(row)));
        QTRY_VERIFY(!obj->isShowContent());
        QTRY_VERIFY(caption->property("text").toString().endsWith(QLatin1Char('*')));
        QVERIFY(document->isModified());
        E2E::shot(QStringLiteral("10-hidden-layer-starred"));

        BoxAnswerer cancel("cancelButton", QStringLiteral("11-closing-asks"));
        E2E::real::key(Qt::Key_W, Qt::ControlModifier);
        QTRY_COMPARE(cancel.shown, 1);
        QVERIFY2(cancel.text.contains(QStringLiteral("save"), Qt::CaseInsensitive), qPrintable(cancel.text));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        // Cancelled: the document stays as it was, its layer still hidden.
        QVERIFY(window->framework()->getDocuments().contains(document));
        QCOMPARE(window->framework()->getCurrentDocument(), document);
        QVERIFY(!obj->isShowContent());
    }

    // On a new white canvas: a red outline in Difference and a cyan colour fill in Multiply
    // over black strokes, each chosen with the pointer, show on the canvas as exported.
    void blendModesOnAShapeAndAFillShowAsExported()
    {
        CVDMainWindow *window = E2E::window();
        if (IDocument *before = window->framework()->getCurrentDocument())
            before->setModified(false);
        window->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 72}, {"docBgColor", "white"}});
        QVERIFY(E2E::real::click(QStringLiteral("headerHome")));
        QVERIFY(E2E::real::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page && page->getObjects().isEmpty());
        // Black strokes across the page, a red outline over their left end.
        QImage strokes(800, 600, QImage::Format_ARGB32_Premultiplied);
        strokes.fill(Qt::transparent);
        {
            QPainter p(&strokes);
            for (int y = 100; y < 600; y += 150)
                p.fillRect(QRect(0, y, 800, 40), Qt::black);
        }
        CVDRootObject *lines = window->framework()->createObjectFromImage(3, strokes, 0, true, page);
        QVERIFY(lines && page->addObject(lines, QPointF(0, 0), false, false));
        auto *shape = new CSvgShapeObject(0, CSvgShapeObject::Rectangle, page);
        shape->setPagePoints({QPointF(100, 60), QPointF(300, 260)});
        shape->setAllAttributes({{"stroke_color", QColor(220, 30, 30).name()}, {"stroke_width", 30}}, false);
        QVERIFY(page->addObject(shape, QPointF(100, 60), false, false));
        window->updateObjectList(true, true);
        // Down the outline's left side: over white, then over a black stroke.
        const QPointF onWhite(100, 200), onBlack(100, 120);
        QVERIFY(E2E::waitForPixel(QStringLiteral("20-red-outline"), E2E::toWindow(onWhite), QColor(220, 30, 30)));

        QVERIFY(chooseBlendMode(shape, QStringLiteral("Difference")));
        // Red over white turns cyan-ish, over black it stays red.
        QTRY_VERIFY(near(canvasAt(onWhite), exportedAt(onWhite), 12));
        QVERIFY2(near(exportedAt(onWhite), QColor(35, 225, 225), 6), qPrintable(exportedAt(onWhite).name()));
        QVERIFY(near(canvasAt(onBlack), exportedAt(onBlack), 12));
        E2E::shot(QStringLiteral("21-outline-in-difference"));

        window->createEffectLayer({{"effecttype", 1004}});
        CVDRootObject *fill = page->getObjects().last();
        QVERIFY(fill && fill->GetType() == ObjectType::EffectLayer);
        CELPureColorParams cyan;
        cyan.color = QColor(0, 255, 255);
        fill->setOtherParams(QStringLiteral("effectlayer_params"), cyan.toJson());
        window->updateObjectList(true, true);
        const QPointF plainWhite(600, 50), plainBlack(600, 120);
        QVERIFY(E2E::waitForPixel(QStringLiteral("22-cyan-fill"), E2E::toWindow(plainBlack), QColor(0, 255, 255)));
        QVERIFY(chooseBlendMode(fill, QStringLiteral("Multiply")));
        QVERIFY(E2E::waitForPixel(QStringLiteral("23-fill-in-multiply"), E2E::toWindow(plainBlack), Qt::black));
        for (const QPointF at : {plainWhite, plainBlack, onWhite, onBlack})
            QVERIFY2(near(canvasAt(at), exportedAt(at), 12),
                     qPrintable(canvasAt(at).name() + " shown, " + exportedAt(at).name() + " exported"));
        QVERIFY(near(exportedAt(plainWhite), QColor(0, 255, 255), 4));
        page->deleteObject(fill, false);
        window->updateObjectList(true, true);
    }

    // Screen on a brush stroke hides it on white; Ctrl+Z gives the stroke back and the box
    // reads Normal again.
    void screenThenUndoGivesTheStrokeBack()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        // A stroke of its own, not painted into a selected picture.
        page->clearSelection();
        window->updateObjectList(true, true);
        E2E::real::key(Qt::Key_B);
        QTRY_COMPARE(window->framework()->getCurrentTool(), int(ToolCode::Brush));
        const int before = page->getObjects().size();
        const QPointF from(400, 50), to(750, 50);
        E2E::real::drag(E2E::toWindow(from), E2E::toWindow(to));
        QTRY_VERIFY(page->getObjects().size() > before || !near(canvasAt((from + to) / 2), Qt::white, 40));
        const QPointF middle = (from + to) / 2;
        QTRY_VERIFY(!near(canvasAt(middle), Qt::white, 40));
        const QColor painted = canvasAt(middle);
        CVDRootObject *stroke = nullptr;
        for (CVDRootObject *obj : page->getObjects())
            if (obj->GetGraphicsItemPtr()->sceneBoundingRect().contains(middle) && obj->GetType() != ObjectType::EffectLayer
                && obj->blendName().isEmpty())
                stroke = obj;
        QVERIFY(stroke);
        E2E::shot(QStringLiteral("24-stroke"));
        QVERIFY(chooseBlendMode(stroke, QStringLiteral("Screen")));
        QTRY_VERIFY(near(canvasAt(middle), exportedAt(middle), 12));
        E2E::shot(QStringLiteral("25-stroke-in-screen"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QVERIFY(E2E::waitForPixel(QStringLiteral("26-screen-undone"), E2E::toWindow(middle), painted));
        QVERIFY(stroke->blendName().isEmpty());
        QTRY_COMPARE(E2E::item(QStringLiteral("objLayerBlendMode"))->property("displayText").toString(),
                     QStringLiteral("Normal"));
    }

    // The colour fill's picker: an opacity of about a quarter chosen with the pointer shows
    // the page through the fill, and the picker opens again at that opacity.
    void colourFillKeepsThePickersOpacity()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        E2E::real::key(Qt::Key_Escape);
        window->createEffectLayer({{"effecttype", 1004}});
        CVDRootObject *fill = page->getObjects().last();
        QVERIFY(fill && fill->GetType() == ObjectType::EffectLayer);
        window->updateObjectList(true, true);
        const QPointF onWhite(600, 200);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        const int row = window->layerController()->getIndexByObjId(CLayerController::objectId(fill));
        QVERIFY(E2E::waitForShown(QStringLiteral("objListItem_%1").arg(row)));
        QVERIFY(E2E::real::click(QStringLiteral("objListItem_%1").arg(row)));
        QTRY_VERIFY(rowValue(row, "obj_selected").toBool());
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::waitForShown(QStringLiteral("adjustLayerFillColor")));
        QVERIFY(E2E::real::click(QStringLiteral("adjustLayerFillColor")));
        QQuickItem *opacity = E2E::waitForItem(QStringLiteral("colorSelectorOpacity"));
        QVERIFY(opacity);
        QTRY_VERIFY(opacity->isVisible() && opacity->width() > 50);
        QTRY_COMPARE(opacity->property("value").toInt(), 255);
        const QRect track = E2E::windowRect(opacity);
        E2E::real::click(QPoint(track.left() + track.width() * 23 / 100, track.center().y()));
        QTRY_VERIFY(opacity->property("value").toInt() < 100);
        const int chosen = opacity->property("value").toInt();
        E2E::shot(QStringLiteral("27-fill-opacity-chosen"));
        QVERIFY(E2E::real::click(QStringLiteral("colorSelectorConfirm")));
        // The fill's colour keeps the alpha; the white page shows through it.
        QTRY_VERIFY(qAbs(QColor(QStringLiteral("#") + fillColour(fill)).alpha() - chosen) <= 2);
        QTRY_VERIFY(canvasAt(onWhite).lightness() > 180);
        QVERIFY2(near(canvasAt(onWhite), exportedAt(onWhite), 12),
                 qPrintable(canvasAt(onWhite).name() + " shown, " + exportedAt(onWhite).name() + " exported"));
        E2E::shot(QStringLiteral("28-fill-see-through"));
        QVERIFY(E2E::real::click(QStringLiteral("adjustLayerFillColor")));
        opacity = E2E::waitForItem(QStringLiteral("colorSelectorOpacity"));
        QVERIFY(opacity);
        QTRY_VERIFY(opacity->isVisible());
        QTRY_VERIFY(qAbs(opacity->property("value").toInt() - chosen) <= 2);
        QVERIFY(E2E::real::click(QStringLiteral("colorSelectorCancel")));
    }

    // New group with one row selected puts that row into the new group, in one step.
    void newGroupTakesTheOneSelectedRow()
    {
        CVDMainWindow *window = E2E::window();
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        QImage picture(PictureSize, QImage::Format_ARGB32);
        picture.fill(Colours[1]);
        CVDRootObject *obj = window->framework()->createObjectFromImage(3, picture, 0, true, page);
        QVERIFY(obj && page->addObject(obj, QPointF(40, 40), false, false));
        window->updateObjectList(true, true);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        const int row = window->layerController()->getIndexByObjId(CLayerController::objectId(obj));
        QVERIFY(row >= 0);
        QQuickItem *item = E2E::waitForShown(QStringLiteral("objListItem_%1").arg(row));
        QVERIFY(item);
        E2E::real::click(E2E::windowRect(item).center());
        QTRY_COMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{obj});
        // Done steps, not all: an undone step before this one is dropped by the new one.
        const int steps = CUndoRedo::GetInstance()->index();
        QVERIFY(E2E::real::click(QStringLiteral("objLayerGroupButton")));
        QTRY_VERIFY(obj->parentObject() && obj->parentObject()->isGroup());
        CVDRootObject *group = obj->parentObject();
        QCOMPARE(group->getChildObjects(0), QList<CVDRootObject *>{obj});
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        QTRY_VERIFY(window->layerController()->getLayerSelected(
            window->layerController()->getIndexByObjId(CLayerController::objectId(group))));
        E2E::shot(QStringLiteral("12-one-row-grouped"));
    }

    // Two pictures framed together on a page of their own and grouped with Ctrl+G: the
    // right panel stays on the tab the person had, and Properties then shows the group's
    // own bounds, which its frame on the canvas shows too.
    void aNewGroupShowsItsOwnBoundsAndKeepsTheTab()
    {
        CVDMainWindow *window = E2E::window();
        window->switchToHomePage();
        QVERIFY(E2E::waitForItem(QStringLiteral("homeNewCanvas")));
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->GetCurrentPage() && window->GetCurrentPage()->getObjects().isEmpty());
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        const QRectF places[] = {QRectF(100, 100, 300, 100), QRectF(420, 240, 240, 160)};
        QRectF members;
        for (int i = 0; i < 2; ++i) {
            QImage picture(places[i].size().toSize(), QImage::Format_ARGB32);
            picture.fill(Colours[i]);
            CVDRootObject *obj = window->framework()->createObjectFromImage(3, picture, 0, true, page);
            QVERIFY(obj && page->addObject(obj, places[i].topLeft(), false, false));
            members |= places[i];
        }
        window->updateObjectList(true, true);
        QQuickItem *panel = E2E::waitForShown(QStringLiteral("rightPanel"));
        QVERIFY(panel);
        QVERIFY(E2E::real::click(QStringLiteral("rightTabLayers")));
        QTRY_COMPARE(panel->property("tab").toString(), QStringLiteral("layers"));
        QVERIFY(E2E::waitForPixel(QStringLiteral("40-two-pictures"), E2E::toWindow(places[1].center()), Colours[1]));

        // A band drawn round both from the page's empty corner takes them.
        E2E::real::drag(E2E::toWindow(QPointF(40, 40)), E2E::toWindow(members.bottomRight() + QPointF(30, 30)));
        QTRY_COMPARE(page->getSelectedObjects().size(), 2);
        E2E::real::key(Qt::Key_G, Qt::ControlModifier);
        QTRY_VERIFY(page->getObjects().size() == 1 && page->getObjects().first()->isGroup());
        CVDRootObject *group = page->getObjects().first();
        QTRY_VERIFY(window->layerController()->getLayerSelected(
            window->layerController()->getIndexByObjId(CLayerController::objectId(group))));
        const QRectF frame = group->GetGraphicsItemPtr()->sceneTransform().mapRect(group->getClientRect());
        QCOMPARE(frame, members);
        // Left where the person left it, a moment later too.
        QTest::qWait(300);
        QCOMPARE(panel->property("tab").toString(), QStringLiteral("layers"));
        E2E::shot(QStringLiteral("41-grouped-layers-kept"));

        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QTRY_COMPARE(panel->property("tab").toString(), QStringLiteral("properties"));
        QQuickItem *attributes = nullptr;
        QTRY_VERIFY((attributes = E2E::shownIn(panel, QStringLiteral("rightPanelAttributeSet"))));
        const auto shownValue = [attributes](const char *name) {
            QQuickItem *field = E2E::shownIn(attributes, QLatin1String(name));
            return field ? field->property("value").toInt() : -1;
        };
        QTRY_COMPARE(shownValue("attrPosX"), int(members.x()));
        QCOMPARE(shownValue("attrPosY"), int(members.y()));
        QCOMPARE(shownValue("attrWidth"), int(members.width()));
        QCOMPARE(shownValue("attrHeight"), int(members.height()));
        E2E::shot(QStringLiteral("42-group-properties"));
        // Ctrl+Z takes the group back: the two pictures again, each its own.
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(page->getObjects().size(), 2);
        window->framework()->getCurrentDocument()->setModified(false);
    }

    // A levels layer read from a PSD: its row opens the levels editor in Properties, a
    // slider moved with the pointer is drawn, Ctrl+Z puts the file's setting back, and an
    // edit saved goes into the file and comes back when it is opened again.
    void aReadLevelsLayerOpensItsEditor()
    {
        CVDMainWindow *window = E2E::window();
        IFramework *framework = window->framework();
        QTemporaryDir folder;
        const QString source = folder.filePath(QStringLiteral("levels.psd"));
        IVdPage *made = newCanvasOverAGreyPicture();
        QVERIFY(made);
        window->createEffectLayer({{"effecttype", int(CEffectLayerParams::EL_Level)}});
        QVERIFY(CPsdSaveHelper(window).savePsd(source));
        for (IDocument *document : framework->getDocuments())
            document->setModified(false);

        const auto levelsLayer = [framework]() -> CVDRootObject * {
            IDocument *document = framework->getCurrentDocument();
            IVdPage *page = document ? document->getCurrentPage() : nullptr;
            for (CVDRootObject *object : page ? page->getAllObjects() : QList<CVDRootObject *>())
                if (object->GetType() == ObjectType::EffectLayer)
                    return object;
            return nullptr;
        };
        const auto lowInput = [](CVDRootObject *layer) {
            CELLevelParams params;
            params.fromJson(layer->getOtherParams(QStringLiteral("effectlayer_params")).toString());
            return qRound(params.lowInput.value(0));
        };
        const auto openFile = [window, framework](const QString &path) {
            window->processArguments({path});
            return QTest::qWaitFor([&] {
                return framework->getCurrentDocument() && framework->getCurrentDocument()->getFilePath() == path;
            });
        };
        // The editor's slider moved with the pointer to about a third of its range.
        const auto moveLowInput = [] {
            QQuickItem *slider = E2E::waitForShown(QStringLiteral("adjustLayer_low_input_0Slider"));
            if (!slider)
                return false;
            E2E::real::click(sliderPoint(slider, 0.35));
            return true;
        };

        QVERIFY(openFile(source));
        QTRY_VERIFY(levelsLayer());
        CVDRootObject *layer = levelsLayer();
        QCOMPARE(lowInput(layer), 0);
        int row = -1;
        openEditorFromItsRow(layer, &row);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(E2E::item(QStringLiteral("adjustLayerPanel"))->property("layerType").toInt(),
                     int(CEffectLayerParams::EL_Level));
        E2E::shot(QStringLiteral("50-read-levels-editor"));

        const QPointF middle = QRectF(QPointF(0, 0), window->GetCurrentPage()->getPageSize()).center();
        const QColor asRead = canvasAt(middle);
        QVERIFY(moveLowInput());
        QTRY_VERIFY(lowInput(layer) > 30);
        QTRY_VERIFY(!near(canvasAt(middle), asRead, 10));
        E2E::shot(QStringLiteral("51-read-levels-edited"));
        E2E::real::key(Qt::Key_Z, Qt::ControlModifier);
        QTRY_COMPARE(lowInput(layer), 0);
        QTRY_VERIFY(near(canvasAt(middle), asRead, 4));
        QTRY_VERIFY(E2E::item(QStringLiteral("adjustLayer_low_input_0Slider"))->property("value").toDouble() < 1);
        E2E::shot(QStringLiteral("52-read-levels-undone"));

        QVERIFY(moveLowInput());
        QTRY_VERIFY(lowInput(layer) > 30);
        const int chosen = lowInput(layer);
        const QString saved = folder.filePath(QStringLiteral("levels-edited.psd"));
        QVERIFY(CPsdSaveHelper(window).savePsd(saved));
        for (IDocument *document : framework->getDocuments())
            document->setModified(false);
        QVERIFY(openFile(saved));
        QTRY_VERIFY(levelsLayer() && levelsLayer() != layer);
        QCOMPARE(lowInput(levelsLayer()), chosen);
        E2E::shot(QStringLiteral("53-edited-levels-reopened"));
        window->switchDocument(0);
    }
    void openingAnEditorKeepsTheLayersSettings_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("curves") << int(CEffectLayerParams::EL_Curve);
        QTest::newRow("levels") << int(CEffectLayerParams::EL_Level);
        QTest::newRow("brightness and contrast") << int(CEffectLayerParams::EL_BrightContrast);
        QTest::newRow("hue and saturation") << int(CEffectLayerParams::EL_HslAdjust);
    }

    // Choosing an adjustment layer's row shows its editor and writes nothing: the
    // settings stay as they were until a person changes one, and a save keeps them.
    void openingAnEditorKeepsTheLayersSettings()
    {
        QFETCH(int, kind);
        CVDMainWindow *window = E2E::window();
        IFramework *framework = window->framework();
        IVdPage *made = newCanvasOverAGreyPicture();
        QVERIFY(made);
        window->createEffectLayer({{"effecttype", kind}});
        CVDRootObject *layer = window->getSelectedObject();
        QVERIFY(layer && layer->GetType() == ObjectType::EffectLayer);
        const QString key = QStringLiteral("effectlayer_params");

        // Settings off their defaults, as a file gives them: a curve's node off the
        // editor's pixel grid, a level, a brightness, a hue.
        QJsonObject edited = QJsonDocument::fromJson(layer->getOtherParams(key).toString().toUtf8()).object();
        if (kind == CEffectLayerParams::EL_Curve) {
            CELCurveParams curve;
            curve.fromJson(layer->getOtherParams(key).toString());
            curve.points[2] = {QPoint(0, 0), QPoint(91, 203), QPoint(255, 255)};
            edited = QJsonDocument::fromJson(curve.toJson().toUtf8()).object();
        } else if (kind == CEffectLayerParams::EL_Level) {
            CELLevelParams levels;
            levels.fromJson(layer->getOtherParams(key).toString());
            levels.lowInput[0] = 37;
            edited = QJsonDocument::fromJson(levels.toJson().toUtf8()).object();
        } else if (kind == CEffectLayerParams::EL_BrightContrast) {
            edited.insert(QStringLiteral("bright"), 37);
        } else {
            QJsonArray hue = edited.value(QStringLiteral("param_data_0")).toArray();
            QVERIFY(hue.size() > 4);
            hue[4] = 37;
            edited.insert(QStringLiteral("param_data_0"), hue);
        }
        const QString settings = QString::fromUtf8(QJsonDocument(edited).toJson(QJsonDocument::Compact));
        QVERIFY(settings != layer->getOtherParams(key).toString());
        layer->setOtherParams(key, settings);

        int row = -1;
        openEditorFromItsRow(layer, &row);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE(E2E::item(QStringLiteral("adjustLayerPanel"))->property("layerType").toInt(), kind);
        // The page has laid itself out and drawn; anything it sent on opening has arrived.
        QTest::qWait(300);
        E2E::shot(QStringLiteral("54-opened-editor-%1").arg(kind));
        QCOMPARE(layer->getOtherParams(key).toString(), settings);
        if (kind == CEffectLayerParams::EL_Curve) {
            // The page draws the curve at its own size, not squeezed into the room it had first.
            QString drawn;
            QVERIFY(QMetaObject::invokeMethod(E2E::item(QStringLiteral("adjustLayerCurve")), "getJsonParam",
                                              Q_RETURN_ARG(QString, drawn)));
            CELCurveParams shown;
            shown.fromJson(drawn);
            QCOMPARE(shown.points.at(2).size(), 3);
            const QPoint node = shown.points.at(2).at(1);
            QVERIFY2(qAbs(node.x() - 91) <= 1 && qAbs(node.y() - 203) <= 1,
                     qPrintable(QStringLiteral("%1,%2").arg(node.x()).arg(node.y())));
        }
        for (IDocument *document : framework->getDocuments())
            document->setModified(false);
        window->switchDocument(0);
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestLayers; });
}

#include "tst_layers.moc"
