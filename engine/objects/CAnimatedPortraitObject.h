#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"

#include <QImage>

// An animated portrait (type 11300): named frames of a short animation, the current one
// drawn. The portrait panel edits the frames through numbered command blocks; a
// command answering with the list writes a count, then each frame's name and picture
// (thumbnails within 128 x 128 unless full frames were asked for).
class CAnimatedPortraitObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::AnimatedPortrait;
    enum Code {
        Goto = 5003,
        Rename = 5005,
        List = 5006,
        Frame = 5007,
        AnimationType = 5008,
        Delete = 5009,
        AddAfter = 5010,
        Copy = 5011,
        AddFromFile = 5014,
        Move = 5015,
        Interval = 5017,
        PlayCount = 5018
    };
    static constexpr int kThumbnailSide = 128;
    static constexpr int kDefaultInterval = 200;

    explicit CAnimatedPortraitObject(IVdPage *page);

    int frameCount() const { return m_frames.size(); }
    int currentFrame() const { return m_current; }
    QString frameName(int index) const { return m_frames.value(index).name; }
    QImage frameImage(int index) const { return m_frames.value(index).image; }
    // Replaces the frames; at least one is always kept.
    void setFrames(const QList<QPair<QString, QImage>> &frames);
    // The list block the commands answer with.
    static void writeList(QDataStream &stream, const QList<QPair<QString, QImage>> &frames, bool fullFrames);

    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    using CBaseObject::SetSpecialProperty;
    bool GetSpecialProperty(int code, QDataStream &stream) override;
    bool GetSettingJson(QString &json) override;
    bool SetSettingJson(const QString &json, bool b1, bool b2) override;

    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QImageEx getImage() override;
    void showStart() override;
    void showStep(int milliseconds) override;
    void showStop() override;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

private:
    struct Portrait
    {
        QString name;
        QImage image;
    };
    bool validIndex(int index) const { return index >= 0 && index < m_frames.size(); }
    int insertAfter(int index, const Portrait &portrait);
    void answer(QDataStream &stream, int newIndex, bool fullFrames);
    void writeOwnList(QDataStream &stream, bool fullFrames) const;
    QVariant setting(const QString &id) const;
    QString newName() const;

    QList<Portrait> m_frames;
    int m_current = 0;
    bool m_showing = false;
    int m_shown = 0;
    int m_showElapsed = 0;
    int m_playsLeft = 0;
};
