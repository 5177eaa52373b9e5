#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"
#include "TextLayerRecord.h"

#include <QImage>
#include <QTextDocument>
#include <memory>

// Text typed and formatted in place (type 7). The item's own QTextDocument holds the
// text; "document_data" among the other parameters is always its stored form, so
// saving, copying and undo go through that one key. Point text grows with its content,
// box text wraps inside its frame; vertical text sets its paragraphs as columns from
// right to left.
class CTextObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::Text;
    // Special properties the text answers.
    enum Code {
        EditStart = 101,
        EditFinish = 102,
        SetText = 106,
        LayerPayload = TextLayerPayloadCode,
        PreviewStart = 114,
        PreviewCancel = 115,
        Transform = 119
    };
    // Kinds of the yes-or-no question (Get 101).
    enum Question { IsEditing = 0, IsBox = 1, IsHorizontal = 2 };

    explicit CTextObject(IVdPage *page);
    ~CTextObject() override;

    QTextDocument *textDocument() const { return m_doc; }
    QString plainText() const;
    bool isEditing() const { return m_editing; }
    bool isHorizontal() const;
    bool isBoxText() const;
    void startEditing();
    void finishEditing();
    void endEditing() override { finishEditing(); }

    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    void drawOverPicture(QPainter *painter, QWidget *widget) override;
    // Typed into in place, with its caret and selection.
    bool drawsItselfInView() const override { return m_editing; }
    QImageEx getImage() override;
    bool isEmpty() const override;
    void setBelongPage(IVdPage *page) override;
    void setSize(QSizeF size, bool withUndo, bool scaleContent) override;

    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;

    using CBaseObject::SetSpecialProperty;
    bool SetSpecialProperty(int code, QDataStream &stream, bool flag) override;
    bool GetSpecialProperty(int code, QDataStream &stream) override;

    bool load(QDataStream &stream) override;
    bool loadJson(QJsonObject &json) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseMoveEvent(QGraphicsSceneMouseEvent *event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void hoverEnterEvent(QGraphicsSceneHoverEvent *event) override;
    void hoverLeaveEvent(QGraphicsSceneHoverEvent *event) override;
    void applyGeometry() override;

private:
    struct Glyph;
    void onContentsChanged();
    // Tells the window when the caret or the selection moved.
    void notifySelection();
    // Gives the pointer its cursor back if the typing cursor was shown.
    void endHoverCursor();
    void relayout();
    void setDocumentDpi(int dpi);
    bool restoreFromParams();
    QString storedForm() const;
    QVariantMap stateMap() const;
    void pushStep(const QVariantMap &before);
    void commitTypingStep();
    bool readLayerPayload(QDataStream &stream);
    void setPlainTextKeepingFormat(const QString &text);
    void takeFormatAtCaret();
    QList<Glyph> verticalGlyphs(QSizeF *size) const;
    void drawContent(QPainter *painter, bool onView);

    QTextDocument *m_doc;
    QImage m_layoutDevice;
    QJsonObject m_topLevel;
    bool m_editing = false;
    bool m_hoverCursor = false;
    bool m_syncing = false;
    bool m_pushing = false;
    QVariantMap m_editBase;
    QPair<int, int> m_lastSelection{-1, -1};
    std::unique_ptr<QVariantMap> m_snapshot;
};
