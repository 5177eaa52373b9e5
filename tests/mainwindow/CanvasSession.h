#pragma once

#include "MainWindowFixture.h"

#include "CVdCallback.h"
#include "IDocument.h"
#include "IFramework.h"
#include "IVdPage.h"

// A window with the engine, its object factory as at start-up and one new 800 × 600 canvas.
template<class Window = InspectableWindow>
struct CanvasSession {
    CVdCallback factory;
    std::unique_ptr<BasicWindowSession<Window>> session;

    CanvasSession()
    {
        prepareApplicationFolders();
        registerQmlTypes();
        session = std::make_unique<BasicWindowSession<Window>>(true);
        GetFramework()->setCallback(&factory);
        session->window->resize(1280, 800);
        newCanvas();
    }

    ~CanvasSession()
    {
        GetFramework()->setCallback(nullptr);
        session.reset();
    }

    Window *window() const { return session->window.get(); }

    void newCanvas()
    {
        window()->setDocInfo({{"docWidth", 800}, {"docHeight", 600}, {"docRatio", 72}, {"docBgColor", "white"}});
        window()->doNewDocument(QString(), 0, 45, 873, 755);
    }

    // Closes every document unasked and opens the new canvas again: the window, most of a
    // session's cost, serves the next row.
    void freshCanvas()
    {
        closeEveryDocument(*window());
        newCanvas();
    }

    IVdPage *page() const { return GetFramework()->getCurrentDocument()->getCurrentPage(); }

    // A 40 × 30 image object on the page, or null.
    CVDRootObject *addImage(const QPointF &pos, bool select = false)
    {
        return placePicture(page(), solidPicture(QSize(40, 30), Qt::darkCyan), pos, select);
    }
};

// One window serves every row, each on a new canvas: the first call builds the session.
template<class Session>
Session &reuseSession(std::unique_ptr<Session> &session)
{
    if (session)
        session->freshCanvas();
    else
        session = std::make_unique<Session>();
    return *session;
}
