#pragma once

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QVector>

#include <memory>

class QDataStream;

// Settings of an adjustment layer, kept as the JSON text of its
// "effectlayer_params". This base reads only "effecttype"; each kind class
// (effectlayer/CEL*) reads its own members from the same text. Members a
// class does not know are kept and written back unchanged.
class CEffectLayerParams
{
public:
    enum EffectLayer_Type {
        EL_None = 0,
        EL_Level = 1000,
        EL_BrightContrast = 1001,
        EL_ColorBalance = 1002,
        EL_Curve = 1003,
        EL_PureColor = 1004,
        EL_GradiantColor = 1005,
        EL_HslAdjust = 1006,
        EL_Reverse = 1007,
        EL_Pattern = 1008,
        EL_Posterize = 1010,
        EL_Threshold = 1011,
        EL_Saturation = 1012,
        EL_Exposure = 1013,
        EL_SelectiveColor = 1014,
        EL_BlackWhite = 1016,
        // Read from other programs' documents, drawn and written back; not made here.
        EL_PhotoFilter = 1017,
        EL_ChannelMixer = 1018,
        EL_GradientMap = 1019,
        EL_ColorLookup = 1020,
    };

    // The bits per channel of the document a fill came from; 32-bit documents hold colours
    // as linear light.
    static constexpr int kByteDepth = 8;
    static constexpr int kDeepDepth = 16;
    static constexpr int kLightDepth = 32;
    // A colour as a fill of a document of depth shows it: light is encoded as sRGB.
    static QColor shownColour(const QColor &colour, int depth);

    explicit CEffectLayerParams(int type = 0);
    virtual ~CEffectLayerParams();
    CEffectLayerParams(const CEffectLayerParams &) = default;
    CEffectLayerParams &operator=(const CEffectLayerParams &) = default;

    // Resets to the defaults, then reads the text. False (defaults kept)
    // when the text is not a JSON object; the base class then has type 0.
    virtual bool fromJson(const QString &json);
    // Compact JSON object, always with "effecttype".
    virtual QString toJson() const;
    int getEffectType() const { return m_type; }

    // Same JSON text framed as quint16 version, qint32 type, QString json.
    void save(QDataStream &out) const;
    bool load(QDataStream &in);

    // The kind class of type with its defaults; null for a type no class has.
    static std::unique_ptr<CEffectLayerParams> create(int type);
    // "effecttype" of the text; 0 when empty, unparsable or missing.
    static int typeOf(const QString &json);
    // The integer nearest to v within [lo, hi]; def when v is not finite.
    static int boundedInt(double v, int lo, int hi, int def);

protected:
    CEffectLayerParams(int type, bool kindClass);

    virtual void resetMembers() {}
    virtual void readMembers(const QJsonObject &obj) { Q_UNUSED(obj) }
    virtual void writeMembers(QJsonObject &obj) const { Q_UNUSED(obj) }

    // Tolerant readers: a missing member, one of the wrong type or a number
    // that is not finite gives def; the bounded forms clamp to [lo, hi].
    static double readNumber(const QJsonObject &obj, const QString &key, double def);
    static double readNumber(const QJsonObject &obj, const QString &key, double def, double lo, double hi);
    static int readInt(const QJsonObject &obj, const QString &key, int def);
    static int readInt(const QJsonObject &obj, const QString &key, int def, int lo, int hi);
    static bool readBool(const QJsonObject &obj, const QString &key, bool def);
    static QString readString(const QJsonObject &obj, const QString &key, const QString &def);
    // Exactly def.size() numbers; missing or bad entries keep def's.
    static QVector<double> readNumbers(const QJsonObject &obj, const QString &key, const QVector<double> &def);
    static QVector<double> readNumbers(const QJsonObject &obj, const QString &key, const QVector<double> &def,
                                       double lo, double hi);
    static QJsonArray numbersToJson(const QVector<double> &values);
    // "AARRGGBB" or "RRGGBB", with or without "#"; def when unreadable.
    static QColor parseArgbHex(const QString &text, const QColor &def);
    // Lower-case "aarrggbb" without "#".
    static QString argbHex(const QColor &color);

private:
    int m_type = 0;
    bool m_kindClass = false;
    QJsonObject m_members;
};
