// The engine's filters in the running application: a striped picture opened from the
// command line, the effect panel's thumbnails, mosaic applied from its sliders, and the
// focus blur with its guide on the canvas, its centre dragged and confirmed.
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CUndoRedo.h"
#include "CVDGraphicsView.h"
#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <functional>

namespace {

const QSize PictureSize(480, 360);
constexpr int StripeHeight = 6;

// Horizontal black and white stripes under a colour ramp: blur shows as grey.
QImage stripedPicture()
{
    QImage picture(PictureSize, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        QRgb *row = reinterpret_cast<QRgb *>(picture.scanLine(y));
        const bool dark = (y / StripeHeight) % 2 == 0;
        for (int x = 0; x < picture.width(); ++x)
            row[x] = dark ? qRgb(x * 120 / picture.width(), 20, 60) : qRgb(250, 250, 235);
    }
    return picture;
}

// How far a row band is from two colours: 0 when the stripes are crisp.
double stripeContrast(const QImage &pixels, int top, int bottom)
{
    double sum = 0;
    int n = 0;
    for (int y = top; y + 1 < bottom; ++y) {
        sum += std::abs(qGray(pixels.pixel(pixels.width() / 2, y)) - qGray(pixels.pixel(pixels.width() / 2, y + 1)));
        ++n;
    }
    return n ? sum / n : 0;
}

QString g_picturePath;

// The shown item of that name: the main view keeps more than one right panel.
QQuickItem *shownItem(QQuickItem *root, const QString &name)
{
    if (!root || !root->isVisible())
        return nullptr;
    if (root->objectName() == name)
        return root;
    for (QQuickItem *child : root->childItems())
        if (QQuickItem *found = shownItem(child, name))
            return found;
    return nullptr;
}

QQuickItem *shown(const QString &name)
{
    QQuickItem *found = nullptr;
    [&] { QTRY_VERIFY((found = shownItem(E2E::window()->quickWidget()->rootObject(), name))); }();
    return found;
}

void clickShown(QQuickItem *item) { E2E::clickAt(E2E::windowRect(item).center()); }

} // namespace

class TestFilters : public QObject
{
    Q_OBJECT

    CVDRootObject *m_picture = nullptr;
    QImage m_original;

    QImage pixels() const
    {
        return m_picture->getImageByName(QStringLiteral("original_no_property")).convertToFormat(QImage::Format_ARGB32);
    }
    // A point of the picture (fractions of its size) in window coordinates.
    QPoint windowPoint(double fx, double fy) const
    {
        CVDGraphicsView *view = E2E::window()->getCurrentCanvasView();
        const QSizeF size = m_picture->getSize();
        const QPointF scene = m_picture->getPos() + QPointF(size.width() * fx, size.height() * fy);
        return view->viewport()->mapTo(E2E::window(), view->mapFromScene(scene));
    }

    // The panels of every open document share one place; the one shown is the one a
    // person's wheel scrolls.
    static QQuickItem *scrolledPanel()
    {
        QList<QQuickItem *> found;
        std::function<void(QQuickItem *)> collect = [&](QQuickItem *item) {
            if (!item)
                return;
            if (item->objectName() == QLatin1String("objectEffectPanel"))
                found << item;
            for (QQuickItem *child : item->childItems())
                collect(child);
        };
        collect(E2E::window()->quickWidget()->rootObject());
        for (QQuickItem *panel : found)
            if (panel->property("contentY").toDouble() > 0)
                return panel;
        return nullptr;
    }
    static QQuickItem *childNamed(QQuickItem *root, const QString &name)
    {
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems())
            if (QQuickItem *found = childNamed(child, name))
                return found;
        return nullptr;
    }

private slots:
    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void openedPictureShowsThumbnails()
    {
        CVDMainWindow *window = E2E::window();
        QTRY_VERIFY_WITH_TIMEOUT(window->GetCurrentPage() && !window->GetCurrentPage()->getObjects().isEmpty(), 20000);
        IVdPage *page = window->GetCurrentPage();
        for (CVDRootObject *obj : page->getObjects())
            if (obj->GetType() == 3)
                m_picture = obj;
        QVERIFY(m_picture);
        page->setSelection({m_picture});
        m_original = pixels();
        QCOMPARE(m_original.size(), PictureSize);

        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(shown(QStringLiteral("objectFilterPanel")));
        for (const char *name : {"effect_mosaic_thumb", "effect_spiral_thumb", "effect_Image_Effect_3DGray_thumb"}) {
            QQuickItem *thumb = shown(QLatin1String(name));
            QVERIFY(thumb);
            QTRY_COMPARE(thumb->property("status").toInt(), 1); // Image.Ready
        }
        E2E::shot(QStringLiteral("01-effect-thumbnails"));
    }

    void mosaicFromItsSliders()
    {
        QVERIFY(m_picture);
        const int steps = CUndoRedo::GetInstance()->count();
        // The filters sit below the effects: scroll down with the wheel, as a person would.
        QQuickItem *histogram = shown(QStringLiteral("attributeHistogram"));
        QVERIFY(histogram);
        const QPoint over = E2E::windowRect(histogram).center();
        E2E::real::wheel(over, -10);
        QTRY_VERIFY(scrolledPanel());
        QQuickItem *panel = scrolledPanel();
        QQuickItem *mosaic = childNamed(panel, QStringLiteral("effect_mosaic"));
        QVERIFY(mosaic);
        QTRY_VERIFY(!panel->property("moving").toBool());
        // The entries' own signals: a click on the scrolled list sometimes lands while it settles.
        QVERIFY(QMetaObject::invokeMethod(mosaic, "clicked"));
        QTRY_VERIFY(mosaic->property("checked").toBool());
        QQuickItem *apply = childNamed(panel, QStringLiteral("effectSlidersApply"));
        QVERIFY(apply);
        // The sliders opened below: show the end of the list.
        QTRY_VERIFY(apply->isVisible());
        const double end = panel->property("contentHeight").toDouble() - panel->height();
        panel->setProperty("contentY", std::max(0.0, end));
        QTRY_VERIFY(E2E::windowRect(apply).bottom() <= E2E::windowRect(panel).bottom() + 1);
        E2E::shot(QStringLiteral("02-mosaic-sliders"));
        QVERIFY(QMetaObject::invokeMethod(apply, "clicked"));
        QTRY_VERIFY(pixels() != m_original);
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        // Cells of 8 × 8 pixels are flat.
        const QImage after = pixels();
        QCOMPARE(after.pixel(0, 0), after.pixel(7, 7));
        QCOMPARE(after.pixel(8, 8), after.pixel(15, 15));
        E2E::shot(QStringLiteral("02-mosaic-applied"));
        panel->setProperty("contentY", 0.0);
        QTRY_VERIFY(!scrolledPanel());
        CUndoRedo::GetInstance()->undo();
        QTRY_COMPARE(pixels(), m_original);
    }

    void focusBlurKeepsTheBandSharp()
    {
        QVERIFY(m_picture);
        clickShown(shown(QStringLiteral("effectDialog_e-d-3")));
        QVERIFY(E2E::waitForItem(QStringLiteral("focusBlurPage")));
        QVERIFY(E2E::click(QStringLiteral("focusBlurShape3")));
        // The preview: the middle band crisp, the top and bottom blurred.
        QTRY_VERIFY(m_picture->isPreview() && m_picture->getDataPtr().size() == 66);
        QTRY_COMPARE(int(m_picture->getDataPtr().at(50)), 3);
        const QImage preview = m_picture->getPreviewImage(PictureSize, true, 1).convertToFormat(QImage::Format_ARGB32);
        const int h = PictureSize.height();
        QVERIFY(stripeContrast(preview, h * 45 / 100, h * 55 / 100) > 3 * stripeContrast(preview, 0, h / 10));
        QCOMPARE(pixels(), m_original);
        E2E::shot(QStringLiteral("03-focus-blur-band"));

        // Dragging the centre handle down (with the select tool: the brush paints) moves the
        // band, and the dialog's y follows.
        QVERIFY(E2E::click(QStringLiteral("toolSelect")));
        QQuickItem *y = E2E::waitForItem(QStringLiteral("focusBlurYSlider"));
        QVERIFY(y);
        const double yBefore = y->property("value").toDouble();
        E2E::drag(windowPoint(0.5, 0.5), windowPoint(0.5, 0.75));
        QTRY_VERIFY(y->property("value").toDouble() > yBefore + 10);
        QTRY_VERIFY(int(m_picture->getDataPtr().size()) == 66);
        E2E::shot(QStringLiteral("04-focus-blur-moved"));

        // The mosaic was undone: the new step takes its place on the stack.
        const int steps = CUndoRedo::GetInstance()->index();
        QVERIFY(E2E::click(QStringLiteral("focusBlurOk")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("focusBlurPage")));
        QTRY_VERIFY(pixels() != m_original);
        QCOMPARE(CUndoRedo::GetInstance()->index(), steps + 1);
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        QVERIFY(m_picture->getDataPtr().isEmpty());
        QCOMPARE(E2E::window()->framework()->getValue(QStringLiteral("eventTransparent")).toString(),
                 QStringLiteral("enable"));
        E2E::shot(QStringLiteral("05-focus-blur-confirmed"));

        QVERIFY(E2E::click(QStringLiteral("topUndo")));
        QTRY_COMPARE(pixels(), m_original);
        E2E::shot(QStringLiteral("06-undone"));
    }
};

int main(int argc, char **argv)
{
    QTemporaryDir folder;
    if (!folder.isValid())
        return 1;
    g_picturePath = folder.filePath(QStringLiteral("stripes.png"));
    if (!stripedPicture().save(g_picturePath))
        return 1;
    return E2E::run(argc, argv, [] { return new TestFilters; }, {g_picturePath});
}

#include "tst_filters_e2e.moc"
