// Layer styles in the running application: the layer panel's "fx" opens the dialog, a
// drop shadow ticked and moved out shows on the canvas and OK keeps it as one step; the
// styled document saved and opened again looks the same; hovering a blend mode of the
// layer panel's box previews it and closing the box puts the layer's own mode back; an
// outside stroke shows beyond the picture and blends in its own mode; a pattern picked
// from a file or a texture from the online library fills the picture; a gradient stop
// dragged along the bar moves the overlay.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "FakeCloudMaterials.h"
#include "FakeCloudService.h"
#include "FileDialogs.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QBuffer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QQuickItem>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QSet>
#include <QtTest>

namespace {

// Milliseconds, for the steps that go through the material service: the list, its preview and the
// download. Most other waits keep Qt Test's default of five seconds.
constexpr int Wait = 15000;
// With the picture placed at (200, 150) this size covers x 200 to 440 and y 150 to 310 of the
// page. The sample points are derived from these two values, so moving or resizing the picture
// moves them too, but the band and disc offsets must still fit.
const QSize PictureSize(240, 160);
const QPointF PicturePos(200, 150);
// Below the picture's bottom edge, where the default light (from 120°) casts.
const QPointF UnderPicture(PicturePos.x() + 150, PicturePos.y() + PictureSize.height() + 8);
// On the picture, its upper band.
const QPointF OnPicture(PicturePos.x() + 60, PicturePos.y() + 30);

// Warm bands over a half-transparent disc: edges of both kinds for the styles.
QImage generatedPicture()
{
    // The two opaque bands of 80 rows cover the whole picture, and the disc is blended into them
    // afterwards, so the finished pixels are opaque. Row 30, column 60 lies in the plain orange
    // band, left of the disc that starts at column 80.
    QImage picture(PictureSize, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    QPainter p(&picture);
    p.fillRect(QRect(0, 0, PictureSize.width(), PictureSize.height() / 2), QColor(230, 150, 40));
    p.fillRect(QRect(0, PictureSize.height() / 2, PictureSize.width(), PictureSize.height() / 2), QColor(60, 140, 210));
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(250, 250, 250, 160));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRect(80, 40, 80, 80));
    return picture;
}

// Brown and sand squares: the online texture, its preview and its file alike.
QByteArray texturePng()
{
    QImage tiles(32, 32, QImage::Format_RGB32);
    tiles.fill(QColor(150, 90, 40));
    QPainter p(&tiles);
    p.fillRect(0, 0, 16, 16, QColor(230, 200, 140));
    p.fillRect(16, 16, 16, 16, QColor(230, 200, 140));
    // The painter has to let go of the image before it is encoded. PNG keeps colours exactly,
    // which lets the texture test compare canvas pixels with these two colours without a
    // tolerance.
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    tiles.save(&buffer, "PNG");
    return bytes;
}

// The material service with every item's preview and file on one picture.
void installTextures(FakeCloudService &fake)
{
    FakeCloudMaterials::install(fake);
    // The page is built from the request's own category, paging and search values, so the list
    // behaves as the stock fake does and only the preview address of each entry is changed.
    fake.setResponder("/api/v2/material/getmateriallist", [](const FakeRequest &request) {
        const QJsonObject body = QJsonDocument::fromJson(request.body).object();
        QJsonObject page = FakeCloudMaterials::page(body.value("cid").toInt(), body.value("catagoryid").toInt(),
                                                    body.value("currentpage").toInt(), body.value("pagesize").toInt(),
                                                    body.value("searchkey").toString());
        QJsonArray list = page.value("list").toArray();
        for (int i = 0; i < list.size(); ++i) {
            QJsonObject entry = list.at(i).toObject();
            entry.insert("url", "%BASE%/preview/texture.png");
            // Qt's JSON containers hand out copies, so the changed entry must be put back into the
            // list, and the list back into the page, or the new address would be lost.
            list.replace(i, entry);
        }
        page.insert("list", list);
        return FakeReply::envelope(0, page);
    });
    // The asked id is echoed back while the file address stays the same, so any chosen item
    // downloads the same tile picture.
    fake.setResponder("/api/v2/material/download", [](const FakeRequest &request) {
        const QString id = QJsonDocument::fromJson(request.body).object().value("id").toString();
        return FakeReply::envelope(0, QJsonObject{{"id", id}, {"classtype", "texture"}, {"downloadcount", 1},
                                                  {"url", "%BASE%/files/material.png"}});
    });
    fake.setReply(QStringLiteral("/preview/texture.png"), FakeReply::bytes(texturePng(), "image/png"));
    fake.setReply(QStringLiteral("/files/material.png"), FakeReply::bytes(texturePng(), "image/png"));
}

// Each call grabs the screen anew, which makes it fit for polling. Two calls in one condition may
// therefore look at two different frames; code that needs several channels of one frame keeps the
// returned colour in a variable.
QColor canvasAt(QPointF scenePos) { return E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(scenePos)); }

// The canvas around the picture, sampled every few pixels.
QList<QColor> canvasSamples()
{
    // One grab serves all the points, so the samples belong to a single frame. The grid has 37
    // rows of 50 points, reaching 20 units above and left of the picture and up to 40 below and
    // right, where the shadow falls. The fixed order lets two lists be compared by index.
    const QImage screen = E2E::grabScreen();
    QList<QColor> samples;
    for (int y = -20; y < PictureSize.height() + 40; y += 6)
        for (int x = -20; x < PictureSize.width() + 40; x += 6)
            samples << E2E::pixelAt(screen, E2E::toWindow(PicturePos + QPointF(x, y)));
    return samples;
}


// An item of any hosted page once it shows.
QQuickItem *shownItem(const QString &objectName)
{
    QQuickItem *found = nullptr;
    // The item is looked up again on each poll, since it may be created late or replaced while the
    // page loads. A width above zero means it has been laid out and can be clicked. On a timeout
    // the result is null even if a hidden item was found.
    const bool shown = QTest::qWaitFor([&] {
        found = E2E::item(objectName);
        return found && found->isVisible() && found->width() > 0;
    });
    return shown ? found : nullptr;
}

// Opens the dialog from the layer panel and shows one style's page.
bool openStylePage(const QString &page)
{
    // Each step depends on the one before: the style entry exists only as part of the dialog the
    // first click opens, so it is waited for before it is clicked. The page is only shown here;
    // turning the style on is left to the caller.
    if (!E2E::real::click(QStringLiteral("objLayerStyleButton")))
        return false;
    if (!shownItem(QStringLiteral("psdLayerStyleEntry_") + page))
        return false;
    return E2E::real::click(QStringLiteral("psdLayerStyleEntry_") + page);
}

bool confirmStyle()
{
    if (!E2E::real::click(QStringLiteral("psdLayerStyleOk")))
        return false;
    // Both a destroyed and a merely hidden button count as closed. Waiting for it keeps the next
    // click on the layer panel from landing while the dialog is still up.
    return QTest::qWaitFor([] {
        QQuickItem *ok = E2E::item(QStringLiteral("psdLayerStyleOk"));
        return !ok || !ok->isVisible();
    });
}

bool alike(const QList<QColor> &a, const QList<QColor> &b)
{
    // Lists of different length are unlike. Otherwise each colour channel may differ by one, which
    // absorbs rounding: 120 against 121 passes, 120 against 122 fails. Alpha is not compared.
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a[i].red() - b[i].red()) > 1 || qAbs(a[i].green() - b[i].green()) > 1
            || qAbs(a[i].blue() - b[i].blue()) > 1)
            return false;
    return true;
}

} // namespace

// The tests share one running window and one picture, and Qt Test runs the slots in the order they
// are declared, which matters here. The first test leaves the shadow on and records the samples
// the second compares with; the second replaces the document and the picture pointer for all that
// follow. The overlay tests switch the pattern off again and close the dialog, so that the next
// one starts from a known canvas.
class TestLayerStyle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Points into the current document and is not deleted here. After another document is opened
    // it must be fetched again, because that document has its own objects.
    CVDRootObject *m_picture = nullptr;
    // Canvas colours with the confirmed shadow, the reference for the reopened document.
    QList<QColor> m_styled;

private slots:
    void cleanup()
    {
        // Qt Test calls this after each test function, so a QML warning raised on the way fails
        // the test even when its own checks passed.
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        CVDMainWindow *window = E2E::window();
        // The settings are given before the new canvas is asked for. The transparent background
        // matters later: the stroke test needs nothing beneath the stroke, and the checkerboard
        // test needs bare page to look at.
        window->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 72}, {"docBgColor", "transparent"}});
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        m_picture = window->framework()->createObjectFromImage(3, generatedPicture(), 0, true, page);
        QVERIFY(m_picture);
        QVERIFY(page->addObject(m_picture, PicturePos, false, false));
        // The tests press the layer panel's buttons without picking a row first, so the picture
        // has to be the selection and the list has to be refreshed.
        page->setSelection({m_picture});
        window->updateObjectList(true, true);
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        E2E::shot(QStringLiteral("00-picture"));
    }

    void fxOpensTheDialogAndTheShadowShows()
    {
        // Colour and undo count are taken before the dialog opens, as the baseline for both the
        // preview and the confirmed result.
        const QColor bare = canvasAt(UnderPicture);
        const int steps = CUndoRedo::GetInstance()->count();
        QVERIFY(E2E::real::click(QStringLiteral("objLayerStyleButton")));
        QVERIFY(E2E::waitForItem(QStringLiteral("psdLayerStyleCheck_projection")));
        E2E::shot(QStringLiteral("01-dialog"));
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleCheck_projection")));
        // The tick reaches the picture at once, before OK, which is what makes the live preview
        // possible.
        QTRY_VERIFY(m_picture->getOtherParams("dropshadow_enable").toBool());
        QQuickItem *distance = E2E::waitForItem(QStringLiteral("psdLayerStyle_dropshadow_distanceSlider"));
        QVERIFY(distance);
        // The slider can exist before it has its final size. Its rectangle is read only once it is
        // wide enough, since the drag below is computed from it.
        QTRY_VERIFY(distance->width() > 100 && distance->isVisible());
        const QRect track = E2E::windowRect(distance);
        E2E::shot(QStringLiteral("02-drop-shadow-page"));
        // The handle from its 5 px to about 40 px of 250.
        const int handle = track.left() + track.width() * 5 / 250;
        // With a track 250 pixels wide the press lands 9 pixels from its left end and the release
        // 41 pixels from it. The check afterwards asks only for more than 8, so it holds without
        // knowing the exact value the slider snaps to.
        E2E::real::drag(QPoint(handle + 4, track.center().y()), QPoint(track.left() + track.width() / 6, track.center().y()));
        QTRY_VERIFY(m_picture->getOtherParams("dropshadow_distance").toInt() > 8);
        // The outcome is kept in a variable so that the screenshot is taken before the check can
        // end the test, which leaves a picture of a failed preview as well.
        const bool darkened = QTest::qWaitFor([&] { return canvasAt(UnderPicture).lightness() < bare.lightness() - 6; }, 5000);
        E2E::shot(QStringLiteral("03-drop-shadow-preview"));
        QVERIFY2(darkened,
                 qPrintable(bare.name() + " " + canvasAt(UnderPicture).name()));

        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("psdLayerStyleCheck_projection"))
                    || !E2E::item(QStringLiteral("psdLayerStyleCheck_projection"))->isVisible());
        // The tick and the drag changed the picture separately, yet together they must add exactly
        // one undo step.
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QVERIFY(m_picture->getOtherParams("dropshadow_enable").toBool());
        QVERIFY(canvasAt(UnderPicture).lightness() < bare.lightness() - 6);
        // Sampled after the dialog has gone, so that it cannot cover part of the grid.
        m_styled = canvasSamples();
        E2E::shot(QStringLiteral("04-confirmed"));
    }

    void savedAndOpenedLooksTheSame()
    {
        QVERIFY(!m_styled.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("styled.pvd"));
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->saveToFile(path, 0, 0, false, false), 1);
        // The old document is remembered because its canvas already looks right. Without waiting
        // for the current document to change, the comparison could pass on the old one and prove
        // nothing about the file.
        IDocument *before = E2E::window()->framework()->getCurrentDocument();
        E2E::window()->openDocument(path);
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument() != before);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        // The samples are retaken until they match, as the reopened page may still be painting
        // when its view turns visible.
        QTRY_VERIFY_WITH_TIMEOUT(alike(canvasSamples(), m_styled), 5000);
        E2E::shot(QStringLiteral("05-reopened"));
        // An empty page gives a null pointer here rather than an out-of-range access, and the next
        // check reports it. The new picture is then selected as in the setup.
        m_picture = E2E::window()->GetCurrentPage()->getObjects().value(0);
        QVERIFY(m_picture);
        E2E::window()->GetCurrentPage()->setSelection({m_picture});
        E2E::window()->updateObjectList(true, true);
    }

    void hoveringABlendModePreviewsAndClosingRestores()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        QTRY_VERIFY(E2E::item(QStringLiteral("objLayerBlendMode"))->isEnabled());
        const QColor before = canvasAt(OnPicture);
        QVERIFY(E2E::real::click(QStringLiteral("objLayerBlendMode")));
        QQuickItem *multiply = nullptr;
        // The lookup sits inside the retried expression, so it is repeated until the list has
        // built the entry; the pointer keeps the last result for use below.
        QTRY_VERIFY((multiply = E2E::comboEntry(QStringLiteral("objLayerBlendMode"), QStringLiteral("Multiply")))
                    && multiply->isVisible());
        // The list fades in before it takes the pointer.
        QObject *popup = E2E::item(QStringLiteral("objLayerBlendMode"))->property("popup").value<QObject *>();
        QTRY_COMPARE(popup->property("opacity").toReal(), 1.0);
        E2E::real::moveTo(E2E::windowRect(multiply).center());
        // No button is pressed: moving the pointer onto the row is enough to set the mode on the
        // picture.
        QTRY_COMPARE(m_picture->getOtherParams("org_blendmode").toString(), QStringLiteral("Multiply"));
        // Over the light checker squares, multiplying darkens.
        E2E::shot(QStringLiteral("06-hover-multiply"));
        // Escape closes the list without a choice, so the mode must return to the layer's own, and
        // the canvas to exactly the colour seen before.
        E2E::real::key(Qt::Key_Escape);
        QTRY_COMPARE(m_picture->getOtherParams("org_blendmode").toString(), QStringLiteral("SourceOver"));
        QTRY_COMPARE(canvasAt(OnPicture), before);
        E2E::shot(QStringLiteral("07-closed-restored"));
    }

    void anOutsideStrokeShowsBeyondThePictureInItsMode()
    {
        // Left of the picture, where neither the picture nor its shadow lies.
        const QPointF beside(PicturePos.x() - 2, PicturePos.y() + 100);
        const QColor bare = canvasAt(beside);
        QVERIFY(openStylePage(QStringLiteral("stroke")));
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleCheck_stroke")));
        QTRY_VERIFY(m_picture->getOtherParams("border_enable").toBool());
        QTRY_VERIFY2_WITH_TIMEOUT(canvasAt(beside).red() > 200 && canvasAt(beside).green() < 60,
                                  qPrintable(canvasAt(beside).name()), 5000);
        E2E::shot(QStringLiteral("08-stroke-outside"));

        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyle_border_blendmode")));
        QQuickItem *difference = nullptr;
        QTRY_VERIFY((difference = E2E::comboEntry(QStringLiteral("psdLayerStyle_border_blendmode"),
                                                  QStringLiteral("Difference"))));
        QObject *popup = E2E::item(QStringLiteral("psdLayerStyle_border_blendmode"))->property("popup").value<QObject *>();
        // The list must be fully opaque before it is clicked, as with the layer panel's box.
        QTRY_COMPARE(popup->property("opacity").toReal(), 1.0);
        E2E::real::click(E2E::windowRect(difference).center());
        QTRY_COMPARE(m_picture->getOtherParams("border_blendmode").toString(), QStringLiteral("Difference"));
        // Beside the picture the page is see-through: the stroke mixes with nothing there and
        // keeps its red, never the canvas's checkerboard.
        const auto differs = [&] {
            // One grab is kept so that the three channels belong to the same frame. Mixed with a
            // light grey of 240, a pure red would turn into (15, 240, 240) in Difference mode and
            // fail all three conditions.
            const QColor now = canvasAt(beside);
            return now.red() > 200 && now.green() < 60 && now.blue() < 60;
        };
        QTRY_VERIFY2_WITH_TIMEOUT(differs(), qPrintable(bare.name() + " " + canvasAt(beside).name()), 5000);
        E2E::shot(QStringLiteral("09-stroke-difference"));
        QVERIFY(confirmStyle());
        // Read again after OK, to show that closing the dialog keeps the chosen mode.
        QCOMPARE(m_picture->getOtherParams("border_blendmode").toString(), QStringLiteral("Difference"));
    }

    void aPatternPickedFromAFileFillsThePicture()
    {
        QImage stripes(16, 16, QImage::Format_RGB32);
        // A single flat colour makes the check independent of where the tiles start or how they
        // are scaled: any point of the filled picture must show exactly this colour.
        stripes.fill(QColor(200, 0, 200));
        const QString path = m_dir.filePath(QStringLiteral("stripes.png"));
        QVERIFY(stripes.save(path));
        // The answer stands in for the file dialog and has to be in place before the picker's file
        // button is clicked. The path is captured by value, so the function does not depend on
        // this test's local variable.
        FileDialogs::setAnswerer([path](const FileDialogs::Request &) { return FileDialogs::Answer{{path}, QString()}; });
        // A failed check returns from the test at once, so the answer is removed by a guard rather
        // than by a last line; later tests then do not inherit it.
        const auto forget = qScopeGuard([] { FileDialogs::setAnswerer({}); });

        QVERIFY(openStylePage(QStringLiteral("patternOverlay")));
        QVERIFY(shownItem(QStringLiteral("psdLayerStylePattern_patternoverlay_texturefile")));
        E2E::shot(QStringLiteral("10-pattern-page"));
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStylePattern_patternoverlay_texturefile")));
        QVERIFY(shownItem(QStringLiteral("psdStylePictureFile")));
        E2E::shot(QStringLiteral("11-pattern-picker"));
        QVERIFY(E2E::real::click(QStringLiteral("psdStylePictureFile")));
        QTRY_COMPARE(m_picture->getOtherParams("patternoverlay_texturefile").toString(), path);
        // Picking a file switches the overlay on by itself; the tick box was not touched.
        QVERIFY(m_picture->getOtherParams("patternoverlay_enable").toBool());
        QTRY_VERIFY(!E2E::item(QStringLiteral("psdStylePictureFile")));
        QTRY_VERIFY_WITH_TIMEOUT(canvasAt(OnPicture) == QColor(200, 0, 200), 5000);
        // The page shows only the file's name, while the picture's parameter holds the full path.
        QCOMPARE(E2E::itemText(QStringLiteral("psdLayerStyleName_patternoverlay_texturefile")),
                 QStringLiteral("stripes.png"));
        E2E::shot(QStringLiteral("12-pattern-picked"));
        // Off again, for the gradient below.
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleCheck_patternOverlay")));
        QTRY_VERIFY(!m_picture->getOtherParams("patternoverlay_enable").toBool());
        QVERIFY(confirmStyle());
    }

    void aTextureFromTheOnlineLibraryFillsThePicture()
    {
        QVERIFY(openStylePage(QStringLiteral("patternOverlay")));
        const QColor before = canvasAt(OnPicture);
        QVERIFY(shownItem(QStringLiteral("psdLayerStyleTexture_patternoverlay_texturefile")));
        // On a busy machine the page may still be settling when the button is first
        // found; a click that opened nothing is made again where the button now is.
        QQuickItem *library = nullptr;
        // The loop ends as soon as the library shows. Each round waits up to five seconds for it,
        // so three fruitless rounds take about fifteen seconds before the check below fails.
        for (int attempt = 0; attempt < 3 && !library; ++attempt) {
            QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleTexture_patternoverlay_texturefile")));
            library = shownItem(QStringLiteral("psdStylePictures_texture"));
        }
        QVERIFY(library);
        QQuickItem *first = nullptr;
        // The search is limited to the opened library, so an item of the same name elsewhere in
        // the window is not taken for it. The long wait covers the list's trip through the
        // service.
        QTRY_VERIFY_WITH_TIMEOUT((first = E2E::shownIn(library, QStringLiteral("materialItem_0"))), Wait);
        QQuickItem *preview = first->findChild<QQuickItem *>(QStringLiteral("materialPreview"));
        QVERIFY(preview);
        // 1: the picture is ready.
        QTRY_COMPARE_WITH_TIMEOUT(preview->property("status").toInt(), 1, Wait);
        E2E::shot(QStringLiteral("13-texture-library"));
        E2E::real::click(E2E::windowRect(first).center());
        QTRY_VERIFY_WITH_TIMEOUT(m_picture->getOtherParams("patternoverlay_texturefile").toString().contains("m5-8-0"), Wait);
        QVERIFY(m_picture->getOtherParams("patternoverlay_enable").toBool());
        QTRY_VERIFY(!E2E::item(QStringLiteral("psdStylePictures_texture")));
        // Sand or brown where the picture was.
        const auto tiled = [] {
            const QColor now = canvasAt(OnPicture);
            return now == QColor(150, 90, 40) || now == QColor(230, 200, 140);
        };
        QTRY_VERIFY2_WITH_TIMEOUT(tiled(), qPrintable(before.name() + " " + canvasAt(OnPicture).name()), 5000);
        E2E::shot(QStringLiteral("14-texture-picked"));
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleCheck_patternOverlay")));
        QTRY_VERIFY(!m_picture->getOtherParams("patternoverlay_enable").toBool());
        QVERIFY(confirmStyle());
    }

    void aDraggedGradientStopMovesTheOverlay()
    {
        // Near the picture's foot, where the overlay runs from black upwards.
        const QPointF low(PicturePos.x() + 40, PicturePos.y() + 130);
        QVERIFY(openStylePage(QStringLiteral("gradientOverlay")));
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleCheck_gradientOverlay")));
        QTRY_VERIFY(m_picture->getOtherParams("gradientoverlay_enable").toBool());
        QQuickItem *end = shownItem(QStringLiteral("gradientStop_gradientoverlay_gradientStop_1"));
        QQuickItem *bar = shownItem(QStringLiteral("gradientStopsBar_gradientoverlay_gradientStop"));
        QVERIFY(end && bar);
        // The picture's blue band has a lightness of 135 here, so a value below 120 shows that the
        // dark end of the overlay has been drawn over it.
        QTRY_VERIFY_WITH_TIMEOUT(canvasAt(low).lightness() < 120, 5000);
        const int before = canvasAt(low).lightness();
        E2E::shot(QStringLiteral("15-gradient-overlay"));

        // The white end taken to a fifth of the bar.
        const QRect barRect = E2E::windowRect(bar);
        // The point sampled lies 30 of 160 rows above the foot, about 19 percent up. On a plain
        // black to white ramp that gives roughly 48 of 255; with white moved to 20 percent it
        // gives about 239, far beyond the rise of 60 asked for below.
        E2E::real::drag(E2E::windowRect(end).center(), QPoint(barRect.left() + barRect.width() / 5, E2E::windowRect(end).center().y()));
        // The stops are kept as JSON text and read afresh on each call. Missing or malformed text
        // gives an empty array, and the size is tested first, so the second stop is looked at only
        // when it exists.
        const auto stops = [this] {
            return QJsonDocument::fromJson(m_picture->getOtherParams("gradientoverlay_color_stops").toString().toUtf8())
                .array();
        };
        QTRY_VERIFY(stops().size() == 2 && stops().at(1).toObject().value("position").toDouble() < 0.3);
        QTRY_VERIFY2_WITH_TIMEOUT(canvasAt(low).lightness() > before + 60,
                                  qPrintable(QString::number(before) + " " + canvasAt(low).name()), 5000);
        // A click on the bar adds a stop there.
        E2E::real::click(QPoint(barRect.left() + barRect.width() * 3 / 5, barRect.center().y()));
        QTRY_COMPARE(stops().size(), 3);
        E2E::shot(QStringLiteral("16-gradient-stop-moved"));
        QVERIFY(confirmStyle());
        QCOMPARE(stops().size(), 3);
    }

    // The transparent page shows the checkerboard on the canvas and in its page thumbnail,
    // where the picture leaves it bare.
    void aTransparentPageShowsTheCheckerboard()
    {
        // Accepts light neutral greys: channels next to each other may differ by at most 5 and red
        // must be above 190. The orange and blue of the picture fail on both counts.
        const auto checker = [](const QColor &c) {
            const bool grey = qAbs(c.red() - c.green()) < 6 && qAbs(c.green() - c.blue()) < 6;
            return grey && c.red() > 190;
        };
        const QColor corner = canvasAt(QPointF(20, 20));
        QVERIFY2(checker(corner), qPrintable(corner.name()));
        // Light and grey cells alternate along the page's top.
        QSet<int> shades;
        for (int x = 8; x < 120; x += 3)
            shades << canvasAt(QPointF(x, 12)).red() / 20;
        QVERIFY2(shades.size() >= 2, "one shade only");
        QQuickItem *thumb = E2E::waitForItem(QStringLiteral("multiPageThumb_0"));
        QVERIFY(thumb);
        const QRect box = E2E::windowRect(thumb);
        // Carried over to the page, a twelfth of the width is about x 67, well left of the
        // picture's edge at 200, so the thumbnail is read where only the page shows.
        const QColor thumbCorner = E2E::pixelAt(E2E::grabScreen(), box.topLeft() + QPoint(box.width() / 12, box.height() / 3));
        QVERIFY2(checker(thumbCorner), qPrintable(thumbCorner.name()));
        E2E::shot(QStringLiteral("08a-transparent-checkerboard"));
    }

    // The box lists the layer modes the engine draws by the names a painter knows; Hue
    // chosen with the pointer is kept.
    void hueIsChosenByItsName()
    {
        QQuickItem *box = E2E::item(QStringLiteral("objLayerBlendMode"));
        QVERIFY(box);
        // The hover test has put the layer's own mode back, so the box must show its name again.
        // The picture stores that mode as SourceOver; the box displays Normal.
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Normal"));
        QCOMPARE(box->property("count").toInt(), 28);
        QVERIFY(E2E::real::click(QStringLiteral("objLayerBlendMode")));
        QQuickItem *hue = nullptr;
        QTRY_VERIFY((hue = E2E::comboEntry(QStringLiteral("objLayerBlendMode"), QStringLiteral("Hue")))
                    && hue->isVisible());
        QObject *popup = box->property("popup").value<QObject *>();
        QTRY_COMPARE(popup->property("opacity").toReal(), 1.0);
        QCOMPARE(hue->property("text").toString(), QStringLiteral("Hue"));
        // Entries are found by the mode's stored name but show a readable text, and the two can
        // differ: ColorBurn is listed as Color Burn.
        for (const auto &named : {qMakePair(QStringLiteral("ColorBurn"), QStringLiteral("Color Burn")),
                                  qMakePair(QStringLiteral("Color"), QStringLiteral("Color")),
                                  qMakePair(QStringLiteral("Luminosity"), QStringLiteral("Luminosity"))}) {
            QQuickItem *row = E2E::comboEntry(QStringLiteral("objLayerBlendMode"), named.first);
            QVERIFY2(row, qPrintable(named.first));
            QCOMPARE(row->property("text").toString(), named.second);
        }
        E2E::shot(QStringLiteral("08-blend-modes"));
        E2E::real::click(E2E::windowRect(hue).center());
        // Unlike the hover, a click closes the matter: the mode is stored on the picture and the
        // box itself then shows it.
        QTRY_COMPARE(m_picture->getOtherParams("org_blendmode").toString(), QStringLiteral("Hue"));
        QTRY_COMPARE(box->property("displayText").toString(), QStringLiteral("Hue"));
        E2E::shot(QStringLiteral("09-hue-chosen"));
    }
};

int main(int argc, char **argv)
{
    // The online texture library comes from the service on the shipped address; its
    // thread needs an application object to start, and the run below makes the real one.
    FakeCloudService fake;
    {
        // Only one application object may exist at a time, so this one lives in its own block and
        // is gone before the run creates the next. The fake service is declared outside the block
        // and outlasts both.
        QCoreApplication starter(argc, argv);
        if (!fake.start(CloudPort)) {
            qCritical("the shipped cloud address 127.0.0.1:%d is taken", CloudPort);
            return 1;
        }
    }
    installTextures(fake);
    // The test object is made through a function, which leaves it to the run to decide when to
    // create it.
    return E2E::run(argc, argv, [] { return new TestLayerStyle; });
}

#include "tst_layerstyle.moc"
