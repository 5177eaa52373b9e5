#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"

// Art text (type 10211): its lines as one outline that fills the frame, so the text
// stretches with it. Filled from the fill record (its colour "color" without one),
// outlined with the pen keys, with an optional shadow. The attributes live among the
// other parameters and are saved with them.
class CArtTextObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::ArtText;

    // Special properties the art text answers, as the text does.
    enum Code { EditStart = 101, EditFinish = 102 };

    explicit CArtTextObject(IVdPage *page);

    // Typing in place: printable keys go into the text, Backspace takes the last
    // character back, Return starts a line; Escape or the focus leaving ends it, and the
    // typing becomes one undo step.
    bool isEditing() const { return m_editing; }
    void startEditing();
    void finishEditing();
    void endEditing() override { finishEditing(); }

    // The outline in frame coordinates.
    QPainterPath outline() const;

    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void drawOverPicture(QPainter *painter, QWidget *widget) override;
    QImageEx getImage() override;
    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;

    using CBaseObject::SetSpecialProperty;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void draw(QPainter *painter, bool onView) const;
    void setTypedText(const QString &text);

    bool m_editing = false;
    QString m_textBeforeEditing;
};
