/*
 * Turns channel bytes of the mapped file into 8-bit grey masks and 32-bit pictures, for the layers
 * and for the flattened picture. readLayers goes through the parsed records: a layer whose
 * channels can all be read row by row goes to readLayerPicture, while other layers and the masks
 * become ChannelJobs that runJobs decodes in batches on the thread pool. readComposite finds the
 * channels of the flattened picture and builds it either in bands or, for CMYK, from whole planes.
 * The routines share the map, the header, the palette and the cancel flag, so those must be set up
 * first. Results go into layerImages, maskImages and composite, and a picture is put there once
 * all its rows have been read.
 */
#include "CPePsdParser_p.h"

// Channels into pictures: the layers' and the flattened one.

namespace {

// Scales a big-endian 16-bit sample with rounding instead of taking its high byte, so both ends of
// the range are met: 65535 gives 255, and 32896 gives (32896 * 255 + 32767) / 65535 = 128. The
// largest product, 65535 * 255 + 32767, still fits in 32 bits.
uchar to8(const uchar *sample, int bytesPerSample)
{
    if (bytesPerSample == 1)
        return sample[0];
    const uint v = (uint(sample[0]) << 8) | sample[1];
    return uchar((v * 255 + 32767) / 65535);
}

// Swaps the four stored bytes to the machine's order as an integer first, then copies the bits
// into a float. A pointer cast in place of the copy would break the aliasing rules and could read
// at an unaligned address.
float floatAt(const uchar *sample)
{
    const quint32 bits = qFromBigEndian<quint32>(sample);
    float v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

// A sample of a decoded plane as 0..1 (floats as stored: linear, unclamped).
double unitAt(const uchar *plane, qint64 i, int bytesPerSample)
{
    switch (bytesPerSample) {
    case 1:
        return plane[i] / 255.0;
    case 2:
        return qFromBigEndian<quint16>(plane + 2 * i) / 65535.0;
    default:
        return double(floatAt(plane + 4 * i));
    }
}

// The highest table index, so the table has one entry more: 0 stands for black and 65535 for full
// light.
constexpr int kLinearSteps = 65535;

// Float documents hold linear light; shown pictures are sRGB-encoded.
const std::vector<uchar> &linearToSrgb8()
{
    // Built on the first call and then shared. The language makes the initialisation of a local
    // static wait for one thread to finish it, which matters because rows are converted on several
    // pool threads at once. As an example, linear 0.5 looks up entry 32768, which holds 188, where
    // a plain scaling would give 128.
    static const std::vector<uchar> table = [] {
        std::vector<uchar> t(kLinearSteps + 1);
        for (int i = 0; i <= kLinearSteps; ++i) {
            const double v = double(i) / kLinearSteps;
            const double encoded = v <= 0.0031308 ? 12.92 * v : 1.055 * std::pow(v, 1 / 2.4) - 0.055;
            t[size_t(i)] = uchar(qBound(0, int(std::lround(encoded * 255)), 255));
        }
        return t;
    }();
    return table;
}

// Clamps before scaling, because stored floats may lie outside 0..1 and the value becomes a table
// index when linear is set. The result is rounded to nearest in both branches.
uchar unitTo8(double v, bool linear)
{
    // Written as a negated comparison so that NaN, for which v > 0 is false, also becomes 0 and
    // never reaches lround or the table index.
    if (!(v > 0))
        return 0;
    if (v >= 1)
        return 255;
    if (linear)
        return linearToSrgb8()[size_t(std::lround(v * kLinearSteps))];
    return uchar(std::lround(v * 255));
}

// One row of 8-bit samples from decoded bytes of any depth; bitmap ones (1 is black)
// become grey. Float colour takes the sRGB curve, float alpha and masks stay linear.
void rowTo8Bit(const uchar *in, const PsdChannelCodec::Plane &shape, bool colour, uchar *out)
{
    // Bitmap rows hold eight pixels a byte, highest bit first. Pixel 10 is in byte 10 >> 3 = 1
    // under the mask 0x80 >> 2 = 0x20; a set bit gives 0 and a clear one 255.
    if (shape.oneBit) {
        for (int x = 0; x < shape.width; ++x)
            out[x] = (in[x >> 3] & (0x80 >> (x & 7))) ? 0 : 255;
    } else if (shape.bytesPerSample == 1) {
        std::memcpy(out, in, size_t(shape.width));
    } else if (shape.bytesPerSample == 2) {
        for (int x = 0; x < shape.width; ++x)
            out[x] = to8(in + 2 * x, 2);
    } else {
        // The colour flag matters for float samples alone; the narrower depths above are scaled
        // the same way for colour, transparency and masks.
        for (int x = 0; x < shape.width; ++x)
            out[x] = unitTo8(double(floatAt(in + 4 * x)), colour);
    }
}

// A row of ARGB32 pixels from 8-bit grey, indexed (given the palette) or RGB samples
// starting at `at`; no alpha is opaque.
void putPixels(const uchar *const colour[], const uchar *alpha, qint64 at, int colours, int width, QRgb *line,
               const QVector<QRgb> &palette)
{
    // With a palette the single colour plane holds indexes, so the palette must have an entry for
    // each index that occurs. The alpha of the palette entry is ignored: transparency comes from
    // the alpha plane or is 255.
    if (!palette.isEmpty()) {
        for (int x = 0; x < width; ++x) {
            const QRgb c = palette[colour[0][at + x]];
            line[x] = qRgba(qRed(c), qGreen(c), qBlue(c), alpha ? alpha[at + x] : 255);
        }
        return;
    }
    for (int x = 0; x < width; ++x) {
        const int a = alpha ? alpha[at + x] : 255;
        // One colour is repeated into red, green and blue; otherwise the first three planes are
        // read, so callers must supply three valid pointers for any count but one. Alpha is stored
        // beside the colours without multiplying them, as Format_ARGB32 expects.
        line[x] = colours == 1 ? qRgba(colour[0][at + x], colour[0][at + x], colour[0][at + x], a)
                               : qRgba(colour[0][at + x], colour[1][at + x], colour[2][at + x], a);
    }
}

// A whole plane of rowTo8Bit rows.
QByteArray to8Bit(const QByteArray &plane, const PsdChannelCodec::Plane &shape, bool colour)
{
    // Samples that are already bytes need no work, and the returned QByteArray shares its data
    // with the argument instead of copying it.
    if (shape.bytesPerSample == 1 && !shape.oneBit)
        return plane;
    QByteArray out(int(qint64(shape.width) * shape.height), Qt::Uninitialized);
    const auto *in = reinterpret_cast<const uchar *>(plane.constData());
    // Input rows are rowBytes() apart and output rows exactly width bytes apart, so padding bits
    // of a bitmap row are gone afterwards. Callers rely on this when they address a pixel as y *
    // width + x.
    for (int y = 0; y < shape.height; ++y)
        rowTo8Bit(in + y * shape.rowBytes(), shape, colour, reinterpret_cast<uchar *>(out.data()) + qint64(y) * shape.width);
    return out;
}

// Rows of a picture built a band at a time, on the pool's threads or (inOrder) one band
// after the other here: build(first, last) answers an error, empty when the band was read.
constexpr int kBandRows = 32;
QString inBands(int height, const std::function<QString(int, int)> &build, bool inOrder = false)
{
    // Rounds up so that a short last band is kept: a height of 100 gives (100 + 31) / 32 = 4
    // bands, the last covering rows 96 to 99. A height of 0 gives no bands and counts as success.
    QVector<int> bands((height + kBandRows - 1) / kBandRows);
    std::iota(bands.begin(), bands.end(), 0);
    QVector<QString> errors(bands.size());
    // Each band writes to its own slot of errors, so the pool's threads need no lock here. The end
    // row is exclusive and cut to the height.
    const auto one = [&](int band) { errors[band] = build(band * kBandRows, qMin(height, (band + 1) * kBandRows)); };
    // The serial way stops at the first damaged band, since rows that must be read in sequence
    // cannot go on past it.
    if (inOrder) {
        for (int band : qAsConst(bands)) {
            one(band);
            if (!errors[band].isEmpty())
                return errors[band];
        }
        return QString();
    }
    // All bands are run even if one fails, and the errors are then looked through from the top, so
    // the message returned is that of the topmost failed band and does not depend on thread
    // timing.
    QtConcurrent::blockingMap(bands, one);
    for (const QString &error : errors)
        if (!error.isEmpty())
            return error;
    return QString();
}

} // namespace

// Decodes jobs[from, to) on the pool and blocks until they are done. Each job carries its own
// error text and output, so the threads touch separate jobs, and the vector must not be resized
// meanwhile. False with an empty failure is possible: it means that the read was cancelled without
// any job noting it.
bool CPePsdParser::Private::runJobs(std::vector<ChannelJob> &jobs, size_t from, size_t to, QString &failure)
{
    QtConcurrent::blockingMap(jobs.begin() + qint64(from), jobs.begin() + qint64(to), [this](ChannelJob &job) {
        if (cancel) {
            job.error = QStringLiteral("Cancelled");
            return;
        }
        // Jobs with a separate table of row lengths are those of the RLE flattened picture, where
        // the table is not next to the channel's packed rows. For the others counts is null and
        // the data is decoded as one block.
        const bool decoded = job.counts ? PsdChannelCodec::decodePackedRows(job.counts, job.data, job.length, job.plane,
                                                                            job.out, &cancel, job.error)
                                        : PsdChannelCodec::decode(job.compression, job.data, job.length, job.plane,
                                                                  job.out, &cancel, job.error);
        if (decoded) {
            // keepDepth leaves the samples at the document's depth, for channels handed back as
            // stored or still to be unblended; the rest are reduced to bytes here, on the pool's
            // thread.
            if (!job.keepDepth)
                job.out = to8Bit(job.out, job.plane, job.colour);
        } else {
            job.error = job.what + QStringLiteral(": ") + job.error;
            // Drops a partly decoded plane. Users of the job have to test error before they take a
            // pointer from out.
            job.out.clear();
        }
        advance();
    });
    // Looks through the jobs in their own order, so the first failure by position is the one
    // reported. A damaged mask does not end the read, as readLayers can drop it and keep the
    // layer; after a cancel its error counts like any other.
    for (size_t i = from; i < to; ++i) {
        const ChannelJob &job = jobs[i];
        if (!job.error.isEmpty() && (!job.maskOf || cancel)) {
            failure = job.error;
            return false;
        }
    }
    return !cancel;
}

bool CPePsdParser::Private::readLayers(const QByteArray &chosenProfile)
{
    struct Planes {
        PSDLayerRecord *record = nullptr;
        // A repeated channel id overwrites the entry, so the last one in the record is used. The
        // earlier job is still decoded and is freed with the rest, as it lies between firstJob and
        // endJob.
        std::map<int, size_t> jobOf; // channel id -> job
        size_t firstJob = 0;
        size_t endJob = 0;
        // Decoded size of this layer's jobs, used to size the batches. Channels read directly have
        // no job and add nothing.
        qint64 bytes = 0;
        // Colour and transparency read a band of rows at a time straight into the picture.
        bool direct = false;
    };
    const int colours = colourChannels(header.colorMode);
    // The compression code is the first two bytes of the channel's data, so anything shorter
    // cannot be asked.
    auto banded = [this](const PSDChannelInfo &c) {
        return c.length >= 2 && PsdPackedRows::canReadInOrder((map[c.offset] << 8) | map[c.offset + 1]);
    };
    std::vector<ChannelJob> jobs;
    std::vector<Planes> layers;
    for (const auto &r : records) {
        Planes planes;
        planes.record = r.get();
        planes.firstJob = jobs.size();
        const bool hasRealMask = std::any_of(r->channels.begin(), r->channels.end(),
                                             [](const PSDChannelInfo &c) { return c.id == kRealUserMask; });
        // A picture missing a colour channel is not built.
        QSet<int> found;
        bool allBanded = true;
        for (const PSDChannelInfo &c : r->channels) {
            if (c.id >= kAlphaChannel && c.id < colours && c.length >= 2) {
                found << c.id;
                allBanded = allBanded && banded(c);
            }
        }
        // Needs each colour channel to be present and readable by rows. Ids are collected in a
        // set, so a repeated one cannot stand in for a missing one: an RGB layer with ids -1, 0, 1
        // and 2 finds 4, less 1 for transparency, which equals 3. Layers that fail the test take
        // the slower way below, where a missing colour is also reported.
        planes.direct = allBanded && found.size() - (found.contains(kAlphaChannel) ? 1 : 0) == colours
                        && r->width() > 0 && r->height() > 0 && r->sectionKind == psd_section_none;
        for (const PSDChannelInfo &c : r->channels) {
            const bool mask = c.id == kUserMask || c.id == kRealUserMask;
            // Spot channels are skipped; so is the vector-shaped mask when a raster one is there.
            if ((c.id >= colourChannels(header.colorMode)) || (c.id == kUserMask && hasRealMask) || c.length < 2) {
                // A skipped channel moves the progress on as well, just as a decoded one does in
                // runJobs.
                advance();
                continue;
            }
            // No job and no progress step here: readLayerPicture opens these channels itself and
            // advances for them. Masks of such a layer still become jobs.
            if (planes.direct && !mask)
                continue;
            ChannelJob job;
            job.plane.width = mask ? r->maskRect.width() : r->width();
            job.plane.height = mask ? r->maskRect.height() : r->height();
            if (job.plane.width <= 0 || job.plane.height <= 0) {
                advance();
                continue;
            }
            // A mask over the limit ends the whole read, unlike one that fails to decode, which is
            // dropped with the layer kept.
            if (mask && !ImageLimits::allowed(job.plane.width, job.plane.height)) {
                setError(QStringLiteral("Layer %1: mask of %2 x %3 pixels is over the picture limit")
                             .arg(r->layerId)
                             .arg(job.plane.width)
                             .arg(job.plane.height));
                return false;
            }
            // Replaces the plane, which until now held just a width and a height for the tests
            // above, with a full shape.
            job.plane = planeOf(job.plane.width, job.plane.height);
            // Ids below zero are transparency and masks; they hold coverage, not light, so float
            // samples of theirs must not take the sRGB curve.
            job.colour = c.id >= 0;
            job.maskOf = mask ? r->layerId : 0;
            const uchar *at = map + c.offset;
            job.compression = (at[0] << 8) | at[1];
            job.data = at + 2;
            job.length = qint64(c.length) - 2;
            job.what = QStringLiteral("Layer %1 channel %2").arg(r->layerId).arg(c.id);
            planes.jobOf[c.id] = jobs.size();
            planes.bytes += job.plane.bytes();
            jobs.push_back(std::move(job));
        }
        planes.endJob = jobs.size();
        layers.push_back(std::move(planes));
    }
    // The local takes the name of the method it calls and is already in scope in its own
    // initialiser, so this-> is required.
    const QByteArray profile = this->profile(chosenProfile);
    // Layers are decoded a few at a time and each one's planes freed once it is a picture,
    // so that the read never holds every layer twice.
    size_t decodedUpTo = 0;
    for (size_t index = 0; index < layers.size(); ++index) {
        const Planes &planes = layers[index];
        if (index >= decodedUpTo) {
            size_t end = index;
            qint64 batch = 0;
            // Adds whole layers while the batch stays within the budget. The first is taken
            // whatever its size, or a layer larger than the budget would never be read. With sizes
            // of 0.6, 0.3 and 0.2 of the budget, the first two are decoded together and the third
            // starts the next batch.
            while (end < layers.size() && (end == index || batch + layers[end].bytes <= kDecodeBatchBytes))
                batch += layers[end++].bytes;
            QString failure;
            // Jobs were appended layer by layer, so those of neighbouring layers form one unbroken
            // range.
            if (!runJobs(jobs, planes.firstJob, layers[end - 1].endJob, failure)) {
                setError(failure.isEmpty() ? QStringLiteral("The read was cancelled") : failure);
                return false;
            }
            decodedUpTo = end;
            for (size_t k = index; k < end; ++k)
                for (const PSDChannelInfo &c : layers[k].record->channels)
                    if (!layers[k].direct || c.id < kAlphaChannel)
                        doneWith(c.offset, qint64(c.length));
        }
        // Runs on each way out of this turn of the loop, the continue and return statements
        // included. The job entries stay, so indexes in jobOf remain valid, but pointers taken
        // through plane() end with this turn.
        const auto release = qScopeGuard([&] {
            for (size_t i = planes.firstJob; i < planes.endJob; ++i)
                jobs[i].out = QByteArray();
        });
        PSDLayerRecord *r = planes.record;
        // Null stands both for a channel without a job and for one that failed to decode, so the
        // code below treats the two alike.
        auto plane = [&](int id) -> const uchar * {
            const auto it = planes.jobOf.find(id);
            return it == planes.jobOf.end() || !jobs[it->second].error.isEmpty()
                       ? nullptr
                       : reinterpret_cast<const uchar *>(jobs[it->second].out.constData());
        };
        for (const auto &entry : planes.jobOf) {
            if (jobs[entry.second].maskOf && !jobs[entry.second].error.isEmpty())
                dropMask(*r, jobs[entry.second].error);
        }
        // The user mask got a job only when the record lists no real one, so a real mask that
        // failed leaves the layer without a mask instead of falling back.
        const uchar *maskPlane = plane(kRealUserMask) ? plane(kRealUserMask) : plane(kUserMask);
        if (maskPlane) {
            auto mask = std::make_unique<QImageEx>(r->maskRect.width(), r->maskRect.height(), QImage::Format_Grayscale8);
            for (int y = 0; y < mask->height(); ++y)
                memcpy(mask->scanLine(y), maskPlane + qint64(y) * mask->width(), size_t(mask->width()));
            maskImages[r->layerId] = std::move(mask);
        }
        // Comes after the mask step, so that a direct layer has its mask stored too before the
        // loop moves on.
        if (planes.direct) {
            if (!readLayerPicture(*r, profile))
                return false;
            continue;
        }
        // Group markers and empty layers get no picture, but a mask of theirs has been stored
        // above.
        if (r->width() <= 0 || r->height() <= 0 || r->sectionKind != psd_section_none)
            continue;
        const uchar *colour[4] = {plane(0), colours > 1 ? plane(1) : nullptr, colours > 2 ? plane(2) : nullptr,
                                  colours > 3 ? plane(3) : nullptr};
        // Grey and indexed layers need channel 0, RGB-like ones 0 to 2, and four-colour ones
        // channel 3 as well. Missing transparency is no error; it means opaque.
        if (!colour[0] || (colours > 1 && (!colour[1] || !colour[2])) || (colours > 3 && !colour[3])) {
            // The layer keeps its place and everything else it has; its picture is clear.
            QStringList missing;
            for (int id = 0; id < colours; ++id)
                if (!colour[id])
                    missing << QString::number(id);
            warnings << QStringLiteral("Layer '%1': colour channel %2 missing: its picture is left clear")
                            .arg(r->name, missing.join(QStringLiteral(", ")));
            // The warning stands even when no clear picture can be made. The layer is then in
            // neither layerImages nor missingPictures.
            if (!ImageLimits::allowed(r->width(), r->height()))
                continue;
            auto clear = std::make_unique<QImageEx>(r->width(), r->height(), QImage::Format_ARGB32);
            if (clear->isNull())
                continue;
            clear->fill(Qt::transparent);
            layerImages[r->layerId] = std::move(clear);
            missingPictures.insert(r->layerId);
            continue;
        }
        const uchar *alpha = plane(kAlphaChannel);
        std::unique_ptr<QImageEx> image;
        if (colours == 4) {
            // CMYK is converted from whole planes at once, and the picture is marked with the
            // profile that was used for it.
            image = std::make_unique<QImageEx>(PsdCmyk::toRgb(colour, alpha, r->width(), r->height(), profile));
            image->setCmyk(true);
            image->setIccProfile(profile);
        } else {
            image = std::make_unique<QImageEx>(r->width(), r->height(), QImage::Format_ARGB32);
            const int w = r->width();
            for (int y = 0; y < r->height(); ++y)
                putPixels(colour, alpha, qint64(y) * w, colours, w, reinterpret_cast<QRgb *>(image->scanLine(y)),
                          palette);
        }
        if (image->isNull()) {
            setError(QStringLiteral("Layer %1: out of memory").arg(r->layerId));
            return false;
        }
        layerImages[r->layerId] = std::move(image);
    }
    return !cancel;
}

// Builds one layer's picture without holding its decoded planes: the channels are opened as row
// readers, and bands of rows are unpacked, converted and written in place. The caller has checked
// that all colours are there and that the sides are above zero. On failure the error is set and no
// picture is stored.
bool CPePsdParser::Private::readLayerPicture(PSDLayerRecord &r, const QByteArray &profile)
{
    const int colours = colourChannels(header.colorMode);
    const PsdChannelCodec::Plane shape = planeOf(r.width(), r.height());
    // Colour channels, then transparency when the layer has it.
    PsdPackedRows rows[5];
    bool colourOf[5] = {};
    int count = 0;
    for (int id = 0; id <= colours; ++id) {
        const int wanted = id == colours ? kAlphaChannel : id;
        // The last of a repeated channel counts.
        const auto it = std::find_if(r.channels.rbegin(), r.channels.rend(),
                                     [wanted](const PSDChannelInfo &c) { return c.id == wanted && c.length >= 2; });
        if (it == r.channels.rend())
            continue;
        const uchar *at = map + it->offset;
        QString error;
        // The two bytes of the compression code are read here and left out of the data and length
        // given to the reader.
        if (!rows[count].open((at[0] << 8) | at[1], at + 2, qint64(it->length) - 2, shape, error)) {
            setError(QStringLiteral("Layer %1 channel %2: %3").arg(r.layerId).arg(wanted).arg(error));
            return false;
        }
        colourOf[count++] = wanted >= 0;
    }
    auto image = std::make_unique<QImageEx>(r.width(), r.height(), QImage::Format_ARGB32);
    if (image->isNull()) {
        setError(QStringLiteral("Layer %1: out of memory").arg(r.layerId));
        return false;
    }
    const bool cmyk = colours == 4;
    PsdCmyk::RgbRow cmykRow;
    // The ink as stored, which a writer gives back while the picture is unchanged.
    QByteArray ink;
    uchar *inkBits = nullptr;
    if (cmyk) {
        image->setCmyk(true);
        image->setIccProfile(profile);
        cmykRow = PsdCmyk::rgbRow(profile);
        if (keepInk && count >= colours && std::all_of(colourOf, colourOf + colours, [](bool c) { return c; })) {
            // QByteArray sizes are int here, so a larger need is capped and the comparison below
            // then fails: 30000 x 20000 pixels need 2,400,000,000 bytes, over INT_MAX. The ink is
            // then not kept, and the picture is still built.
            ink = QByteArray(int(qMin<qint64>(qint64(r.width()) * r.height() * colours, INT_MAX)), Qt::Uninitialized);
            if (ink.size() == qint64(r.width()) * r.height() * colours)
                inkBits = reinterpret_cast<uchar *>(ink.data());
        }
    }
    // One channel that must be read from the top down puts all bands in sequence on this thread,
    // since its row() calls have to come with rising y.
    const bool inOrder = std::any_of(rows, rows + count, [](const PsdPackedRows &k) { return k.inOrder(); });
    // Taken once here: rows are then written from the pool's threads.
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const QString failure = inBands(r.height(), [&](int first, int last) -> QString {
        const qint64 rowBytes = shape.rowBytes();
        // The work buffers belong to the band, so bands on different threads share no scratch
        // memory; each has one row for each open channel.
        std::vector<uchar> unpacked(size_t(rowBytes * count));
        std::vector<uchar> samples(size_t(qint64(shape.width) * count));
        const uchar *line[5] = {};
        for (int y = first; y < last; ++y) {
            // Tested once a row, so that a cancel takes effect inside a band and not just between
            // bands.
            if (cancel)
                return QStringLiteral("The read was cancelled");
            for (int k = 0; k < count; ++k) {
                QString error;
                const uchar *row = rows[k].row(y, unpacked.data() + k * rowBytes, error);
                if (!row)
                    return QStringLiteral("Layer %1 channel %2: %3").arg(r.layerId).arg(k < colours ? k : -1).arg(error);
                // 8-bit rows are used where row() left them. Other depths are reduced into samples
                // first, because the pixel writers below take bytes.
                if (shape.bytesPerSample != 1 || shape.oneBit) {
                    uchar *eight = samples.data() + qint64(k) * shape.width;
                    rowTo8Bit(row, shape, colourOf[k], eight);
                    row = eight;
                }
                line[k] = row;
            }
            const uchar *alpha = count > colours ? line[colours] : nullptr;
            auto *out = reinterpret_cast<QRgb *>(bits + y * stride);
            // Both writers get pointers to the start of the current row, which is why putPixels is
            // given 0 as its offset here and y * w in readLayers.
            if (cmyk)
                cmykRow(line, alpha, out, shape.width);
            else
                putPixels(line, alpha, 0, colours, shape.width, out, palette);
            if (inkBits) {
                uchar *stored = inkBits + qint64(y) * shape.width * colours;
                // Ink is interleaved by pixel: colour 1 of pixel 2 in a row goes to byte 2 * 4 + 1
                // = 9. The bytes come from line, before any conversion to RGB.
                for (int x = 0; x < shape.width; ++x)
                    for (int c = 0; c < colours; ++c)
                        stored[x * colours + c] = line[c][x];
            }
        }
        return QString();
    }, inOrder);
    // Done after inBands has returned, when no thread reads these channels any more, and before
    // the failure test, so that it happens for a damaged layer too.
    for (const PSDChannelInfo &c : r.channels)
        if (c.id >= kAlphaChannel && c.id < colours && c.length >= 2) {
            doneWith(c.offset, qint64(c.length));
            advance();
        } else if (c.id >= colours && c.length >= 2) {
            // A channel past the colours draws nothing; a save may still copy it as stored.
            doneWith(c.offset, qint64(c.length));
        }
    if (!failure.isEmpty()) {
        setError(failure);
        return false;
    }
    layerImages[r.layerId] = std::move(image);
    // An empty inkBits means that ink was not asked for or did not fit; then no entry is made for
    // the layer.
    if (inkBits)
        layerInk[r.layerId] = ink;
    return true;
}

// Works in three steps: find where each channel lies for the given compression, decode the extra
// channels as stored, then build the picture. Errors go back through failure and not through
// setError, so the caller decides what they mean. True without a composite is possible, when the
// file has layers but no flattened picture.
bool CPePsdParser::Private::readComposite(const QByteArray &chosenProfile, QString &failure)
{
    PsdStream s(map, size);
    s.seek(compositeOffset);
    if (s.left() < 2) {
        // A document may come without its flattened picture.
        if (records.empty()) {
            failure = QStringLiteral("The file holds no flattened picture");
            return false;
        }
        return true;
    }
    const int compression = s.u16();
    const int channels = header.channels;
    const int colours = colourChannels(header.colorMode);
    // The extra channel is transparency only where the layer section says so; else it is
    // a stored selection and the picture is opaque.
    const bool transparent = channels > colours && section.mergedAlphaIsTransparency;
    // How many leading channels make up the picture; those from this index on are extras.
    const int used = transparent ? colours + 1 : colours;
    const PsdChannelCodec::Plane plane = planeOf(header.width, header.height);
    // Every channel gets a job: the ones past the picture's are kept as stored.
    std::vector<ChannelJob> jobs(static_cast<size_t>(qMax(channels, used)));
    for (ChannelJob &job : jobs) {
        job.compression = compression;
        job.plane = plane;
        // Keeps the full depth until the white has been taken out; reducing to 8 bits first would
        // enlarge rounding errors where the transparency is low.
        job.keepDepth = true;
    }
    const qint64 planeBytes = plane.bytes();
    // A ZIP picture is inflated whole; its channels are then read from it as raw ones.
    QByteArray inflated;
    if (compression == PsdChannelCodec::Raw) {
        if (qint64(channels) * planeBytes > s.left()) {
            failure = QStringLiteral("Flattened picture of %1 bytes; %2 left").arg(qint64(channels) * planeBytes).arg(s.left());
            return false;
        }
        for (int c = 0; c < int(jobs.size()); ++c) {
            // Raw planes follow one another without gaps, channel c starting c * planeBytes after
            // the compression code.
            jobs[size_t(c)].data = map + s.pos() + c * planeBytes;
            jobs[size_t(c)].length = planeBytes;
        }
    } else if (compression == PsdChannelCodec::Rle) {
        const int countBytes = wide() ? 4 : 2;
        const qint64 rows = qint64(channels) * plane.height;
        // The table has one count for each row of each channel. With 3 channels of 100 rows and
        // 2-byte counts it takes 600 bytes, and the count for row 5 of channel 1 is at (100 + 5) *
        // 2 = 210.
        if (rows * countBytes > s.left()) {
            failure = QStringLiteral("Row table of %1 bytes; %2 left").arg(rows * countBytes).arg(s.left());
            return false;
        }
        // Each channel's rows start after the whole table; its own counts lead its block.
        const uchar *table = map + s.pos();
        qint64 offset = s.pos() + rows * countBytes;
        for (int c = 0; c < channels; ++c) {
            qint64 packed = 0;
            for (int y = 0; y < plane.height; ++y) {
                const uchar *p = table + (qint64(c) * plane.height + y) * countBytes;
                packed += wide() ? qint64(qFromBigEndian<quint32>(p)) : qFromBigEndian<quint16>(p);
            }
            // Checked before the block is used, so that no job reaches past the end of the map.
            // The second limit keeps the packed rows and the channel's own part of the table
            // together within an int.
            if (packed > size - offset || packed > INT_MAX - plane.height * countBytes) {
                failure = QStringLiteral("Flattened channel %1: packed rows of %2 bytes; %3 left").arg(c).arg(packed).arg(size - offset);
                return false;
            }
            if (c < int(jobs.size())) {
                jobs[size_t(c)].counts = table + qint64(c) * plane.height * countBytes;
                jobs[size_t(c)].data = map + offset;
                jobs[size_t(c)].length = packed;
            }
            offset += packed;
        }
    } else if (compression == PsdChannelCodec::Zip || compression == PsdChannelCodec::ZipPredicted) {
        // One stream for all channels.
        ChannelJob all;
        all.compression = compression;
        all.plane = plane;
        // The channels are stacked as one tall plane, so a single job inflates them all: 3
        // channels of 100 rows are read as 300 rows.
        all.plane.height = plane.height * channels;
        all.data = map + s.pos();
        all.length = s.left();
        all.keepDepth = true;
        all.what = QStringLiteral("Flattened picture");
        std::vector<ChannelJob> one(1);
        one[0] = all;
        if (!runJobs(one, failure))
            return false;
        // The jobs below point into this buffer, so it has to live until they have been read.
        inflated = one[0].out;
        for (int c = 0; c < int(jobs.size()); ++c) {
            jobs[size_t(c)].compression = PsdChannelCodec::Raw;
            jobs[size_t(c)].data = reinterpret_cast<const uchar *>(inflated.constData()) + c * planeBytes;
            jobs[size_t(c)].length = planeBytes;
        }
    } else {
        failure = QStringLiteral("Unsupported compression %1 of the flattened picture").arg(compression);
        return false;
    }
    for (ChannelJob &job : jobs)
        job.what = QStringLiteral("Flattened picture");
    // The extra channels (stored selections, spot colours) as stored, for a writer.
    compositeExtras.clear();
    if (!plane.oneBit && int(jobs.size()) > used) {
        // The range starts at used, so the picture's own channels are not decoded here; bitmap
        // documents skip this step.
        if (!runJobs(jobs, size_t(used), jobs.size(), failure))
            return false;
        for (size_t c = size_t(used); c < jobs.size(); ++c)
            compositeExtras << jobs[c].out;
    }
    // From here on jobs holds the picture's channels alone, which the later loops and runJobs
    // depend on.
    jobs.resize(size_t(used));

    // Bitmap samples become 8-bit grey first; the rest are read at their own depth.
    const int bytes = plane.oneBit ? 1 : bytesPerSample();
    const bool linear = header.depth == PsdFormat::kFloatDepth;
    // One pixel's 8-bit samples: stored colour is blended over white, c' = c * a + (1 - a),
    // and the white comes out again.
    auto pixel = [&](const uchar *const *in, qint64 i, uchar *out) {
        const uchar *alphaIn = transparent ? in[colours] : nullptr;
        if (bytes == 1) {
            const int a = alphaIn ? alphaIn[i] : 255;
            for (int c = 0; c < colours; ++c) {
                const int v = in[c][i];
                // Integer form of the unblending with rounding: a = 128 and v = 191 give (64 * 255
                // + 64) / 128 = 128. The clamp catches stored values darker than the blend allows.
                // At a = 0 there is nothing to recover and a division by zero to avoid, so the
                // sample is kept.
                out[c] = a > 0 && a < 255 ? uchar(qBound(0, ((v - 255 + a) * 255 + a / 2) / a, 255)) : uchar(v);
            }
            out[colours] = uchar(a);
            return;
        }
        const double a = alphaIn ? qBound(0.0, unitAt(alphaIn, i, bytes), 1.0) : 1.0;
        for (int c = 0; c < colours; ++c) {
            double v = unitAt(in[c], i, bytes);
            if (a > 0 && a < 1)
                v = (v - (1 - a)) / a;
            out[c] = unitTo8(v, linear);
        }
        out[colours] = unitTo8(a, false);
    };
    std::unique_ptr<QImageEx> image;
    if (colours != 4) {
        // Grey and RGB: a band of rows at a time straight into the picture.
        PsdPackedRows rows[5];
        for (int c = 0; c < used; ++c) {
            const ChannelJob &job = jobs[size_t(c)];
            QString error;
            // The row counts are passed apart from the data, as for RLE they lie in the common
            // table; for raw and inflated planes the pointer is null.
            if (!rows[c].open(job.compression, job.data, job.length, plane, error, job.counts)) {
                failure = job.what + QStringLiteral(": ") + error;
                return false;
            }
        }
        image = std::make_unique<QImageEx>(plane.width, plane.height, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
        if (image->isNull()) {
            failure = QStringLiteral("Out of memory for the flattened picture");
            return false;
        }
        // Taken once here: rows are then written from the pool's threads.
        uchar *bits = image->bits();
        const qsizetype stride = image->bytesPerLine();
        const QString damaged = inBands(plane.height, [&](int first, int last) -> QString {
            const qint64 rowBytes = plane.rowBytes();
            std::vector<uchar> unpacked(size_t(rowBytes * used));
            std::vector<uchar> grey(size_t(qint64(plane.width) * used));
            const uchar *in[5] = {};
            uchar samples[5];
            for (int y = first; y < last; ++y) {
                if (cancel)
                    return QStringLiteral("Cancelled");
                for (int c = 0; c < used; ++c) {
                    QString error;
                    in[c] = rows[c].row(y, unpacked.data() + c * rowBytes, error);
                    if (!in[c])
                        return jobs[size_t(c)].what + QStringLiteral(": ") + error;
                    if (plane.oneBit) {
                        uchar *eight = grey.data() + qint64(c) * plane.width;
                        rowTo8Bit(in[c], plane, true, eight);
                        in[c] = eight;
                    }
                }
                auto *line = reinterpret_cast<QRgb *>(bits + y * stride);
                // Palette indexes are not light blended with white, so pixel() must not alter
                // them; they are looked up as stored.
                if (!palette.isEmpty()) {
                    putPixels(in, transparent ? in[colours] : nullptr, 0, colours, plane.width, line, palette);
                    continue;
                }
                for (int x = 0; x < plane.width; ++x) {
                    pixel(in, x, samples);
                    // pixel() puts opacity right after the colours, hence samples[1] for grey and
                    // samples[3] for RGB. It is 255 when the picture has no transparency.
                    line[x] = colours == 1 ? qRgba(samples[0], samples[0], samples[0], samples[1])
                                           : qRgba(samples[0], samples[1], samples[2], samples[3]);
                }
            }
            return QString();
        });
        // No runJobs call covers these channels on this way, so their progress steps are made
        // here.
        for (int c = 0; c < used; ++c)
            advance();
        doneWith(compositeOffset, size - compositeOffset);
        if (!damaged.isEmpty()) {
            failure = damaged;
            return false;
        }
        composite = std::move(image);
        return true;
    }

    // CMYK converts whole planes.
    if (!runJobs(jobs, failure))
        return false;
    doneWith(compositeOffset, size - compositeOffset);
    inflated.clear();
    const uchar *in[5] = {};
    for (int c = 0; c < used; ++c)
        in[c] = reinterpret_cast<const uchar *>(jobs[size_t(c)].out.constData());
    const qint64 count = qint64(plane.width) * plane.height;
    const QByteArray profile = this->profile(chosenProfile);
    std::vector<QByteArray> planes8(static_cast<size_t>(used));
    uchar *out[5] = {};
    for (int c = 0; c < used; ++c) {
        planes8[size_t(c)] = QByteArray(int(count), Qt::Uninitialized);
        // The count was narrowed to int for the allocation, so the size is compared with the full
        // count before anything is written.
        if (planes8[size_t(c)].size() != count) {
            failure = QStringLiteral("Out of memory for the flattened picture");
            return false;
        }
        out[c] = reinterpret_cast<uchar *>(planes8[size_t(c)].data());
    }
    uchar samples[5];
    for (qint64 i = 0; i < count; ++i) {
        pixel(in, i, samples);
        // Stops at used, which takes in the opacity only when the picture has transparency;
        // otherwise the 255 in the last place is left out.
        for (int c = 0; c < used; ++c)
            out[c][i] = samples[c];
    }
    // Frees the full-depth planes before the ink and the RGB picture are allocated. The pointers
    // in the array in are dead after this.
    jobs.clear();
    const uchar *colour[4] = {out[0], out[1], out[2], out[3]};
    // The ink is taken from the 8-bit planes that pixel() has filled, so where there is
    // transparency it holds the values with the white removed. As with the layers, a size over
    // INT_MAX is capped, fails the comparison and leaves the ink empty.
    if (keepInk)
        compositeInk = QByteArray(int(qMin<qint64>(count * colours, INT_MAX)), Qt::Uninitialized);
    if (keepInk && compositeInk.size() == count * colours) {
        auto *stored = reinterpret_cast<uchar *>(compositeInk.data());
        for (qint64 i = 0; i < count; ++i)
            for (int c = 0; c < colours; ++c)
                stored[i * colours + c] = colour[c][i];
    } else {
        compositeInk.clear();
    }
    const uchar *alpha = transparent ? out[colours] : nullptr;
    image = std::make_unique<QImageEx>(PsdCmyk::toRgb(colour, alpha, plane.width, plane.height, profile));
    // Without transparency the picture is made RGB32, the same format the grey and RGB branch uses
    // for opaque ones. The CMYK mark and profile are set afterwards, on the picture that is kept.
    if (!alpha && !image->isNull())
        *image = image->convertToFormat(QImage::Format_RGB32);
    image->setCmyk(true);
    image->setIccProfile(profile);
    if (image->isNull()) {
        failure = QStringLiteral("Out of memory for the flattened picture");
        return false;
    }
    composite = std::move(image);
    return true;
}
