// The AI routes' answers made from the request's own picture.
#include "FakeCloudEndpointRoutes.h"

#include <QBuffer>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>

namespace FakeCloudEndpoints {

namespace {

// Answers the AI routes with pictures computed from the request, so that a caller can work out the
// expected pixels from what it sent. derivedRoutes() builds a map from path to responder; most
// responders decode an uploaded form part, apply one simple pixel change and return the result as
// a published address or as inline base64. When no picture can be decoded, such a route gives its
// fixed reply from routes() instead. Text to picture is the exception: it reads a JSON body and
// paints one flat colour. The responders keep a pointer to the service, which therefore has to
// outlive them.
constexpr int MaxSide = 4096;
constexpr int MaxFactor = 8;

// The part of that name; a file part before a text field of the same name (the
// generation forms also carry the picture's path as text).
QByteArray partBody(const FakeRequest &request, const QByteArray &name)
{
    // Holds the first text field of that name while the loop goes on looking for a file part,
    // which wins wherever it stands. The separate flag lets an empty first field still count as
    // found.
    QByteArray text;
    bool found = false;
    for (const FakePart &part : FakeCloudService::splitMultipart(request)) {
        for (const QByteArray &line : part.headerLines) {
            if (!line.startsWith("Content-Disposition") || !line.contains("name=\"" + name + "\""))
                continue;
            if (line.contains("filename="))
                return part.body;
            if (!found)
                text = part.body;
            found = true;
        }
    }
    return text;
}

QImage upload(const FakeRequest &request, const QByteArray &name = "file")
{
    // A missing or undecodable part gives a null image, which callers test for. The fixed 32-bit
    // format is what lets brightened() treat a scan line as QRgb values.
    return QImage::fromData(partBody(request, name)).convertToFormat(QImage::Format_ARGB32);
}

int formNumber(const FakeRequest &request, const QByteArray &name)
{
    // Missing or non-numeric text becomes 0, which callers take as "not given"; "-5" also gives 0
    // and "9000" gives 4096.
    return qBound(0, partBody(request, name).trimmed().toInt(), MaxSide);
}

QByteArray png(const QImage &image)
{
    // PNG is lossless, so the derived pixels survive the encoding exactly.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QString dataUrl(const QImage &image)
{
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png(image).toBase64());
}

QImage inverted(QImage image)
{
    image.invertPixels(QImage::InvertRgb);
    return image;
}

QImage brightened(QImage image)
{
    for (int y = 0; y < image.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = line[x];
            // Each colour channel stops at 255 instead of wrapping round to dark; alpha is kept.
            line[x] = qRgba(qMin(255, qRed(p) + BrightenBy), qMin(255, qGreen(p) + BrightenBy),
                            qMin(255, qBlue(p) + BrightenBy), qAlpha(p));
        }
    }
    return image;
}

QImage leftHalfClear(QImage image)
{
    QPainter painter(&image);
    // With the default source-over mode, painting a transparent colour would change nothing;
    // Source overwrites the pixels, alpha included.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.fillRect(0, 0, image.width() / 2, image.height(), Qt::transparent);
    return image;
}

QImage skyMask(const QImage &image)
{
    QImage mask(image.size(), QImage::Format_Grayscale8);
    mask.fill(Qt::black);
    QPainter painter(&mask);
    // Integer halving leaves the middle row of an odd height black: of 5 rows, the top 2 turn
    // white.
    painter.fillRect(0, 0, mask.width(), mask.height() / 2, Qt::white);
    return mask;
}

QImage magicPen(QImage image, QImage mask)
{
    // Stretched to the picture's size, ignoring proportions, so that one pair of coordinates
    // serves both images in the loop.
    mask = mask.scaled(image.size()).convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb m = mask.pixel(x, y);
            // A mask pixel counts only when it is both not fully transparent and light, so clear
            // areas select nothing whatever colour they carry.
            if (qAlpha(m) > 0 && qGray(m) > 127)
                image.setPixel(x, y, MagicPenColour);
        }
    }
    return image;
}

FakeReply data(const QJsonValue &value)
{
    return FakeReply::envelope(0, value);
}

// A responder that answers from the upload, or with fallback when there is none.
FakeResponder fromUpload(const FakeReply &fallback, std::function<FakeReply(const QImage &, const FakeRequest &)> make,
                         const QByteArray &part = "file")
{
    // Everything is captured by value because the responder runs long after this call has
    // returned. The make function never sees a null image.
    return [fallback, make, part](const FakeRequest &request) {
        const QImage image = upload(request, part);
        return image.isNull() ? fallback : make(image, request);
    };
}

} // namespace

QColor promptColour(const QString &prompt)
{
    constexpr int Hues = 360;
    // Equal prompts give equal colours within a run, so a test can call this to predict the
    // picture; two different prompts may still share one of the 360 hues.
    return QColor::fromHsv(int(qHash(prompt) % Hues), 255, 255);
}

QMap<QString, FakeResponder> derivedRoutes(FakeCloudService &service)
{
    FakeCloudService *fake = &service;
    const QMap<QString, FakeReply> standard = routes();
    auto published = [fake](const QImage &image) { return fake->publish(png(image), "image/png"); };
    auto urlOf = [published](QImage (*derive)(QImage)) {
        return [published, derive](const QImage &image, const FakeRequest &) {
            return data(QJsonObject{{"url", published(derive(image))}});
        };
    };
    // Puts a text marker before the address, so the url field here is not a bare address as it is
    // with urlOf.
    auto markedUrl = [published](QImage (*derive)(QImage)) {
        return [published, derive](const QImage &image, const FakeRequest &) {
            return data(QJsonObject{{"url", "segment_image_url:" + published(derive(image))}});
        };
    };
    auto turbo = [](const QImage &image, const FakeRequest &) {
        return data(QJsonObject{{"image", dataUrl(inverted(image))}, {"seed", TurboSeed}});
    };
    auto extras = [](const QImage &image, const FakeRequest &request) {
        const int width = formNumber(request, "width");
        const int height = formNumber(request, "height");
        // Resizes only when both sides are given, and then without keeping proportions; one side
        // alone is ignored.
        const QImage result = width > 0 && height > 0 ? inverted(image).scaled(width, height) : inverted(image);
        return data(QJsonObject{{"image", QString::fromLatin1(png(result).toBase64())}});
    };
    auto generated = [published](const QImage &image, const FakeRequest &) {
        return data(QJsonObject{{"url", published(inverted(image))}, {"id", 5}});
    };

    QMap<QString, FakeResponder> derived;
    // The reference captures are sound because add is used only within this function; fromUpload
    // copies the fixed reply into the responder.
    auto add = [&](const char *path, auto make, const QByteArray &part = "file") {
        derived.insert(QString::fromLatin1(path), fromUpload(standard.value(QString::fromLatin1(path)), make, part));
    };
    for (const char *path : {"/api/v2/tool/facebeauty", "/api/v2/tool/facemakeup", "/api/v2/tool/facetidyup",
                             "/api/v2/tool/liquifyface", "/api/v2/tool/retouchskin"})
        add(path, urlOf(brightened));
    add(
        "/api/v1/facealignment/segment",
        [published](const QImage &image, const FakeRequest &) {
            // The data value is the marked string itself, not an object with a url field.
            return data("segment_image_url:" + published(brightened(image)));
        },
        "image");
    add(
        "/api/v1/facealignment/stylize",
        [published](const QImage &image, const FakeRequest &) {
            return data("styled_image_url:" + published(inverted(image)));
        },
        "image");
    add("/api/v2/tool/imageMatting", markedUrl(leftHalfClear));
    // The lambda takes its image by value to match the function pointer markedUrl expects; skyMask
    // takes a reference and would not convert.
    add("/api/v2/tool/segmentSky", markedUrl([](QImage image) { return skyMask(image); }));
    add("/api/v2/tool/superResolution", [published](const QImage &image, const FakeRequest &request) {
        // An absent factor reads as 0 and is raised to 1, while 20 is cut to 8; a 100 x 50 picture
        // with factor 2 becomes 200 x 100.
        const int times = qBound(1, formNumber(request, "upscaleFactor"), MaxFactor);
        const QImage large = image.scaled(image.size() * times);
        return data(QJsonObject{{"url", "segment_image_url:" + published(large)}});
    });
    add("/api/v3/tool/aigc/sd/imggetimgpc", [](const QImage &image, const FakeRequest &request) {
        const QImage mask = upload(request, "maskfile");
        // Without a usable mask the whole picture is inverted; with one, only the selected pixels
        // change.
        const QImage result = mask.isNull() ? inverted(image) : magicPen(image, mask);
        return data(QJsonObject{{"resultimg", dataUrl(result)}, {"url", "u"}});
    });
    add("/api/v3/tool/aigc/sd/imggetimgbyturbo", turbo);
    add("/api/v3/tool/aigc/sd/imggetimgbyturboflux", turbo);
    add("/api/v3/tool/aigc/sd/extrasbase", extras);
    add("/api/v3/tool/aigc/sd/extrasface", extras);
    add("/api/v2/tool/ai/imggetimg", generated);

    // Inserted directly rather than through add, since there is no upload to decode and so no
    // fallback. A body that is not a JSON object leaves the form empty, and the defaults apply.
    derived.insert(QStringLiteral("/api/v2/tool/ai/textgetimg"), [published](const FakeRequest &request) {
        const QJsonObject form = QJsonDocument::fromJson(request.body).object();
        auto side = [&form](const char *key) {
            // Going through QVariant accepts both 512 and "512"; QJsonValue's own toInt() would
            // give 0 for the string.
            const int asked = form.value(QLatin1String(key)).toVariant().toInt();
            return asked > 0 ? qMin(asked, MaxSide) : PromptPictureSize;
        };
        QImage picture(side("width"), side("height"), QImage::Format_ARGB32);
        picture.fill(promptColour(form.value(QLatin1String("prompt")).toString()));
        return data(QJsonObject{{"url", published(picture)}, {"id", 5}});
    });
    return derived;
}

} // namespace FakeCloudEndpoints
