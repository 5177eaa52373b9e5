/*
 * Converts pixel rows between sRGB and CMYK with lcms2 and answers questions about ICC profiles.
 * transform() takes the caller's CMYK profile, else the explicit default, else the shipped file,
 * pairs it with the sRGB profile and caches the result in one process-wide State; when there are
 * no profile bytes at all, PlainTransform's formulas stand in. The State's mutex is not recursive:
 * helpers that take a State & expect it held, and public functions that lock must not be called
 * while holding it. The transforms handed out run without the lock.
 */
#include "CPnLcmsManager.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>
#include <QRgb>

#include <lcms2.h>

#include <algorithm>
#include <vector>

namespace {

// 16 MiB, the limit for the shipped file and for profiles given to openProfile.
constexpr qint64 kMaxProfileBytes = qint64(16) << 20;

// Closes the handle when it goes out of scope.
struct Profile {
    cmsHPROFILE handle = nullptr;
    explicit Profile(cmsHPROFILE h) : handle(h) {}
    // A copy would close the handle twice. openProfile can still return by value, since C++17
    // builds the result in place.
    Profile(const Profile &) = delete;
    Profile &operator=(const Profile &) = delete;
    ~Profile()
    {
        if (handle)
            cmsCloseProfile(handle);
    }
};

constexpr int kHeaderBytes = 128;

// A profile shorter than its header says is cut: lcms would open what is left.
bool wholeProfile(const QByteArray &bytes)
{
    // The size test comes first, so the four bytes read below exist.
    if (bytes.size() < kHeaderBytes || bytes.size() > kMaxProfileBytes)
        return false;
    const auto *b = reinterpret_cast<const uchar *>(bytes.constData());
    // The header starts with the profile's size, big-endian. Extra bytes behind it are accepted: a
    // declared 3000 passes with 3002 bytes and fails with 2999.
    const quint32 declared = quint32(b[0]) << 24 | quint32(b[1]) << 16 | quint32(b[2]) << 8 | quint32(b[3]);
    return declared >= quint32(kHeaderBytes) && declared <= quint32(bytes.size());
}

Profile openProfile(const QByteArray &bytes)
{
    if (!wholeProfile(bytes))
        return Profile(nullptr);
    return Profile(cmsOpenProfileFromMem(bytes.constData(), cmsUInt32Number(bytes.size())));
}

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
// A QRgb is 0xAARRGGBB as an integer, which lies in memory as B, G, R, A on a little-endian
// machine.
constexpr cmsUInt32Number kRgbPixelType = TYPE_BGRA_8;
#else
constexpr cmsUInt32Number kRgbPixelType = TYPE_ARGB_8;
#endif

// lcms does not write the extra channel unless told to copy it, so the alpha byte has to be set
// after the conversion.
void makeOpaque(void *out, int count)
{
    auto *pixels = static_cast<QRgb *>(out);
    for (int i = 0; i < count; ++i)
        pixels[i] |= 0xff000000u;
}

class LcmsTransform : public CPnLcmsManager::Transform
{
public:
    LcmsTransform(cmsHTRANSFORM handle, bool toRgb) : m_handle(handle), m_toRgb(toRgb) {}
    // Owns the handle; transform() makes this object only for a non-null one.
    ~LcmsTransform() override { cmsDeleteTransform(m_handle); }
    void run(const void *in, void *out, int count) const override
    {
        // A negative count would become a huge unsigned one in the call below.
        if (count <= 0)
            return;
        cmsDoTransform(m_handle, in, out, cmsUInt32Number(count));
        if (m_toRgb)
            makeOpaque(out, count);
    }

private:
    cmsHTRANSFORM m_handle;
    bool m_toRgb;
};

// Without any usable CMYK profile: the device formulas, so a CMYK file still opens.
class PlainTransform : public CPnLcmsManager::Transform
{
public:
    PlainTransform(bool toRgb, bool inverted) : m_toRgb(toRgb), m_inverted(inverted) {}
    void run(const void *in, void *out, int count) const override
    {
        if (m_toRgb) {
            const auto *src = static_cast<const uchar *>(in);
            auto *dst = static_cast<QRgb *>(out);
            for (int i = 0; i < count; ++i, src += 4) {
                int c = src[0], m = src[1], y = src[2], k = src[3];
                if (m_inverted) {
                    c = 255 - c;
                    m = 255 - m;
                    y = 255 - y;
                    k = 255 - k;
                }
                // Black scales what the other inks leave: c = 51 and k = 55 give white = 200 and
                // red = 204 * 200 / 255 = 160.
                const int white = 255 - k;
                dst[i] = qRgb((255 - c) * white / 255, (255 - m) * white / 255, (255 - y) * white / 255);
            }
            return;
        }
        const auto *src = static_cast<const QRgb *>(in);
        auto *dst = static_cast<uchar *>(out);
        for (int i = 0; i < count; ++i, dst += 4) {
            const int r = qRed(src[i]), g = qGreen(src[i]), b = qBlue(src[i]);
            // The brightest channel sets black, and the inks are relative to it: (200, 100, 50)
            // gives white = 200, k = 55 and inks 0, 127, 191. For pure black, white is 0, so ink()
            // returns 0 instead of dividing.
            const int white = std::max({r, g, b});
            const int k = 255 - white;
            const auto ink = [white](int v) { return white == 0 ? 0 : (white - v) * 255 / white; };
            uchar v[4] = {uchar(ink(r)), uchar(ink(g)), uchar(ink(b)), uchar(k)};
            for (int j = 0; j < 4; ++j)
                dst[j] = m_inverted ? uchar(255 - v[j]) : v[j];
        }
    }

private:
    bool m_toRgb;
    bool m_inverted;
};

struct State {
    // Guards all the fields below.
    QMutex mutex;
    QByteArray explicitDefault;
    QString shippedPath;
    bool shippedRead = false;
    QByteArray shipped;
    QByteArray srgb;
    // Keyed by flags and profile bytes, so a changed default gets a new entry instead of finding
    // the old transform. Entries are not removed.
    QHash<QByteArray, std::shared_ptr<const CPnLcmsManager::Transform>> transforms;
};

State &state()
{
    static State s;
    return s;
}

QByteArray readShipped(State &s)
{
    if (!s.shippedRead) {
        // Set before trying, so a missing or oversized file is not looked for again until
        // setShippedCmykPath clears the flag.
        s.shippedRead = true;
        QString path = s.shippedPath;
        if (path.isEmpty() && QCoreApplication::instance())
            path = QCoreApplication::applicationDirPath() + QStringLiteral("/share/colorspace/default_cmyk.icc");
        QFile file(path);
        if (!path.isEmpty() && file.open(QIODevice::ReadOnly) && file.size() <= kMaxProfileBytes)
            s.shipped = file.readAll();
    }
    return s.shipped;
}

QByteArray defaultLocked(State &s)
{
    return s.explicitDefault.isEmpty() ? readShipped(s) : s.explicitDefault;
}

bool isCmykProfile(const QByteArray &bytes)
{
    const Profile profile = openProfile(bytes);
    return profile.handle && cmsGetColorSpace(profile.handle) == cmsSigCmykData;
}

} // namespace

void CPnLcmsManager::setDefaultCmykIcc(const QByteArray &profile)
{
    if (profile.isEmpty())
        return;
    QMutexLocker lock(&state().mutex);
    state().explicitDefault = profile;
}

QByteArray CPnLcmsManager::defaultCmykIcc()
{
    QMutexLocker lock(&state().mutex);
    return defaultLocked(state());
}

void CPnLcmsManager::setShippedCmykPath(const QString &path)
{
    QMutexLocker lock(&state().mutex);
    state().shippedPath = path;
    // The next request for the default reads the new path. An explicit default still goes first.
    state().shippedRead = false;
    state().shipped.clear();
}

QByteArray CPnLcmsManager::srgbIcc()
{
    QMutexLocker lock(&state().mutex);
    State &s = state();
    if (s.srgb.isEmpty()) {
        const Profile profile(cmsCreate_sRGBProfile());
        cmsUInt32Number size = 0;
        // Called twice: without a buffer lcms only reports the size, then it fills the buffer.
        // After a failure srgb stays empty and the next call tries again.
        if (profile.handle && cmsSaveProfileToMem(profile.handle, nullptr, &size) && size > 0) {
            QByteArray bytes(int(size), Qt::Uninitialized);
            if (cmsSaveProfileToMem(profile.handle, bytes.data(), &size))
                s.srgb = bytes;
        }
    }
    return s.srgb;
}

QString CPnLcmsManager::colorMode(const QByteArray &profile)
{
    const Profile handle = openProfile(profile);
    if (!handle.handle)
        return QString();
    switch (cmsGetColorSpace(handle.handle)) {
    case cmsSigRgbData:
        return QStringLiteral("RGB");
    case cmsSigCmykData:
        return QStringLiteral("CMYK");
    default:
        return QString();
    }
}

QString CPnLcmsManager::description(const QByteArray &profile)
{
    const Profile handle = openProfile(profile);
    if (!handle.handle)
        return QString();
    const cmsUInt32Number length = cmsGetProfileInfoASCII(handle.handle, cmsInfoDescription, "en", "US", nullptr, 0);
    if (length == 0)
        return QString();
    // The extra zero byte ends the text whatever lcms writes into the first length bytes.
    std::vector<char> text(length + 1, '\0');
    cmsGetProfileInfoASCII(handle.handle, cmsInfoDescription, "en", "US", text.data(), length);
    return QString::fromLocal8Bit(text.data()).trimmed();
}

QByteArray CPnLcmsManager::usableCmykProfile(const QByteArray &profile)
{
    // The default is returned unchecked and may be empty; transform() deals with both cases.
    return isCmykProfile(profile) ? profile : defaultCmykIcc();
}

std::shared_ptr<const CPnLcmsManager::Transform> CPnLcmsManager::transform(Direction direction,
                                                                          const QByteArray &cmykProfile,
                                                                          bool invertedCmyk, Intent intent)
{
    const bool toRgb = direction == Direction::CmykToRgb;
    const bool relative = intent == Intent::RelativeColorimetric;
    // Fetched before locking: srgbIcc() takes the same mutex and would deadlock below.
    const QByteArray srgb = srgbIcc();
    // Held while the transform is built, so two threads asking for the same one build it once.
    QMutexLocker lock(&state().mutex);
    State &s = state();
    const QByteArray cmyk = cmykProfile.isEmpty() ? defaultLocked(s) : cmykProfile;
    // One flag byte, then the profile: 1 is to RGB, 2 inverted, 4 relative. An inverted perceptual
    // CMYK to RGB request starts with 3.
    const QByteArray key = QByteArray(1, char((toRgb ? 1 : 0) | (invertedCmyk ? 2 : 0) | (relative ? 4 : 0))) + cmyk;
    if (const auto found = s.transforms.constFind(key); found != s.transforms.constEnd())
        return found.value();

    std::shared_ptr<const Transform> made;
    // Both profiles close on return; an lcms transform does not need them once created.
    const Profile device = openProfile(cmyk);
    const Profile rgb = openProfile(srgb);
    if (device.handle && rgb.handle && cmsGetColorSpace(device.handle) == cmsSigCmykData) {
        // The _REV layout reads and writes 255 as no ink.
        const cmsUInt32Number cmykType = invertedCmyk ? TYPE_CMYK_8_REV : TYPE_CMYK_8;
        // No one-pixel cache: the same transform runs on several threads.
        const cmsUInt32Number lcmsIntent = relative ? INTENT_RELATIVE_COLORIMETRIC : INTENT_PERCEPTUAL;
        const cmsUInt32Number flags = cmsFLAGS_NOCACHE | (relative ? cmsFLAGS_BLACKPOINTCOMPENSATION : 0);
        const cmsHTRANSFORM handle = toRgb
            ? cmsCreateTransform(device.handle, cmykType, rgb.handle, kRgbPixelType, lcmsIntent, flags)
            : cmsCreateTransform(rgb.handle, kRgbPixelType, device.handle, cmykType, lcmsIntent, flags);
        if (handle)
            made = std::make_shared<LcmsTransform>(handle, toRgb);
    }
    // The formulas serve only when neither the caller nor a default gave any bytes. Bytes that do
    // not open, or belong to another colour space, give null.
    if (!made && cmykProfile.isEmpty() && cmyk.isEmpty())
        made = std::make_shared<PlainTransform>(toRgb, invertedCmyk);
    // Failures are not cached, so the next request tries again.
    if (made)
        s.transforms.insert(key, made);
    return made;
}
