#pragma once

#include "IOpenglPainter.h"

#include <QCursor>
#include <QGraphicsView>
#include <QImage>
#include <QPoint>

class CVDMainWindow;
class IDocument;
class IVdPage;

// The canvas: shows the scene of one page of one open document. The engine owns the
// document, its pages and their scenes; the view only attaches to a page's scene and
// keeps the state of its document that survives switching between documents.
class CVDGraphicsView : public QGraphicsView, public IOpenglPainter
{
    Q_OBJECT
    Q_INTERFACES(IOpenglPainter)

public:
    explicit CVDGraphicsView(CVDMainWindow *mainWindow);
    ~CVDGraphicsView() override;

    void setDocument(IDocument *document);
    IDocument *getDocument() const { return m_document; }
    // A null page is ignored: the view keeps what it shows.
    void setPage(IVdPage *page);
    void setPageAndScale(IVdPage *page, double sx, double sy);
    void clearPage();
    IVdPage *getPage() const { return m_page; }
    void centerOnPage();
    int getViewIndex() const { return m_viewIndex; }
    void centerScrollBars(bool connectSignals);
    void notifyViewCenter();
    CVDMainWindow *mainWindow() const { return m_mainWindow; }
    float savedZoom() const { return m_savedZoom; }
    int savedToolType() const { return m_savedToolType; }

    // The painter engine's object and the saved view status come with the painter and
    // zoom work; until then they keep nothing.
    void finishPainterObject(bool commit);
    void requestPainterUpdate();
    // Ends a press that the application lost focus in the middle of.
    void simulateMouseRelease();
    void saveViewStatus(int mainWindowTool);

    void paintOpengl(QPainter *painter) override;

signals:
    void eventMouseMove(QPoint &ptCursor);
    void eventMouseRelease();
    void scrollValueChanged();

public slots:
    void slot_ClickMenu1() {}
    void updateThis() {}

private:
    CVDMainWindow *m_mainWindow;
    IDocument *m_document = nullptr;
    IVdPage *m_page = nullptr;
    int m_viewIndex = 0;
    float m_savedZoom = 1.0f;
    int m_savedToolType = 91;
    QCursor m_savedCursor;
    int m_savedMainWindowTool = 0;
};
