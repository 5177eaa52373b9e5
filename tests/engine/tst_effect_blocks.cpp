/*
 * Sends effect blocks, byte for byte as a window would, to image objects and checks the pixels,
 * page renders, undo steps and reports that follow. Free helpers build blocks and fixture
 * pictures; a test adds a picture with addImage, applies a block through SetSpecialProperty and
 * reads the committed pixels with pixelsOf. Several tests call the Fx and GmicRunner functions
 * directly instead. init() gives each test row a new document and empties the one shared
 * StateNotify. Preview, confirm and cancel act on state kept by the object, so the order of those
 * calls matters, and some tests run them on a second thread.
 */
#include "../engine_files/FilesTestSupport.h"
#include "../support/IccFixtures.h"

#include "CEngineCallLog.h"
#include "CImageObject.h"
#include "CPageInteraction.h"
#include "CRegionObject.h"
#include "CUndoRedo.h"
#include "IFrameworkNotify.h"
#include "IVdPage.h"
#include "ImagePackages.h"
#include "fx/FxFocusBlur.h"
#include "fx/FxFocusGuide.h"
#include "fx/FxDistort.h"
#include "fx/FxStylize.h"
#include "fx/GmicRunner.h"

#include <QDataStream>
#include <QElapsedTimer>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QJsonObject>
#include <QPainter>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>
#include <thread>

namespace {

// Blocks as the window writes them: int code, key, action, then the parameters.
class Block
{
public:
    // A null QString is written with a length marker of its own, so a missing action is replaced
    // before it reaches the stream. Without an action argument the field is still there, and the
    // parameters begin at the same place.
    Block(int code, const QString &key, const QString &action = QString()) : m_out(&m_bytes, QIODevice::WriteOnly)
    {
        m_out << qint32(code) << key << (action.isNull() ? QStringLiteral("") : action);
    }
    // Writes each value at the width of its own type, so callers must cast: qint32 takes 4 bytes,
    // qint64 and double take 8, bool takes 1. A plain literal of the wrong type would shift
    // everything after it. Returning the Block lets a chain on a temporary end in bytes().
    template <typename T>
    Block &operator<<(const T &v)
    {
        m_out << v;
        return *this;
    }
    // Nothing needs flushing first: a QDataStream over a byte array writes straight into it, so
    // the bytes are complete after each value.
    QByteArray bytes() const { return m_bytes; }

private:
    // Must stay declared before m_out: the stream keeps a pointer to this array, so the array has
    // to be built first and destroyed last.
    QByteArray m_bytes;
    QDataStream m_out;
};

// A flag, then five groups of five doubles. With the default action the block is 235 bytes: 4 for
// the code, 26 for the key, 4 for the action, 1 for the flag and 200 for the numbers. The
// "truncated levels" row depends on this layout.
QByteArray identityLevels(const QString &action = QString())
{
    Block b(20, QStringLiteral("color_scale"), action);
    b << false;
    for (int g = 0; g < 5; ++g)
        b << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    return b.bytes();
}

// Levels that lift the black point to 51 (0.2 after the division by 255).
QByteArray brighteningLevels(const QString &action)
{
    // Differs from identityLevels only in the fourth number of the first group, 0.2 instead of
    // 0.0. A black pixel then becomes 0.2 × 255 = 51, the value previewConfirmCancelUndo looks
    // for.
    Block b(20, QStringLiteral("color_scale"), action);
    b << false << 0.0 << 1.0 << 1.0 << 0.2 << 1.0;
    for (int g = 0; g < 4; ++g)
        b << 0.0 << 1.0 << 1.0 << 0.0 << 1.0;
    return b.bytes();
}

// Five tables in which entry i holds i, so looking up any channel value returns it. Each table is
// written as a QByteArray and so carries its length, 256, in front; the "curve table of 255" row
// breaks just that length.
QByteArray identityCurve()
{
    Block b(20, QStringLiteral("image_curve"));
    b << qint32(0);
    QByteArray table(256, 0);
    for (int i = 0; i < 256; ++i)
        table[i] = char(i);
    for (int c = 0; c < 5; ++c)
        b << table;
    return b.bytes();
}

// Curves of a CMYK document: composite, then C, M, Y, K; cyan given by its own table.
QByteArray cmykCurve(const QByteArray &cyan)
{
    // The leading number is 1 here and 0 in identityCurve. An empty cyan argument stands for the
    // identity table, which makes the whole block neutral.
    Block b(20, QStringLiteral("image_curve"));
    b << qint32(1);
    QByteArray table(256, 0);
    for (int i = 0; i < 256; ++i)
        table[i] = char(i);
    b << table << (cyan.isEmpty() ? table : cyan) << table << table << table;
    return b.bytes();
}

// Red depends on the column, green on the row and blue on both, so a displaced pixel shows. 37 and
// 23 share no factor with 256, so red differs among 256 neighbouring columns and green among 256
// neighbouring rows. With translucent set, columns 0, 3, 6 and so on get alpha 128, which brings
// out effects that disturb alpha.
QImage argbPattern(int w, int h, bool translucent)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgba((x * 37) & 255, (y * 23) & 255, ((x + y) * 11) & 255,
                                       translucent && x % 3 == 0 ? 128 : 255));
    return image;
}

// fill() takes the raw pixel value, which in ARGB32 is the QRgb itself, alpha included.
QImage solid(int w, int h, QRgb color)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(color);
    return image;
}

// The left half gets low, the right half high. With w = 20, columns 0 to 9 are low and 10 to 19
// are high; autoBinarizationSplitsTwoLevels counts on that split.
QImage twoLevels(int w, int h, int low, int high)
{
    QImage image(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const int v = x < w / 2 ? low : high;
            image.setPixel(x, y, qRgb(v, v, v));
        }
    return image;
}

// Large enough that a hue preview runs long after it was seen running.
QImage largeFixture()
{
    // 12 million pixels, 48 MB in this format. The flat colour has three different channels, so a
    // grey preview of it can be told from the picture itself by comparing red with green.
    QImage big(4000, 3000, QImage::Format_ARGB32);
    big.fill(qRgb(120, 60, 30));
    return big;
}

QByteArray slowHuePreview()
{
    // After the action comes the number of ranges, here 1, then seven numbers for each range and a
    // closing flag. The last three numbers, 40, 20 and 10, are not zero, so the effect has real
    // work to do; the "hsl ranges zero" row has zeros there and must change nothing.
    Block slow(104, QStringLiteral("hsl_adjust"), QStringLiteral("preview"));
    slow << qint32(1) << qint32(0) << qint32(0) << qint32(0) << qint32(0) << qint32(40) << qint32(20) << qint32(10)
         << false;
    return slow.bytes();
}

// Reads the committed pixels: while a preview is on, the answer is still the picture from before
// it, as previewConfirmCancelUndo checks. The conversion brings each result to one format, so that
// whole images can be compared with ==.
QImage pixelsOf(CVDRootObject *obj)
{
    return obj->getImageByName(QStringLiteral("original_no_property")).convertToFormat(QImage::Format_ARGB32);
}

// Appends one entry per report, so the size of a list tells how often the engine spoke and its
// order tells when. The single instance outlives each document, and states then holds pointers to
// objects that are gone; init() clears the lists before they can be mixed up.
class StateNotify : public IFrameworkNotify
{
public:
    void OnObjectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &) override
    {
        states.append({obj, code});
    }
    void onGmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY) override
    {
        circleEvents.append({centreX, centreY, radiusX, radiusY});
    }
    void onFocusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth) override
    {
        focusParas.append({outerWidth, outerHeight, innerWidth, innerHeight, imageWidth});
    }
    void onImageProgress(int percent) override { progress.append(percent); }
    void onFocusBlurOffset(float x, float y) override { focusMoves.append(QPointF(x, y)); }
    QList<int> progress;
    QList<QPointF> focusMoves;
    QList<QVector<double>> circleEvents;
    QList<QVector<int>> focusParas;
    // Adds the comparison itself, which counts as 1 for a match and 0 otherwise.
    int count(ObjectState::Code code) const
    {
        int n = 0;
        for (const auto &s : states)
            n += s.second == code;
        return n;
    }
    QList<QPair<CBaseObject *, int>> states;
};

// The outcome a row of blocks_data expects. Unchanged and Refused both ask for identical pixels
// and no undo step; they differ in the answer of SetSpecialProperty, true for the first and false
// for the second. A new value needs its own case in the switch in blocks(), which has no default:
// without one, its pixels would go unchecked.
enum Check { Unchanged, Changed, GreyAlphaKept, Grey110, OnlyTwoColours, AllWhite, MidGrey, TowardRed, Cyan, Refused };

// A one-value effect as the panel sends it by effect id.
QByteArray byId(int code, const char *id, qint32 value, const QString &action = QString())
{
    return (Block(code, QLatin1String(id), action) << value).bytes();
}

// The shape and eight doubles, the first of them the blur. The block has 32 bytes of head without
// an action, 4 for the shape and 64 for the doubles, 100 in all. Of the rest, 0.4 sets the size of
// the region: focusBlurSession gets 0.4 × 80 = 32 from it on a picture 80 wide.
QByteArray focusBlur(int shape, double blur, const QString &action = QString())
{
    return (Block(20, QStringLiteral("focus_blur"), action)
            << qint32(shape) << blur << 0.5 << 0.5 << 0.4 << 0.5 << 0.5 << 0.0 << 0.0)
        .bytes();
}
QByteArray gmicBlock(const QString &line, const QString &action)
{
    return (Block(107, QStringLiteral("IDS_MODEL_EFFECT_ADD_NOISE"), action) << line).bytes();
}

// Styles 0 to 8 are presets and need no picture; 9 takes the style from the file named in picture.
// stylizeRefusesBadInput expects numbers on either side of that range to be refused.
QByteArray stylizeBlock(int style, const QString &picture, int strength, int colour, const QString &action)
{
    return (Block(20, QStringLiteral("image_stylize"), action)
            << qint32(style) << true << picture << qint32(strength) << qint32(colour) << false << qint32(4096)
            << qint32(4096))
        .bytes();
}

// Mean difference of horizontal neighbours over a square at (x, y).
double roughness(const QImage &image, int x0, int y0, int side)
{
    // Looks at green alone, and reads one column beyond the square, so x0 + side must be less than
    // the image width. A flat area gives 0; columns alternating between 100 and 110 give 10.
    double sum = 0;
    for (int y = y0; y < y0 + side; ++y)
        for (int x = x0; x < x0 + side; ++x)
            sum += qAbs(qGreen(image.pixel(x + 1, y)) - qGreen(image.pixel(x, y)));
    return sum / (side * side);
}

// The anchors demand that the message is exactly this text, so a warning that also quoted the
// refused line would not match and the test waiting for it would fail.
const QRegularExpression kRefusedLine(QStringLiteral("^gmic: refused a command line$"));


} // namespace

// Lets a Check travel in a test data column, which stores its values as QVariant. The macro
// specialises a Qt template and must stand at global scope, which is why the unnamed namespace is
// closed before it and opened again after.
Q_DECLARE_METATYPE(Check)

namespace {

// QtTest calls the private slots by name: init() before and cleanup() after each data row, and a
// slot ending in _data to fill the table for the test of the same name. The document, page and
// framework pointers are valid only between init() and cleanup().
class tst_effect_blocks : public QObject
{
    Q_OBJECT

    IFramework *m_framework = nullptr;
    ImageCallback m_callback;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    StateNotify m_notify;

    // Puts the picture at the page origin. The result is nullptr when the object made is not a
    // CImageObject, and a test that goes on to use it without a check relies on the helper having
    // worked.
    CImageObject *addImage(const QImage &image)
    {
        return dynamic_cast<CImageObject *>(addImageObject(m_framework, m_page, image, QPointF(0, 0)));
    }

private slots:
    void init()
    {
        // Fills m_framework and m_document as well, so it has to come before the lines that use
        // them.
        m_page = openBlankDocument(m_callback, m_framework, m_document);
        // CMYK blocks convert with the document's profile.
        static const QByteArray cmykProfile = IccFixtures::cmyk();
        m_document->setIccProfile(cmykProfile);
        m_framework->registerNotify(&m_notify);
        // Emptied here because the same notify object served the previous row. Tests compare exact
        // list sizes, such as one focus report for a whole session, and leftovers would spoil
        // those counts.
        m_notify.states.clear();
        m_notify.focusParas.clear();
        m_notify.circleEvents.clear();
        m_notify.progress.clear();
        m_notify.focusMoves.clear();
    }
    // Runs after a failed check too. The notify object is taken off first, so the release of the
    // framework has no one to report to.
    void cleanup()
    {
        m_framework->registerNotify(nullptr);
        ReleaseFramework();
    }

    // Each row gives a picture, a block and the outcome blocks() has to find. Rows with neutral
    // settings expect Unchanged, which stands for an accepted block that leaves both the pixels
    // and the undo history alone.
    void blocks_data()
    {
        QTest::addColumn<QImage>("fixture");
        QTest::addColumn<QByteArray>("block");
        QTest::addColumn<Check>("check");

        // A third of the columns are half transparent, so the rows using this pattern also catch
        // an effect that spoils alpha or rounds colours through it.
        const QImage pattern = argbPattern(24, 16, true);
        const QImage flat = solid(12, 12, qRgb(90, 140, 200));
        QTest::newRow("grey") << pattern << Block(0, QStringLiteral("grey")).bytes() << GreyAlphaKept;
        QTest::newRow("grey by effect id")
            << pattern << (Block(0, QStringLiteral("Image_Effect_grey")) << qint32(0)).bytes() << GreyAlphaKept;
        QTest::newRow("identity levels") << pattern << identityLevels() << Unchanged;
        QTest::newRow("identity curve") << pattern << identityCurve() << Unchanged;
        QTest::newRow("identity CMYK curve") << pattern << cmykCurve(QByteArray()) << Unchanged;
        // White paper holds no ink, and a table filled with 255 turns any cyan value into full
        // cyan. The check asks for red at least 101 below both green and blue, since the exact
        // colour depends on the profile.
        QTest::newRow("CMYK curve raising cyan")
            << solid(8, 8, qRgb(255, 255, 255)) << cmykCurve(QByteArray(256, char(255))) << Cyan;
        // Contrast 1.0 is neutral, so only the offset acts: 100 + 10 = 110 in each channel.
        QTest::newRow("brightness +10")
            << solid(8, 8, qRgb(100, 100, 100))
            << (Block(20, QStringLiteral("brightness_contrast")) << qint32(10) << 1.0).bytes() << Grey110;
        // After the threshold and a zero come two colours as signed numbers: opaque black, and -1,
        // which has all bits set and so is opaque white. The pattern has half transparent columns,
        // yet each result must be one of these two opaque values.
        QTest::newRow("color_binary")
            << pattern
            << (Block(20, QStringLiteral("color_binary")) << qint32(128) << qint32(0) << qint32(0xff000000)
                                                         << qint32(-1))
                   .bytes()
            << OnlyTwoColours;
        // No value lies below 0, so each pixel belongs to the upper side and turns white. A
        // comparison that put the threshold itself on the lower side would leave a pure black
        // pixel such as (0, 0) black.
        QTest::newRow("color_binary at threshold 0")
            << argbPattern(24, 16, false)
            << (Block(20, QStringLiteral("color_binary")) << qint32(0) << qint32(0) << qint32(0xff000000) << qint32(-1))
                   .bytes()
            << AllWhite;
        QTest::newRow("hsl tint rate 0")
            << pattern << (Block(26, QStringLiteral("hsl_adjust")) << qint64(0xff0000ff) << qint32(0) << qint32(0)).bytes()
            << Unchanged;
        Block ranges(104, QStringLiteral("hsl_adjust"));
        // Two ranges of seven numbers. The second has limits in its first four places, but the
        // last three numbers are zero in both, so there is nothing to apply.
        ranges << qint32(2);
        for (int v : {0, 0, 0, 0, 0, 0, 0, 315, 345, 15, 45, 0, 0, 0})
            ranges << qint32(v);
        ranges << false;
        QTest::newRow("hsl ranges zero") << pattern << ranges.bytes() << Unchanged;
        QTest::newRow("balance offsets zero")
            << pattern << (Block(2, QStringLiteral("color_balance")) << qint32(0) << qint32(0) << qint32(0)).bytes()
            << Unchanged;
        Block tones(105, QStringLiteral("color_balance"));
        for (int i = 0; i < 9; ++i)
            tones << qint32(0);
        tones << true;
        QTest::newRow("balance tones zero") << pattern << tones.bytes() << Unchanged;
        QTest::newRow("blur depth 0, clear tint")
            << pattern << (Block(3, QStringLiteral("blur")) << qint64(0x00ffffff) << qint32(0) << qint32(2)).bytes()
            << Unchanged;
        QTest::newRow("unsharp amount 0")
            << pattern << (Block(28, QStringLiteral("unsharpen")) << qint32(3) << 0.0 << qint32(0)).bytes() << Unchanged;
        // Sharpening has no setting that turns it off, so the picture is what makes it neutral: on
        // one flat colour no pixel differs from its neighbours and nothing is there to strengthen.
        QTest::newRow("sharp on flat colour") << flat << Block(4, QStringLiteral("sharp")).bytes() << Unchanged;
        // A NaN is not a reason to refuse the block: the answer must be true and the pixels must
        // stay. Since any comparison with NaN is false, a plain range clamp may let it through,
        // which makes this row worth keeping.
        QTest::newRow("NaN contrast is identity")
            << pattern << (Block(20, QStringLiteral("brightness_contrast")) << qint32(0) << qQNaN()).bytes()
            << Unchanged;

        // 25 numbers, the same count as five groups of five in identityLevels, so the block is
        // complete and only its values are odd.
        Block nanLevels(20, QStringLiteral("color_scale"));
        nanLevels << false;
        for (int i = 0; i < 25; ++i)
            nanLevels << qQNaN();
        QTest::newRow("NaN levels are identity") << pattern << nanLevels.bytes() << Unchanged;
        // The largest depth a qint32 can hold must neither be refused nor overflow into no effect:
        // the pattern still has to come out changed, and within the time of a test.
        QTest::newRow("huge blur depth is bounded")
            << pattern
            << (Block(31, QStringLiteral("Image_Effect_gaussianblur")) << qint32(std::numeric_limits<qint32>::max()))
                   .bytes()
            << Changed;
        // Code 20 is shared by several effects, so there the key picks one, and a key nobody knows
        // is refused. The next row does the reverse: a known key does not help an unknown code.
        QTest::newRow("unknown key") << pattern << (Block(20, QStringLiteral("no_such")) << qint32(1)).bytes()
                                     << Refused;
        QTest::newRow("unknown code") << pattern << Block(999, QStringLiteral("grey")).bytes() << Refused;
        // Identity parameters leave the bytes as they are; working ones change them.
        const QImage wide = argbPattern(40, 30, false);
        // amplitude is a qint64, so the stream gives it 8 bytes like the two numbers before it.
        // Changing the parameter to int would shorten the block and break the reading.
        const auto ripple = [](qint64 amplitude) {
            return (Block(13, QStringLiteral("ripple")) << qint64(0) << qint64(10) << amplitude << qint32(2)).bytes();
        };
        // Serves the effects whose parameters are just two 32-bit numbers; the code and key choose
        // which one.
        const auto pair = [](int code, const char *key, qint32 a, qint32 b) {
            return (Block(code, QLatin1String(key)) << a << b).bytes();
        };
        const auto spiral = [](double angle) { return (Block(14, QStringLiteral("spiral")) << angle).bytes(); };
        const auto rotate3d = [](double angle) {
            return (Block(15, QStringLiteral("rotate3d")) << angle << qint64(10) << true).bytes();
        };
        QTest::newRow("ripple amplitude 0") << wide << ripple(0) << Unchanged;
        QTest::newRow("ripple") << wide << ripple(3) << Changed;
        QTest::newRow("ripple huge amplitude is bounded") << wide << ripple(std::numeric_limits<qint64>::max()) << Changed;
        QTest::newRow("spiral 0") << wide << spiral(0) << Unchanged;
        QTest::newRow("spiral NaN") << wide << spiral(qQNaN()) << Unchanged;
        QTest::newRow("spiral") << wide << spiral(180) << Changed;
        QTest::newRow("rotate3d 0") << wide << rotate3d(0) << Unchanged;
        QTest::newRow("rotate3d") << wide << rotate3d(40) << Changed;
        QTest::newRow("roll 0") << wide << pair(16, "roll", 0, 0) << Unchanged;
        // Offsets are pixels: a whole turn is the picture's own size.
        QTest::newRow("roll whole width") << wide << pair(16, "roll", wide.width(), -wide.height()) << Unchanged;
        // 100 on a width of 40 is two whole turns and 20 pixels more, so the picture must change,
        // while the row above moves by exactly 40 and -30 and must not.
        QTest::newRow("roll beyond the width") << wide << pair(16, "roll", 100, 0) << Changed;
        QTest::newRow("roll") << wide << pair(16, "roll", 25, 10) << Changed;
        // A cell of one pixel averages nothing. At 1 << 30 each side is far beyond the 40 × 30
        // picture, and the product of the two sides would not fit into 32 bits.
        QTest::newRow("mosaic 1") << wide << pair(17, "mosaic", 1, 1) << Unchanged;
        QTest::newRow("mosaic") << wide << pair(17, "mosaic", 8, 4) << Changed;
        QTest::newRow("mosaic huge") << wide << pair(17, "mosaic", 1 << 30, 1 << 30) << Changed;
        QTest::newRow("wind 0") << wide << pair(101, "effect_wind", 0, 0) << Unchanged;
        QTest::newRow("wind") << wide << pair(101, "effect_wind", 3, 1) << Changed;
        QTest::newRow("shake 0") << wide << pair(102, "effect_shake", 0, 0) << Unchanged;
        QTest::newRow("shake") << wide << pair(102, "effect_shake", 2, 3) << Changed;
        QTest::newRow("frosted glass 0") << wide << byId(12, "spread", 0) << Unchanged;
        QTest::newRow("frosted glass") << wide << byId(12, "spread", 4) << Changed;
        QTest::newRow("glass 0") << wide << byId(11, "Image_Effect_glass", 0) << Unchanged;
        QTest::newRow("glass") << wide << byId(11, "Image_Effect_glass", 15) << Changed;
        QTest::newRow("smoothing 0") << wide << byId(22, "Image_Effect_filter_filter", 0) << Unchanged;
        QTest::newRow("smoothing") << wide << byId(22, "Image_Effect_filter_filter", 4) << Changed;
        QTest::newRow("double exposure 0") << wide << byId(23, "Image_Effect_Double", 0) << Unchanged;
        QTest::newRow("double exposure") << wide << byId(23, "Image_Effect_Double", 3) << Changed;
        QTest::newRow("difference 0") << wide << byId(24, "Image_Effect_Diff", 0) << Unchanged;
        QTest::newRow("difference") << wide << byId(24, "Image_Effect_Diff", 15) << Changed;
        QTest::newRow("contrast 0") << wide << byId(1, "Image_Effect_constrast", 0) << Unchanged;
        QTest::newRow("contrast") << wide << byId(1, "Image_Effect_constrast", 50) << Changed;
        // Here zero is not the neutral value, unlike in the other rows named with a 0: each
        // channel value ends up inverted, so Changed is expected.
        QTest::newRow("solarize 0 inverts all") << wide << byId(25, "Image_Effect_Solarize", 0) << Changed;
        // Relief shows differences between neighbours around a middle grey. A flat picture has
        // none, so each pixel becomes 128, with its own alpha.
        QTest::newRow("relief of a flat colour") << flat << byId(21, "Image_Effect_3DGray", 0) << MidGrey;
        QTest::newRow("relief") << wide << byId(21, "Image_Effect_3DGray", 0) << Changed;
        QTest::newRow("pencil") << wide << byId(9, "effect_pencil", 1) << Changed;
        QTest::newRow("soft focus") << wide << Block(8, QStringLiteral("filter")).bytes() << Changed;
        // The tint keeps red in its lowest byte, so 0xff0000ff is opaque red; read as a QRgb it
        // would be opaque blue. On the flat colour (90, 140, 200) red has to rise while green and
        // blue fall.
        QTest::newRow("blur tinted opaque red")
            << flat << (Block(3, QStringLiteral("blur")) << qint64(0xff0000ff) << qint32(2) << qint32(0)).bytes()
            << TowardRed;
        for (int shape = 1; shape <= 3; ++shape)
            QTest::addRow("blur shape %d", shape)
                << wide << (Block(3, QStringLiteral("blur")) << qint64(0) << qint32(3) << qint32(shape)).bytes()
                << Changed;
        QTest::newRow("focus blur 0") << wide << focusBlur(0, 0) << Unchanged;
        for (int shape = 0; shape <= 4; ++shape)
            QTest::addRow("focus blur shape %d", shape) << wide << focusBlur(shape, 20) << Changed;
        // Two bytes less cut the closing qint32 in half. A block that ends early must be refused
        // as a whole, not run with a zero in place of what is gone.
        QTest::newRow("truncated ripple") << wide << ripple(3).left(ripple(3).size() - 2) << Refused;
        // 40 bytes hold the head of 32, the shape of 4, and only half of the blur's 8.
        QTest::newRow("truncated focus blur") << wide << focusBlur(1, 20).left(40) << Refused;
        // Takes away the second number entirely, so the block ends cleanly between two fields.
        // Only noticing that a field is absent, not torn, can refuse it.
        QTest::newRow("truncated mosaic") << wide << pair(17, "mosaic", 8, 4).chopped(4) << Refused;
        // Of these 60 bytes the head and flag take 35 and three doubles 24, which leaves a single
        // byte of the fourth double.
        QTest::newRow("truncated levels") << pattern << identityLevels().left(60) << Refused;
        // Nine bytes are the code, the key length and one byte of the key's first letter.
        QTest::newRow("truncated head") << pattern << Block(0, QStringLiteral("grey")).bytes().left(9) << Refused;
        // The five arrays read without error, but with 255 entries the channel value 255 has no
        // entry. The length of each table must therefore be checked, not just the state of the
        // stream.
        Block shortCurve(20, QStringLiteral("image_curve"));
        shortCurve << qint32(0);
        for (int c = 0; c < 5; ++c)
            shortCurve << QByteArray(255, 'a');
        QTest::newRow("curve table of 255") << pattern << shortCurve.bytes() << Refused;
        // The count promises a million ranges of seven numbers, and only one number and a flag
        // follow. The reader must not take the count at its word.
        QTest::newRow("hue ranges beyond the block")
            << pattern << (Block(104, QStringLiteral("hsl_adjust")) << qint32(1000000) << qint32(0) << false).bytes()
            << Refused;
        // fromHex skips the spaces: code 0, a key length of 0x7fffffff bytes, then two bytes of
        // key. The length has to be held against what is left in the block.
        QTest::newRow("key longer than the block")
            << pattern << QByteArray::fromHex("00000000 7fffffff 0041") << Refused;
    }

    // Applies one row to a new picture, then checks in turn the answer, the size, the pixels, the
    // number of undo steps and, where something changed, the way back by undo.
    void blocks()
    {
        QFETCH(QImage, fixture);
        QFETCH(QByteArray, block);
        QFETCH(Check, check);
        CImageObject *obj = addImage(fixture);
        QVERIFY(obj);
        const QImage before = pixelsOf(obj);
        const bool ok = obj->SetSpecialProperty(202, block, true);
        // A neutral block is accepted although it does nothing; only Refused expects the answer
        // false.
        QCOMPARE(ok, check != Refused);
        const QImage after = pixelsOf(obj);
        QCOMPARE(after.size(), before.size());
        // Compared as whole pictures, because an effect may leave single pixels alone. The pixel
        // loop below therefore asks nothing for this outcome.
        if (check == Changed)
            QVERIFY(after != before);
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QRgb a = after.pixel(x, y), b = before.pixel(x, y);
                switch (check) {
                case Changed:
                    break;
                case Unchanged:
                case Refused:
                    QCOMPARE(a, b);
                    break;
                case GreyAlphaKept:
                    QVERIFY(qRed(a) == qGreen(a) && qGreen(a) == qBlue(a));
                    QCOMPARE(qAlpha(a), qAlpha(b));
                    break;
                case Grey110:
                    QCOMPARE(a, qRgb(110, 110, 110));
                    break;
                case AllWhite:
                    QCOMPARE(a, 0xffffffffu);
                    break;
                case MidGrey:
                    QCOMPARE(a, qRgba(128, 128, 128, qAlpha(b)));
                    break;
                case TowardRed:
                    // Only the direction is fixed, not the amount: the blur and the tint both act,
                    // and the exact mixture is left open.
                    QVERIFY(std::abs(qRed(a) - 255) < std::abs(qRed(b) - 255));
                    QVERIFY(qGreen(a) < qGreen(b) && qBlue(a) < qBlue(b));
                    break;
                case Cyan:
                    QVERIFY2(qRed(a) + 100 < qGreen(a) && qRed(a) + 100 < qBlue(a), qPrintable(QString::number(a, 16)));
                    break;
                case OnlyTwoColours:
                    QVERIFY2(a == 0xff000000u || a == 0xffffffffu, qPrintable(QString::number(a, 16)));
                    break;
                }
            }
        // addImage has left no undo step, so the count starts at 0 and must become exactly 1 when
        // the pixels changed. Neutral and refused blocks must not leave an empty step for the user
        // to undo.
        QCOMPARE(CUndoRedo::GetInstance()->count(), check == Unchanged || check == Refused ? 0 : 1);
        if (check != Unchanged && check != Refused) {
            CUndoRedo::GetInstance()->undo();
            QCOMPARE(pixelsOf(obj), before);
        }
    }

    // Turning v into 255 - v undoes itself: 37 becomes 218 and then 37 again. The check in the
    // middle makes sure the block did something, since an effect that did nothing would pass the
    // last comparison as well.
    void negativeTwiceGivesTheOriginal()
    {
        CImageObject *obj = addImage(argbPattern(20, 10, false));
        const QImage before = pixelsOf(obj);
        const QByteArray negative = (Block(10, QStringLiteral("Image_Effect_negative")) << qint32(0)).bytes();
        QVERIFY(obj->SetSpecialProperty(202, negative, true));
        QVERIFY(pixelsOf(obj) != before);
        QVERIFY(obj->SetSpecialProperty(202, negative, true));
        QCOMPARE(pixelsOf(obj), before);
    }

    void autoBinarizationSplitsTwoLevels()
    {
        CImageObject *obj = addImage(twoLevels(20, 10, 50, 200));
        // 256 counts and one more entry, [256], for the threshold found. The size goes along in
        // bytes, 257 × 4 = 1028, and the -1 filling shows whether the entries were written.
        int divide[257];
        std::fill(divide, divide + 257, -1);
        QVERIFY(!obj->getImageByName(QStringLiteral("original_calDivideValue"), divide, 257 * 4).isNull());
        // The threshold may be anything from 51 to 200, because a pixel equal to it falls on the
        // upper side. The 20 × 10 pixels have just two values, so the counts at 50 and 200
        // together must reach 200.
        QVERIFY(divide[256] > 50 && divide[256] <= 200);
        QCOMPARE(divide[50] + divide[200], 200);

        const QByteArray block = (Block(34, QStringLiteral("auto_binarization")) << qint32(0) << qint32(0xff000000)
                                                                                 << qint32(-1))
                                     .bytes();
        QVERIFY(obj->SetSpecialProperty(202, block, true));
        const QImage after = pixelsOf(obj);
        for (int x = 0; x < 20; ++x)
            QCOMPARE(after.pixel(x, 5), x < 10 ? 0xff000000u : 0xffffffffu);
    }

    // Goes through a whole dialog: preview and cancel, then preview and confirm, then undo and
    // redo. The committed pixels may change only from the confirm on, while the page render
    // follows the preview at once.
    void previewConfirmCancelUndo()
    {
        CImageObject *obj = addImage(twoLevels(20, 10, 0, 100));
        const QImage original = pixelsOf(obj);
        const QImage render = m_page->renderPageImage(false, false);

        QVERIFY(obj->SetSpecialProperty(202, brighteningLevels(QStringLiteral("preview")), true));
        QVERIFY(obj->isPreview());
        QCOMPARE(pixelsOf(obj), original);
        QCOMPARE(obj->getImageByName(QStringLiteral("original")).convertToFormat(QImage::Format_ARGB32), original);
        QVERIFY(m_page->renderPageImage(false, false) != render);

        // The cancel block carries the full parameters, as the preview did; only its action
        // differs. The render must return to the first one exactly, and the history must stay
        // empty.
        QVERIFY(obj->SetSpecialProperty(202, brighteningLevels(QStringLiteral("cancel")), true));
        QVERIFY(!obj->isPreview());
        QCOMPARE(pixelsOf(obj), original);
        QCOMPARE(m_page->renderPageImage(false, false), render);
        QCOMPARE(CUndoRedo::GetInstance()->count(), 0);

        // The render taken during this second preview is kept, so that the confirm can be held
        // against it: what the user saw has to be what gets committed.
        QVERIFY(obj->SetSpecialProperty(202, brighteningLevels(QStringLiteral("preview")), true));
        const QImage previewRender = m_page->renderPageImage(false, false);
        QVERIFY(obj->SetSpecialProperty(202, brighteningLevels(QStringLiteral("confirm")), true));
        QVERIFY(!obj->isPreview());
        const QImage confirmed = pixelsOf(obj);
        // The left half was black, and the lifted black point turns 0 into 51.
        QCOMPARE(confirmed.pixel(0, 0), qRgb(51, 51, 51));
        QCOMPARE(m_page->renderPageImage(false, false), previewRender);
        CUndoRedo *stack = CUndoRedo::GetInstance();
        QCOMPARE(stack->count(), 1);
        QCOMPARE(stack->text(0), QStringLiteral("IDS_IMAGE_color_scale"));
        // Two previews and a cancel have gone before, yet there is one pixel report, so only the
        // confirm sends it. Undo and redo add one each, which gives the 3 at the end.
        QCOMPARE(m_notify.count(ObjectState::Pixels), 1);
        QCOMPARE(m_notify.states.last().first, static_cast<CBaseObject *>(obj));

        stack->undo();
        QCOMPARE(pixelsOf(obj), original);
        stack->redo();
        QCOMPARE(pixelsOf(obj), confirmed);
        QCOMPARE(m_notify.count(ObjectState::Pixels), 3);
    }

    // Stops a preview that runs on another thread and checks that the preview shown before stays.
    // An inverted preview is set first on this thread, so that "nothing new arrived" can be told
    // from "no preview at all".
    void previewOnWorkerStops()
    {
        const QImage big = largeFixture();
        CImageObject *obj = addImage(big);
        QVERIFY(obj);
        const QImage original = pixelsOf(obj);
        const QByteArray invert = (Block(10, QStringLiteral("Image_Effect_negative"), QStringLiteral("preview"))
                                   << qint32(0))
                                      .bytes();
        QVERIFY(obj->SetSpecialProperty(202, invert, true));
        const QImage earlier = obj->getPreviewImage(QSize(400, 300), true, 1);

        bool answer = true;
        // answer is written by the worker and read here only after join(), so the two threads
        // never touch it at once. The same holds for the other workers in this test.
        std::thread worker([&] { answer = obj->SetSpecialProperty(202, slowHuePreview(), true); });
        // The stop has to hit an effect that is already running; sent too early, it would test
        // only the refusal to start, which comes further down.
        QTRY_VERIFY_WITH_TIMEOUT(obj->effectRunning(), 10000);
        QVERIFY(obj->execCommand(QStringLiteral("stopimgprocess"), {true}).toBool());
        worker.join();
        QVERIFY(!answer);
        // A finished worker preview reaches the object through the event loop. Running the loop
        // here gives a wrong hand-over the chance to arrive before the picture is compared.
        QCoreApplication::processEvents();
        QCOMPARE(pixelsOf(obj), original);
        QCOMPARE(obj->getPreviewImage(QSize(400, 300), true, 1), earlier);

        // While stopped no worker preview runs; cleared, the next one shows after the queued hand-over.
        std::thread refused([&] { answer = obj->SetSpecialProperty(202, invert, true); });
        refused.join();
        QVERIFY(!answer);
        // The stop stays in force until it is cleared by hand, so without this line the grey
        // preview below would be refused as well.
        obj->execCommand(QStringLiteral("stopimgprocess"), {false});
        const QByteArray grey = (Block(0, QStringLiteral("Image_Effect_grey"), QStringLiteral("preview")) << qint32(0))
                                    .bytes();
        std::thread next([&] { answer = obj->SetSpecialProperty(202, grey, true); });
        next.join();
        QVERIFY(answer);
        // The worker is done, but its result is still waiting in the event queue of this thread,
        // so the check repeats with events running until the new preview shows.
        QTRY_VERIFY(obj->getPreviewImage(QSize(400, 300), true, 1) != earlier);
        // The picture is (120, 60, 30), inverted (135, 195, 225). Red equals green in neither, so
        // equality here means the grey preview is the one on show.
        const QRgb shown = obj->getPreviewImage(QSize(4, 3), true, 1).pixel(1, 1);
        QCOMPARE(qRed(shown), qGreen(shown));
        QCOMPARE(pixelsOf(obj), original);
    }

    void destroyingWaitsForTheWorker()
    {
        const QImage big = largeFixture();
        // Created through the framework and deleted by the test itself, in place of addImage,
        // because the point is what happens when the object goes away in the middle of an effect.
        auto *obj = dynamic_cast<CImageObject *>(m_framework->createObjectFromImage(3, big, -1, true, m_page));
        QVERIFY(obj);
        bool answer = true;
        std::thread worker([&] { answer = obj->SetSpecialProperty(202, slowHuePreview(), true); });
        QTRY_VERIFY_WITH_TIMEOUT(obj->effectRunning(), 10000);
        // The worker is still inside a method of this object. The destructor has to stop the
        // effect and wait for it to leave, otherwise the thread would go on with freed memory;
        // join() afterwards only collects the thread.
        delete obj;
        worker.join();
        QVERIFY(!answer);
        QCoreApplication::processEvents(); // no queued hand-over to a deleted object
    }

    // Checks three readings that write into memory of the caller. The sizes passed in must be
    // respected, so the arrays are filled with marker values that show any write that should not
    // have happened.
    void histograms()
    {
        QImage fixture = argbPattern(30, 20, false);
        // The first row becomes fully transparent. Such pixels are not counted, which leaves 30 ×
        // 19 = 570 of the 600.
        for (int x = 0; x < 30; ++x)
            fixture.setPixel(x, 0, qRgba(10, 20, 30, 0));
        CImageObject *obj = addImage(fixture);
        int counts[256];
        QVERIFY(!obj->getImageByName(QStringLiteral("original_histogram"), counts, 1024).isNull());
        QCOMPARE(std::accumulate(counts, counts + 256, 0), 30 * 19);

        int untouched[256];
        std::fill(untouched, untouched + 256, 7);
        // One byte less than 256 ints is refused, and so is 1024 for the reading that needs 257
        // ints. Both must return a null image and leave each 7 in place.
        QVERIFY(obj->getImageByName(QStringLiteral("original_histogram"), untouched, 1023).isNull());
        QVERIFY(obj->getImageByName(QStringLiteral("original_calDivideValue"), untouched, 1024).isNull());
        QVERIFY(std::all_of(untouched, untouched + 256, [](int v) { return v == 7; }));

        int t[5][256];
        std::fill(&t[0][0], &t[0][0] + 5 * 256, -1);
        int *tables[5] = {t[0], t[1], t[2], t[3], t[4]};
        // The last argument counts tables here, not bytes. The returned image is null even when
        // the reading works, so success can be seen only in the tables.
        QVERIFY(obj->getImageByName(QStringLiteral("original_histogram_by_colorspace"), tables, 4).isNull());
        int direct[4][256] = {};
        for (int y = 1; y < 20; ++y)
            for (int x = 0; x < 30; ++x) {
                const QRgb p = fixture.pixel(x, y);
                // The weights 11, 16 and 5 add up to 32, and the division drops the remainder. For
                // the pixel (1, 1), which is (37, 23, 22), the sum is 407 + 368 + 110 = 885, so it
                // counts in entry 27.
                ++direct[0][(11 * qRed(p) + 16 * qGreen(p) + 5 * qBlue(p)) / 32];
                ++direct[1][qRed(p)];
                ++direct[2][qGreen(p)];
                ++direct[3][qBlue(p)];
            }
        for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 256; ++i)
                QCOMPARE(t[c][i], direct[c][i]);
        // Only four tables were announced, so the fifth, though present in the list, must still
        // hold its markers.
        QVERIFY(std::all_of(t[4], t[4] + 256, [](int v) { return v == -1; }));

        // Five tables: the ink of the grey, then C, M, Y and K of every visible pixel.
        QVERIFY(obj->getImageByName(QStringLiteral("original_histogram_by_colorspace"), tables, 5).isNull());
        for (int c = 0; c < 5; ++c)
            QCOMPARE(std::accumulate(t[c], t[c] + 256, 0), 30 * 19);
        std::fill(t[0], t[0] + 256, -1);
        // Null entries must be passed over while the others are filled. t[0] is marked again and
        // left out of the list, so a write to it would have to come from a pointer kept from the
        // call before.
        int *withNull[4] = {nullptr, t[1], nullptr, t[3]};
        obj->getImageByName(QStringLiteral("original_histogram_by_colorspace"), withNull, 4);
        QVERIFY(std::all_of(t[0], t[0] + 256, [](int v) { return v == -1; }));
    }

    // A ramp from 60 to 120, with a mean of 90. The object proposes a contrast and a brightness;
    // sent back as a normal block, they have to bring the mean to the middle of the range.
    void autoBrightContrastCentresTheMean()
    {
        QImage fixture(61, 4, QImage::Format_ARGB32);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 61; ++x)
                fixture.setPixel(x, y, qRgb(60 + x, 60 + x, 60 + x));
        CImageObject *obj = addImage(fixture);
        QByteArray answer;
        QDataStream out(&answer, QIODevice::WriteOnly);
        QVERIFY(obj->GetSpecialProperty(216, out));
        QDataStream in(answer);
        double contrast = 0, bright = 0;
        in >> contrast >> bright;
        QVERIFY(contrast >= 0.5 && contrast <= 2.0);
        // The answer gives contrast first and brightness as a fraction, while the block wants
        // brightness first, as a whole number on a scale of 127. Rounding it is one reason why the
        // final mean may be off by 1.
        const QByteArray block = (Block(20, QStringLiteral("brightness_contrast")) << qint32(qRound(bright * 127))
                                                                                   << contrast)
                                     .bytes();
        QVERIFY(obj->SetSpecialProperty(202, block, true));
        const QImage after = pixelsOf(obj);
        double sum = 0;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x)
                sum += qGreen(after.pixel(x, y));
        QVERIFY(qAbs(sum / (61 * 4) - 128.0) <= 1.0);
    }

    void thumbnails()
    {
        CImageObject *obj = addImage(argbPattern(40, 20, false));
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        // A thumbnail block is shorter than an effect block: the effect number is followed at once
        // by its parameters, with no key and no action.
        out << qint32(0) << qint32(0);
        const QImage thumb = obj->getImageBySpecialProperty(200, 200, true, 202, block);
        // The 40 × 20 picture is enlarged to fit into 200 × 200 with its proportions kept, hence
        // 200 × 100.
        QCOMPARE(thumb.size(), QSize(200, 100));
        const QRgb p = thumb.pixel(50, 50);
        QVERIFY(qRed(p) == qGreen(p) && qGreen(p) == qBlue(p));
        const QImage plain = obj->getImageBySpecialProperty(200, 200, true, 0, QByteArray());
        // fill writes the block into the stream it is given, so a single line below can state both
        // the block and the check.
        const auto thumb2 = [&](auto fill) {
            QByteArray b;
            QDataStream o(&b, QIODevice::WriteOnly);
            fill(o);
            return obj->getImageBySpecialProperty(200, 200, true, 202, b);
        };
        const QImage ripple = thumb2([](QDataStream &o) { o << qint32(13) << qint64(0) << qint64(20) << qint64(10) << qint32(0); });
        QCOMPARE(ripple.size(), QSize(200, 100));
        QVERIFY(ripple != plain);
        // Number 103 takes the shape and the same eight doubles that focusBlur() writes after its
        // head.
        QVERIFY(!thumb2([](QDataStream &o) { o << qint32(103) << qint32(0) << 25.0 << 0.5 << 0.5 << 0.75 << 0.25 << 0.5 << 0.0 << 0.0; }).isNull());
        // Entries without parameters show the plain picture.
        QCOMPARE(thumb2([](QDataStream &o) { o << qint32(6); }).convertToFormat(QImage::Format_ARGB32),
                 plain.convertToFormat(QImage::Format_ARGB32));
        // The parameters stop after the first of four. An incomplete block gives a null thumbnail,
        // not the plain picture, so a caller can tell the two cases apart.
        QVERIFY(thumb2([](QDataStream &o) { o << qint32(13) << qint64(0); }).isNull());
        // While an effect is previewed, thumbnails still show the committed picture.
        QVERIFY(obj->SetSpecialProperty(202, byId(10, "Image_Effect_negative", 0, QStringLiteral("preview")), true));
        QCOMPARE(thumb2([](QDataStream &o) { o << qint32(6); }).convertToFormat(QImage::Format_ARGB32),
                 plain.convertToFormat(QImage::Format_ARGB32));
        QVERIFY(obj->isPreview());
    }

    // Roll works in place along the cycles of its rows: every pixel lands where a plain
    // copy would put it, whatever the shifts share with the sides.
    void rollMovesEveryPixel_data()
    {
        // The greatest common divisor of the height and the shift down is the number of row
        // cycles: 5 and 2 give one, 8 and 6 give two, 9 and 3 give three. Following a single cycle
        // would leave rows behind in the last two cases.
        QTest::addColumn<QSize>("size");
        QTest::addColumn<QPoint>("shift");
        QTest::newRow("one cycle of rows") << QSize(7, 5) << QPoint(3, 2);
        QTest::newRow("rows in two cycles") << QSize(6, 8) << QPoint(1, 6);
        QTest::newRow("across only") << QSize(9, 4) << QPoint(4, 0);
        QTest::newRow("down only") << QSize(3, 9) << QPoint(0, 3);
        // Reduced to the size 5 × 6, a shift of -12 is 3 across and -7 is 5 down.
        QTest::newRow("backwards, beyond the size") << QSize(5, 6) << QPoint(-12, -7);
    }

    void rollMovesEveryPixel()
    {
        QFETCH(QSize, size);
        QFETCH(QPoint, shift);
        QImage picture(size, QImage::Format_ARGB32);
        // Red and green carry the pixel's own coordinates, so no two pixels are alike and one that
        // lands in the wrong place cannot go unnoticed.
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                picture.setPixel(x, y, qRgba(x, y, x * y, 255));
        QImage rolled = picture;
        QVERIFY(Fx::roll(rolled, shift.x(), shift.y(), nullptr));
        // In C++ the remainder keeps the sign of v: -12 % 5 is -2. Adding n gives 3, and the
        // second remainder brings values that were already positive back below n.
        const auto wrap = [](int v, int n) { return ((v % n) + n) % n; };
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x)
                QCOMPARE(rolled.pixel(wrap(x + shift.x(), size.width()), wrap(y + shift.y(), size.height())),
                         picture.pixel(x, y));
    }

    // Follows one editing session over several previews. The window must hear the sizes once, at
    // its start, and a confirm or cancel ends it, so the next preview counts as a new session.
    void focusBlurSession()
    {
        CImageObject *obj = addImage(argbPattern(80, 60, false));
        const QImage original = pixelsOf(obj);
        const QImage plainRender = m_page->renderPageImage(false, false);
        // A guide record as the window writes it: tags, then points; the rest stays zero.
        QByteArray &guide = obj->getDataPtr();
        // Bytes 0 and 1 carry the tag 100 and byte 50 the shape, which the loop changes along with
        // the block. guide is a reference into the object, so these writes reach it directly.
        guide = QByteArray(66, 0);
        guide[0] = guide[1] = char(100);
        for (int shape = 0; shape <= 4; ++shape) {
            guide[50] = char(shape);
            QVERIFY(obj->SetSpecialProperty(202, focusBlur(shape, 30, QStringLiteral("preview")), true));
            QVERIFY(obj->isPreview());
        }
        // Five previews, one report. The outer width is 0.4 × 80 = 32, the inner one half of that,
        // and 80 is the width of the picture.
        QCOMPARE(m_notify.focusParas.size(), 1);
        QCOMPARE(m_notify.focusParas.first(), (QVector<int>{32, 32, 16, 16, 80}));
        // Renders of the page (exports) never carry the guide: only the blur differs.
        const QImage previewRender = m_page->renderPageImage(false, false);
        QVERIFY(previewRender != plainRender);
        // Shape 4 was also the last one previewed, so the render after the confirm has to equal
        // the preview render taken before it.
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(4, 30, QStringLiteral("confirm")), true));
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        QCOMPARE(m_page->renderPageImage(false, false), previewRender);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(pixelsOf(obj), original);

        // A new session announces itself again; cancel drops the preview.
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(1, 30, QStringLiteral("preview")), true));
        QCOMPARE(m_notify.focusParas.size(), 2);
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(1, 30, QStringLiteral("cancel")), true));
        QVERIFY(!obj->isPreview());
        QCOMPARE(pixelsOf(obj), original);
    }

    // Moving the region reuses the blurred levels of the same source; another source or
    // blur radius computes them anew, and reused levels give the same pixels.
    void focusBlurKeepsItsLevels()
    {
        const QImage source = argbPattern(80, 60, false).convertToFormat(QImage::Format_ARGB32);
        Fx::FocusLevels cache;
        Fx::FocusRegion region;
        region.blurRadius = 30;
        // Each call works on its own copy of the source and returns a null image if the blur
        // fails. The key tells the cache which source the levels belong to.
        const auto blurred = [&](const Fx::FocusRegion &r, Fx::FocusLevels *levels, quint64 key) {
            QImage out = source;
            return Fx::focusBlur(out, r, nullptr, levels, key) ? out : QImage();
        };
        // Only the centre moves here. computed() must stay at 1 over the three rounds, and each
        // result is compared with one made without a cache, so a reuse that was fast but wrong
        // would show.
        for (double x : {0.2, 0.5, 0.8}) {
            region.x = x;
            const QImage kept = blurred(region, &cache, 7);
            QVERIFY(!kept.isNull());
            QCOMPARE(kept, blurred(region, nullptr, 0));
        }
        QCOMPARE(cache.computed(), 1);
        // A new key alone, then a new blur radius alone under the same key, must each cause one
        // more computation, giving 2 and then 3.
        blurred(region, &cache, 8);
        QCOMPARE(cache.computed(), 2);
        region.blurRadius = 10;
        blurred(region, &cache, 8);
        QCOMPARE(cache.computed(), 3);
        // Key 0 names no source: never reused.
        blurred(region, &cache, 0);
        blurred(region, &cache, 0);
        QCOMPARE(cache.computed(), 5);

        // Without a cache a level is worked out only on the rows that blend from it: the
        // same pixels as from whole levels. A picture held nowhere else takes the result in
        // place, opaque (read as its own premultiplied copy) or not.
        Fx::FocusLevels whole;
        const QImage opaque = argbPattern(80, 60, false), translucent = argbPattern(80, 60, true);
        for (int shape : {Fx::FocusRegion::Circle, Fx::FocusRegion::HorizontalBand, Fx::FocusRegion::VerticalBand})
            for (double blur : {3.0, 8.0, 30.0}) {
                Fx::FocusRegion r;
                r.shape = shape;
                r.blurRadius = blur;
                r.radius = 0.4;
                r.softness = 0.3;
                r.rotation = 20;
                // With a cache given, key 0 makes whole levels each time; without one, only the
                // rows needed are worked out. Both ways must agree to the last bit.
                QCOMPARE(blurred(r, nullptr, 0), blurred(r, &whole, 0));
                for (const QImage &picture : {opaque, translucent}) {
                    // shared still refers to the same data as picture, so the effect cannot write
                    // into it directly, while own is the only holder of its data. Both routes must
                    // give the same pixels, and picture must stay as it was.
                    QImage shared = picture, own = picture.copy();
                    QVERIFY(Fx::focusBlur(shared, r, nullptr, nullptr, 0));
                    QVERIFY(Fx::focusBlur(own, r, nullptr, nullptr, 0));
                    QCOMPARE(own, shared);
                    QVERIFY(shared != picture);
                }
            }
    }

    // Every pixel inside the sharp part of the region keeps its colour, whatever the shape,
    // turn and proportions; rows wholly outside are taken as fully blurred without asking
    // each pixel, and must never swallow one of these.
    void focusBlurKeepsTheSharpPart_data()
    {
        QTest::addColumn<int>("shape");
        QTest::addColumn<double>("rotation");
        QTest::addColumn<double>("aspect");
        // The turns include none, a right angle and a negative one, where the bounds of the region
        // change sides, and the aspect is tried at zero and with either sign.
        for (int shape = Fx::FocusRegion::Circle; shape <= Fx::FocusRegion::VerticalBand; ++shape)
            for (double rotation : {0.0, 35.0, 90.0, -150.0})
                for (double aspect : {0.0, 0.7, -0.7})
                    QTest::addRow("shape %d turned %g aspect %g", shape, rotation, aspect) << shape << rotation << aspect;
    }

    // Uses the region's own amountAt() as the judge: where it says exactly 0 the output must match
    // the source bit for bit, translucent columns included.
    void focusBlurKeepsTheSharpPart()
    {
        QFETCH(int, shape);
        QFETCH(double, rotation);
        QFETCH(double, aspect);
        const QImage source = argbPattern(90, 70, true);
        Fx::FocusRegion r;
        r.shape = shape;
        r.blurRadius = 12;
        r.x = 0.4;
        r.y = 0.6;
        r.radius = 0.35;
        r.softness = 0.5;
        r.aspectRatio = aspect;
        r.rotation = rotation;
        // A deep copy, held nowhere else, so the blur takes its in-place route; that is where
        // reading a row after it was overwritten would do damage.
        QImage out = source.copy();
        QVERIFY(Fx::focusBlur(out, r, nullptr, nullptr, 0));
        int sharp = 0;
        // The half added to x and y asks about the centre of the pixel, not its corner.
        for (int y = 0; y < source.height(); ++y)
            for (int x = 0; x < source.width(); ++x)
                if (r.amountAt(x + 0.5, y + 0.5, source.width(), source.height()) == 0.0) {
                    ++sharp;
                    QCOMPARE(out.pixel(x, y), source.pixel(x, y));
                }
        // Guards the test itself: a region without any sharp pixel would let the loop pass without
        // a single comparison.
        QVERIFY(sharp > 0);
    }

    // Distortions and the focus blur against pictures made once and looked at; a small
    // rounding difference passes, a changed effect does not.
    void goldens_data()
    {
        // The row names double as file names of the stored pictures, so a renamed row needs its
        // picture renamed too.
        QTest::addColumn<QByteArray>("block");
        QTest::newRow("ripple")
            << (Block(13, QStringLiteral("ripple")) << qint64(30) << qint64(24) << qint64(4) << qint32(2)).bytes();
        QTest::newRow("spiral") << (Block(14, QStringLiteral("spiral")) << 120.0).bytes();
        QTest::newRow("focus_blur")
            << (Block(20, QStringLiteral("focus_blur"))
                << qint32(0) << 12.0 << 0.4 << 0.5 << 0.5 << 0.4 << 0.5 << 0.3 << 20.0)
                   .bytes();
    }

    void goldens()
    {
        QFETCH(QByteArray, block);
        // Rings and stripes: every displacement shows.
        QImage fixture(96, 64, QImage::Format_ARGB32);
        for (int y = 0; y < fixture.height(); ++y)
            for (int x = 0; x < fixture.width(); ++x) {
                // Rings around (48, 32) swing red between 0 and 255, stripes six pixels wide
                // switch green between 30 and 220, and blue climbs with the row up to 63 × 4 =
                // 252, which still fits in a byte.
                const double r = std::hypot(x - 48.0, y - 32.0);
                fixture.setPixel(x, y, qRgb(int(127.5 + 127.5 * std::sin(r / 3.0)), (x / 6) % 2 ? 220 : 30, y * 4));
            }
        CImageObject *obj = addImage(fixture);
        QVERIFY(obj->SetSpecialProperty(202, block, true));
        const QImage result = pixelsOf(obj);
        const QString golden = qEnvironmentVariable("INKVANE_TEST_DATA") + QStringLiteral("/effects/")
                               + QLatin1String(QTest::currentDataTag()) + QStringLiteral(".png");
        // With this variable set, the run writes new pictures and skips the comparison, so it is
        // reported as skipped and cannot be taken for a pass.
        if (qEnvironmentVariableIsSet("INKVANE_WRITE_GOLDENS")) {
            QVERIFY(result.save(golden));
            QSKIP("golden written");
        }
        const QImage expected = QImage(golden).convertToFormat(QImage::Format_ARGB32);
        // A missing file loads as a null image of size 0 × 0 and fails here, before any pixel is
        // read.
        QCOMPARE(expected.size(), result.size());
        double squares = 0;
        for (int y = 0; y < result.height(); ++y)
            for (int x = 0; x < result.width(); ++x) {
                const QRgb a = result.pixel(x, y), b = expected.pixel(x, y);
                // Goes through all four channels, alpha included; the sum is later divided by four
                // times the pixel count.
                for (int shift : {0, 8, 16, 24}) {
                    const int d = int((a >> shift) & 0xff) - int((b >> shift) & 0xff);
                    squares += d * d;
                }
            }
        const double mse = squares / (4.0 * result.width() * result.height());
        // Equal pictures would divide by zero and get 99 instead. The limit of 40 dB corresponds
        // to a mean squared error of about 6.5, or roughly 2.5 steps per channel.
        const double psnr = mse == 0 ? 99.0 : 10 * std::log10(255.0 * 255.0 / mse);
        QVERIFY2(psnr > 40.0, qPrintable(QStringLiteral("PSNR %1 dB").arg(psnr)));
        // Keeps a stored picture that shows no effect at all from making the test pass.
        QVERIFY(result != fixture);
    }

    // One long session on one object, in which each part starts from the undo count and pixels the
    // part before it left. Moving a block of it elsewhere means checking those counts again.
    void framesAndReplacements()
    {
        QTemporaryDir dir;
        // A frame: opaque red border, clear middle.
        QImage frame(20, 10, QImage::Format_ARGB32);
        frame.fill(Qt::transparent);
        for (int x = 0; x < 20; ++x)
            frame.setPixel(x, 0, qRgb(255, 0, 0));
        const QString framePath = dir.filePath("frame.png");
        QVERIFY(frame.save(framePath));
        // A replacement in three horizontal bands: blue, green (wider than the part shown), blue.
        QImage bands(300, 300, QImage::Format_ARGB32);
        bands.fill(qRgb(0, 0, 255));
        // The object shows two units of width for one of height, so of the 300 × 300 file the
        // middle 150 rows are used, 75 to 224. Green covers 60 to 239, a margin of 15 rows on each
        // side, so no blue may appear.
        for (int y = 60; y < 240; ++y)
            for (int x = 0; x < 300; ++x)
                bands.setPixel(x, y, qRgb(0, 255, 0));
        const QString bandsPath = dir.filePath("bands.png");
        QVERIFY(bands.save(bandsPath));

        CImageObject *obj = addImage(argbPattern(100, 50, false));
        const QImage pixels = pixelsOf(obj);
        const QImage render = m_page->renderPageImage(false, false);
        const QSizeF size = obj->getSize();
        CUndoRedo *stack = CUndoRedo::GetInstance();

        // A frame is laid over the picture and not drawn into it: the pixels stay and only the
        // page render changes.
        QVERIFY(obj->SetSpecialProperty(202, (Block(6, QStringLiteral("frame")) << framePath).bytes(), true));
        QCOMPARE(pixelsOf(obj), pixels);
        const QImage framedRender = m_page->renderPageImage(false, false);
        QVERIFY(framedRender != render);
        {
            // The frame goes with the document and comes back over the same pixels.
            QJsonObject json;
            QVERIFY(obj->saveJson(json));
            QVERIFY(json.contains("frame"));
            // Starts from a single pixel, so size, pixels and frame must all come from the JSON.
            // The copy lies over the original, and the render stays the same only if the two
            // match.
            CImageObject *copy = addImage(QImage(1, 1, QImage::Format_ARGB32));
            QVERIFY(copy->loadJson(json));
            QCOMPARE(pixelsOf(copy), pixels);
            QCOMPARE(copy->frameImage().size(), obj->frameImage().size());
            QCOMPARE(m_page->renderPageImage(false, false), framedRender);
            // Loading a record without a frame must also remove the one the copy already has.
            json.remove("frame");
            QVERIFY(copy->loadJson(json));
            QVERIFY(copy->frameImage().isNull());
            m_page->deleteObject(copy, false);
        }
        QVERIFY(obj->SetSpecialProperty(202, Block(18, QStringLiteral("original_frame")).bytes(), true));
        QCOMPARE(m_page->renderPageImage(false, false), render);
        // The two steps are the frame and its removal. Adding, loading and deleting the copy have
        // left nothing in the history.
        QCOMPARE(stack->count(), 2);
        stack->undo();
        QCOMPARE(m_page->renderPageImage(false, false), framedRender);
        stack->redo();

        // Mask and frame, then both off in one step.
        QImage mask(100, 50, QImage::Format_Grayscale8);
        // An all-black mask hides the whole picture, which makes the render differ from the plain
        // one whatever the frame does.
        mask.fill(0);
        QVERIFY(obj->SetSpecialProperty(202, (Block(5, QStringLiteral("mask"), QStringLiteral("confirm")) << mask << false).bytes(), true));
        QVERIFY(obj->SetSpecialProperty(202, (Block(6, QStringLiteral("frame")) << framePath).bytes(), true));
        QVERIFY(m_page->renderPageImage(false, false) != render);
        const int steps = stack->count();
        // The shorter key clears both mask and frame, where "original_frame" above cleared the
        // frame. It must count as one step, so that a single undo brings both back.
        QVERIFY(obj->SetSpecialProperty(202, Block(18, QStringLiteral("original_")).bytes(), true));
        QCOMPARE(stack->count(), steps + 1);
        QCOMPARE(m_page->renderPageImage(false, false), render);
        QVERIFY(obj->frameImage().isNull());

        // A missing frame file changes nothing.
        QVERIFY(!obj->SetSpecialProperty(202, (Block(6, QStringLiteral("frame")) << dir.filePath("none.png")).bytes(), true));
        QCOMPARE(stack->count(), steps + 1);

        // A replacement keeps the page size and shows its middle band.
        QVERIFY(obj->SetSpecialProperty(202, (Block(7, QStringLiteral("replaceImg")) << bandsPath).bytes(), true));
        QCOMPARE(obj->getSize(), size);
        const QImage replaced = pixelsOf(obj);
        // The replacement is brought to the pixel size of the old picture, 100 × 50, even though
        // the file has 300 × 300.
        QCOMPARE(replaced.size(), QSize(100, 50));
        QCOMPARE(replaced.pixel(0, 0), qRgb(0, 255, 0));
        QCOMPARE(replaced.pixel(99, 49), qRgb(0, 255, 0));
        QCOMPARE(stack->count(), steps + 2);
        stack->undo();
        QCOMPARE(pixelsOf(obj), pixels);

        // A matting result fills the pixels as one step; a short block changes nothing.
        QImage cut(50, 25, QImage::Format_ARGB32);
        // Half the width and height of the object and fully clear. Alpha 0 at (10, 10) shows that
        // the result was taken over in place of the pixels and not laid on top, where a clear
        // picture would change nothing.
        cut.fill(qRgba(0, 0, 0, 0));
        const QByteArray matting = (Block(106, QStringLiteral("matting"), QStringLiteral("confirm")) << cut).bytes();
        QVERIFY(!obj->SetSpecialProperty(202, matting.left(matting.size() - 5), true));
        QCOMPARE(pixelsOf(obj), pixels);
        QVERIFY(obj->SetSpecialProperty(202, matting, true));
        QCOMPARE(qAlpha(pixelsOf(obj).pixel(10, 10)), 0);
        stack->undo();
        QCOMPARE(pixelsOf(obj), pixels);
    }

    // Masks as the window sends them: a download ends after its picture, a sky comes back
    // under the matting code; each is one undo step and hides where the mask is black.
    void downloadedAndSkyMasks_data()
    {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<bool>("flag");
        QTest::newRow("mask with its flag") << Block(5, QStringLiteral("mask"), QStringLiteral("confirm")).bytes() << true;
        QTest::newRow("downloaded mask") << Block(5, QStringLiteral("mask"), QStringLiteral("confirm")).bytes() << false;
        QTest::newRow("sky") << Block(106, QStringLiteral("mask"), QStringLiteral("confirm")).bytes() << false;
    }
    void downloadedAndSkyMasks()
    {
        QFETCH(QByteArray, head);
        QFETCH(bool, flag);
        QImage picture(40, 20, QImage::Format_ARGB32);
        picture.fill(qRgb(200, 50, 50));
        CImageObject *obj = addImage(picture);
        QImage mask(40, 20, QImage::Format_Grayscale8);
        mask.fill(255);
        // Each row has 40 bytes, one per pixel; the right 20 become black and hide their part of
        // the picture.
        for (int y = 0; y < mask.height(); ++y)
            std::fill_n(mask.scanLine(y) + 20, 20, uchar(0));
        // The head is already finished bytes; opening the stream with Append makes it continue
        // after them instead of overwriting them. The inner scope ends the stream before the block
        // is used.
        QByteArray block = head;
        {
            QDataStream out(&block, QIODevice::WriteOnly | QIODevice::Append);
            out << mask;
            if (flag)
                out << false;
        }
        QVERIFY(obj->SetSpecialProperty(202, block, true));
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        QVERIFY(!obj->maskState().inverted);
        const QImage render = m_page->renderPageImage(false, false);
        // Turns the object's place on the page into a pixel of the render, so the points below can
        // be given in the object's own coordinates.
        const QPoint origin =
            (obj->GetGraphicsItemPtr()->sceneBoundingRect().topLeft() - m_page->getPageRect().topLeft()).toPoint();
        // Column 5 lies under the white half of the mask and column 35 under the black half.
        QCOMPARE(qAlpha(render.pixel(origin + QPoint(5, 10))), 255);
        QCOMPARE(qAlpha(render.pixel(origin + QPoint(35, 10))), 0);
        // A block cut inside its picture changes nothing.
        QVERIFY(!obj->SetSpecialProperty(202, block.left(block.size() - 30), true));
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
    }

    // The stand-in cut-out: refused without the AI package; with it the subject stays
    // through a soft mask as one undo step, with progress on the way.
    void autoSeparate()
    {
        QImage picture(60, 40, QImage::Format_ARGB32);
        picture.fill(qRgb(250, 250, 250));
        // The subject is a red square from (20, 10) to (39, 29) on a nearly white ground. The
        // points tested later are (30, 20) inside it and (3, 3) well outside, both far enough from
        // the edge for the soft mask not to matter.
        QPainter(&picture).fillRect(QRect(20, 10, 20, 20), QColor(200, 30, 30));
        CImageObject *obj = addImage(picture);
        const QVariantMap record{{"type", "auto_separate"}, {"blur", 2}};
        // Sends the record through the overload that takes a stream, where
        // penRecordsArmAToolNotParameters passes the bytes.
        const auto send = [&] {
            QByteArray bytes;
            QDataStream out(&bytes, QIODevice::WriteOnly);
            out << record;
            QDataStream in(bytes);
            return obj->SetSpecialProperty(203, in, true);
        };
        image_reset_library();
        QTest::ignoreMessage(QtInfoMsg, "auto_separate: refused, the AI package is not present");
        QVERIFY(!send());
        QCOMPARE(CUndoRedo::GetInstance()->count(), 0);

        QTemporaryDir package;
        // An empty folder is enough to count as the package here; the message expected next tells
        // that no model was used.
        image_set_package_folders({package.path()});
        QTest::ignoreMessage(QtInfoMsg, "auto_separate: stand-in cut-out (no model)");
        QVERIFY(send());
        // The folders were set by a free function, not in the framework that cleanup() releases,
        // so the test resets them itself, ahead of checks that would leave the function on
        // failure.
        image_set_package_folders({});
        image_reset_library();
        QCOMPARE(CUndoRedo::GetInstance()->count(), 1);
        // Three reports for the successful run and none for the refused one before it.
        QCOMPARE(m_notify.progress, (QList<int>{0, 50, 100}));
        const QImage render = m_page->renderPageImage(false, false);
        const QPoint origin =
            (obj->GetGraphicsItemPtr()->sceneBoundingRect().topLeft() - m_page->getPageRect().topLeft()).toPoint();
        QCOMPARE(qAlpha(render.pixel(origin + QPoint(30, 20))), 255);
        QCOMPARE(qAlpha(render.pixel(origin + QPoint(3, 3))), 0);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(qAlpha(m_page->renderPageImage(false, false).pixel(origin + QPoint(3, 3))), 255);
    }

    // The lines the dialogs write at their default controls.
    void gmicLines_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("add noise") << "noise 10,0";
        QTest::newRow("reduce noise") << "bilateral 10,20";
        QTest::newRow("brush smudge") << "smooth 60,0.16,0.63,0.6,1.1";
        QTest::newRow("coloured pencil") << "fx_pencilbw 0.3,60,30,0.5";
        QTest::newRow("tricolour poster") << "quantize 3,1,1";
        QTest::newRow("halftone") << "halftone 5,8,8,5,0.1";
        QTest::newRow("square lattice") << "imagegrid 10,10";
        QTest::newRow("repair document") << "normalize_local 2,6,5,24,1,0,255";
        QTest::newRow("stereographic") << "fx_project_stereographic 0,50,50,50,75,0,0,0,0,0,50,50";
        QTest::newRow("linear blur") << "fx_blur_linear 10,0.5,0,0,1,7,0";
        QTest::newRow("radial blur") << "fx_blur_angular 2,50,50,0,0,7,0";
        QTest::newRow("circle transform") << "fx_circle_transform 50,50,75,50,-2,-2,0,1,3,1";
        QTest::newRow("quoted arguments") << "noise \"30\",\"0\"";
    }
    // Runs each line directly, without an object. The result must keep the size and the ARGB32
    // format whatever the filter works in, and must differ from the input, so that a line that is
    // accepted but ignored does not pass.
    void gmicLines()
    {
        QFETCH(QString, line);
        QVERIFY(GmicRunner::accepts(line));
        const QImage fixture = argbPattern(48, 32, true);
        QImage out = fixture;
        QVERIFY(GmicRunner::run(out, line, nullptr));
        QCOMPARE(out.size(), fixture.size());
        QCOMPARE(out.format(), QImage::Format_ARGB32);
        QVERIFY(out != fixture);
    }

    void gmicRefusedLines_data()
    {
        QTest::addColumn<QString>("line");
        // The path the file commands below point at. gmicRefusedLines checks at the end that
        // nothing was created there.
        const QString file = QDir::temp().filePath(QStringLiteral("inkvane-gmic-refused.png"));
        QTest::newRow("input") << QStringLiteral("input ") + file;
        // The refused word stands after a complete, valid filter, so looking at the first word
        // alone would let it by. The next rows repeat this with the short and the signed spelling.
        QTest::newRow("output after a filter") << QStringLiteral("noise 10,0 output ") + file;
        QTest::newRow("short output") << QStringLiteral("noise 10,0 o ") + file;
        QTest::newRow("signed output") << QStringLiteral("noise 10,0 +o ") + file;
        QTest::newRow("first token output") << QStringLiteral("-output ") + file;
        QTest::newRow("exec") << QStringLiteral("noise 10,0 x \"touch ") + file + QStringLiteral("\"");
        QTest::newRow("command file") << QStringLiteral("noise 10,0 m ") + file;
        // Here the forbidden part sits inside an argument, not in the place of a command, so
        // arguments have to be read as plain numbers and nothing else.
        QTest::newRow("expression") << QStringLiteral("noise {ext('o ") + file + QStringLiteral("')},0");
        QTest::newRow("variable") << QStringLiteral("noise $x,0");
        QTest::newRow("selection") << QStringLiteral("noise[0] 10,0");
        QTest::newRow("unknown first token") << QStringLiteral("blur 10");
        // An accepted filter later in the line does not make up for an unknown word in front of
        // it.
        QTest::newRow("pinned command after unknown") << QStringLiteral("sharpen 10 noise 10,0");
        QTest::newRow("missing arguments") << QStringLiteral("noise");
        // Number, range and kind of the arguments are checked as well: two are needed, 999 is too
        // large for the first, and the second must be whole.
        QTest::newRow("too few arguments") << QStringLiteral("noise 10");
        QTest::newRow("out of range") << QStringLiteral("noise 999,0");
        QTest::newRow("not a whole number") << QStringLiteral("noise 10,1.5");
        QTest::newRow("open quote") << QStringLiteral("noise \"10,0");
        QTest::newRow("new line") << QStringLiteral("noise 10,0\noutput ") + file;
        QTest::newRow("empty") << QString();
        // The filter itself is valid and only blanks follow, so the length alone is the reason for
        // the refusal.
        QTest::newRow("too long") << QStringLiteral("noise 10,0") + QString(GmicRunner::kMaxLineLength, QLatin1Char(' '));
    }
    // Sends the line by both routes, through the object and straight to the runner, because each
    // must refuse it without relying on the other.
    void gmicRefusedLines()
    {
        QFETCH(QString, line);
        QVERIFY(!GmicRunner::accepts(line));
        const QImage fixture = argbPattern(8, 8, false);
        CImageObject *obj = addImage(fixture);
        // Each ignoreMessage covers one message and fails the test if that message does not come,
        // so the warning is required once per route.
        QTest::ignoreMessage(QtWarningMsg, kRefusedLine);
        QVERIFY(!obj->SetSpecialProperty(202, gmicBlock(line, QStringLiteral("confirm")), true));
        QTest::ignoreMessage(QtWarningMsg, kRefusedLine);
        QImage direct = fixture;
        QVERIFY(!GmicRunner::run(direct, line, nullptr));
        QCOMPARE(direct, fixture);
        QCOMPARE(pixelsOf(obj), fixture);
        QVERIFY(!QFile::exists(QDir::temp().filePath(QStringLiteral("inkvane-gmic-refused.png"))));
    }

    // A sticker: clear around, half-clear at its rim. Noise changes its colours only.
    void gmicNoiseKeepsTheAlpha_data()
    {
        QTest::addColumn<QString>("line");
        QTest::newRow("gaussian") << "noise 60,0";
        QTest::newRow("salt and pepper") << "noise 60,2";
    }
    void gmicNoiseKeepsTheAlpha()
    {
        QFETCH(QString, line);
        QImage sticker(40, 30, QImage::Format_ARGB32);
        for (int y = 0; y < sticker.height(); ++y)
            for (int x = 0; x < sticker.width(); ++x)
                sticker.setPixel(x, y, qRgba(200, 120, 40, x < 10 ? 0 : x < 14 ? 128 : 255));
        CImageObject *obj = addImage(sticker);
        QVERIFY(obj->SetSpecialProperty(202, gmicBlock(line, QStringLiteral("confirm")), true));
        const QImage after = pixelsOf(obj);
        QVERIFY(after != sticker);
        for (int y = 0; y < sticker.height(); ++y)
            for (int x = 0; x < sticker.width(); ++x)
                QVERIFY2(qAlpha(after.pixel(x, y)) == qAlpha(sticker.pixel(x, y)),
                         qPrintable(QStringLiteral("alpha %1 at %2,%3").arg(qAlpha(after.pixel(x, y))).arg(x).arg(y)));
    }

    // A single undo has to bring back the fixture exactly, which shows that the confirm made no
    // more than one step.
    void gmicConfirmChangesPixelsInOneStep()
    {
        const QImage fixture = argbPattern(40, 30, false);
        CImageObject *obj = addImage(fixture);
        QVERIFY(obj->SetSpecialProperty(202, gmicBlock(QStringLiteral("noise 30,0"), QStringLiteral("confirm")), true));
        QVERIFY(pixelsOf(obj) != fixture);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(pixelsOf(obj), fixture);
    }

    void gmicPixelArgumentsScaleWithTheCopy_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<double>("factor");
        QTest::addColumn<QString>("scaled");
        // At a quarter of the size the two lengths go from 8 to 2, while the other three numbers
        // are no lengths and stay.
        QTest::newRow("halftone sizes, clamped") << "halftone 5,8,8,5,0.1" << 0.25 << "halftone 5,2,2,5,0.1";
        // The first number is a distance in pixels and halves to 5; the second is a difference in
        // colour, which does not depend on the size of the copy.
        QTest::newRow("bilateral spatial only") << "bilateral 10,20" << 0.5 << "bilateral 5,20";
        // The centre is given in percent, so 50,50 means the middle of any copy and must not be
        // scaled.
        QTest::newRow("percent centre kept") << "fx_blur_angular 2,50,50,0,0,7,0" << 0.5
                                             << "fx_blur_angular 2,50,50,0,0,7,0";
        // A line the runner would refuse gives an empty string instead of a scaled one.
        QTest::newRow("refused") << "input x" << 0.5 << QString();
    }
    void gmicPixelArgumentsScaleWithTheCopy()
    {
        QFETCH(QString, line);
        QFETCH(double, factor);
        QFETCH(QString, scaled);
        QCOMPARE(GmicRunner::scaledLine(line, factor), scaled);
    }

    void gmicPreviewRunsOnAReducedCopy()
    {
        // The long side alone decides the reduction: a low strip is reduced as much as a
        // whole photo, and still holds the area measured.
        const QSize size(4000, 1100);
        // The ground is one flat grey, so all roughness measured later comes from the noise.
        CImageObject *obj = addImage(solid(size.width(), size.height(), qRgb(128, 128, 128)));
        const QImage original = pixelsOf(obj);
        QVERIFY(obj->SetSpecialProperty(202, gmicBlock(QStringLiteral("noise 40,1"), QStringLiteral("preview")), true));
        const QImage preview = obj->getPreviewImage(size, true, 1).convertToFormat(QImage::Format_ARGB32);
        QCOMPARE(pixelsOf(obj), original);
        // Noise made on a copy about four times smaller is smooth between neighbours once
        // brought back to size; noise made at full size is not.
        const double previewRoughness = roughness(preview, 1000, 1000, 64);
        QVERIFY(obj->SetSpecialProperty(202, gmicBlock(QStringLiteral("noise 40,1"), QStringLiteral("confirm")), true));
        const double fullRoughness = roughness(pixelsOf(obj), 1000, 1000, 64);
        // Asks for a factor of two only, so that the random noise cannot tip the result.
        QVERIFY2(previewRoughness * 2 < fullRoughness,
                 qPrintable(QStringLiteral("%1 vs %2").arg(previewRoughness).arg(fullRoughness)));
    }

    // Stops a filter in the middle of its work, not between two steps, and measures how long the
    // worker needs to come back.
    void gmicStopReturnsQuickly()
    {
        CImageObject *obj = addImage(argbPattern(3000, 3000, false));
        const QImage original = pixelsOf(obj);
        bool answer = true;
        QElapsedTimer sinceStop;
        std::thread worker([&] {
            answer = obj->SetSpecialProperty(
                202, gmicBlock(QStringLiteral("smooth 200,0.16,0.63,0.6,1.1 smooth 200,0.16,0.63,0.6,1.1"), QStringLiteral("preview")),
                true);
        });
        QTRY_VERIFY_WITH_TIMEOUT(obj->effectRunning(), 10000);
        // The effect already counts as running while it prepares; the extra wait lets it get into
        // the filter itself, where stopping is harder.
        QTest::qWait(300);
        sinceStop.start();
        obj->execCommand(QStringLiteral("stopimgprocess"), {true});
        worker.join();
        const qint64 elapsed = sinceStop.elapsed();
        // Cleared before the checks, since the stop stays in force until this call.
        obj->execCommand(QStringLiteral("stopimgprocess"), {false});
        QVERIFY(!answer);
        // The whole line runs for many seconds; a loaded machine may take a while to switch threads.
        QVERIFY2(elapsed < 3000, qPrintable(QString::number(elapsed)));
        QCoreApplication::processEvents();
        QCOMPARE(pixelsOf(obj), original);
    }

    void gmicThumbnailWithQuotes()
    {
        CImageObject *obj = addImage(argbPattern(40, 20, false));
        const QImage plain = obj->getImageBySpecialProperty(200, 200, true, 0, QByteArray());
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        // In a thumbnail block the command line follows the number directly as a Qt string. The
        // quotes around the first argument must survive as far as the runner.
        out << qint32(107) << QStringLiteral("noise \"30\",0");
        const QImage thumb = obj->getImageBySpecialProperty(200, 200, true, 202, block);
        QCOMPARE(thumb.size(), QSize(200, 100));
        QVERIFY(thumb.convertToFormat(QImage::Format_ARGB32) != plain.convertToFormat(QImage::Format_ARGB32));
    }

    // A guide of radius 0.5 and softness 0.5 on 400 × 300 units: centre (200, 150), outer
    // half-axes 100, inner 50, the rotation handle 28 units above the outline.
    void focusGuideDrag_data()
    {
        QTest::addColumn<double>("rotation");
        QTest::addColumn<QPointF>("press");
        QTest::addColumn<QPointF>("to");
        QTest::addColumn<QString>("field");
        QTest::addColumn<double>("expected");
        // Centre positions are fractions of the size: 75 of 300 units down is 0.25.
        QTest::newRow("centre moves") << 0.0 << QPointF(200, 150) << QPointF(100, 75) << "y" << 0.25;
        // A radius of 1 would give a half-axis of 200 units. Dragged to x = 340 the handle is 140
        // from the centre, and 140 / 200 = 0.7; in the next row 120 / 200 = 0.6.
        QTest::newRow("outer right sizes") << 0.0 << QPointF(300, 150) << QPointF(340, 150) << "radius" << 0.7;
        QTest::newRow("outer top sizes") << 0.0 << QPointF(200, 50) << QPointF(200, 30) << "radius" << 0.6;
        // Turned by 90 degrees, the right handle lies below the centre, at (200, 250). Pulling it
        // down to 290 sizes the region exactly as pulling it to the right does without the turn.
        QTest::newRow("turned outer right sizes") << 90.0 << QPointF(200, 250) << QPointF(200, 290) << "radius" << 0.7;
        // Softness is the inner half-axis over the outer one: 80 / 100 = 0.8. The next row asks
        // for 190 / 100 and is held at 1.0, so the inner outline never passes the outer.
        QTest::newRow("inner right softens") << 0.0 << QPointF(250, 150) << QPointF(280, 150) << "softness" << 0.8;
        QTest::newRow("inner capped at the outline") << 0.0 << QPointF(250, 150) << QPointF(390, 150) << "softness" << 1.0;
        // The handle starts at 150 - 100 - 28 = 22. The target lies 100 to the left and 100 up
        // from the centre, which is a turn of -45 degrees.
        QTest::newRow("stick turns") << 0.0 << QPointF(200, 22) << QPointF(100, 50) << "rotation" << -45.0;
        // The stick is 128 long; at 30 degrees its end is 64 to the right and about 111 up, near
        // (264, 39). Straight above the centre means 0 again.
        QTest::newRow("turned stick turns back") << 30.0 << QPointF(264, 39) << QPointF(200, 10) << "rotation" << 0.0;
    }

    // Plays a press, a move and a release on the scene and reads the record back. Writing the
    // record and starting the preview must come first, because the guide is there only during a
    // focus blur session.
    void focusGuideDrag()
    {
        QFETCH(double, rotation);
        QFETCH(QPointF, press);
        QFETCH(QPointF, to);
        QFETCH(QString, field);
        QFETCH(double, expected);
        CImageObject *obj = addImage(argbPattern(400, 300, false));
        m_page->setSelection({obj});
        // One unit per pixel, so the coordinates in the data rows can be read as pixels of the
        // picture.
        QCOMPARE(obj->getSize(), QSizeF(400, 300));
        Fx::FocusRegion region;
        region.rotation = rotation;
        obj->getDataPtr() = Fx::FocusGuide::write(region, obj->getSize());
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(0, 30, QStringLiteral("preview")), true));
        // With "disable" the guide gets the mouse events; with "enable" they belong to the canvas,
        // as focusGuideLeavesOtherPresses shows. It is set back right after the drag.
        m_framework->setValue("eventTransparent", "disable");
        const QPointF origin = obj->getClientRect().topLeft();
        const QPointF position = obj->getPos();
        const auto send = [&](QEvent::Type type, QPointF at) {
            QGraphicsSceneMouseEvent event(type);
            event.setButton(Qt::LeftButton);
            // A release reports the button that went up but no buttons still held, as a real mouse
            // event would.
            event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            event.setScenePos(obj->mapToScene(origin + at));
            return QCoreApplication::sendEvent(m_page->getScene(), &event);
        };
        QVERIFY(send(QEvent::GraphicsSceneMousePress, press));
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, to));
        QVERIFY(send(QEvent::GraphicsSceneMouseRelease, to));
        m_framework->setValue("eventTransparent", "enable");
        QCOMPARE(obj->getPos(), position); // the guide took the drag, not the tool

        const std::optional<Fx::FocusRegion> after = Fx::FocusGuide::read(obj->getDataPtr());
        QVERIFY(after);
        const QVariantMap values{{"x", after->x},           {"y", after->y}, {"radius", after->radius},
                                 {"softness", after->softness}, {"rotation", after->rotation}};
        // A thousandth is allowed because the handle points in the rows are rounded to whole units
        // and the drag is worked out through angles and scene coordinates.
        QVERIFY2(std::abs(values.value(field).toDouble() - expected) < 1e-3,
                 qPrintable(QString::number(values.value(field).toDouble())));
        // The other values stay, and the window hears of the drag with the centre.
        if (field != QLatin1String("radius"))
            QVERIFY(std::abs(after->radius - region.radius) < 1e-3);
        if (field != QLatin1String("y"))
            QVERIFY(std::abs(after->y - 0.5) < 1e-3);
        // One report for the whole drag, and its centre has to agree with the stored record. A
        // report on each event would give more than one entry here.
        QCOMPARE(m_notify.focusMoves.size(), 1);
        QVERIFY(std::abs(m_notify.focusMoves.first().y() - after->y) < 1e-6);
        // The points follow: the record is the one the window would write for the region.
        QCOMPARE(obj->getDataPtr(), Fx::FocusGuide::write(*after, obj->getSize()));
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(0, 30, QStringLiteral("cancel")), true));
    }

    // Away from the handles, or while the canvas takes its events itself, the guide stays.
    void focusGuideLeavesOtherPresses()
    {
        // Two drags that must have no effect for different reasons: the first starts right on the
        // centre handle but while the canvas has the events, the second comes while the guide
        // listens but starts far from any handle.
        CImageObject *obj = addImage(argbPattern(400, 300, false));
        const QByteArray record = Fx::FocusGuide::write(Fx::FocusRegion(), obj->getSize());
        obj->getDataPtr() = record;
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(0, 30, QStringLiteral("preview")), true));
        const auto drag = [&](QPointF from, QPointF to) {
            for (auto [type, at] : {std::pair{QEvent::GraphicsSceneMousePress, from}, {QEvent::GraphicsSceneMouseMove, to},
                                    {QEvent::GraphicsSceneMouseRelease, to}}) {
                QGraphicsSceneMouseEvent event(type);
                event.setButton(Qt::LeftButton);
                event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
                event.setScenePos(obj->mapToScene(obj->getClientRect().topLeft() + at));
                QCoreApplication::sendEvent(m_page->getScene(), &event);
            }
        };
        m_framework->setValue("eventTransparent", "enable");
        drag(QPointF(200, 150), QPointF(100, 100));
        m_framework->setValue("eventTransparent", "disable");
        drag(QPointF(20, 280), QPointF(100, 100));
        m_framework->setValue("eventTransparent", "enable");
        // Compared byte by byte, so even a rewrite with slightly different rounding would count as
        // a change.
        QCOMPARE(obj->getDataPtr(), record);
        QVERIFY(m_notify.focusMoves.isEmpty());
        QVERIFY(obj->SetSpecialProperty(202, focusBlur(0, 30, QStringLiteral("cancel")), true));
    }

    // The magic pen's fill on a 100 × 50 picture: the service's picture (solid red, at
    // another size) pasted through the painted mask, feathered by 2 pixels.
    void aiFill_data()
    {
        QTest::addColumn<QString>("mask");   // "file": a mask file; "region": a page region; "" none
        QTest::addColumn<QString>("key");    // "8bit": as the window writes it
        QTest::addColumn<QString>("action");
        QTest::addColumn<bool>("resultReads");
        QTest::addColumn<bool>("applied");
        QTest::newRow("mask file") << "file" << "8bit" << "confirm" << true << true;
        QTest::newRow("mask file as a file URL") << "url" << "8bit" << "confirm" << true << true;
        QTest::newRow("page region") << "region" << "8bit" << "confirm" << true << true;
        QTest::newRow("no mask at all") << "" << "8bit" << "confirm" << true << false;
        QTest::newRow("key as a Qt string") << "file" << "qstring" << "confirm" << true << false;
        QTest::newRow("preview") << "file" << "8bit" << "preview" << true << false;
        // resultReads is false, so the result file is never written and its name points to
        // nothing.
        QTest::newRow("result missing") << "file" << "8bit" << "confirm" << false << false;
        QTest::newRow("cut short") << "file" << "cut" << "confirm" << true << false;
    }

    // Builds the mask in the form the row asks for, sends the block and checks three zones: inside
    // the mask, outside it, and a narrow strip between them that is left open because of the
    // feathering.
    void aiFill()
    {
        QFETCH(QString, mask);
        QFETCH(QString, key);
        QFETCH(QString, action);
        QFETCH(bool, resultReads);
        QFETCH(bool, applied);
        const QImage fixture = argbPattern(100, 50, false);
        CImageObject *obj = addImage(fixture);
        // In the object's pixels; the pen's round caps lie beside the picture.
        const QRect painted = mask == QLatin1String("region") ? QRect(0, 15, 100, 20) : QRect(30, 15, 40, 20);
        QTemporaryDir dir;
        const QString result = dir.filePath(QStringLiteral("result.png"));
        if (resultReads)
            QVERIFY(solid(200, 100, qRgb(255, 0, 0)).save(result));
        // Stays empty for a region and for the row without a mask; only the region on the page
        // makes the difference between those two.
        QString maskRef;
        if (mask == QLatin1String("file") || mask == QLatin1String("url")) {
            // At the size the service got: twice the object's pixels.
            QImage maskPicture(200, 100, QImage::Format_RGB32);
            maskPicture.fill(Qt::black);
            // Position and size are both doubled, so the white part lands on the painted area once
            // the mask is brought down to the object's size.
            QPainter(&maskPicture).fillRect(QRect(painted.topLeft() * 2, painted.size() * 2), Qt::white);
            maskRef = dir.filePath(QStringLiteral("mask.png"));
            QVERIFY(maskPicture.save(maskRef));
            if (mask == QLatin1String("url"))
                maskRef = QUrl::fromLocalFile(maskRef).toString();
        } else if (mask == QLatin1String("region")) {
            // The pen width is set before the region is made. A stroke 20 wide along y = 25 covers
            // rows 15 to 34, and with its ends at -30 and 130 the round caps stay off the picture.
            m_framework->setValue(QStringLiteral("ai_magic_pen_width"), painted.height());
            auto *region = new CRegionObject(0, m_page);
            const double y = painted.top() + painted.height() / 2.0;
            region->setPagePoints({QPointF(-30, y), QPointF(130, y)});
            m_page->addObject(region, region->getPos(), false, false);
            // Confirms the fixture before the effect is tried, so a wrong outline shows up here
            // and not as a puzzling pixel error later.
            QCOMPARE(region->pageOutline().boundingRect().toRect() & QRect(0, 0, 100, 50), painted);
        }
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        out << qint32(109);
        if (key == QLatin1String("qstring"))
            out << QStringLiteral("ai_fill");
        else
            out << "ai_fill"; // 8-bit: length 8, the seven letters and a zero
        out << action << result << maskRef;
        // The mask name is the last field, so the cut leaves its announced length longer than the
        // bytes that remain.
        if (key == QLatin1String("cut"))
            block.chop(3);
        // Taken after the setup and used as the base, so the check does not depend on whether
        // adding the region left a step.
        const int steps = CUndoRedo::GetInstance()->count();
        QCOMPARE(obj->SetSpecialProperty(202, block, false), applied);
        const QImage after = pixelsOf(obj);
        if (!applied) {
            QCOMPARE(after, fixture);
            QCOMPARE(CUndoRedo::GetInstance()->count(), steps);
            return;
        }
        QCOMPARE(CUndoRedo::GetInstance()->count(), steps + 1);
        constexpr int kFeather = 2;
        for (int y = 0; y < after.height(); ++y)
            for (int x = 0; x < after.width(); ++x) {
                const QPoint p(x, y);
                // The strip left out is 3 pixels on each side of the edge, one more than the
                // feather. For a mask file, columns 33 to 66 and rows 18 to 31 must be pure red,
                // and whatever lies outside columns 27 to 72 or rows 12 to 37 must be the old
                // picture.
                if (painted.adjusted(kFeather + 1, kFeather + 1, -kFeather - 1, -kFeather - 1).contains(p))
                    QVERIFY2(after.pixel(p) == qRgb(255, 0, 0), qPrintable(QStringLiteral("%1,%2 %3").arg(x).arg(y).arg(after.pixel(p), 0, 16)));
                else if (!painted.adjusted(-kFeather - 1, -kFeather - 1, kFeather + 1, kFeather + 1).contains(p))
                    QVERIFY2(after.pixel(p) == fixture.pixel(p), qPrintable(QStringLiteral("%1,%2").arg(x).arg(y)));
            }
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(pixelsOf(obj), fixture);
    }

    // Drags the centre of the circle guide through the scene. The guide keeps its state in
    // framework values, in units of the object, and reports percentages of the object's size to
    // the window.
    void gmicGuideDrag()
    {
        CImageObject *obj = addImage(argbPattern(400, 300, false));
        m_page->setSelection({obj});
        // The centre is at (200, 150), the point that sets the radius at (300, 150), so radiusR
        // starts at their distance, 100.
        const QVariantMap values{{"eventTransparent", "disable"}, {"filterName", "fx_circle_transform"},
                                 {"centerX", 200.0}, {"centerY", 150.0}, {"radiusX", 300.0}, {"radiusY", 150.0},
                                 {"radiusR", 100.0}};
        for (auto it = values.begin(); it != values.end(); ++it)
            m_framework->setValue(it.key(), it.value());
        const QPointF origin = obj->getClientRect().topLeft();
        QGraphicsScene *scene = m_page->getScene();
        QVERIFY(CPageInteraction::existing(m_page)); // the tools' filter is on the scene
        const QPointF position = obj->getPos();
        const auto send = [&](QEvent::Type type, QPointF at) {
            QGraphicsSceneMouseEvent event(type);
            event.setButton(Qt::LeftButton);
            event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
            event.setPos(origin + at);
            event.setScenePos(obj->mapToScene(origin + at));
            // Through the scene, where the tools take their events.
            return QCoreApplication::sendEvent(scene, &event);
        };
        // Pressed two units beside the centre, which is close enough to take hold of it. The
        // centre then goes to the pointer itself, not to the pointer plus that small offset.
        QVERIFY(send(QEvent::GraphicsSceneMousePress, QPointF(202, 149)));
        QVERIFY(send(QEvent::GraphicsSceneMouseMove, QPointF(100, 120)));
        QVERIFY(send(QEvent::GraphicsSceneMouseRelease, QPointF(100, 120)));
        QCOMPARE(obj->getPos(), position); // the guide took the drag, not the tool
        QCOMPARE(m_notify.circleEvents.size(), 1);
        // 100 of 400 and 120 of 300 units make 25 and 40 percent. The radius point has not moved,
        // so it stays at 75 and 50.
        QCOMPARE(m_notify.circleEvents.first(), (QVector<double>{25, 40, 75, 50}));
        QCOMPARE(m_framework->getValue("centerX").toDouble(), 100.0);
        // With the radius point fixed at (300, 150), moving the centre to (100, 120) changes the
        // distance between them, and radiusR must follow.
        QCOMPARE(m_framework->getValue("radiusR").toDouble(), std::hypot(200.0, 30.0));
        m_framework->setValue("eventTransparent", "enable");
    }

    void stylize()
    {
        const QImage fixture = argbPattern(64, 48, false);
        CImageObject *obj = addImage(fixture);
        QTest::ignoreMessage(QtInfoMsg, "stylize: style 4 rendered by the stand-in (no style model)");
        QVERIFY(obj->SetSpecialProperty(202, stylizeBlock(4, QString(), 100, 0, QStringLiteral("confirm")), true));
        QVERIFY(pixelsOf(obj) != fixture);
        CUndoRedo::GetInstance()->undo();
        QCOMPARE(pixelsOf(obj), fixture);

        // Every preset's chain runs.
        for (int preset = 0; preset < 9; ++preset) {
            QImage small = argbPattern(24, 16, false);
            QVERIFY2(Fx::stylizePreset(small, preset, 100, 0, nullptr), qPrintable(QString::number(preset)));
        }

        QTemporaryDir dir;
        const QString style = dir.filePath(QStringLiteral("style.png"));
        QVERIFY(solid(30, 30, qRgb(200, 40, 90)).save(style));
        // A custom picture with strength 0 leaves the picture as it was.
        obj->SetSpecialProperty(202, stylizeBlock(9, style, 0, 0, QStringLiteral("confirm")), true);
        QCOMPARE(pixelsOf(obj), fixture);
        QVERIFY(obj->SetSpecialProperty(202, stylizeBlock(9, style, 100, 0, QStringLiteral("confirm")), true));
        const QImage styled = pixelsOf(obj);
        QVERIFY(styled != fixture);
        // The style's mean colour is taken on: reddish.
        const QRgb centre = styled.pixel(32, 24);
        // The style picture is (200, 40, 90), so its red is far above its green, and the middle of
        // the result has to lean the same way.
        QVERIFY2(qRed(centre) > qGreen(centre), qPrintable(QColor(centre).name()));
    }

    void stylizeRefusesBadInput_data()
    {
        QTest::addColumn<int>("style");
        QTest::addColumn<QString>("picture");
        // %1 stands for the folder with the test data and is filled in by the test. Here it names
        // a folder, not a file, so there is no picture to read.
        QTest::newRow("not a picture") << 9 << QStringLiteral("%1/documents");
        QTest::newRow("missing") << 9 << QStringLiteral("%1/no-such-style.png");
        QTest::newRow("beyond the limits") << 9 << QStringLiteral("%1/hostile/huge-complete.png");
        QTest::newRow("no such preset") << 10 << QString();
        QTest::newRow("negative") << -1 << QString();
    }
    void stylizeRefusesBadInput()
    {
        QFETCH(int, style);
        QFETCH(QString, picture);
        const QString path = picture.contains(QLatin1String("%1")) ? picture.arg(qEnvironmentVariable("INKVANE_TEST_DATA"))
                                                             : picture;
        // Only the oversized picture has to be announced with a warning; expecting the message in
        // the other rows would make them fail.
        if (picture.contains(QLatin1String("huge")))
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^image: refused")));
        const QImage fixture = argbPattern(16, 16, false);
        CImageObject *obj = addImage(fixture);
        QVERIFY(!obj->SetSpecialProperty(202, stylizeBlock(style, path, 100, 0, QStringLiteral("confirm")), true));
        QCOMPARE(pixelsOf(obj), fixture);
    }

    // A pen record chooses the tool for later strokes. It must show in pixelTool() and must not be
    // stored among the object's parameters, where it would look like a setting of the picture.
    void penRecordsArmAToolNotParameters()
    {
        CImageObject *obj = addImage(argbPattern(4, 4, false));
        QByteArray block;
        QDataStream out(&block, QIODevice::WriteOnly);
        out << QVariantMap{{"type", "graffito"}, {"pen_type", "clone"}};
        QVERIFY(obj->SetSpecialProperty(203, block, false));
        QCOMPARE(obj->pixelTool(), QStringLiteral("clone"));
        QVERIFY(!obj->getOtherParams().contains(QStringLiteral("pen_type")));
        // The automatic cut-out needs the AI package.
        QByteArray cutOut;
        QDataStream cut(&cutOut, QIODevice::WriteOnly);
        cut << QVariantMap{{"type", "auto_separate"}};
        image_reset_library();
        QTest::ignoreMessage(QtInfoMsg, "auto_separate: refused, the AI package is not present");
        QVERIFY(!obj->SetSpecialProperty(203, cutOut, false));
    }

    // Property 101 needs no data, so a stream over an empty array has to be enough, and the page
    // must then name this object as the one being edited.
    void editingSwitch()
    {
        CImageObject *obj = addImage(argbPattern(4, 4, false));
        QByteArray empty;
        QDataStream stream(&empty, QIODevice::ReadOnly);
        QVERIFY(obj->SetSpecialProperty(101, stream, false));
        QCOMPARE(m_page->getEditingObject(), static_cast<CVDRootObject *>(obj));
    }
};

} // namespace

// Provides main() with the application object that the images, scene and event loop need. The moc
// file has to be included below it because a class with Q_OBJECT declared in a source file has no
// header for moc to serve.
QTEST_MAIN(tst_effect_blocks)
#include "tst_effect_blocks.moc"
