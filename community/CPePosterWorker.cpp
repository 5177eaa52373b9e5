/*
 * Paints a share poster from picture files and saves it as a PNG next to the user's sketch. doWork
 * calls paint, which first has prepare load the pictures and derive the canvas size, then draws
 * from back to front: card, pictures, avatar, texts, badge and QR code. The lower parts are placed
 * by their distance from the bottom edge, so they move with the height of the generated picture.
 * Pictures that cannot be loaded are left out. The members set by prepare belong to one poster,
 * and doWork reads the output folder from them after painting.
 */
#include "CPePosterWorker.h"

#include "CJsonUtil.h"

#include <QDebug>
#include <QFileInfo>
#include <QFont>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRandomGenerator>
#include <QTime>

namespace {

// The poster's layout, in poster pixels.
constexpr int ResultWidth = 1106;
constexpr int SketchWidth = 275;
// A generated picture 1106 high gives a canvas of 1106 + 508 = 1614.
constexpr int FooterHeight = 508;   // canvas height beyond the generated picture
constexpr int TearFromBottom = 334; // top of the tear line, from the bottom
constexpr int CardRadius = 25;
constexpr int NotchRadius = 45;
// The height of the notches' centre. The slit starts at 334 and is 4 high, so it is centred on
// this same 332.
constexpr int NotchFromBottom = 332;
constexpr int SlitHeight = 4;
constexpr int PictureRadius = 20;
constexpr int AvatarSide = 160;
constexpr int TextPixelSize = 38;
constexpr int TextPenWidth = 2;
constexpr int TextLineHeight = 50;
const QColor FrameGrey(0xD9, 0xD9, 0xD9);

// A picture file, or an empty picture when there is none.
QImage picture(const QString &path)
{
    return path.isEmpty() ? QImage() : QImage(path);
}

QImage loadScaledToWidth(const QString &path, int width)
{
    const QImage image = picture(path);
    if (image.isNull())
        return QImage();
    // The height follows the aspect ratio: 2212 x 1000 scaled to a width of 1106 becomes 1106 x
    // 500.
    return image.scaledToWidth(width, Qt::FastTransformation);
}

// The frames' and the ring's gradient: from canvas x 0 to canvas x end.
QLinearGradient rainbow(qreal end)
{
    // Positions are canvas coordinates, not the shape's own. The first colour holds up to a
    // quarter of end, and the last one continues beyond it.
    QLinearGradient gradient(0, 0, end, 0);
    gradient.setColorAt(0.25, QColor(0x5C, 0xB8, 0xFF));
    gradient.setColorAt(0.5, QColor(0x72, 0xAB, 0xFF));
    gradient.setColorAt(0.75, QColor(0x19, 0xE0, 0xFF));
    gradient.setColorAt(1.0, QColor(0xFF, 0x43, 0xFC));
    return gradient;
}

// source painted into a transparent picture of size, through a clip of the given shape.
QImage clipped(const QImage &source, const QSize &size, const QPainterPath &clip, const QImage &overlay = QImage())
{
    QImage out(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, and what the clip leaves out must stay transparent.
    out.fill(Qt::transparent);
    // A missing picture has size 0 x 0, on which no painter can start.
    if (size.isEmpty())
        return out;
    QPainter p(&out);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    p.setClipPath(clip);
    p.drawImage(QRect(QPoint(0, 0), size), source);
    // The overlay is stretched to the full size and cut by the same clip as the picture.
    if (!overlay.isNull())
        p.drawImage(QRect(QPoint(0, 0), size), overlay.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    return out;
}

QPainterPath roundedPath(const QSize &size, qreal radius)
{
    QPainterPath path;
    path.addRoundedRect(QRectF(QPointF(0, 0), size), radius, radius);
    return path;
}

void drawSkinPicture(QPainter &painter, const QString &folder, const char *name, const QRect &target)
{
    const QImage image = picture(folder + QLatin1String(name));
    if (!image.isNull())
        painter.drawImage(target, image);
}

} // namespace

int CPePosterWorker::titleIndexNow(int titleCount)
{
    // Also avoids a division by zero below; paintTexts draws no title for -1.
    if (titleCount <= 0)
        return -1;
    // Two posters in the same second share their title.
    const quint32 seed = quint32(QTime(0, 0).secsTo(QTime::currentTime()));
    QRandomGenerator generator(seed);
    return int(generator.generate() % quint32(titleCount));
}

void CPePosterWorker::prepare(const QVariantMap &parameter)
{
    m_result = loadScaledToWidth(parameter.value(QStringLiteral("resultImageFilePath")).toString(), ResultWidth);
    m_resultSize = m_result.size();
    // Without a generated picture its height is 0 and the canvas shrinks to the footer.
    m_canvasSize = QSize(PosterWidth, m_resultSize.height() + FooterHeight);
    const QString sketchPath = parameter.value(QStringLiteral("reqImageFilePath")).toString();
    // The poster goes into the sketch's folder. With no sketch path the folder stays empty and
    // doWork saves nothing.
    m_outputFolder = sketchPath.isEmpty() ? QString() : QFileInfo(sketchPath).absolutePath();
    m_sketch = loadScaledToWidth(sketchPath, SketchWidth);
    m_sketchSize = m_sketch.size();
    m_avatarPath = parameter.value(QStringLiteral("userAvatarPath")).toString();
    m_qrPath = parameter.value(QStringLiteral("url")).toString();
}

QImage CPePosterWorker::paint(const QVariantMap &parameter, const PosterLook &look)
{
    prepare(parameter);
    const int W = m_canvasSize.width();
    const int H = m_canvasSize.height();
    // The tear line: 1614 - 334 = 1280 for a canvas 1614 high. The sketch and the skin pictures
    // above the line are placed from it.
    const int L = H - TearFromBottom;
    const int rw = m_resultSize.width();
    const int rh = m_resultSize.height();
    const int qw = m_sketchSize.width();
    const int qh = m_sketchSize.height();
    const QString &skin = look.commonSkinFolder;

    QImage canvas(m_canvasSize, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    QPainter painter(&canvas);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The ticket: the odd-even rule cuts the notches and the slit out of the card.
    QPainterPath card;
    card.setFillRule(Qt::OddEvenFill);
    card.addRoundedRect(QRectF(0, 0, W, H), CardRadius, CardRadius);
    const QRectF leftDisc(-NotchRadius, H - NotchFromBottom - NotchRadius, 2 * NotchRadius, 2 * NotchRadius);
    const QRectF rightDisc(W - NotchRadius, H - NotchFromBottom - NotchRadius, 2 * NotchRadius, 2 * NotchRadius);
    QPainterPath leftHalf;
    leftHalf.moveTo(0, H - NotchFromBottom);
    // Angles start at the right and grow counter-clockwise. From the top, -180 sweeps through the
    // right side, so the left notch bulges into the card; the right one uses +180 to do the same.
    leftHalf.arcTo(leftDisc, 90, -180);
    leftHalf.closeSubpath();
    QPainterPath rightHalf;
    rightHalf.moveTo(W, H - NotchFromBottom);
    rightHalf.arcTo(rightDisc, 90, 180);
    rightHalf.closeSubpath();
    card.addPath(leftHalf);
    card.addPath(rightHalf);
    // Spans from one notch's inner edge to the other's, so the three cuts meet.
    card.addRect(NotchRadius, L, W - 2 * NotchRadius, SlitHeight);
    painter.save();
    painter.setClipPath(card);
    painter.fillRect(QRect(0, 0, W, H), Qt::white);
    // Lifts the ticket clip; everything after this is drawn without it.
    painter.restore();

    painter.setPen(Qt::NoPen);
    painter.setBrush(FrameGrey);
    // Starts 5 pixels before the picture and is 10 larger, which leaves a border of 5 on each
    // side.
    painter.drawRoundedRect(QRect(40, 40, rw + 10, rh + 10), PictureRadius, PictureRadius);
    drawSkinPicture(painter, skin, "/image_ai_BlueCircle.png", QRect(182, L - 285, 255, 255));
    painter.drawImage(QRect(45, 45, rw, rh), clipped(m_result, m_resultSize, roundedPath(m_resultSize, PictureRadius)));

    // Puts the sketch's lower edge 80 above the tear line: with L at 1280 and a sketch 200 high,
    // it runs from 1000 to 1200.
    const int K = L - 80 - qh;
    painter.setBrush(rainbow(qw + 10));
    painter.drawRoundedRect(QRect(85, K - 5, qw + 10, qh + 10), PictureRadius, PictureRadius);
    const QImage from = picture(skin + QStringLiteral("/image_ai_from.png"));
    painter.drawImage(QRect(90, K, qw, qh), clipped(m_sketch, m_sketchSize, roundedPath(m_sketchSize, PictureRadius), from));
    drawSkinPicture(painter, skin, "/image_ai_frompaint.png", QRect(257, L - 130, 180, 120));
    // The right edge is rw - 285 + 330 = rw + 45, flush with that of the generated picture.
    drawSkinPicture(painter, skin, "/powered_ombra_AI.png", QRect(rw - 285, L - 125, 330, 48));

    QImage avatar = picture(m_avatarPath);
    // Covers a missing path as well as a file that cannot be read.
    if (avatar.isNull())
        avatar = picture(look.fallbackAvatarPath);
    if (!avatar.isNull())
        avatar = avatar.scaled(AvatarSide, AvatarSide, Qt::KeepAspectRatio, Qt::FastTransformation);
    QPainterPath ellipse;
    ellipse.addEllipse(QRectF(QPointF(0, 0), avatar.size()));
    const QImage round = clipped(avatar, avatar.size(), ellipse);
    painter.setBrush(rainbow(avatar.width()));
    // A radius of half the side makes a circle, and 170 against the avatar's 160 leaves a ring of
    // 5.
    painter.drawRoundedRect(QRect(50, H - 250, 170, 170), 85, 85);
    painter.drawImage(QRect(55, H - 245, AvatarSide, AvatarSide), round);

    paintTexts(painter, H, look);

    const QImage badge = picture(skin + QStringLiteral("/image_ai_PrivateBeta.png"));
    if (!badge.isNull())
        painter.drawImage(QRect(600, H - 220, 300, 110),
                          badge.scaled(300, 110, Qt::KeepAspectRatio, Qt::FastTransformation));

    // paintTexts has left its own pen in the painter, so the QR frame sets the one it needs.
    QPen frame(Qt::black, 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    painter.setPen(frame);
    painter.setBrush(Qt::NoBrush);
    // The 200 pixel code sits 10 inside this 220 pixel frame on every side.
    painter.drawRoundedRect(QRect(920, H - 275, 220, 220), 10, 10);
    const QImage qr = picture(m_qrPath);
    if (!qr.isNull())
        painter.drawImage(QRect(930, H - 265, 200, 200), qr.scaled(200, 200, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    // Painting is closed before the canvas is handed out, as the painter must not stay active on
    // it.
    painter.end();
    return canvas;
}

void CPePosterWorker::paintTexts(QPainter &painter, int H, const PosterLook &look)
{
    if (m_titles.isEmpty())
        m_titles = look.titles;
    QFont font(look.fontFamily);
    font.setPixelSize(TextPixelSize);
    font.setWeight(QFont::Bold);
    painter.setFont(font);
    painter.setPen(QPen(look.textColour, TextPenWidth));
    const int index = titleIndexNow(m_titles.size());
    if (index >= 0) {
        const QRect titleBox(255, H - 220, 345, TextLineHeight);
        painter.drawText(titleBox, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, m_titles.at(index));
    }
    // A name that wraps shows its first line and an ellipsis after it.
    const QRect nameBox(255, H - 160, 300, TextLineHeight);
    // Receives the space the whole name needs, even beyond the box; a height over one line means
    // that it wrapped.
    QRect bounds;
    painter.drawText(nameBox, Qt::TextWordWrap, look.userName, &bounds);
    if (bounds.height() > TextLineHeight) {
        const int w = bounds.width();
        // The box starts 5 after the text and always ends at 600, where the badge begins: a text
        // 280 wide gives x 540 and width 60.
        painter.drawText(QRect(260 + w, H - 160, 340 - w, TextLineHeight), 0, QStringLiteral("..."));
    }
}

void CPePosterWorker::doWork(const QVariantMap &parameter, const PosterLook &look)
{
    qDebug() << "CPePosterWorker::doWork" << parameter;
    const QImage poster = paint(parameter, look);
    // The input keys travel on with the result, so the receiver can tell which task the poster
    // belongs to.
    QVariantMap result = parameter;
    QString path;
    // Without a folder the poster still counts as finished, with an empty path.
    if (!m_outputFolder.isEmpty()) {
        path = m_outputFolder + QStringLiteral("/poster_") + GetJsonUtil()->nameFromImage(poster)
               + QStringLiteral("_o.png");
        // A poster that did not reach the disk is a failure, never a path to nothing.
        if (!poster.save(path, "PNG")) {
            // Ends the job here, so each one reports either failure or success, not both.
            emit sigPosterFailed();
            return;
        }
    }
    result.insert(QStringLiteral("resultPosterPath"), path);
    emit sigPosterFinished(result);
}
