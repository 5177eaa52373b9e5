// Writes the starting corpus of every harness with the project's own writers:
//   fuzz_seeds <folder>   makes <folder>/<harness>/seed-N for each harness.
#include "CBaseObject.h"
#include "CEffectLayerParams.h"
#include "CFileCipher.h"
#include "CIMClient.h"
#include "CJsonUtil.h"
#include "CLSLayerStyleAllParams.h"
#include "CObjectLoader.h"
#include "CPageBgProp.h"
#include "CUserRecordManage.h"
#include "CVdCallback.h"
#include "GifAnimation.h"
#include "Framework.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"
#include "ImageUtil.h"
#include "InstanceHandoffBlock.h"
#include "PictureFixtures.h"
#include "RecentRecords.h"
#include "ZipUtil.h"

#include <QApplication>
#include <QBuffer>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QPolygonF>
#include <QRegion>
#include <QStandardPaths>
#include <QtEndian>

#include <functional>

namespace {

// The corpus folder, set in main before any writer runs and shared by them all. Scratch files go
// directly into it and seeds into its subfolders, so a scratch file is never counted as a seed.
// Until it is set it means the current directory.
QDir root;

// Adds one input to a harness's folder and names it by the number of files already there: an empty
// folder gives seed-0, one with two files gives seed-2. The names stay unique only while the
// numbering has no gaps. A second run on the same folder adds files and replaces none.
void seed(const QString &harness, const QByteArray &bytes)
{
    root.mkpath(harness);
    // Built anew on each call, so the count includes the file that the previous call wrote.
    const QDir dir(root.filePath(harness));
    QFile file(dir.filePath(QStringLiteral("seed-%1").arg(dir.entryList(QDir::Files).size())));
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
}

// A file that can't be opened gives empty bytes, just as an empty file does, so callers with a
// writer that reports success test that result first.
QByteArray fileBytes(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Collects what a callable writes to a data stream. The stream keeps Qt's default version and
// big-endian order unless the callable changes them, so the bytes follow the Qt that the tool is
// built with.
template<class Write>
QByteArray streamed(Write write)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    write(out);
    return bytes;
}

CPageBgProp gradientFill(int kind)
{
    CPageBgProp fill;
    fill.setFillEnable(true);
    fill.setFillType(CPageBgProp::FillGradient);
    fill.setGradientKind(kind);
    fill.setGradientStart(QPointF(0.2, 0.3));
    fill.setGradientEnd(QPointF(0.9, 0.7));
    // Colours are in #AARRGGBB form: the first stop is opaque, the second is white with alpha
    // 0x80, so the fill also carries transparency.
    fill.setGradientStops({QVariantMap{{"position", 0.0}, {"color", "#ff102030"}},
                           QVariantMap{{"position", 1.0}, {"color", "#80ffffff"}}});
    return fill;
}

QPen dashedPen()
{
    QPen pen(QBrush(Qt::red), 2.5, Qt::CustomDashLine, Qt::RoundCap, Qt::RoundJoin);
    // Lengths count in pen widths, dash and gap in turn. At width 2.5 this draws 2.5, skips 7.5,
    // draws 5 and skips 10. The number of entries must be even.
    pen.setDashPattern({1, 3, 2, 4});
    return pen;
}

// Mixes plain values, GUI types and nested containers in one map, so that a single seed leads a
// reader through many type branches. The inner list holds an integer, a fraction and a boolean
// side by side.
QVariantMap richMap()
{
    return {{"n", 5}, {"text", "t"}, {"tint", QColor(1, 2, 3, 4)},
            {"shape", QPolygonF(QVector<QPointF>{QPointF(0, 0), QPointF(3, 4)})},
            {"area", QRegion(QRect(1, 2, 3, 4))}, {"pen", dashedPen()},
            {"nested", QVariantMap{{"names", QStringList{"a", "b"}}, {"list", QVariantList{1, 2.5, true}}}}};
}

// Makes one fully furnished object per type number, leaving out a type that isn't a CBaseObject.
// The caller takes over the returned pointers: documents() hands them to the page, objects()
// deletes them.
QList<CVDRootObject *> makeObjects(IFramework *framework, IVdPage *page)
{
    QList<CVDRootObject *> objects;
    for (int type : {1020, 1030}) {
        CVDRootObject *obj = framework->createObject(type, 0, true, page);
        CBaseObject *base = CBaseObject::fromRoot(obj);
        if (!base)
            continue;
        // The points go in before onCreateFinished, which closes the creation; pen, motion path,
        // parameters and fill are set on the finished object.
        for (const QPoint &p : {QPoint(2, 3), QPoint(40, 20), QPoint(70, 60)})
            base->addTrackingPoint(p.x(), p.y());
        base->onCreateFinished(true);
        base->setMyPen(dashedPen(), false);
        QPainterPath motion;
        motion.moveTo(1, 1);
        motion.cubicTo(10, 0, 20, 30, 40, 40);
        base->setMotionPath(motion);
        base->setMotionFollowers({QStringLiteral("f")});
        base->setParamMap(richMap());
        CPageBgProp fill = gradientFill(1);
        base->getFillProp().CopyData(&fill);
        objects.append(obj);
    }
    return objects;
}

// Saves the same document twice through one scratch path: first with an empty page of 64 x 48,
// then with background, objects and document values. This yields a small seed and a rich one. A
// save that doesn't return 1 leaves its seed out.
void documents(IFramework *framework)
{
    IDocument *document = framework->createDocument(1, QString(), true);
    IVdPage *page = document->getCurrentPage();
    page->setPageSize(QSizeF(64, 48));
    const QString path = root.filePath(QStringLiteral("scratch.pvd"));
    if (document->saveToFile(path, 0, 0, false, false) == 1)
        seed(QStringLiteral("native_document"), fileBytes(path));
    CPageBgProp fill = gradientFill(2);
    page->setBackground(&fill, false);
    for (CVDRootObject *obj : makeObjects(framework, page))
        page->addObject(obj, obj->getPos(), false, false);
    // These values hold GUI types, so the saved file carries more than plain numbers and text
    // outside its page objects too.
    document->setValue(QStringLiteral("outline"), QVariant(QPolygonF(QVector<QPointF>{QPointF(1, 2)})));
    document->setValue(QStringLiteral("edge"), QVariant(dashedPen()));
    if (document->saveToFile(path, 0, 0, false, false) == 1)
        seed(QStringLiteral("native_document"), fileBytes(path));
    QFile::remove(path);
}

// Writes each object in both of its forms. The objects are never added to the page, so they are
// deleted here.
void objects(IFramework *framework, IVdPage *page)
{
    for (CVDRootObject *obj : makeObjects(framework, page)) {
        QJsonObject json;
        if (obj->saveJson(json))
            seed(QStringLiteral("object_json"), QJsonDocument(json).toJson(QJsonDocument::Compact));
        // Each seed holds a single envelope, although the harness reads up to four from one input.
        seed(QStringLiteral("object_stream"), streamed([&](QDataStream &s) { CObjectLoader::writeEnvelope(s, obj); }));
        delete obj;
    }
}

// The first byte names the form that follows: 0 for JSON, 1 for a bare value after its kind byte,
// 2 for a streamed QVariant.
void values()
{
    const CJsonUtil *util = GetJsonUtil();
    // QByteArray(1, 0) is one zero byte. A string literal starting with a zero would end at once
    // and lose the selector.
    seed(QStringLiteral("values"), QByteArray(1, 0) + QJsonDocument(util->variantToJson(richMap())).toJson());
    // Kind indices follow the harness's table.
    const QList<QPair<int, QVariant>> kinds{{1, QPolygonF(QVector<QPointF>{QPointF(1, 2), QPointF(5, 6)})},
                                            {2, QRegion(QRect(0, 0, 4, 4)).united(QRect(8, 8, 2, 2))},
                                            {5, QTransform().rotate(20)},
                                            {6, dashedPen()},
                                            {7, QBrush(gradientFill(0).createBrushByProp(QRectF(0, 0, 10, 10)))}};
    for (const auto &kind : kinds)
        seed(QStringLiteral("values"), QByteArray(1, 1) + char(kind.first) + streamed([&](QDataStream &s) {
                                           // QMetaType::save writes the value without its type,
                                           // which is why the kind byte has to come before it. The
                                           // QVariant in the last seed writes its own type.
                                           QMetaType::save(s, kind.second.userType(), kind.second.constData());
                                       }));
    seed(QStringLiteral("values"), QByteArray(1, 2) + streamed([](QDataStream &s) { s << QVariant(richMap()); }));
}

void fills()
{
    // The harness takes an even first byte as the byte form and an odd one as JSON, hence 0 and 1
    // here for each gradient kind.
    for (int kind : {0, 1, 2}) {
        const CPageBgProp fill = gradientFill(kind);
        seed(QStringLiteral("page_background"), QByteArray(1, 0) + fill.toBytes());
        seed(QStringLiteral("page_background"), QByteArray(1, 1) + QJsonDocument(fill.toJson(nullptr)).toJson());
    }
}

void effectLayers()
{
    // The kind is cut to one byte by its remainder: 1007 gives 15 and 1008 gives 0. A kind for
    // which create returns nothing is passed over.
    for (int kind : {1000, 1001, 1002, 1003, 1004, 1005, 1006, 1007, 1008, 1010, 1011, 1012, 1013, 1014, 1016})
        if (const auto params = CEffectLayerParams::create(kind))
            seed(QStringLiteral("effect_layer_json"), QByteArray(1, char(kind % 16)) + params->toJson().toUtf8());
}

// Every effect switched on, as the dialog writes them.
void layerStyles()
{
    CLSLayerStyleAllParams style;
    style.applyFlatParams({{"dropshadow_enable", true}, {"innershadow_enable", true}, {"outer_enable", true},
                           {"outer_technique", 1}, {"inner_enable", true}, {"bevel_enable", true},
                           {"satin_enable", true}, {"coloroverlay_enable", true}, {"gradientoverlay_enable", true},
                           {"patternoverlay_enable", true}, {"border_enable", true}, {"border_style", 2}});
    seed(QStringLiteral("layer_style"), style.paramsToJson().toUtf8());
    // An untouched style adds the default values as a counterpart to the full one.
    seed(QStringLiteral("layer_style"), CLSLayerStyleAllParams().paramsToJson().toUtf8());
}

void smallFiles()
{
    // Enciphered files: the flags byte, then the deciphered body.
    const QByteArray payload = QJsonDocument(QJsonObject{{"user", "name"}, {"n", 3}}).toJson();
    // The checksum covers the payload alone, without the flags byte or the 'r', and is stored high
    // byte first: 0x1234 becomes 0x12, 0x34.
    const quint16 sum = qChecksum(payload.constData(), uint(payload.size()));
    seed(QStringLiteral("enciphered_files"), QByteArray(1, CFileCipher::FlagChecksum) + 'r' + char(sum >> 8)
                                                 + char(sum & 0xff) + payload);
    // qCompress puts the unpacked length in four bytes before the zlib data, so this length is
    // part of the seed. No checksum is stored here.
    seed(QStringLiteral("enciphered_files"), QByteArray(1, CFileCipher::FlagCompressed) + 'r' + qCompress(payload));

    const QString record = root.filePath(QStringLiteral("scratch.dat"));
    if (CUserRecordManage::writeRecordFile(record, QVariantMap{{"opened", 3}, {"recent", QStringList{"/a.pvd"}}}))
        seed(QStringLiteral("user_record"), fileBytes(record));
    QFile::remove(record);

    // The block has a fixed size and starts as zeros, and all of it becomes the seed however short
    // the paths are.
    QByteArray block(InstanceHandoffBlock::Size, '\0');
    InstanceHandoffBlock::write(block.data(), {QStringLiteral("/home/u/a.pvd"), QStringLiteral("/tmp/b.png")}, true);
    seed(QStringLiteral("handoff_block"), block);

    // Effect blocks: a kind byte (even: command, odd: thumbnail), then the block.
    const auto effectSeed = [](char kind, const std::function<void(QDataStream &)> &fill) {
        QByteArray bytes(1, kind);
        QByteArray body;
        QDataStream out(&body, QIODevice::WriteOnly);
        fill(out);
        seed(QStringLiteral("effect_block"), bytes + body);
    };
    effectSeed(0, [](QDataStream &o) {
        // The casts set the width of each field. A plain 0 would go out as four bytes instead of
        // eight and shift everything after it.
        o << qint32(13) << QStringLiteral("ripple") << QStringLiteral("preview") << qint64(0) << qint64(10) << qint64(3)
          << qint32(2);
    });
    effectSeed(0, [](QDataStream &o) {
        o << qint32(20) << QStringLiteral("focus_blur") << QStringLiteral("confirm") << qint32(3) << 20.0 << 0.5 << 0.5
          << 0.3 << 0.5 << 0.5 << 0.0 << 10.0;
    });
    effectSeed(1, [](QDataStream &o) { o << qint32(17) << qint32(4) << qint32(3); });
    // The colour literal is too large for int and therefore unsigned, so it stays positive when
    // widened: four zero bytes, then ff 00 00 ff.
    effectSeed(1, [](QDataStream &o) { o << qint32(3) << qint64(0xff0000ff) << qint32(2) << qint32(3); });

    seed(QStringLiteral("cloud_space_data"), R"({"id":"1","name":"a.png","base64":"data:image/png;base64,iVBORw0KGgo="})");
    // This name contains a parent step, and its data URI gives no media type, unlike the record
    // above.
    seed(QStringLiteral("cloud_space_data"), R"({"id":"2","name":"../b.pvd","base64":"data:;base64,UEsFBgAAAAAAAAAAAAAAAAAAAAAAAA=="})");

    QImage picture(6, 5, QImage::Format_ARGB32);
    picture.fill(QColor(10, 200, 30, 128));
    for (const char *format : {"PNG", "JPEG", "BMP", "PPM"}) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // Saving fails where Qt has no writer for the format, and that seed is then simply
        // missing.
        if (picture.save(&buffer, format))
            seed(QStringLiteral("picture_decoder"), bytes);
    }
    // The 16-bit colour PNG with a transparency colour takes the libpng road.
    seed(QStringLiteral("picture_decoder"), PictureFixtures::deepColourPng(6, 5, true, 0));

    // A stamp file: header with the count at 24 and the PNG kind at 28, the pictures,
    // then an index of (offset, length) pairs.
    QByteArray png = encodePng(picture);
    QByteArray stamp(44, '\0');
    qToLittleEndian<qint32>(2, stamp.data() + 24);
    qToLittleEndian<qint32>(2, stamp.data() + 28);
    // Taken before the pictures are appended, so it is the first picture's offset, 44. With a PNG
    // of 100 bytes the pictures start at 44 and 144, and the index at 244.
    const qint32 first = stamp.size();
    stamp += png + png;
    for (qint32 at : {first, first + qint32(png.size())}) {
        char entry[8];
        qToLittleEndian<qint32>(at, entry);
        qToLittleEndian<qint32>(png.size(), entry + 4);
        stamp.append(entry, 8);
    }
    seed(QStringLiteral("stamp_files"), stamp);
}

// The readers that the editing road, batch and the viewer added.
void pictureAndBatchFiles()
{
    QImage picture(7, 5, QImage::Format_ARGB32);
    picture.fill(QColor(200, 40, 30, 255));
    // The harness's suffix index, then the format.
    const QList<QPair<int, QByteArray>> kinds{{1, "JPEG"}, {0, "PNG"}, {3, "BMP"}};
    for (const auto &kind : kinds) {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (picture.save(&buffer, kind.second.constData()))
            seed(QStringLiteral("viewer_loader"), QByteArray(1, char(kind.first)) + bytes);
    }
    seed(QStringLiteral("viewer_loader"),
         QByteArray(1, 7) + R"(<svg xmlns="http://www.w3.org/2000/svg" width="8" height="6"><rect width="4" height="3"/></svg>)");
    seed(QStringLiteral("svg_objects"),
         R"(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10"><circle id="c" cx="5" cy="5" r="4"/></svg>)");

    // One scratch file serves all the writers below, so each result has to be read back before the
    // next writer replaces it.
    const QString scratch = root.filePath(QStringLiteral("scratch.bin"));
    GifAnimation animation;
    animation.width = 6;
    animation.height = 4;
    for (int i = 0; i < 3; ++i) {
        GifFrame frame;
        // Frames shrink as they move right: 6 wide at 0, 5 at 1, 4 at 2. Each ends exactly at the
        // canvas edge, and the later ones cover only part of it.
        frame.width = 6 - i;
        frame.height = 4;
        frame.left = i;
        frame.delayMs = 50;
        frame.image = QImage(frame.width, frame.height, QImage::Format_ARGB32);
        frame.image.fill(QColor::fromHsv(i * 90, 255, 255));
        animation.frames.append(frame);
    }
    if (writeGif(scratch, animation, 0, GifProgressCallback()))
        seed(QStringLiteral("gif"), QByteArray(1, 0) + fileBytes(scratch));

    if (RecentRecords::writeList(scratch, QJsonArray{QJsonObject{{"file", "/home/u/a.pvd"}, {"time", "2026-01-02"}}},
                                 QString()))
        seed(QStringLiteral("recent_records"), fileBytes(scratch));

    if (zipCreate(scratch, {{QStringLiteral("a.txt"), "a"}, {QStringLiteral("sub/b.png"), encodePng(picture)}}))
        seed(QStringLiteral("zip_extraction"), fileBytes(scratch));

    {
        // The block ends the painter first and the writer after it, which completes the PDF;
        // reading it any earlier would give an unfinished file.
        QPdfWriter pdf(scratch);
        pdf.setResolution(72);
        QPainter painter(&pdf);
        painter.drawText(QPointF(20, 20), QStringLiteral("page"));
    }
    // The harness turns the first byte into a resolution: 1 + 10 % 72 gives 11 dpi.
    seed(QStringLiteral("pdf_raster"), QByteArray(1, 10) + fileBytes(scratch));
    QFile::remove(scratch);

    seed(QStringLiteral("cloud_replies"),
         QJsonDocument(QJsonObject{{"code", 0}, {"data", QJsonObject{{"image", QString::fromLatin1(encodePng(picture).toBase64())}}}})
             .toJson());
    seed(QStringLiteral("cloud_replies"), R"({"code":12,"result":"expired"})");
    // The local AI service's lines; the first byte sets the read size.
    seed(QStringLiteral("local_service_lines"), "\x05{\"response\":\"init\"}\n{\"response\":\"process\"}\n");
    // The line break inside the key splits one object into two lines that aren't valid JSON by
    // themselves. The last line is valid but is an array, not an object.
    seed(QStringLiteral("local_service_lines"), "\x01{\"respo\nnse\":1}\n[]\n");
    {
        // The frames of the phone transfer, read whole and in reads of 17 bytes.
        CIMClient book;
        QString seqid;
        P2pMessage exchange;
        exchange.method = P2pMessage::MethodExchange;
        exchange.userfrom = exchange.userto = QStringLiteral("u");
        const QByteArray frames = (book.buildRegister(QStringLiteral("u"), true)
                                   + book.buildSend("u", "v", QStringLiteral("画板.png"), 9, "d", "https://x/y", false, seqid)
                                   + book.buildExchange("u", "v", "127.0.0.1", 8613, seqid)
                                   + book.buildExchangeAnswer(exchange, "10.0.0.2", 8614)
                                   + exchange.makeAnswer(P2pMessage::StatusNoDirectLink, true).toFrame())
                                      .toUtf8();
        // The harness reads 1 + 63 * 16 = 1009 bytes at a time for 0x3f. The top bit is clear in
        // both seeds, so their bodies arrive as if from the relay.
        seed(QStringLiteral("transfer_frames"), QByteArray(1, char(0x3f)) + frames);
        seed(QStringLiteral("transfer_frames"), QByteArray(1, char(1)) + frames);
    }
    seed(QStringLiteral("batch_presets"),
         R"({"BatchCropPreset":{"xpos":1,"ypos":2,"width":30,"height":40,"preUnitType":0,"bLockScale":true,"alignType":4}})");
    seed(QStringLiteral("batch_presets"),
         R"({"BatchWatermarkPreset":{"watermarkText":"t","watermarkPic":"","typeOption":0,"watermarkPosType":1,"fontSize":12,"textAngle":0,"transparency":50,"hexColor":"#ff0000","fontFamilyIndex":0,"bFontBold":false}})");
    seed(QStringLiteral("shortcut_file"),
         "<shortcuts><shortcut><keys>Ctrl+O</keys><action>open</action></shortcut></shortcuts>");

    // A layered file: header, three empty sections, a raw flattened picture of 2 x 1.
    QByteArray psd("8BPS");
    // Append mode keeps the signature already in the array, and the stream's default big-endian
    // order is the one this format uses.
    QDataStream out(&psd, QIODevice::Append);
    // Height 1 comes before width 2. The three zero lengths are the empty sections, and the final
    // zero marks the picture as uncompressed.
    out << quint16(1) << quint32(0) << quint16(0) << quint16(3) << quint32(1) << quint32(2) << quint16(8)
        << quint16(3) << quint32(0) << quint32(0) << quint32(0) << quint16(0);
    // Samples are stored channel by channel, two for each of three channels, so the first pixel is
    // 10, 30, 50 and the second 20, 40, 60 in hex.
    psd += QByteArray("\x10\x20\x30\x40\x50\x60", 6);
    seed(QStringLiteral("psd_composite"), psd);

    // The dialogs' default lines, a quoted one and refused ones.
    for (const char *line : {"noise 10,0", "bilateral 10,20", "halftone 5,8,8,5,0.1", "imagegrid 10,10",
                             "fx_circle_transform 50,50,75,50,-2,-2,0,1,3,1", "fx_blur_angular 2,50,50,0,0,7,0",
                             "noise \"30\",0 quantize 3,1,1", "noise 10,0 output x.png", "input x.png"})
        seed(QStringLiteral("gmic_line"), line);
}

} // namespace

int main(int argc, char **argv)
{
    // Must be set before the application object is built, since that is when Qt picks its platform
    // plugin; offscreen needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Sends Qt's standard locations to test folders before the framework starts, away from the
    // user's own data.
    QStandardPaths::setTestModeEnabled(true);
    QApplication app(argc, argv);
    // QApplication has already taken Qt's own options out of argc, so the folder is the first
    // argument left.
    if (argc < 2) {
        qCritical("usage: fuzz_seeds <folder>");
        return 2;
    }
    root = QDir(QString::fromLocal8Bit(argv[1]));
    // Creates the corpus folder itself, because documents() writes its scratch file there before
    // any seed is made.
    root.mkpath(QStringLiteral("."));
    IFramework *framework = CreateFramework(0);
    // The framework keeps working with this local object during the calls below, so it is set
    // before the first document and the framework is released while it still exists.
    CVdCallback callback;
    framework->setCallback(&callback);
    documents(framework);
    // A second document gives the loose objects a page other than the one that documents() has
    // filled.
    IDocument *document = framework->createDocument(1, QString(), true);
    objects(framework, document->getCurrentPage());
    values();
    fills();
    effectLayers();
    layerStyles();
    smallFiles();
    pictureAndBatchFiles();
    ReleaseFramework();
    return 0;
}
