// Layer styles in the running application: the layer panel's "fx" opens the dialog, a
// drop shadow ticked and moved out shows on the canvas and OK keeps it as one step; the
// styled document saved and opened again looks the same; hovering a blend mode of the
// layer panel's box previews it and closing the box puts the layer's own mode back.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QPainter>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QSet>
#include <QtTest>

namespace {

const QSize PictureSize(240, 160);
const QPointF PicturePos(200, 150);
// Below the picture's bottom edge, where the default light (from 120°) casts.
const QPointF UnderPicture(PicturePos.x() + 150, PicturePos.y() + PictureSize.height() + 8);
// On the picture, its upper band.
const QPointF OnPicture(PicturePos.x() + 60, PicturePos.y() + 30);

// Warm bands over a half-transparent disc: edges of both kinds for the styles.
QImage generatedPicture()
{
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

QColor canvasAt(QPointF scenePos) { return E2E::pixelAt(E2E::grabScreen(), E2E::toWindow(scenePos)); }

// The canvas around the picture, sampled every few pixels.
QList<QColor> canvasSamples()
{
    const QImage screen = E2E::grabScreen();
    QList<QColor> samples;
    for (int y = -20; y < PictureSize.height() + 40; y += 6)
        for (int x = -20; x < PictureSize.width() + 40; x += 6)
            samples << E2E::pixelAt(screen, E2E::toWindow(PicturePos + QPointF(x, y)));
    return samples;
}

// A mode's row in the blend-mode box's open list (the list lives in the window's overlay).
QQuickItem *blendModeRow(const QString &mode)
{
    QQuickItem *box = E2E::item(QStringLiteral("objLayerBlendMode"));
    QObject *popup = box ? box->property("popup").value<QObject *>() : nullptr;
    QQuickItem *list = popup ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
    QList<QQuickItem *> pending{list};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (!item)
            continue;
        if (item->objectName() == QLatin1String("objLayerBlendMode_") + mode)
            return item;
        pending += item->childItems();
    }
    return nullptr;
}

bool alike(const QList<QColor> &a, const QList<QColor> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (qAbs(a[i].red() - b[i].red()) > 1 || qAbs(a[i].green() - b[i].green()) > 1
            || qAbs(a[i].blue() - b[i].blue()) > 1)
            return false;
    return true;
}

} // namespace

class TestLayerStyle : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    CVDRootObject *m_picture = nullptr;
    QList<QColor> m_styled;

private slots:
    void cleanup()
    {
        QStringList warnings = E2E::takeQmlWarnings();
        warnings.erase(std::remove_if(warnings.begin(), warnings.end(),
                                      [](const QString &w) {
                                          return w.contains(QLatin1String(
                                              "Failed to get image from provider: image://codeimg/objectList?"));
                                      }),
                       warnings.end());
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void initTestCase()
    {
        CVDMainWindow *window = E2E::window();
        window->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 72}, {"docBgColor", "transparent"}});
        QVERIFY(E2E::click(QStringLiteral("homeNewCanvas")));
        QTRY_VERIFY(window->getCurrentCanvasView() && window->getCurrentCanvasView()->isVisible());
        IVdPage *page = window->GetCurrentPage();
        QVERIFY(page);
        m_picture = window->framework()->createObjectFromImage(3, generatedPicture(), 0, true, page);
        QVERIFY(m_picture);
        QVERIFY(page->addObject(m_picture, PicturePos, false, false));
        page->setSelection({m_picture});
        window->updateObjectList(true, true);
        QVERIFY(E2E::waitForItem(QStringLiteral("objListItem_0")));
        E2E::shot(QStringLiteral("00-picture"));
    }

    void fxOpensTheDialogAndTheShadowShows()
    {
        const QColor bare = canvasAt(UnderPicture);
        const int steps = CUndoRedo::GetInstance()->count();
        QVERIFY(E2E::real::click(QStringLiteral("objLayerStyleButton")));
        QVERIFY(E2E::waitForItem(QStringLiteral("psdLayerStyleCheck_projection")));
        E2E::shot(QStringLiteral("01-dialog"));
        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleCheck_projection")));
        QTRY_VERIFY(m_picture->getOtherParams("dropshadow_enable").toBool());
        QQuickItem *distance = E2E::waitForItem(QStringLiteral("psdLayerStyle_dropshadow_distanceSlider"));
        QVERIFY(distance);
        QTRY_VERIFY(distance->width() > 100 && distance->isVisible());
        const QRect track = E2E::windowRect(distance);
        E2E::shot(QStringLiteral("02-drop-shadow-page"));
        // The handle from its 5 px to about 40 px of 250.
        const int handle = track.left() + track.width() * 5 / 250;
        E2E::real::drag(QPoint(handle + 4, track.center().y()), QPoint(track.left() + track.width() / 6, track.center().y()));
        QTRY_VERIFY(m_picture->getOtherParams("dropshadow_distance").toInt() > 8);
        const bool darkened = QTest::qWaitFor([&] { return canvasAt(UnderPicture).lightness() < bare.lightness() - 6; }, 5000);
        E2E::shot(QStringLiteral("03-drop-shadow-preview"));
        QVERIFY2(darkened,
                 qPrintable(bare.name() + " " + canvasAt(UnderPicture).name()));

        QVERIFY(E2E::real::click(QStringLiteral("psdLayerStyleOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("psdLayerStyleCheck_projection"))
                    || !E2E::item(QStringLiteral("psdLayerStyleCheck_projection"))->isVisible());
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QVERIFY(m_picture->getOtherParams("dropshadow_enable").toBool());
        QVERIFY(canvasAt(UnderPicture).lightness() < bare.lightness() - 6);
        m_styled = canvasSamples();
        E2E::shot(QStringLiteral("04-confirmed"));
    }

    void savedAndOpenedLooksTheSame()
    {
        QVERIFY(!m_styled.isEmpty());
        const QString path = m_dir.filePath(QStringLiteral("styled.pvd"));
        QCOMPARE(E2E::window()->framework()->getCurrentDocument()->saveToFile(path, 0, 0, false, false), 1);
        IDocument *before = E2E::window()->framework()->getCurrentDocument();
        E2E::window()->openDocument(path);
        QTRY_VERIFY(E2E::window()->framework()->getCurrentDocument() != before);
        QTRY_VERIFY(E2E::window()->getCurrentCanvasView() && E2E::window()->getCurrentCanvasView()->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(alike(canvasSamples(), m_styled), 5000);
        E2E::shot(QStringLiteral("05-reopened"));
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
        QTRY_VERIFY((multiply = blendModeRow(QStringLiteral("Multiply"))) && multiply->isVisible());
        // The list fades in before it takes the pointer.
        QObject *popup = E2E::item(QStringLiteral("objLayerBlendMode"))->property("popup").value<QObject *>();
        QTRY_COMPARE(popup->property("opacity").toReal(), 1.0);
        E2E::real::moveTo(E2E::windowRect(multiply).center());
        QTRY_COMPARE(m_picture->getOtherParams("org_blendmode").toString(), QStringLiteral("Multiply"));
        // Over the light checker squares, multiplying darkens.
        E2E::shot(QStringLiteral("06-hover-multiply"));
        E2E::real::key(Qt::Key_Escape);
        QTRY_COMPARE(m_picture->getOtherParams("org_blendmode").toString(), QStringLiteral("SourceOver"));
        QTRY_COMPARE(canvasAt(OnPicture), before);
        E2E::shot(QStringLiteral("07-closed-restored"));
    }

    // The transparent page shows the checkerboard on the canvas and in its page thumbnail,
    // where the picture leaves it bare.
    void aTransparentPageShowsTheCheckerboard()
    {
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
        QCOMPARE(box->property("displayText").toString(), QStringLiteral("Normal"));
        QCOMPARE(box->property("count").toInt(), 28);
        QVERIFY(E2E::real::click(QStringLiteral("objLayerBlendMode")));
        QQuickItem *hue = nullptr;
        QTRY_VERIFY((hue = blendModeRow(QStringLiteral("Hue"))) && hue->isVisible());
        QObject *popup = box->property("popup").value<QObject *>();
        QTRY_COMPARE(popup->property("opacity").toReal(), 1.0);
        QCOMPARE(hue->property("text").toString(), QStringLiteral("Hue"));
        for (const auto &named : {qMakePair(QStringLiteral("ColorBurn"), QStringLiteral("Color Burn")),
                                  qMakePair(QStringLiteral("Color"), QStringLiteral("Color")),
                                  qMakePair(QStringLiteral("Luminosity"), QStringLiteral("Luminosity"))}) {
            QQuickItem *row = blendModeRow(named.first);
            QVERIFY2(row, qPrintable(named.first));
            QCOMPARE(row->property("text").toString(), named.second);
        }
        E2E::shot(QStringLiteral("08-blend-modes"));
        E2E::real::click(E2E::windowRect(hue).center());
        QTRY_COMPARE(m_picture->getOtherParams("org_blendmode").toString(), QStringLiteral("Hue"));
        QTRY_COMPARE(box->property("displayText").toString(), QStringLiteral("Hue"));
        E2E::shot(QStringLiteral("09-hue-chosen"));
    }
};

int main(int argc, char **argv)
{
    return E2E::run(argc, argv, [] { return new TestLayerStyle; });
}

#include "tst_layerstyle.moc"
