#pragma once

#include "CBaseObject.h"
#include "EngineCodes.h"

#include <memory>

class CSvgMemberObject;
class SvgRenderer;

// An SVG document on the page (type 11500): its bytes as read, drawn by the SVG plug-in. The
// drawable elements directly under the root are its members, which can be picked and
// restyled; members are rebuilt from the bytes on load.
class CSvgObject : public CBaseObject
{
    Q_OBJECT

public:
    static constexpr int kType = ObjectType::SvgObject;
    static constexpr qint64 kMaxBytes = 16 * 1024 * 1024;

    explicit CSvgObject(int createArg, IVdPage *page = nullptr);
    ~CSvgObject() override;

    QByteArray svgBytes() const { return m_bytes; }
    // Takes a document; false (nothing changed) when it is too large or not valid SVG.
    bool setSvgBytes(const QByteArray &bytes);
    QList<CSvgMemberObject *> members() const { return m_members; }
    // Draws one element (or the whole document for an empty id) into target.
    void renderElement(QPainter *painter, const QString &id, const QRectF &target) const;
    // One element (or the whole document) drawn into an image of the given size.
    QImageEx imageOf(const QString &id, const QSizeF &size) const;
    // The element's bounds in item coordinates.
    QRectF elementBounds(const QString &id) const;
    // Restyles elements (all members for an empty list); final records are one undo step.
    void restyle(const QStringList &ids, const QVariantMap &record, int code, bool withUndo);

    void drawContent(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    QList<CVDRootObject *> getChildObjects(int mode) const override;
    void setBelongPage(IVdPage *page) override;
    bool isEmpty() const override { return m_bytes.isEmpty(); }
    bool loadFromFile(const QString &path) override;
    QImageEx getImage() override;
    bool getAllAttributes(QVariantMap &attributes) override;
    QVariantMap getAllAttributes() override;
    bool setAllAttributes(const QVariantMap &attributes, bool commit) override;
    bool SetAttribute(int code, QDataStream &stream, bool withUndo) override;

    bool save(QDataStream &stream) override;
    bool load(QDataStream &stream) override;
    bool saveJson(QJsonObject &json) override;
    bool loadJson(QJsonObject &json) override;

protected:
    void applyGeometry() override;

private:
    bool takeBytes(const QByteArray &bytes, bool rebuildMembers);
    void layoutMembers();

    QByteArray m_bytes;
    std::unique_ptr<SvgRenderer> m_renderer;
    QList<CSvgMemberObject *> m_members;
    // The document before a run of previews.
    QByteArray m_beforePreview;
};
