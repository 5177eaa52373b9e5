/*
 * Looks at raw xcb events before Qt handles them: returning true swallows an event, false lets it
 * go on. One static filter is hooked into the application and stays for the rest of the run.
 */
#include "ForeignWindowErrors.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

namespace {

// Asked without making a native window for a window that has none.
bool isOurWindow(quint32 id)
{
    const QWindowList windows = QGuiApplication::allWindows();
    for (const QWindow *window : windows)
        if (window->handle() && quint32(window->winId()) == id)
            return true;
    return false;
}

} // namespace

bool ForeignWindowErrors::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // Errors come as events of response type 0.
    if (event->response_type != 0)
        return false;
    const auto *error = static_cast<const xcb_generic_error_t *>(message);
    // resource_id holds the window the failed request named, so the error is dropped only when
    // none of the application's native windows has that id.
    return error->error_code == BadWindowError && error->major_code == TranslateCoordsRequest
        && !isOurWindow(error->resource_id);
}

void ForeignWindowErrors::install()
{
    static ForeignWindowErrors filter;
    static bool installed = false;
    // Without an application object nothing is marked as installed, so a later call can still do
    // it.
    if (installed || !QCoreApplication::instance())
        return;
    QCoreApplication::instance()->installNativeEventFilter(&filter);
    installed = true;
}
