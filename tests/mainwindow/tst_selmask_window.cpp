// The image-select tool, masks, clipping masks and the canvas cutter on a window over the
// real engine.
#include "BoxCloser.h"
#include "CanvasSession.h"

#include "CBaseObject.h"
#include "CCutterObj.h"
#include "CSelectionObject.h"
#include "CEngineCallLog.h"
#include "CImageObject.h"
#include "CPageInteraction.h"
#include "CUndoRedo.h"
#include "CVDMainWindow_p.h"
#include "EngineCodes.h"
#include "IDocument.h"

#include <QDir>
#include <QKeyEvent>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Records the shape records and where the popup goes.
class SelmaskWindow : public InspectableWindow
{
public:
    using CVDMainWindow::d;

    // The key is stored and the base version is not called, so a shape sent by the window itself
    // leaves a trace here and goes no further. A key that goes directly to the selection object
    // does not pass through this override and leaves the list as it was.
    void setImageSelectShape(const QString &key) override { shapes << key; }
    void showSelectionPopup(const QString &type, const QPoint &point) override { popups.append({type, point}); }

    // Both lists keep the order of the calls, which is why the tests read last() for the newest
    // record. session() empties them, so a count in one test does not include calls from the test
    // before.
    QStringList shapes;
    QList<QPair<QString, QPoint>> popups;
};

using SelmaskSession = CanvasSession<SelmaskWindow>;

// A picture on the page, selected or not.
CVDRootObject *addPicture(SelmaskSession &s, const QImage &picture, QPointF pos, bool select)
{
    // The object comes back as placePicture() returns it. Most callers check it for null before
    // they use it, because a picture that was not placed would make the later checks meaningless.
    return placePicture(s.page(), picture, pos, select);
}

// The format holds colour already multiplied by alpha. The callers pass opaque colours, for which
// the multiplied and the plain values are the same, so a pixel read back can be compared with the
// colour that went in.
QImage solidPremultiplied(int w, int h, QColor color)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(color);
    return image;
}

// A 100 × 80 picture of four coloured quarters.
QImage quarters()
{
    QImage image(100, 80, QImage::Format_ARGB32_Premultiplied);
    // The borders lie at x = 50 and y = 40: red and blue above, green and yellow below. The
    // different quarters make a crop from the wrong place visible. The clip test's cut of 40 × 30
    // at (20, 10) covers x 20 to 59 and y 10 to 39, so it holds 30 red columns and 10 blue ones,
    // and no green or yellow.
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 100; ++x)
            image.setPixel(x, y, x < 50 ? (y < 40 ? qRgb(200, 0, 0) : qRgb(0, 200, 0))
                                        : (y < 40 ? qRgb(0, 0, 200) : qRgb(200, 200, 0)));
    return image;
}

// Plays a whole drag in page coordinates with a single move, at the midpoint. The end point
// arrives with the release alone, so the tool has to take the release position into account for
// the result to reach "to".
void drag(IVdPage *page, QPointF from, QPointF to)
{
    CPageInteraction *input = CPageInteraction::forPage(page);
    input->press(from);
    input->move((from + to) / 2);
    input->release(to);
}

// Sorting by name makes the result predictable: for one stamp the "_l" file comes before the "_s"
// file, so index 0 is the large picture and index 1 the small one. A folder that does not exist
// gives an empty list, which counts as zero masks.
QStringList maskFiles()
{
    return QDir(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("custommask/mask/"))
        .entryList({QStringLiteral("*.png")}, QDir::Files, QDir::Name); // the pictures, not the list file
}

// Each slot takes its canvas from session() and then drives the window's own entry points. The
// settings, the framework and the undo stack are singletons that outlive a row, so a test that
// needs a known tool, action or undo count sets it first or compares with a count it took
// beforehand.
class tst_selmask_window : public QObject
{
    Q_OBJECT

    std::unique_ptr<SelmaskSession> m_session;

    // One window serves every row, each on a new canvas with nothing recorded.
    SelmaskSession &session()
    {
        // The session is handed over by reference to its owning pointer, so the window can be kept
        // between rows. Call this once at the start of a test: a second call would clear the
        // records and put another canvas in place of the one under test.
        SelmaskSession &session = reuseSession(m_session);
        session.window()->shapes.clear();
        session.window()->popups.clear();
        return session;
    }

private slots:
    // The window is destroyed here, while the application object still exists and before the test
    // object's own members go.
    void cleanupTestCase() { m_session.reset(); }

    void cleanup()
    {
        // Qt Test runs this after each data row, also after a failed one. Removing the whole
        // folder makes the file counts start from nothing; "test.png" from the object mask test
        // would otherwise be counted by maskFiles() as well.
        QDir(CVDAppSetting::GetInstance()->getAppDataPath(false) + QStringLiteral("custommask")).removeRecursively();
    }

    void enteringTheToolMakesTheSelectionObjectAndArmsTheShape()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        QVERIFY(!s.page()->getSelectionObject());
        QSignalSpy toolType(w, &CVDMainWindow::notifySelectToolTypeClicked);
        // The spy has to exist before this call, since the tool type signal is already counted
        // when the call returns. The last argument, false here, leaves that signal on; the later
        // call passes true and the count stays at 1.
        w->doInsertSelection(QStringLiteral("ellipse"), false, QStringLiteral("SELECTION"), false);
        CVDRootObject *selection = s.page()->getSelectionObject();
        QVERIFY(selection);
        QCOMPARE(selection->GetType(), int(ObjectType::Image));
        QCOMPARE(selection->GetSubType(), 100);
        // The selection object covers the page exactly, in size and in position. Other tests rely
        // on this when they build a region mask with the size of the page rectangle and hand it
        // over without any offset.
        QCOMPARE(selection->getSize(), s.page()->getPageRect().size());
        QCOMPARE(selection->getPos(), s.page()->getPageRect().topLeft());
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Selection));
        QCOMPARE(w->getSelectionSubType(), QStringLiteral("ellipse"));
        QCOMPARE(toolType.size(), 1);
        // The shape must not have arrived yet when the call returns. It comes from a delayed call,
        // so the next line keeps the event loop running until the key shows up; a plain comparison
        // there would fail.
        QVERIFY(w->shapes.isEmpty());
        QTRY_COMPARE(w->shapes, QStringList{QStringLiteral("ellipse")});

        // With the object there, the key goes straight to it 200 ms later.
        w->doInsertSelection(QStringLiteral("magic"), false, QStringLiteral("LASSO"), true);
        QCOMPARE(toolType.size(), 1); // offSignal
        auto *region = dynamic_cast<CSelectionObject *>(selection);
        QVERIFY(region);
        QTRY_COMPARE(region->selectionShape(), QStringLiteral("magic"));
        // Still one record: the second key reached the object without passing through the window's
        // setImageSelectShape(), which the recording override would have noted.
        QCOMPARE(w->shapes.size(), 1);

        // An empty key opens the popup and schedules nothing.
        w->doInsertSelection(QString());
        QCOMPARE(w->popups.last().first, QStringLiteral("SELECTION"));
    }

    void popupPlacementAndButtons()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        CVDAppSetting *setting = CVDAppSetting::GetInstance();
        QVariantMap area = setting->workArea();
        // One key of the work area is replaced and the rest of the map is written back unchanged.
        // The value 60 is part of the expected popup height below.
        area.insert(QStringLiteral("top"), 60);
        setting->setWorkArea(area);
        const double r = setting->getObjectWidthRatio();
        w->showMoreSelection(QStringLiteral("POLYGON"));
        QCOMPARE(w->popups.last().first, QStringLiteral("POLYGON"));
        // At ratio 1 the height is 10 + 144 + 16 + 60 = 230, the last term being the work area's
        // top. At other ratios the parts are cut to whole numbers one by one, so the expected
        // value does the same: at 1.5 it is 15 + 216 + (24 + 90) = 345, with x at 75.
        if (r == 1.0)
            QCOMPARE(w->popups.last().second, QPoint(50, 230));
        else
            QCOMPARE(w->popups.last().second,
                     QPoint(int(r * 50), int(r * 10 + (int(r * 144) + int(r * 16 + int(r * 60))))));

        // The adjust pens need a selected object: a warning, no popup.
        const int popups = w->popups.size();
        // The closer is created before the call that raises the warning and stays in scope to the
        // end of the test. The popup count is taken before as well, so an added popup would show
        // up as a difference.
        BoxCloser closer;
        w->showMoreSelection(QStringLiteral("ADJUSTPEN"));
        QCOMPARE(w->popups.size(), popups);

        QSignalSpy lasso(w, &CVDMainWindow::notifyLassoChanged);
        // The arguments change order on the way: the slot takes type, name, key and icon, while
        // the signal carries key, name and icon without the type. The key is also recorded as the
        // shape before the call returns, with no delay as in doInsertSelection().
        w->onDoSelectionShapeChanged(QStringLiteral("LASSO"), QStringLiteral("magic wand"), QStringLiteral("magic"),
                                     QStringLiteral("icon"));
        QCOMPARE(lasso.size(), 1);
        QCOMPARE(lasso.first(), (QVariantList{QStringLiteral("magic"), QStringLiteral("magic wand"),
                                              QStringLiteral("icon")}));
        QCOMPARE(w->shapes.last(), QStringLiteral("magic"));
    }

    void selectionRegionCountsOnlyUnderTheSelectionActions()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        w->doInsertSelection(QStringLiteral("rectangle"));
        auto *selection = dynamic_cast<CSelectionObject *>(s.page()->getSelectionObject());
        QVERIFY(selection);
        QImage mask(s.page()->getPageRect().size().toSize(), QImage::Format_Grayscale8);
        mask.fill(0);
        // One white pixel on a black mask is enough to count as a region. The object therefore
        // reports a region throughout the test, and the two answers of the window differ by the
        // current action alone.
        mask.setPixel(5, 5, 255);
        selection->combineRegion(mask);
        QVERIFY(selection->hasSelectionRegion());
        // The action is set directly on the private data, so no tool change runs that could drop
        // the region. Under SELECT the window answers no although the object still has its region;
        // under LASSO the same region counts.
        w->d->m_curAction = CVDMainWindow::SELECT;
        QVERIFY(!w->hasSelectionRegion());
        w->d->m_curAction = CVDMainWindow::LASSO;
        QVERIFY(w->hasSelectionRegion());
    }

    void shapeOutlineBecomesASelection()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        auto *shape = new CBaseObject(10310, true, nullptr, s.page());
        shape->setSubType(1);
        shape->setSize(QSizeF(30, 20), false, true);
        QVERIFY(s.page()->addObject(shape, QPointF(100, 50), true, false));
        const QVariantList points = CVDMainWindow::shapeOutlinePoints(shape);
        // The outline is closed: 101 points whose first and last are the same corner, (100, 50).
        // The points are in page coordinates, so they already include the position of the shape
        // and must stay within 100 to 130 and 50 to 70.
        QCOMPARE(points.size(), 101);
        QCOMPARE(points.first().toPointF(), QPointF(100, 50));
        QCOMPARE(points.last().toPointF(), QPointF(100, 50));
        for (const QVariant &p : points) {
            const QPointF pt = p.toPointF();
            QVERIFY(pt.x() >= 100 && pt.x() <= 130 && pt.y() >= 50 && pt.y() <= 70);
        }

        // The tool that is current at the call decides which one is current afterwards. Starting
        // from the bezier pen the tool stays as it is; starting from the select tool, further
        // down, the call ends on the sign tool.
        GetFramework()->setCurrentTool(ToolCode::BezierPen, true);
        w->createSelectionByShapeOrBezierpen();
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::BezierPen));
        auto *selection = dynamic_cast<CSelectionObject *>(s.page()->getSelectionObject());
        QVERIFY(selection && selection->hasSelectionRegion());
        // The shape covers 30 × 20 = 600 pixels. The margin allows for rounding at the edge but
        // not for an outline that is off by a pixel all round: 32 × 22 gives 704 and 28 × 18 gives
        // 504, and both fail.
        QVERIFY(qAbs(selection->selectedPixelCount() - 600) < 80);
        // Making the selection let go of the shape: it is chosen again for the second one.
        QVERIFY(!s.page()->getSelectedObjects().contains(shape));
        s.page()->setSelection({shape});
        GetFramework()->setCurrentTool(ToolCode::Select, true);
        w->createSelectionByShapeOrBezierpen();
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Sign));

    }

    void maskSetupSendsAScaledMask()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        CVDRootObject *picture = addPicture(s, solidPremultiplied(2000, 500, Qt::red), QPointF(0, 0), true);
        QVERIFY(picture);
        // The size is set after placing, so that one page unit is one picture pixel. The numbers
        // given to doApplyMaskToObject() can then be compared directly with mask pixels.
        picture->setSize(QSizeF(2000, 500), false, true);
        {
            // Without the dialog's picture the "exception" box shows.
            BoxCloser closer;
            w->doApplyMaskToObject(800, 400, 100, 50, 0, false, 0, false, QStringLiteral("preview"));
            QCOMPARE(closer.shown, 1);
        }
        // The dialog's picture has half the size of the layer. The frame of 800 × 400 at (100, 50)
        // becomes 400 × 200 at (50, 25) in it, and scaling back to the layer gives x 100 to 900
        // and y 50 to 450. The probes at (150, 30) and (1000, 250) lie just above and to the right
        // of that area.
        w->d->m_maskSetupImage = solidPremultiplied(1000, 250, Qt::white).convertToFormat(QImage::Format_Grayscale8);
        w->doApplyMaskToObject(800, 400, 100, 50, 0, false, 0, false, QStringLiteral("preview"));
        auto *image = dynamic_cast<CBaseObject *>(picture);
        const CBaseObject::MaskState state = image->maskState();
        QVERIFY(!state.image.isNull());
        // The mask is scaled to the picture's pixels: 2000 × 500 from 1000 × 250.
        const QImage mask = state.image;
        QCOMPARE(mask.size(), QSize(2000, 500));
        QCOMPARE(qGray(mask.pixel(500, 250)), 255);  // inside 400 × 200 centred at (250, 125), doubled
        QCOMPARE(qGray(mask.pixel(150, 30)), 0);
        QCOMPARE(qGray(mask.pixel(1000, 250)), 0);
        // The count is taken after the preview, so the difference of one belongs to "confirm"
        // alone.
        const int commands = CUndoRedo::GetInstance()->count();
        w->doApplyMaskToObject(800, 400, 100, 50, 0, false, 0, false, QStringLiteral("confirm"));
        QCOMPARE(CUndoRedo::GetInstance()->count(), commands + 1);

        // "Remove mask" takes the picture back in one step.
        w->applyMaskToObject(QStringLiteral("original-image.jpg"));
        QVERIFY(image->maskState().image.isNull());
        QCOMPARE(CUndoRedo::GetInstance()->count(), commands + 2);
    }

    // Mask set-up offers the newest custom mask to a layer without a mask of its own, see-
    // through parts or not; a layer with a mask shows that mask. Negative shows it inverted.
    void maskSetupOffersTheCustomMask_data()
    {
        QTest::addColumn<bool>("ownMask");
        QTest::newRow("strokes without a mask") << false;
        QTest::newRow("strokes with a mask") << true;
    }

    void maskSetupOffersTheCustomMask()
    {
        QFETCH(bool, ownMask);
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        // Black strokes on clear pixels, the left half of a 200 × 100 layer.
        QImage strokes(200, 100, QImage::Format_ARGB32_Premultiplied);
        strokes.fill(Qt::transparent);
        {
            // The painter lives in its own block so that it has finished with the image before the
            // picture is placed on the page.
            QPainter p(&strokes);
            p.fillRect(QRect(0, 20, 100, 20), Qt::black);
            p.fillRect(QRect(0, 60, 100, 20), Qt::black);
        }
        CVDRootObject *layer = addPicture(s, strokes, QPointF(0, 0), true);
        QVERIFY(layer);
        if (ownMask) {
            // White in rows 0 to 49, black below. The upper stroke at y 20 to 39 stays visible and
            // the lower one at y 60 to 79 is hidden, which is what the probes at (50, 30) and (50,
            // 70) tell apart.
            QImage top(200, 100, QImage::Format_Grayscale8);
            top.fill(0);
            for (int y = 0; y < 50; ++y)
                std::fill_n(top.scanLine(y), top.width(), uchar(255));
            QVERIFY(layer->addMaskImage(top, true, false, QRectF(0, 0, 200, 100), 0, false, false));
        }
        // A custom mask made from a selection: white on its right half.
        QImage custom(200, 100, QImage::Format_Grayscale8);
        custom.fill(0);
        for (int y = 0; y < custom.height(); ++y)
            std::fill_n(custom.scanLine(y) + 100, 100, uchar(255));
        // The seventeen nines have the same form as the stamps in real mask names and sort after
        // them, so this file takes the place of the newest mask. The "_l" ending marks the large
        // picture of a pair.
        const QString made = w->getCustomMaskObjectPath() + QStringLiteral("99999999999999999_l.png");
        QVERIFY(custom.save(made));
        // A failed check returns from the slot at once. The guard removes the file on that path
        // too, and it holds its own copy of the path.
        const auto removeMade = qScopeGuard([made] { QFile::remove(made); });

        const QImage offered = w->requestImage(QStringLiteral("masksetup?generation=1"), nullptr, QSize());
        QCOMPARE(offered.size(), QSize(200, 100));
        if (ownMask) {
            // The strokes as their mask leaves them: the upper one only.
            QCOMPARE(qGray(offered.pixel(50, 30)), 255);
            QCOMPARE(qGray(offered.pixel(50, 70)), 0);
            QCOMPARE(qGray(offered.pixel(150, 30)), 0);
        } else {
            // At (50, 30) there is a stroke, yet the value is 0: the offer comes from the custom
            // mask, which is black on its left half, and not from the layer's own alpha. At (150,
            // 50) the layer is clear and the value is 255.
            QCOMPARE(qGray(offered.pixel(50, 30)), 0);
            QCOMPARE(qGray(offered.pixel(150, 50)), 255);
        }
        // Only the returned picture is inverted. At (150, 50) the row without a mask goes from 255
        // to 0 and the row with a mask from 0 to 255, while the picture kept for
        // doApplyMaskToObject() stays equal to the first offer.
        const QImage negative = w->requestImage(QStringLiteral("masksetup?generation=2&negative=1"), nullptr, QSize());
        QCOMPARE(qGray(negative.pixel(150, 50)), 255 - qGray(offered.pixel(150, 50)));
        // What OK applies is the offered mask, not its inverse.
        QCOMPARE(w->d->m_maskSetupImage, offered);
    }

    // OK on the mask the set-up offers from a soft layer itself leaves every pixel as it was:
    // the layer's own alpha is not applied a second time.
    void maskSetupKeepsASoftLayer_data()
    {
        QTest::addColumn<bool>("ownMask");
        QTest::newRow("soft strokes") << false;
        QTest::newRow("soft strokes under a soft mask") << true;
    }

    void maskSetupKeepsASoftLayer()
    {
        QFETCH(bool, ownMask);
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        const QSize size(200, 100);
        QImage strokes(size, QImage::Format_ARGB32_Premultiplied);
        strokes.fill(Qt::transparent);
        {
            QPainter p(&strokes);
            // Smoothing and the fading dab give the layer many alpha values between 0 and 255.
            // These show a double use of alpha: 128 applied twice would come out near 64, whereas
            // fully clear and fully opaque pixels would look the same either way.
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(QPen(QColor(20, 40, 160), 14, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(15, 20), QPointF(185, 75));
            QRadialGradient dab(QPointF(60, 70), 25);
            dab.setColorAt(0, QColor(200, 30, 30, 255));
            dab.setColorAt(1, QColor(200, 30, 30, 0));
            p.setPen(Qt::NoPen);
            p.setBrush(dab);
            p.drawEllipse(QPointF(60, 70), 25, 25);
        }
        CVDRootObject *layer = addPicture(s, strokes, QPointF(0, 0), true);
        QVERIFY(layer);
        if (ownMask) {
            QImage fade(size, QImage::Format_Grayscale8);
            // The mask rises evenly from 0 at the left edge to 255 at the right one; x = 100 gives
            // 100 × 255 / 199 = 128. Together with the soft strokes this brings many different
            // products of mask and alpha.
            for (int y = 0; y < size.height(); ++y)
                for (int x = 0; x < size.width(); ++x)
                    fade.scanLine(y)[x] = uchar(x * 255 / (size.width() - 1));
            QVERIFY(layer->addMaskImage(fade, true, false, QRectF(QPointF(0, 0), QSizeF(size)), 0, false, false));
        }
        // Rendered before the set-up is opened, with the same arguments as the later picture, so
        // that the mask is the one thing that differs between the two.
        const QImage before = layer->getPreviewImage(size, false, 1);
        // This request has to come before the confirm: it also stores the offered mask in the
        // window, and doApplyMaskToObject() works from that stored picture. The frame then passed
        // has the layer's full size at (0, 0), so it neither moves nor scales the mask.
        QVERIFY(!w->requestImage(QStringLiteral("masksetup?generation=1"), nullptr, QSize()).isNull());
        w->doApplyMaskToObject(size.width(), size.height(), 0, 0, 0, false, 0, false, QStringLiteral("confirm"));
        const QImage after = layer->getPreviewImage(size, false, 1);
        // Without this check the comparison below would also pass if the confirm had done nothing
        // at all.
        QVERIFY(!dynamic_cast<CBaseObject *>(layer)->maskState().image.isNull());
        // Rounding of a divided mask may move a channel by one level, never more.
        int changed = 0;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const QRgb a = before.pixel(x, y), b = after.pixel(x, y);
                if (qAbs(qAlpha(a) - qAlpha(b)) > 1 || qAbs(qRed(a) - qRed(b)) > 1 || qAbs(qBlue(a) - qBlue(b)) > 1)
                    ++changed;
            }
        QCOMPARE(changed, 0);
    }

    void customMaskFiles_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("copied");
        QTest::addColumn<QSize>("preview");
        // A side of 100 still counts as small, so the preview is a plain copy. In the next row the
        // longer side is brought down from 200 to 100 and the shorter one follows at the same
        // factor, 60 to 30.
        QTest::newRow("small is copied") << QSize(100, 100) << true << QSize(100, 100);
        QTest::newRow("large is scaled") << QSize(200, 60) << false << QSize(100, 30);
    }

    void customMaskFiles()
    {
        QFETCH(QSize, size);
        QFETCH(bool, copied);
        QFETCH(QSize, preview);
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        QVERIFY(addPicture(s, solidPremultiplied(40, 30, Qt::gray), QPointF(0, 0), true));
        w->d->m_customMaskImage = solidPremultiplied(size.width(), size.height(), QColor(90, 90, 90));
        QSignalSpy updates(w, &CVDMainWindow::setCustomMaskUpdates);
        // One call writes a pair of files under a common stamp of 17 digits: the large mask as
        // "_l" and the preview as "_s". The signal that the list has changed comes once for the
        // pair, not once for each file.
        w->setCustomMaskObject(1, 0);
        const QStringList files = maskFiles();
        QCOMPARE(files.size(), 2);
        const QRegularExpression large(QStringLiteral("^\\d{17}_l\\.png$"));
        QVERIFY(large.match(files.at(0)).hasMatch());
        const QString dir = w->getCustomMaskObjectPath();
        const QString smallName = files.at(0).left(17) + QStringLiteral("_s.png");
        QCOMPARE(files.at(1), smallName);
        QFile a(dir + files.at(0)), b(dir + smallName);
        QVERIFY(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly));
        // The bytes are compared and not the pixels, so the small case must really be the same
        // file twice. In the scaled case the contents have to differ.
        QCOMPARE(a.readAll() == b.readAll(), copied);
        QCOMPARE(QImage(dir + smallName).size(), preview);
        QCOMPARE(updates.size(), 1);

        // A type without a conversion writes nothing.
        w->setCustomMaskObject(7, 0);
        QCOMPARE(maskFiles().size(), 2);
        QCOMPARE(updates.size(), 1);
    }

    void objectMaskSource()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        // With nothing selected there is no source and the call says so by returning false.
        QVERIFY(!w->getObjectMaskData());
        QVERIFY(addPicture(s, solidPremultiplied(2000, 1000, Qt::red), QPointF(0, 0), true));
        QVERIFY(w->getObjectMaskData());
        const QImage saved(w->getCustomMaskObjectPath() + QStringLiteral("test.png"));
        // The picture is brought down to 1000 on its longer side with its proportions kept, 2000 ×
        // 1000 to 1000 × 500. The probe sits in the middle, away from edges that scaling might
        // blend.
        QCOMPARE(saved.size(), QSize(1000, 500));
        QCOMPARE(QColor(saved.pixel(500, 250)), QColor(Qt::red));
    }

    void customMaskFromTheSelection()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        // The logon state belongs to the shared settings and not to the session, so it is switched
        // on for this test and off again at the end.
        CVDAppSetting::GetInstance()->setUserLogon(true);
        w->doInsertSelection(QStringLiteral("rectangle"));
        auto *selection = dynamic_cast<CSelectionObject *>(s.page()->getSelectionObject());
        QImage mask(s.page()->getPageRect().size().toSize(), QImage::Format_Grayscale8);
        mask.fill(0);
        // The tool is open and its object exists, but combineRegion() has not been called, so
        // there is nothing to make a mask from. The local mask plays no part in this call.
        QVERIFY(!w->createCustomMaskFromSelection()); // no region yet
        mask.fill(255);
        selection->combineRegion(mask);
        QVERIFY(w->createCustomMaskFromSelection());
        QCOMPARE(maskFiles().size(), 2);
        // The mask taken from a selection has the size of the page, not that of the selected area
        // or of a picture.
        QCOMPARE(w->d->m_customMaskImage.size(), s.page()->getPageRect().size().toSize());
        CVDAppSetting::GetInstance()->setUserLogon(false);
    }

    // The selection bar's Create mask makes the mask and says how it went, in words.
    void createMaskActionMakesTheMask()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        CVDAppSetting::GetInstance()->setUserLogon(true);
        // The guard puts the logon state back even when one of the many checks below fails and
        // leaves the slot early.
        const auto loggedOut = qScopeGuard([] { CVDAppSetting::GetInstance()->setUserLogon(false); });
        w->doInsertSelection(QStringLiteral("rectangle"));
        auto *selection = dynamic_cast<CSelectionObject *>(s.page()->getSelectionObject());
        QVERIFY(selection);
        const QVariantMap createMask{{"action", "create_mask"}, {"type", "select"}, {"msgbox", "info"}};
        const int before = maskFiles().size();
        // The return value says that the action was handled, not that a mask was made: it is true
        // here although there is no region. The outcome shows in the message text and in the
        // number of files.
        QVERIFY(w->setParamForImageSelect(createMask));
        QCOMPARE(MessageBoxes::lastAsked().text, QStringLiteral("Could not create the custom mask."));
        QCOMPARE(maskFiles().size(), before);

        QImage mask(s.page()->getPageRect().size().toSize(), QImage::Format_Grayscale8);
        mask.fill(255);
        selection->combineRegion(mask);
        QSignalSpy listed(w, &CVDMainWindow::setCustomMaskUpdates);
        QVERIFY(w->setParamForImageSelect(createMask));
        QCOMPARE(MessageBoxes::lastAsked().text, QStringLiteral("Custom mask created."));
        QCOMPARE(MessageBoxes::lastAsked().buttons, int(CVDMsgBox::ButtonsOk));
        QCOMPARE(MessageBoxes::lastAsked().icon, int(CVDMsgBox::IconInfo));
        // Counted against the number from before, because a successful run adds both the large
        // picture and its preview.
        QCOMPARE(maskFiles().size(), before + 2);
        QCOMPARE(listed.count(), 1);

        // Mask set-up on a picture without a mask of its own offers that mask, and OK applies it.
        w->closeSelection();
        // This mask has the size of the page, 800 × 600, and is white in its left 400 columns.
        // Placed unscaled on a picture 200 wide it would be white everywhere; the black pixel
        // expected near the right edge shows that it is fitted to the picture.
        QImage half(s.page()->getPageRect().size().toSize(), QImage::Format_Grayscale8);
        half.fill(0);
        for (int y = 0; y < half.height(); ++y)
            std::fill_n(half.scanLine(y), half.width() / 2, uchar(255));
        const QString folder = w->getCustomMaskObjectPath();
        QVERIFY(half.save(folder + QStringLiteral("99999999999999999_l.png")));
        CVDRootObject *picture = addPicture(s, solidPremultiplied(200, 100, Qt::red), QPointF(0, 0), true);
        QVERIFY(picture);
        const QImage offered = w->requestImage(QStringLiteral("masksetup"), nullptr, QSize());
        // Laid over the picture's own pixels.
        QCOMPARE(offered.size(), QSize(200, 100));
        QCOMPARE(qGray(offered.pixel(2, 2)), 255);
        QCOMPARE(qGray(offered.pixel(offered.width() - 3, 2)), 0);
        const int steps = CUndoRedo::GetInstance()->count();
        w->doApplyMaskToObject(200, 100, 0, 0, 0, false, 0, false, QStringLiteral("confirm"));
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        const QImage applied = dynamic_cast<CBaseObject *>(picture)->maskState().image;
        QVERIFY(!applied.isNull());
        QCOMPARE(qGray(applied.pixel(10, 50)), 255);
        QCOMPARE(qGray(applied.pixel(190, 50)), 0);
        QFile::remove(folder + QStringLiteral("99999999999999999_l.png"));
    }

    void customMaskListText()
    {
        QString text;
        // An empty text starts a new list holding the type and one entry. The entry names the
        // preview, so "_s.png" is added to the stamp. Later calls on the same text append to the
        // array and keep what is there.
        QVERIFY(CVDMainWindow::appendCustomMaskEntry(text, QStringLiteral("20260101120000000"), QStringLiteral("custom")));
        QJsonObject list = QJsonDocument::fromJson(text.toUtf8()).object();
        QCOMPARE(list.value(QStringLiteral("type")).toString(), QStringLiteral("custom"));
        QCOMPARE(list.value(QStringLiteral("list")).toArray().size(), 1);
        QCOMPARE(list.value(QStringLiteral("list")).toArray().first().toObject().value(QStringLiteral("file")).toString(),
                 QStringLiteral("20260101120000000_s.png"));
        QVERIFY(CVDMainWindow::appendCustomMaskEntry(text, QStringLiteral("20260101120000001"), QStringLiteral("custom")));
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().value(QStringLiteral("list")).toArray().size(), 2);

        QString broken = QStringLiteral("{not json");
        // Text that cannot be parsed is refused and left exactly as it was, so a damaged list is
        // not replaced by a new one with a single entry.
        QVERIFY(!CVDMainWindow::appendCustomMaskEntry(broken, QStringLiteral("1"), QStringLiteral("custom")));
        QCOMPARE(broken, QStringLiteral("{not json"));

        QString noArray = QStringLiteral("{\"list\": 3}");
        // If "list" exists but is no array, the call still succeeds: the missing type is filled
        // in, the value 3 stays and no entry is added. A true result therefore does not prove that
        // the mask is in the list.
        QVERIFY(CVDMainWindow::appendCustomMaskEntry(noArray, QStringLiteral("1"), QStringLiteral("custom")));
        list = QJsonDocument::fromJson(noArray.toUtf8()).object();
        QCOMPARE(list.value(QStringLiteral("type")).toString(), QStringLiteral("custom"));
        QCOMPARE(list.value(QStringLiteral("list")).toInt(), 3);
    }

    void clipMaskFromTheLayerPanel()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        QVERIFY(w->setObjToClipMask()); // nothing selected: true, nothing changes
        // The lower picture goes in first and unselected, so the selected one lies above it,
        // overlapping it from x = 50. Setting the clip mask concerns the selected picture, costs
        // one undo step and shows in its "clipmask_enable" value.
        addPicture(s, solidPremultiplied(100, 100, Qt::green), QPointF(0, 0), false);
        CVDRootObject *top = addPicture(s, solidPremultiplied(100, 100, Qt::red), QPointF(50, 0), true);
        const int commands = CUndoRedo::GetInstance()->count();
        QVERIFY(w->setObjToClipMask());
        QVERIFY(top->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
        QCOMPARE(CUndoRedo::GetInstance()->count(), commands + 1);
        QVERIFY(w->unsetObjToClipMask());
        QVERIFY(!top->getOtherParams(QStringLiteral("clipmask_enable")).toBool());
    }

    void cutterFrameSizesAndLocks()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        IVdPage *page = s.page();
        page->setPageSize(QSizeF(1000, 600));
        QSignalSpy selection(w, &CVDMainWindow::objectSelectionChanged);
        w->doSetCutterVisable(true);
        auto *frame = dynamic_cast<CCutterObj *>(page->getCutterObject());
        QVERIFY(frame);
        QVERIFY(page->isCutterShown());
        // The first frame is the largest square that fits the page, 600 × 600, centred at (1000 -
        // 600) / 2 = 200. The stored crop scale is nevertheless that of the page, 1000 to 600.
        QCOMPARE(frame->getSize(), QSizeF(600, 600));
        QCOMPARE(frame->getPos(), QPointF(200, 0));
        QCOMPARE(w->d->m_cropScale[0], 1000);
        QCOMPARE(w->d->m_cropScale[1], 600);
        QCOMPARE(selection.last().first().toString(), QStringLiteral("canvascutting"));

        w->doLockCutterScale(false, true);
        // Locking the scale turns off four of the eight handles and leaves the other four usable.
        // Both groups are checked, so a lock on all of them would fail too.
        for (int handle : {22, 24, 25, 27})
            QVERIFY(frame->isHandleDisabled(handle));
        for (int handle : {20, 21, 23, 26})
            QVERIFY(!frame->isHandleDisabled(handle));

        // The result is the largest size of the given ratio that fits: 1 to 1 in 800 × 400 is
        // limited by the height and gives 400 × 400, 2 to 1 in 1000 × 1000 is limited by the width
        // and gives 1000 × 500. With a zero in the ratio the two ratio numbers come back as they
        // are.
        QCOMPARE(CVDMainWindow::calcCutterSize(true, QSizeF(800, 400), 1, 1), QSize(400, 400));
        QCOMPARE(CVDMainWindow::calcCutterSize(true, QSizeF(1000, 1000), 2, 1), QSize(1000, 500));
        QCOMPARE(CVDMainWindow::calcCutterSize(true, QSizeF(1000, 1000), 0, 1), QSize(0, 1));
        w->doUpdateCutterSize(true, true, 0, 300); // a zero side changes nothing
        QCOMPARE(frame->getSize(), QSizeF(600, 600));

        // Hiding keeps the locks; showing again applies them.
        w->doSetCutterVisable(false);
        QVERIFY(!page->isCutterShown());
        QVERIFY(!w->isCutterVisible());
        w->doSetCutterVisable(true);
        QVERIFY(frame->isHandleDisabled(22));
        QVERIFY(!frame->isHandleDisabled(21));
        // The frame is hidden again because the window is shared with the tests that follow.
        w->doSetCutterVisable(false);
    }

    // The crop frame under the select tool: its corner resizes it and a drag inside moves it,
    // with no undo step and no object taken along, and the cutting bar hears each size.
    void cutterFrameTakesDrags()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        IVdPage *page = s.page();
        page->setPageSize(QSizeF(1000, 600));
        GetFramework()->setCurrentTool(ToolCode::Select, false);
        w->doSetCutterVisable(true);
        const auto hide = qScopeGuard([w] { w->doSetCutterVisable(false); });
        CVDRootObject *frame = page->getCutterObject();
        QVERIFY(frame);
        QCOMPARE(frame->getPos(), QPointF(200, 0));
        QSignalSpy sizes(w, &CVDMainWindow::cutterFrameChanged);
        const int commands = CUndoRedo::GetInstance()->count();
        CPageInteraction *ui = CPageInteraction::forPage(page);
        // The frame spans (200, 0) to (800, 600), so this press hits its lower right corner.
        // Moving it by 100 in both directions gives 500 × 500, and the size is already changed
        // after the move, before the release.
        QVERIFY(ui->press(QPointF(800, 600)));
        QVERIFY(ui->move(QPointF(700, 500)));
        QCOMPARE(frame->getSize(), QSizeF(500, 500));
        QVERIFY(ui->release(QPointF(700, 500)));
        QCOMPARE(sizes.last(), (QList<QVariant>{500, 500}));
        QCOMPARE(w->cutterFrameSize(), QSize(500, 500));
        // A press well inside the frame moves it. The distance of (50, 50) takes it from (200, 0)
        // to (250, 50); it still ends at (750, 550) within the page, so no limit comes into play
        // and the size stays.
        QVERIFY(ui->press(QPointF(400, 200)));
        QVERIFY(ui->move(QPointF(450, 250)));
        QVERIFY(ui->release(QPointF(450, 250)));
        QCOMPARE(frame->getPos(), QPointF(250, 50));
        QCOMPARE(frame->getSize(), QSizeF(500, 500));
        QCOMPARE(CUndoRedo::GetInstance()->count(), commands);
        QVERIFY(page->getSelectedObjects().isEmpty());
    }

    void keepOriginalScaleCentresTheFrame()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        // The 800 × 600 document's ratio at a height of 300, centred on the page.
        w->doKeepOriginalScale(false, true, true, 0, 300);
        CVDRootObject *frame = s.page()->getCutterObject();
        QVERIFY(frame);
        QCOMPARE(frame->getSize(), QSizeF(400, 300));
        QCOMPARE(frame->getPos(), QPointF(200, 150));
        w->doKeepOriginalScale(false, true, false, 0, 100); // without "original" nothing changes
        QCOMPARE(frame->getSize(), QSizeF(400, 300));
    }

    void hidingTheCutterGivesTextBackItsCursor()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        w->d->m_curAction = CVDMainWindow::TEXT;
        w->doSetCutterVisable(true);
        // The spy is created after the cutter is shown, so the signal sent on showing is not in
        // the count. Hiding then has to announce the text type once, in line with the action set
        // above.
        QSignalSpy selection(w, &CVDMainWindow::objectSelectionChanged);
        w->doSetCutterVisable(false);
        QCOMPARE(selection.size(), 1);
        QCOMPARE(selection.first().first().toString(), QStringLiteral("text"));
        QCOMPARE(w->currentCursorName(), QStringLiteral("text-horizontal"));
    }

    void cutCanvasSizeIsRecordedOnTheDocument()
    {
        SelmaskSession &s = session();
        s.window()->setCutCanvasOriginalSize();
        IDocument *document = GetFramework()->getCurrentDocument();
        QCOMPARE(document->getValue(QStringLiteral("zoom_CanvasPageWidth")).toDouble(), 800.0);
        QCOMPARE(document->getValue(QStringLiteral("zoom_CanvasPageHeight")).toDouble(), 600.0);
    }

    void imageClipConfirmCropsAsOneStep()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        IVdPage *page = s.page();
        CVDRootObject *picture = addPicture(s, quarters(), QPointF(100, 100), true);
        QVERIFY(picture);
        auto *base = CBaseObject::fromRoot(picture);
        CUndoRedo *undo = CUndoRedo::GetInstance();
        // Emptying the stack lets the test ask for a count of exactly 1 and read the step's name
        // at index 0.
        undo->clear();
        w->d->m_curAction = CVDMainWindow::SELECT;
        CEngineCallLog::clear();
        CEngineCallLog::setEnabled(true);
        QSignalSpy toolbar(w, &CVDMainWindow::notifyImageToolBarChanged);
        QSignalSpy geometry(w, &CVDMainWindow::objectPositionChanged);
        // Entering the clip mode hides the picture's own handles, switches to the selection tool
        // and sends the "move" record, all without an undo step. The call log is switched on
        // before this so that it catches the page mode call made on entry.
        w->imageClip(0, 60);
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Selection));
        QVERIFY(w->isImageClipMode());
        QVERIFY(!base->handlesShown());
        QCOMPARE(w->d->m_lastImageSelectParams,
                 (QVariantMap{{"type", "select"}, {"action", "move"}}));
        QCOMPARE(GetFramework()->getStringValue(QStringLiteral("key_selection")), QStringLiteral("move"));
        QCOMPARE(toolbar.size(), 1);
        QCOMPARE(toolbar.first().first().toString(), QStringLiteral("clip"));
        QVERIFY(CEngineCallLog::lines().contains(QStringLiteral("IFrameworkNotify.SetPageModeOne(1)")));
        QVERIFY(w->d->m_dialogMap.contains(QStringLiteral("./pad/toolbar/VdMeImageClipPC.qml")));
        QVERIFY(w->d->m_maskObject);

        // The frame drawn to 40 × 30 by its corner handles.
        drag(page, QPointF(100, 100), QPointF(120, 110));
        drag(page, QPointF(200, 180), QPointF(160, 140));
        w->doImageClip(QStringLiteral("confirm"));
        QVERIFY(CEngineCallLog::lines().contains(QStringLiteral("IFrameworkNotify.ClearPageModes()")));
        CEngineCallLog::setEnabled(false);
        QVERIFY(!w->isImageClipMode());
        QCOMPARE(picture->getImageSize(), QSize(40, 30));
        QCOMPARE(picture->getPos(), QPointF(120, 110));
        // The stored original is cropped along with the visible picture. It is compared pixel by
        // pixel with the same cut from a new copy of the quarters, so a shifted crop of the right
        // size would fail.
        QCOMPARE(picture->getImageByName(QStringLiteral("original_no_property")),
                 QImageEx(quarters().copy(20, 10, 40, 30)));
        QCOMPARE(w->d->m_lastImageSelectParams, (QVariantMap{{"type", "select"}, {"action", "cancel"}}));
        // The selection object stays on the page after the clip, but its region is emptied, so the
        // crop frame is not left behind as a selection.
        QVERIFY(!page->getSelectionObject()->hasSelectionRegion());
        QCOMPARE(page->getSelectedObjects(), QList<CVDRootObject *>{picture});
        QVERIFY(base->handlesShown());
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
        QCOMPARE(toolbar.last().first().toString(), QStringLiteral("image"));
        QVERIFY(!w->d->m_maskObject);
        QCOMPARE(undo->count(), 1);
        QCOMPARE(undo->text(0), QStringLiteral("imageClip"));
        // The Properties panel shows the new frame at once, and the old one after undo.
        QVERIFY(!geometry.isEmpty());
        QCOMPARE(geometry.last(), (QVariantList{0, 120, 110, 40, 30}));
        undo->undo();
        QCOMPARE(picture->getImageSize(), QSize(100, 80));
        QCOMPARE(picture->getPos(), QPointF(100, 100));
        QCOMPARE(geometry.last(), (QVariantList{0, 100, 100, 100, 80}));

        // After the end a second call does nothing.
        GetFramework()->setCurrentTool(ToolCode::Selection, false);
        w->doImageClip(QStringLiteral("confirm"));
        QCOMPARE(undo->count(), 1);
        QCOMPARE(picture->getImageSize(), QSize(100, 80));
    }

    void imageClipCancelAndOtherEnds()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        CVDRootObject *picture = addPicture(s, quarters(), QPointF(100, 100), true);
        auto *base = CBaseObject::fromRoot(picture);
        CUndoRedo *undo = CUndoRedo::GetInstance();
        undo->clear();

        // Another tool than the selection tool: nothing happens, the mode stays.
        w->imageClip(0, 0);
        GetFramework()->setCurrentTool(ToolCode::Select, false);
        w->doImageClip(QStringLiteral("confirm"));
        QVERIFY(w->isImageClipMode());
        // The confirm above was ignored because of the tool, so the mode is still on. The
        // selection tool has to be back before the cancel, or that would be ignored as well.
        GetFramework()->setCurrentTool(ToolCode::Selection, false);

        // Cancel sends only "cancel"; the hand tool comes back with its cursor.
        drag(s.page(), QPointF(100, 100), QPointF(130, 130));
        // The current action decides which tool returns at the end: MOVE brings the hand, SELECT
        // the select tool. The last record is cleared next, so what is read after the cancel can
        // only come from the cancel.
        w->d->m_curAction = CVDMainWindow::MOVE;
        w->d->m_lastImageSelectParams.clear();
        w->doImageClip(QStringLiteral("cancel"));
        QCOMPARE(w->d->m_lastImageSelectParams, (QVariantMap{{"type", "select"}, {"action", "cancel"}}));
        QCOMPARE(picture->getImageSize(), QSize(100, 80));
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Hand));
        QCOMPARE(w->currentCursorName(), QStringLiteral("move"));
        QVERIFY(base->handlesShown());
        QCOMPARE(undo->count(), 0);

        // An empty action ends the mode without giving the object back.
        w->d->m_curAction = CVDMainWindow::SELECT;
        w->imageClip(0, 0);
        w->doImageClip(QString());
        QVERIFY(!w->isImageClipMode());
        // The handles stay hidden after an empty action, unlike after a confirm or a cancel. The
        // mode is over and the tool is back all the same, and a new clip can be started on the
        // picture.
        QVERIFY(!base->handlesShown());
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));

        // A picture deleted during the clip is not selected again, whether an undo step
        // keeps it or it is gone.
        w->imageClip(0, 0);
        QVERIFY(w->isImageClipMode());
        // Deleted with an undo step, the object lives on in the stack, and the undo below brings
        // back the same pointer. The later delete passes false and keeps no step, so "picture"
        // must not be used after it.
        QVERIFY(s.page()->deleteObject(picture, true));
        w->doImageClip(QStringLiteral("cancel"));
        QVERIFY(s.page()->getSelectedObjects().isEmpty());
        undo->undo();
        s.page()->setSelection({picture});
        w->imageClip(0, 0);
        QVERIFY(s.page()->deleteObject(picture, false));
        w->doImageClip(QStringLiteral("cancel"));
        QVERIFY(!w->isImageClipMode());
        QVERIFY(s.page()->getSelectedObjects().isEmpty());
    }

    // "[" and "]" send the armed pixel pen's whole record again, resized, as the bar would.
    void bracketsResizeThePixelPens_data()
    {
        QTest::addColumn<QVariantMap>("record");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("sizeKey");
        QTest::addColumn<int>("expected");
        // A key press changes the size by one. The rows differ in which field holds the size and
        // in the limits: the clone pen stays at 255 and the selection pen stops at 1, but the
        // selection pen may go from 300 to 301.
        const int up = Qt::Key_BracketRight, down = Qt::Key_BracketLeft;
        QTest::newRow("erase up") << QVariantMap{{"type", "erase"}, {"erase_type", "erase"}, {"pen_width", 30},
                                                 {"erase_pen_intensity", 100}} << up << "pen_width" << 31;
        // The pen list sends its erase pen as a graffito pen of erase type.
        QTest::newRow("list's erase down") << QVariantMap{{"type", "graffito"}, {"erase_type", "erase"},
                                                          {"pen_width", 30}} << down << "pen_width" << 29;
        QTest::newRow("restore down") << QVariantMap{{"type", "erase"}, {"erase_type", "restore"}, {"pen_width", 30}}
                                      << down << "pen_width" << 29;
        QTest::newRow("clean by its own size") << QVariantMap{{"type", "erase"}, {"erase_type", "clean"},
                                                              {"erase_pen_size", 12}} << up << "erase_pen_size" << 13;
        QTest::newRow("clone stops at 255") << QVariantMap{{"type", "graffito"}, {"pen_type", "clone"},
                                                           {"pen_width", 255}} << up << "pen_width" << 255;
        QTest::newRow("selection pen at 1") << QVariantMap{{"type", "graffito"}, {"pen_type", "select"},
                                                           {"pen_width", 1}} << down << "pen_width" << 1;
        QTest::newRow("selection pen up") << QVariantMap{{"type", "graffito"}, {"pen_type", "select"},
                                                         {"pen_width", 300}} << up << "pen_width" << 301;
        QTest::newRow("liquefy up") << QVariantMap{{"type", "liquefy"}, {"subtype", "push"}, {"size", 60},
                                                   {"amplitude", 50}} << up << "size" << 61;
    }

    void bracketsResizeThePixelPens()
    {
        QFETCH(QVariantMap, record);
        QFETCH(int, key);
        QFETCH(QString, sizeKey);
        QFETCH(int, expected);
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        w->d->m_pageIndex = 1; // the editing page
        CVDRootObject *picture = addPicture(s, quarters(), QPointF(100, 100), true);
        auto *image = dynamic_cast<CImageObject *>(picture);
        QVERIFY(image);
        const QString type = record.value("type").toString();
        // The name of the armed pen is taken from the record: "pen_type" if it is there, otherwise
        // "erase_type", and for liquefy the type itself. The list's erase record has type
        // "graffito" but no "pen_type", so it still gives "erase".
        const QString pen = type == "liquefy" ? type
                                              : record.value(record.contains("pen_type") ? "pen_type" : "erase_type").toString();
        // Liquefy is armed by its record alone. The other pens first need the adjust pen action
        // and then the choice of the pen, and only after that the record with the sizes.
        if (type != "liquefy") {
            w->setAction(CVDMainWindow::ADJUSTPEN);
            QVERIFY(w->doSelectAdjustPen(pen));
        }
        QVERIFY(w->setParamForImageSelect(record));
        QCOMPARE(image->pixelTool(), pen);
        QSignalSpy announced(w, &CVDMainWindow::notifyAttributeChanged);
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        // sendEvent() delivers the key directly to the window and returns when it has been
        // handled, so the results can be read at once and do not depend on which widget has the
        // focus.
        QCoreApplication::sendEvent(w, &press);
        // The expected record is the whole one with a single field replaced. A resize that sent
        // just the size would lose the pen type or the intensity and fail here. The rows at a
        // limit expect an unchanged record, announced once all the same.
        QVariantMap stepped = record;
        stepped.insert(sizeKey, expected);
        QCOMPARE(w->d->m_lastImageSelectParams, stepped);
        QCOMPARE(announced.size(), 1);
        QCOMPARE(announced.first(), (QVariantList{pen, expected}));
        // Still armed: the engine took the whole record.
        QCOMPARE(image->pixelTool(), pen);
        QCOMPARE(GetFramework()->getValue(QStringLiteral("select_tool")).toMap().value(sizeKey).toInt(), expected);
    }

    void imageClipWithoutASelectionWarns()
    {
        SelmaskSession &s = session();
        SelmaskWindow *w = s.window();
        // A value other than 0 is set beforehand so that the reset can be seen. The loupe mode is
        // cleared even though the clip is refused, and the tool ends as the select tool.
        w->d->m_loupeMode = 2;
        BoxCloser closer;
        w->imageClip(0, 0);
        QCOMPARE(closer.shown, 1);
        QCOMPARE(w->d->m_loupeMode, 0);
        QVERIFY(!w->isImageClipMode());
        QCOMPARE(GetFramework()->getCurrentTool(), int(ToolCode::Select));
    }
};

} // namespace

// Supplies main(), which creates the application object before the tests run. The moc output is
// included after it because the class with Q_OBJECT is defined in this source file and not in a
// header, so its generated code needs the definition above.
QTEST_MAIN(tst_selmask_window)
#include "tst_selmask_window.moc"
