#pragma once

#include <QList>
#include <QPointF>
#include <QString>
#include <QVariantMap>

class CUndoRedo;
class IDocument;
class QMouseEvent;

// The document's guide lines, drawn on every page. Positions are page pixels.
class GuideManager
{
public:
    struct Guide {
        int id = 0;
        int dir = 0; // 0 horizontal (position is a y), 1 vertical (position is an x)
        double pos = 0.0;
        int unit = 1;
        bool locked = false;
        bool hidden = false;
        bool operator==(const Guide &o) const
        {
            return id == o.id && dir == o.dir && pos == o.pos && unit == o.unit && locked == o.locked
                && hidden == o.hidden;
        }
    };

    explicit GuideManager(IDocument *document = nullptr, CUndoRedo *stack = nullptr);

    int addGuide(const QVariantMap &guide, bool withUndo);
    void moveGuide(int id, QMouseEvent *event);
    bool moveGuideTo(int id, double pos, bool withUndo);
    void removeGuide(int id, bool withUndo);
    void setGuideLocked(int id, bool locked);
    void setGuideHidden(int id, bool hidden);

    QList<QVariantMap> guidesAt(QPointF scenePt, int tolerance) const;
    QList<QVariantMap> getGuides() const;
    bool hasGuides() const { return !m_guides.isEmpty(); }
    bool isAllLocked() const;
    bool isAllHidden() const;

    // Whole state, for undo and for saving.
    QList<Guide> guides() const { return m_guides; }
    void restore(const QList<Guide> &guides);

private:
    void pushChange(const QList<Guide> &before, const QString &nameId);
    // Asks every page's views to redraw the guide lines that differ from before.
    void repaint(const QList<Guide> &before) const;
    static QVariantMap toMap(const Guide &guide);

    IDocument *m_document = nullptr;
    CUndoRedo *m_stack = nullptr;
    QList<Guide> m_guides;
    int m_nextId = 1;
};
