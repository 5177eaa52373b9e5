#include "CPePsdParser_p.h"

namespace {

// The colour mode as a person knows it, for refusals.
QString colourModeName(int mode)
{
    switch (mode) {
    case psd_color_mode_bitmap: return QStringLiteral("bitmap mode");
    case psd_color_mode_grayscale: return QStringLiteral("greyscale mode");
    case psd_color_mode_indexed: return QStringLiteral("indexed colour mode");
    case psd_color_mode_rgb: return QStringLiteral("RGB mode");
    case psd_color_mode_cmyk: return QStringLiteral("CMYK mode");
    case psd_color_mode_multichannel: return QStringLiteral("multichannel mode");
    case psd_color_mode_duotone: return QStringLiteral("duotone mode");
    case psd_color_mode_lab: return QStringLiteral("Lab colour mode");
    default: return QStringLiteral("colour mode %1").arg(mode);
    }
}

} // namespace

CPePsdParser::CPePsdParser() : d(std::make_unique<Private>(this)) {}

CPePsdParser::~CPePsdParser() = default;

bool CPePsdParser::Private::readHeader(PsdStream &s, int &code)
{
    code = FormatError;
    if (s.size() < kHeaderSize || s.key() != "8BPS")
        return s.fail(QStringLiteral("Not a layered picture file: no 8BPS signature"));
    const int version = s.u16();
    if (version != 1 && version != 2)
        return s.fail(QStringLiteral("Unsupported version %1").arg(version));
    header.psb = version == 2;
    s.skip(6);
    header.channels = s.u16();
    const quint32 height = s.u32();
    const quint32 width = s.u32();
    header.depth = s.u16();
    const int mode = s.u16();
    header.colorMode = psd_color_mode(mode);
    if (header.channels < 1 || header.channels > kMaxChannels)
        return s.fail(QStringLiteral("Bad channel count %1").arg(header.channels));
    code = LimitError;
    if (!ImageLimits::allowed(width, height)) {
        const QString refusal = ImageLimits::refusal(path, width, height);
        qWarning().noquote() << refusal;
        return s.fail(refusal);
    }
    const quint32 side = header.psb ? kMaxSidePsb : kMaxSidePsd;
    if (width > side || height > side)
        return s.fail(QStringLiteral("%1 x %2 pixels is past the format's side limit of %3").arg(width).arg(height).arg(side));
    header.width = int(width);
    header.height = int(height);
    code = UnsupportedError;
    if (mode != psd_color_mode_grayscale && mode != psd_color_mode_rgb && mode != psd_color_mode_cmyk
        && mode != psd_color_mode_bitmap && mode != psd_color_mode_indexed)
        return s.fail(QStringLiteral("The file is in %1, which is not supported").arg(colourModeName(mode)));
    const bool depthFits = mode == psd_color_mode_bitmap ? header.depth == 1
                         : mode == psd_color_mode_indexed ? header.depth == 8
                         : mode == psd_color_mode_cmyk   ? header.depth == PsdFormat::kPlainDepth || header.depth == PsdFormat::kDeepDepth
                                                         : header.depth == PsdFormat::kPlainDepth || header.depth == PsdFormat::kDeepDepth
                                                               || header.depth == PsdFormat::kFloatDepth;
    if (!depthFits)
        return s.fail(QStringLiteral("Unsupported depth of %1 bits in %2").arg(header.depth).arg(colourModeName(mode)));
    if (header.channels < colourChannels(header.colorMode))
        return s.fail(QStringLiteral("Too few channels: %1 for %2").arg(header.channels).arg(colourModeName(mode)));
    code = NoError;
    return true;
}

bool CPePsdParser::Private::readPalette(PsdStream &s, qint64 length)
{
    if (length != kPaletteBytes)
        return s.fail(QStringLiteral("The colour table of this indexed-colour file is damaged: %1 bytes where %2 belong")
                          .arg(length)
                          .arg(kPaletteBytes));
    const uchar *table = s.take(kPaletteBytes);
    if (!table)
        return false;
    // All reds, then all greens, then all blues.
    palette.resize(kPaletteColours);
    for (int i = 0; i < kPaletteColours; ++i)
        palette[i] = qRgb(table[i], table[kPaletteColours + i], table[2 * kPaletteColours + i]);
    return true;
}

void CPePsdParser::Private::readResources(PsdStream &s)
{
    PsdScope resources(s, s.u32(), QStringLiteral("Image resources"));
    while (s.ok() && resources.left() >= 12) {
        const qint64 start = s.pos();
        const QByteArray signature = s.key();
        if (signature != "8BIM" && signature != "MeSa" && signature != "AgHg" && signature != "PHUT" && signature != "DCSR") {
            s.fail(QStringLiteral("Image resource at byte %1 has no signature").arg(s.pos() - 4));
            return;
        }
        const int id = s.u16();
        s.pascal(2);
        const quint32 length = s.u32();
        if (!s.ok())
            return;
        // Resource data is padded to an even length; the last one may omit the pad.
        const quint64 padded = qMin<quint64>(length + (length & 1), quint64(qMax<qint64>(0, resources.left())));
        PsdScope data(s, padded, QStringLiteral("Image resource %1").arg(id));
        if (length > padded)
            s.fail(QStringLiteral("Image resource %1: %2 bytes declared, %3 left").arg(id).arg(length).arg(padded));
        if (!s.ok())
            return;
        if (id == kResolutionResource && length >= 16) {
            dpiX = s.u32() / kFixedOne;
            s.skip(4);
            dpiY = s.u32() / kFixedOne;
            // Some writers leave the resolution at a raw 1, far below any real one.
            if (!(dpiX >= 1))
                dpiX = kDefaultDpi;
            if (!(dpiY >= 1))
                dpiY = dpiX;
        } else if (id == kGuidesResource && length >= 16) {
            s.skip(12);
            const quint32 count = s.u32();
            if (qint64(count) * 5 > data.left()) {
                s.fail(QStringLiteral("Guides: %1 declared in %2 bytes").arg(count).arg(data.left()));
                return;
            }
            for (quint32 i = 0; i < count; ++i) {
                PSDGuideLineInfo guide;
                guide.position = s.i32() / double(kGuideUnits);
                guide.direction = s.u8();
                guides << guide;
            }
        } else if (id == kGlobalAngleResource && length >= 4) {
            globalAngle = s.i32();
        } else if (id == kProfileResource) {
            icc = s.bytes(length);
        } else if ((id == kThumbnailResource || (id == kOldThumbnailResource && thumbnail.isEmpty()))
                   && length > kThumbnailHeader) {
            s.skip(kThumbnailHeader);
            thumbnail = s.bytes(length - kThumbnailHeader);
            thumbnailBgr = id == kOldThumbnailResource;
        } else if (id == kVersionInfoResource && length >= 5) {
            s.skip(4);
            realMergedData = s.u8() != 0;
        }
        data.close();
        if (signature == "8BIM" && s.ok()) {
            const qint64 end = s.pos();
            s.seek(start);
            if (const uchar *bytes = s.take(end - start))
                storedResources.append(reinterpret_cast<const char *>(bytes), int(end - start));
            s.seek(end);
        }
    }
    resources.close();
}

bool CPePsdParser::openPsd(const QString &path)
{
    d->stop();
    const bool keepInk = d->keepInk;
    const bool keepStored = d->keepStored;
    d = std::make_unique<Private>(this);
    d->keepInk = keepInk;
    d->keepStored = keepStored;
    errorState = NoError;
    d->path = path;
    qDebug().noquote() << "psd: parsing" << path;
    d->file.setFileName(path);
    if (!d->file.open(QIODevice::ReadOnly)) {
        d->error = QStringLiteral("Could not open %1: %2").arg(path, d->file.errorString());
        errorState = IoError;
        return false;
    }
    fstat(d->file.handle(), &d->openedAs);
    d->size = d->file.size();
    d->map = d->size > 0 ? d->file.map(0, d->size) : nullptr;
    if (!d->map) {
        d->error = d->size > 0 ? QStringLiteral("Could not map %1: %2").arg(path, d->file.errorString())
                               : QStringLiteral("%1 is empty").arg(path);
        errorState = d->size > 0 ? IoError : FormatError;
        return false;
    }
    PsdStream s(d->map, d->size);
    int code = NoError;
    if (!d->readHeader(s, code)) {
        d->error = s.errorString();
        errorState = code;
        return false;
    }
    PsdScope modeData(s, s.u32(), QStringLiteral("Colour mode data"));
    if (s.ok() && d->header.colorMode == psd_color_mode_indexed && !d->readPalette(s, modeData.left())) {
        d->error = s.errorString();
        errorState = FormatError;
        return false;
    }
    if (s.ok() && d->header.colorMode != psd_color_mode_indexed && modeData.left() > 0 && modeData.left() <= kMaxKeptBlock)
        d->colourModeData = s.bytes(modeData.left());
    modeData.close();
    if (s.ok() && s.left() > 0)
        d->readResources(s);
    if (s.ok() && s.left() > 0)
        d->readLayerSection(s);
    if (!s.ok()) {
        d->error = s.errorString();
        errorState = FormatError;
        return false;
    }
    d->compositeOffset = s.pos();
    d->source = PsdStoredChannels::sourceOf(path, d->file.handle());
    d->source.wide = d->header.psb;
    d->source.depth = d->header.depth;
    d->source.mode = int(d->header.colorMode);
    errorState = NoError;
    d->opened = true;
    return true;
}

bool CPePsdParser::hasTextLayer() const { return d->hasText; }

bool CPePsdParser::startReadData(bool full)
{
    if (d->thread.joinable())
        return false;
    if (!d->opened) {
        d->setError(QStringLiteral("No file open"));
        if (errorState == NoError)
            errorState = FormatError;
        d->percent = 100;
        d->ended = true;
        return false;
    }
    const QByteArray chosen = colorProfile;
    d->thread = std::thread([this, full, chosen] { d->run(full, chosen); });
    return true;
}

void CPePsdParser::Private::run(bool full, const QByteArray &chosenProfile)
{
    int code = NoError;
    QString failure;
    jobsTotal = header.channels;
    if (full)
        for (const auto &r : records)
            jobsTotal += r->channels.size();
    if (full && !readLayers(chosenProfile)) {
        code = cancel ? CancelledError : FormatError;
    } else if (!readComposite(chosenProfile, failure)) {
        code = cancel ? CancelledError : FormatError;
        setError(failure);
    }
    if (code == NoError && full)
        writePatternFiles();
    if (keepStored && changedSinceOpened()) {
        // No stored bytes are copied on a save then: the pixels are written as decoded.
        qInfo().noquote() << "psd:" << path << "changed on disk while it was read";
        storedSums.clear();
    }
    if (code != NoError) {
        if (code == CancelledError) {
            QMutexLocker lock(&errorLock);
            error = QStringLiteral("The read was cancelled");
        }
        layerImages.clear();
        maskImages.clear();
        composite.reset();
        layerInk.clear();
        compositeInk.clear();
        compositeExtras.clear();
    }
    owner->errorState = code;
    percent = 100;
    ended = true;
}

void CPePsdParser::Private::writePatternFiles()
{
    // Named by us: a pattern's own name never reaches the file system.
    for (PE_Pattern &pattern : patterns) {
        if (pattern.image.isNull() || !pattern.filePath.isEmpty())
            continue;
        QTemporaryFile file(QDir::tempPath() + QStringLiteral("/inkvane-pattern-XXXXXX.png"));
        file.setAutoRemove(false);
        if (!file.open())
            continue;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        if (!pattern.image.save(&file, "PNG")) {
            file.remove();
            continue;
        }
        pattern.filePath = file.fileName();
        patternFiles << pattern.filePath;
    }
}

bool CPePsdParser::waitForRead()
{
    if (d->thread.joinable())
        d->thread.join();
    return d->ended && errorState == NoError;
}

int CPePsdParser::getReadedPercent() const { return d->percent; }

void CPePsdParser::cancelLoad() { d->cancel = true; }

QString CPePsdParser::errorString() const
{
    QMutexLocker lock(&d->errorLock);
    return d->error;
}

PSDHeader *CPePsdParser::getPsdHeader() { return d->opened ? &d->header : nullptr; }

QPointF CPePsdParser::getResolution() const { return QPointF(d->dpiX, d->dpiY); }

QList<PSDGuideLineInfo> CPePsdParser::getGuideLineInfo() const { return d->guides; }

QImage CPePsdParser::readThumbnail() const
{
    QImage thumbnail;
    if (!d->thumbnail.isEmpty())
        thumbnail.loadFromData(d->thumbnail, "JPEG");
    return d->thumbnailBgr ? thumbnail.rgbSwapped() : thumbnail;
}

bool CPePsdParser::hasRealMergedData() const { return d->realMergedData; }

bool CPePsdParser::isCmyk() const { return d->opened && d->header.colorMode == psd_color_mode_cmyk; }

QByteArray CPePsdParser::iccProfile() const { return d->icc; }

QByteArray CPePsdParser::storedResources() const { return d->storedResources; }

QByteArray CPePsdParser::colourModeData() const { return d->colourModeData; }

PSDLayerMaskSection *CPePsdParser::getLayerInfo() { return d->ended && d->opened ? &d->section : nullptr; }

QList<PSDGroupInfo> CPePsdParser::getGroupInfo() const { return d->ended ? d->groups : QList<PSDGroupInfo>(); }

QImageEx *CPePsdParser::getLayerImage(int layerId)
{
    if (!d->ended)
        return nullptr;
    const auto it = d->layerImages.find(layerId);
    return it == d->layerImages.end() ? nullptr : it->second.get();
}

void CPePsdParser::setKeepInk(bool keep) { d->keepInk = keep; }

void CPePsdParser::setKeepStored(bool keep) { d->keepStored = keep; }

QByteArray CPePsdParser::layerInk(int layerId) const
{
    if (!d->ended)
        return QByteArray();
    const auto it = d->layerInk.find(layerId);
    return it == d->layerInk.end() ? QByteArray() : it->second;
}

QByteArray CPePsdParser::compositeInk() const { return d->ended ? d->compositeInk : QByteArray(); }

QVector<QByteArray> CPePsdParser::compositeExtraChannels() const { return d->ended ? d->compositeExtras : QVector<QByteArray>(); }

bool CPePsdParser::compositeHasTransparency() const
{
    return d->opened && d->header.channels > colourChannels(d->header.colorMode) && d->section.mergedAlphaIsTransparency;
}

bool CPePsdParser::layerPictureMissing(int layerId) const
{
    return d->ended && d->missingPictures.contains(layerId);
}

bool CPePsdParser::hasPixelMask(int layerId) const
{
    const PSDLayerRecord *r = d->ended ? d->record(layerId) : nullptr;
    return r && (d->maskImages.count(layerId) > 0 || !r->maskRect.isEmpty());
}

QImageEx *CPePsdParser::getLayerMaskImage(int layerId, QRect &rect, quint8 &parameterFlags, double &parameter)
{
    const PSDLayerRecord *r = d->ended ? d->record(layerId) : nullptr;
    const auto it = d->maskImages.find(layerId);
    if (!r || it == d->maskImages.end())
        return nullptr;
    rect = r->maskRect;
    parameterFlags = r->maskParameterFlags;
    parameter = (r->maskParameterFlags & 0x02) ? r->maskFeather : r->maskDensity;
    return it->second.get();
}

QStringList CPePsdParser::getTmpPatternFiles() const { return d->ended ? d->patternFiles : QStringList(); }

QVector<PE_Pattern> CPePsdParser::patterns() const { return d->ended ? d->patterns : QVector<PE_Pattern>(); }

int CPePsdParser::globalAngle() const { return d->globalAngle; }

QStringList CPePsdParser::warnings() const { return d->ended ? d->warnings : QStringList(); }

QImageEx *CPePsdParser::mergedImage() const { return d->ended ? d->composite.get() : nullptr; }

PsdStoredChannels CPePsdParser::storedChannels(int layerId) const
{
    const PSDLayerRecord *r = d->ended ? d->record(layerId) : nullptr;
    if (!r || d->source.size != d->size || r->sectionKind != psd_section_none || r->width() <= 0
        || r->height() <= 0 || d->layerImages.count(layerId) == 0)
        return PsdStoredChannels();
    const int colours = colourChannels(d->header.colorMode);
    QVector<PsdStoredChannels::Channel> channels;
    for (int id = kAlphaChannel; id < colours; ++id) {
        // The last of a repeated channel counts, as for the picture.
        const auto it = std::find_if(r->channels.rbegin(), r->channels.rend(),
                                     [id](const PSDChannelInfo &c) { return c.id == id && c.length >= 2; });
        if (it == r->channels.rend()) {
            if (id == kAlphaChannel)
                continue;
            return PsdStoredChannels();
        }
        const auto sum = d->storedSums.find(it->offset);
        if (sum == d->storedSums.end())
            return PsdStoredChannels();
        channels.append({qint16(id), it->offset, qint64(it->length), sum->second});
    }
    // Channels past the colours go back beside them, the last of a repeated one.
    QSet<qint16> extra;
    for (auto it = r->channels.rbegin(); it != r->channels.rend(); ++it) {
        const auto sum = d->storedSums.find(it->offset);
        if (it->id >= colours && it->length >= 2 && sum != d->storedSums.end() && !extra.contains(it->id)) {
            extra.insert(it->id);
            channels.append({it->id, it->offset, qint64(it->length), sum->second});
        }
    }
    return PsdStoredChannels(d->source, r->bounds(), channels);
}

PsdStoredChannels CPePsdParser::storedComposite() const
{
    const auto sum = d->storedSums.find(d->compositeOffset);
    if (!d->ended || !d->composite || d->source.size != d->size || d->compositeOffset < 0
        || d->size - d->compositeOffset < 2 || sum == d->storedSums.end())
        return PsdStoredChannels();
    const qint64 length = d->size - d->compositeOffset;
    PsdStoredChannels stored(d->source, QRect(0, 0, d->header.width, d->header.height),
                             {{0, d->compositeOffset, length, sum->second}});
    stored.setPlanes(d->header.channels, compositeHasTransparency());
    return stored;
}
