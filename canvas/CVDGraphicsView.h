#pragma once

#include "EngineCodes.h"
#include "IOpenglPainter.h"

#include <QCursor>
#include <QGraphicsView>
#include <QImage>
#include <QPoint>
#include <QPointF>
#include <QVariantMap>

#include <memory>

class CVDRootObject;
class ICanvasHost;
class IDocument;
class IVdPage;
class QLabel;
class QTimer;

using DocInfoMap = QVariantMap;

// The canvas: shows the scene of one page of one open document. The engine owns the
// document, its pages and their scenes; the view only attaches to a page's scene and
// keeps the state of its document that survives switching between documents.
class CVDGraphicsView : public QGraphicsView, public IOpenglPainter
{
    Q_OBJECT
    Q_INTERFACES(IOpenglPainter)

public:
    // The main window passes itself for both.
    CVDGraphicsView(ICanvasHost *host, QWidget *parent);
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
    ICanvasHost *host() const { return m_host; }
    float savedZoom() const { return m_savedZoom; }
    int savedToolType() const { return m_savedToolType; }
    QCursor savedCursor() const { return m_savedCursor; }

    int currentToolType() const;
    CVDRootObject *getPainterObject() const;
    void setPainterObject(CVDRootObject *object);
    void finishPainterObject(bool commit);
    void initPainterImage();
    void setImageInvalid() { m_painterImageValid = false; }
    bool isPainterImageValid() const { return m_painterImageValid; }
    void requestPainterUpdate();
    void backupCursor() { m_savedCursor = cursor(); }
    void restoreCursor() { setCursor(m_savedCursor); }
    void saveViewStatus(int mainWindowTool);
    void loadViewStatus();
    // Saved and not loaded since: the view is left, or being left.
    bool hasSavedStatus() const { return m_statusSaved; }
    void updateInfoLabels(CVDRootObject *object, const DocInfoMap &docInfo);
    // Nothing in the window installs labels; a caller that shows the texts does.
    void setInfoLabels(QLabel *positionLabel, QLabel *documentLabel);
    void simulateMouseRelease();
    // The next left press on the canvas carries these modifiers too, as if held: a way to a
    // modifier click where the window manager takes the modifier's drags (Alt). Then
    // nextPressModifiersTaken is emitted; no modifiers cancel it.
    void setNextPressModifiers(Qt::KeyboardModifiers modifiers) { m_nextPressModifiers = modifiers; }
    Qt::KeyboardModifiers nextPressModifiers() const { return m_nextPressModifiers; }
    bool skipNextPress() const { return m_skipNextPress; }

    void paintOpengl(QPainter *painter) override;
    // The empty-page illustration and hint, while the page in focus holds no object.
    void drawEmptyPlaceholder(QPainter *painter, const QRectF &rect);
    // Draws the illustration (from picturePath) and hint whatever the page holds.
    void paintEmptyPlaceholder(QPainter *painter, const QRectF &rect, const QString &picturePath);
    // The illustration's file under a skin folder, given as a path or a "file:" URL.
    static QString placeholderPicturePath(const QString &skinPath);
    // How many times the placeholder picture was read from disk.
    int placeholderLoads() const { return m_placeholderLoads; }

signals:
    void eventMouseMove(QPoint &ptCursor);
    void eventMouseRelease();
    void scrollValueChanged();
    void nextPressModifiersTaken();

public slots:
    void slot_ClickMenu1() {}
    void updateThis() {}
    void handleundoRedoTimeout();
    void handleDoubleTimeout();
    void saveAsImage();
    void replaceImage();
    void showContextMenu(const QPoint &pos);

protected:
    bool event(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    // The arrow keys move the selected objects (the window's nudge), not the view.
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void drawBackground(QPainter *painter, const QRectF &rect) override;
    void drawForeground(QPainter *painter, const QRectF &rect) override;

private:
    // The placeholder is drawn only while a pad controller says the page is empty.
    bool placeholderWanted() const;
    // Checks the tool's target before a press reaches the scene; false ends the press (a
    // press that asks first goes on after a Yes).
    bool pressGuardsPass(int tool, const QMouseEvent *press);
    void showNoImageNotice();
    void showHiddenObjectWarning();
    float zoomStep(bool zoomIn) const;
    void viewChangeFollowUp();
    void storeMouse(QMouseEvent *event);
    // Painter input has one door: mouse, tablet and touch become viewport points with a
    // pressure, handed to the painter engine as a stroke. True when the engine took it.
    enum class StrokeStep { Press, Move, Release };
    bool paintStroke(StrokeStep step, const QPointF &viewportPos, double pressure);
    bool routePainterEvent(QEvent *event);
    void openDroppedFiles(const QStringList &files);

    ICanvasHost *m_host = nullptr;
    bool m_grabbing = false;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_documentLabel = nullptr;
    int m_zoomPressX = 0;
    int m_zoomReleaseX = 0;
    int m_zoomLastX = 0;
    int m_zoomCurrentX = 0;
    IDocument *m_document = nullptr;
    int m_viewIndex = 0;
    IVdPage *m_page = nullptr;
    bool m_grabActive = false;
    QPointF m_grabPress;
    QRectF m_grabPageRect;
    int m_scrollSnapshot[6] = {0, 0, 0, 0, 0, 0};
    int m_undoRedoCode = 0;
    QImage m_placeholderImage;
    double m_placeholderScale = 1.0;
    int m_placeholderWidth = 0;
    int m_placeholderHeight = 0;
    int m_placeholderLoads = 0;
    bool m_skipNextPress = false;
    float m_savedZoom = 1.0f;
    bool m_statusSaved = false;
    int m_savedToolType = ToolCode::Select;
    QString m_savedSelectionKey;
    QCursor m_savedCursor;
    int m_savedMainWindowTool = 0;
    bool m_pressed = false;
    int m_painterLayer = 0;
    bool m_painterImageValid = false;
    bool m_inputDisabled = false;
    Qt::KeyboardModifiers m_nextPressModifiers = Qt::NoModifier;
    // A touch paints from where it went down once it moves: a tap leaves nothing.
    QPointF m_touchPressPos;
    bool m_touchPressPending = false;
    bool m_pressPending = false;
    // The press the convert question held goes on: it is not asked again.
    bool m_pressAnswered = false;
    // The running press took a handle of the crop frame.
    bool m_framePress = false;
    QPointF m_storedLocal;
    QPointF m_storedWindow;
    QPointF m_storedScreen;
    Qt::MouseButton m_storedButton = Qt::NoButton;
    Qt::MouseButtons m_storedButtons = Qt::NoButton;
    Qt::KeyboardModifiers m_storedModifiers = Qt::NoModifier;
    QTimer *m_doubleTimer = nullptr;
    std::unique_ptr<QMouseEvent> m_doublePress;
    std::unique_ptr<QMouseEvent> m_doubleRelease;
};
