// The online image tools in the running application against the fake service on the
// shipped address: "Cut-out" in the effect list covers the window while the job runs and
// then shows the picture with the fake's transparent half; super resolution ×2 adds a
// layer twice the size; smart beauty's "Portrait beauty" shows the fake's brightened
// effect in its dialog, Confirm puts it in the picture and one undo takes it back.
#include "BoxCloser.h"
#include "E2EDriver.h"
#include "E2ERealInput.h"

#include "CVDMainWindow.h"
#include "CVDRootObject.h"
#include "FakeCloudService.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

#include <QQuickItem>
#include <QQuickWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <functional>

namespace {

// Milliseconds, for the steps that wait on start-up or on an answer from the service.
constexpr int Wait = 20000;
const QString MattingRoute = QStringLiteral("/api/v2/tool/imageMatting");
const QString BeautyRoute = QStringLiteral("/api/v2/tool/facebeauty");
const QSize OnlinePictureSize(360, 240);
// The two halves differ in colour, so a pixel tells which half it came from.
const QColor Left(70, 110, 160);
const QColor Right(160, 90, 60);

// Made on first use and kept until the program ends, because destroying a QTemporaryDir deletes
// the picture in it.
QTemporaryDir &folder()
{
    static QTemporaryDir dir;
    return dir;
}

QString picturePath() { return folder().filePath(QStringLiteral("portrait.png")); }

// The halves meet at x = 180: columns 0 to 179 are Left and 180 to 359 are Right. The tests read x
// = 20 for the one and x = 300 for the other.
QImage onlinePicture()
{
    QImage onlinePicture(OnlinePictureSize, QImage::Format_RGB32);
    onlinePicture.fill(Right);
    for (int y = 0; y < OnlinePictureSize.height(); ++y)
        for (int x = 0; x < OnlinePictureSize.width() / 2; ++x)
            onlinePicture.setPixel(x, y, Left.rgb());
    return onlinePicture;
}

// Writes the picture before naming it, so that the file exists when the application is told to
// open it.
QStringList arguments()
{
    onlinePicture().save(picturePath());
    return {picturePath()};
}

// Null while no document is open, which lets initTestCase poll it during start-up.
IVdPage *onlinePage()
{
    IDocument *document = E2E::window()->framework()->getCurrentDocument();
    return document ? document->getCurrentPage() : nullptr;
}

// The object's pixels as the page draws them.
QImage drawn(CVDRootObject *object)
{
    // ARGB32 keeps the alpha, which the cut-out test reads. A page must be open.
    return onlinePage()->renderObject(object, false).convertToFormat(QImage::Format_ARGB32);
}

QQuickItem *onlineShown(const QString &name) { return E2E::waitForShown(name); }

// Scrolls the effect panel so that the item is in view.
QQuickItem *reveal(const QString &name)
{
    QQuickItem *panel = onlineShown(QStringLiteral("objectEffectPanel"));
    QQuickItem *target = panel ? E2E::shownIn(panel, name) : nullptr;
    if (!target)
        return nullptr;
    // Measured against the content, not the panel, the item's y does not depend on how far the
    // panel is scrolled already.
    QQuickItem *content = panel->property("contentItem").value<QQuickItem *>();
    const double y = target->mapToItem(content, QPointF(0, 0)).y();
    // Never below 0, even when the content is shorter than the panel, so the bounds given to
    // qBound stay in order.
    const double limit = qMax(0.0, content->height() - panel->height());
    // Leaves 20 pixels above the item where it can. With content 900 high in a panel of 400 the
    // limit is 500: an item at y = 300 scrolls to 280, one at 700 stops at 500 and one at 10 stays
    // at 0.
    panel->setProperty("contentY", qBound(0.0, y - 20, limit));
    return target;
}

// The item must not be null; callers verify it first.
void realClick(QQuickItem *item) { E2E::real::click(E2E::windowRect(item).center()); }

} // namespace

// The slots build on each other in the order declared: the cut-out leaves m_picture half
// transparent, super resolution adds a layer on top, and smart beauty deletes that layer and
// retouches the cut-out picture.
class TestOnlineE2E : public QObject
{
    Q_OBJECT

    FakeCloudService m_fake;
    CVDRootObject *m_picture = nullptr;

private slots:
    void initTestCase()
    {
        // A failure here makes Qt Test skip the other tests, which would have no service to answer
        // them.
        QVERIFY2(m_fake.start(CloudPort), "the shipped cloud address 127.0.0.1:8610 is taken");
        m_fake.useDerivedPictures();
        // The page is checked first, since the condition is polled while there may be no document
        // yet.
        QTRY_VERIFY_WITH_TIMEOUT(onlinePage() && !onlinePage()->getObjects().isEmpty(), Wait);
        m_picture = onlinePage()->getObjects().first();
        QCOMPARE(m_picture->getImageSize(), OnlinePictureSize);
        onlinePage()->setSelection({m_picture});
    }

    void cleanup()
    {
        const QStringList warnings = E2E::takeQmlWarnings();
        QVERIFY2(warnings.isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
    }

    void cutoutCoversTheWaitThenShowsTheResult()
    {
        QVERIFY(E2E::waitForItem(QStringLiteral("rightTabProperties")));
        QVERIFY(E2E::real::click(QStringLiteral("rightTabProperties")));
        QQuickItem *cutout = reveal(QStringLiteral("effectOnline_cutout"));
        QVERIFY(cutout);
        E2E::shot(QStringLiteral("01-online-group"));

        // Held before the click: a quick answer could otherwise end the job before the overlay is
        // looked for.
        m_fake.holdNext(MattingRoute);
        realClick(cutout);
        QVERIFY(E2E::waitForItem(QStringLiteral("onlineCutoutAnimation")));
        // The request has arrived and is still unanswered, so the screenshot shows the wait
        // itself.
        QVERIFY(m_fake.waitForRequests(MattingRoute, 1, Wait));
        E2E::shot(QStringLiteral("02-busy-overlay"));
        m_fake.release(MattingRoute);
        QTRY_VERIFY_WITH_TIMEOUT(!E2E::item(QStringLiteral("onlineCutoutAnimation")), Wait);
        // x = 20 lies in the left half, the one made transparent.
        QTRY_COMPARE_WITH_TIMEOUT(qAlpha(drawn(m_picture).pixel(20, 120)), 0, Wait);
        // The kept half went through the JPEG upload.
        const QColor kept = drawn(m_picture).pixel(300, 120);
        // JPEG is lossy, so each channel may be off by 4: red 160 passes from 156 to 164.
        QVERIFY2(qAbs(kept.red() - Right.red()) <= 4 && qAbs(kept.green() - Right.green()) <= 4
                     && qAbs(kept.blue() - Right.blue()) <= 4,
                 qPrintable(kept.name()));
        E2E::shot(QStringLiteral("03-cut-out"));
    }

    void superResolutionAddsALayerTwiceTheSize()
    {
        onlinePage()->setSelection({m_picture});
        // The size on the page, not that of the stored image: shown at 360 x 240, the new layer's
        // image must be 720 x 480.
        const QSize shownSize = m_picture->getSize().toSize();
        const int objects = onlinePage()->getObjects().size();
        QQuickItem *entry = reveal(QStringLiteral("effectOnline_superpoints"));
        QVERIFY(entry);
        realClick(entry);
        QQuickItem *ok = E2E::waitForItem(QStringLiteral("onlineSuperPointsOk"));
        QVERIFY(ok);
        QTRY_VERIFY(ok->isEnabled());
        // The size check below relies on this starting value of 2.
        QCOMPARE(E2E::item(QStringLiteral("superPointsTimesSlider"))->property("value").toInt(), 2);
        E2E::shot(QStringLiteral("04-super-resolution-dialog"));

        // In place before the click, so that the message box at the end of the job is met and
        // counted.
        BoxCloser boxes;
        realClick(ok);
        QTRY_COMPARE_WITH_TIMEOUT(onlinePage()->getObjects().size(), objects + 1, Wait);
        QCOMPARE(boxes.shown, 1);
        QVERIFY2(boxes.texts().contains(QStringLiteral("super resolution picture")), qPrintable(boxes.texts()));
        CVDRootObject *enlarged = onlinePage()->getObjects().last();
        QCOMPARE(enlarged->getImageSize(), shownSize * 2);
        QTRY_VERIFY(!E2E::item(QStringLiteral("onlineCutoutAnimation")));
        QVERIFY(E2E::click(QStringLiteral("rightTabLayers")));
        QVERIFY(onlineShown(QStringLiteral("objLayerAdjustButton")));
        E2E::shot(QStringLiteral("05-enlarged-layer"));
        // The next test looks for its entry in the effect panel without choosing the tab itself,
        // so Properties is brought back.
        QVERIFY(E2E::click(QStringLiteral("rightTabProperties")));
        QVERIFY(onlineShown(QStringLiteral("objectEffectPanel")));
    }

    void smartBeautyConfirmsAndUndoes()
    {
        // The enlarged layer goes; the cut-out picture is the one retouched.
        QVERIFY(onlinePage()->deleteObject(onlinePage()->getObjects().last(), true));
        onlinePage()->setSelection({m_picture});
        // Taken after the cut-out, this is the reference for both the brightening and the undo.
        const QImage before = drawn(m_picture);
        // In the right half, which the cut-out kept; the left has no visible colour to compare.
        const QPoint probe(300, 120);

        QQuickItem *entry = reveal(QStringLiteral("effectOnline_beauty"));
        QVERIFY(entry);
        realClick(entry);
        QQuickItem *tool = onlineShown(QStringLiteral("smartBeautyTool_3"));
        QVERIFY(tool);
        E2E::shot(QStringLiteral("06-smart-beauty-tools"));
        realClick(tool);
        QQuickItem *apply = E2E::waitForItem(QStringLiteral("smartBeautyApply"));
        QVERIFY(apply);
        QTRY_VERIFY(apply->isEnabled());
        E2E::shot(QStringLiteral("07-smart-beauty-dialog"));

        QVERIFY(E2E::real::click(QStringLiteral("smartBeautyApply")));
        QVERIFY(m_fake.waitForRequests(BeautyRoute, 1, Wait));
        QTRY_COMPARE_WITH_TIMEOUT(E2E::itemText(QStringLiteral("smartBeautyEffectCount")), QStringLiteral("1 / 1"), Wait);
        QQuickItem *preview = E2E::item(QStringLiteral("smartBeautyPreview"));
        QTRY_COMPARE(preview->property("status").toInt(), 1); // Image.Ready
        E2E::shot(QStringLiteral("08-brightened-effect"));

        QVERIFY(E2E::real::click(QStringLiteral("smartBeautyConfirm")));
        QTRY_VERIFY(!E2E::item(QStringLiteral("smartBeautyDialog")));
        // A margin of 20 keeps small coding differences from passing as brightening: Right has a
        // lightness of about 110, so the result must be above about 130.
        QTRY_VERIFY(QColor(drawn(m_picture).pixel(probe)).lightness() > QColor(before.pixel(probe)).lightness() + 20);
        E2E::shot(QStringLiteral("09-beauty-confirmed"));
        QVERIFY(E2E::real::click(QStringLiteral("topUndo")));
        // No tolerance here: one undo must bring back the very same pixel, alpha included.
        QTRY_COMPARE(drawn(m_picture).pixel(probe), before.pixel(probe));
        E2E::shot(QStringLiteral("10-undone"));
    }
};

INKVANE_E2E_CLASS(online_e2e, TestOnlineE2E, arguments)
#include "tst_online_e2e.moc"
