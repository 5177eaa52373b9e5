/*
 * Converts file names between bytes and QString so that names which are not valid UTF-8 survive
 * the round trip. Valid sequences decode as usual; every other byte becomes a lone low surrogate
 * from 0xDC80 to 0xDCFF, which encoding turns back into that byte. Both directions can work on a
 * stream in pieces, keeping an unfinished sequence or surrogate in the converter state. Once
 * installed, the codec serves all of Qt's local 8-bit conversions.
 */
#include "FileNameCodec.h"

namespace {

// Byte 0xE9 alone becomes 0xDC00 + 0xE9 = 0xDCE9. Valid UTF-8 never decodes to a lone surrogate,
// so an escape cannot be confused with a real character.
constexpr ushort kEscapeBase = 0xDC00;
constexpr uchar kFirstEscaped = 0x80;
// Not a registered character set: Qt then asks the codec itself whether a name decodes.
constexpr int kPrivateMib = -1106;

// The length of the UTF-8 sequence that starts at in[0] and is valid as far as it goes
// (needed: its full length); 0 when its first bytes are already invalid.
int validPrefix(const uchar *in, int available, int *needed)
{
    const uchar lead = in[0];
    uchar low = 0x80;
    uchar high = 0xBF;
    // 0xC0 and 0xC1 are left out because they could only start overlong forms.
    if (lead >= 0xC2 && lead <= 0xDF) {
        *needed = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        *needed = 3;
        // The tighter limits apply to the second byte only. They reject overlong forms after 0xE0
        // and 0xF0 and values above 0x10FFFF after 0xF4.
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F; // no surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        *needed = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    int n = 1;
    for (; n < *needed && n < available; ++n) {
        const uchar next = in[n];
        if (n == 1 ? (next < low || next > high) : (next < 0x80 || next > 0xBF))
            return 0;
    }
    // For E2 82 at the end of the input this returns 2 with needed at 3, which tells a cut
    // sequence from a broken one.
    return n;
}

// Expects a code point that is no surrogate; the caller joins pairs and handles lone halves first.
// 0xE9 gives C3 A9.
void appendUtf8(QByteArray &out, uint code)
{
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xF0 | (code >> 18));
        out += char(0x80 | ((code >> 12) & 0x3F));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

} // namespace

void FileNameCodec::install()
{
    // Made once, so a repeated call sets the same codec again; it must not be deleted here.
    static FileNameCodec *codec = new FileNameCodec; // Qt keeps registered codecs
    QTextCodec::setCodecForLocale(codec);
}

QByteArray FileNameCodec::name() const { return QByteArrayLiteral("UTF-8 file names"); }

int FileNameCodec::mibEnum() const { return kPrivateMib; }

QString FileNameCodec::convertToUnicode(const char *in, int length, ConverterState *state) const
{
    // A sequence cut by the end of one piece of a stream waits for the next piece.
    QByteArray bytes;
    if (state && state->remainingChars > 0) {
        for (int k = 0; k < state->remainingChars; ++k)
            bytes += char(state->state_data[k]);
        state->remainingChars = 0;
    }
    bytes.append(in, length);
    const auto *data = reinterpret_cast<const uchar *>(bytes.constData());
    const int size = bytes.size();
    QString out;
    out.reserve(size);
    for (int i = 0; i < size;) {
        const uchar lead = data[i];
        if (lead < 0x80) {
            out += QChar(lead);
            ++i;
            continue;
        }
        int needed = 0;
        const int valid = validPrefix(data + i, size - i, &needed);
        if (valid > 0 && valid < needed && state) {
            // At most three bytes wait, as a sequence has four at the longest, and they fit
            // state_data.
            for (int k = 0; k < valid; ++k)
                state->state_data[k] = data[i + k];
            state->remainingChars = valid;
            break;
        }
        // Only the lead byte is escaped and decoding resumes at the next one, so a valid character
        // after a bad byte is not lost. Without a state, a final E2 82 becomes 0xDCE2 0xDC82.
        if (valid == 0 || valid < needed) {
            out += QChar(ushort(kEscapeBase + lead));
            ++i;
            continue;
        }
        // The mask strips the length bits from the lead: E2 82 AC starts with 2 and ends as
        // 0x20AC.
        uint code = lead & (needed == 2 ? 0x1F : needed == 3 ? 0x0F : 0x07);
        for (int k = 1; k < needed; ++k)
            code = (code << 6) | (data[i + k] & 0x3F);
        if (QChar::requiresSurrogates(code)) {
            out += QChar(QChar::highSurrogate(code));
            out += QChar(QChar::lowSurrogate(code));
        } else {
            out += QChar(code);
        }
        i += needed;
    }
    return out;
}

QByteArray FileNameCodec::convertFromUnicode(const QChar *in, int length, ConverterState *state) const
{
    QByteArray out;
    // Three bytes per unit is the most needed; a surrogate pair takes four for two units.
    out.reserve(length * 3);
    ushort pendingHigh = 0;
    if (state && state->remainingChars > 0) {
        pendingHigh = ushort(state->state_data[0]);
        state->remainingChars = 0;
    }
    const char replacement = state && (state->flags & ConvertInvalidToNull) ? '\0' : '?';
    for (int i = 0; i < length; ++i) {
        const ushort unit = in[i].unicode();
        if (pendingHigh) {
            const ushort high = pendingHigh;
            pendingHigh = 0;
            if (QChar::isLowSurrogate(unit)) {
                appendUtf8(out, QChar::surrogateToUcs4(high, unit));
                continue;
            }
            // The unpaired high surrogate is replaced, then the current unit is still handled
            // below.
            out += replacement;
        }
        if (QChar::isHighSurrogate(unit)) {
            pendingHigh = unit;
        } else if (QChar::isLowSurrogate(unit)) {
            // A byte that stood for itself.
            if (unit >= kEscapeBase + kFirstEscaped && unit <= kEscapeBase + 0xFF)
                out += char(unit - kEscapeBase);
            else
                out += replacement;
        } else {
            appendUtf8(out, unit);
        }
    }
    if (pendingHigh) {
        // The low half may open the next piece, so the high one is kept; without a state none can
        // follow.
        if (state) {
            state->state_data[0] = pendingHigh;
            state->remainingChars = 1;
        } else {
            out += replacement;
        }
    }
    return out;
}
