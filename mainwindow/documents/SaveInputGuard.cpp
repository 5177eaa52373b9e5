#include "SaveInputGuard.h"

#include <QCoreApplication>
#include <QEvent>

SaveInputGuard::SaveInputGuard() = default;

SaveInputGuard::~SaveInputGuard()
{
    // The input that queued up during the save is taken from the queue, and goes nowhere.
    QCoreApplication *application = QCoreApplication::instance();
    if (!application)
        return;
    application->installEventFilter(this);
    QCoreApplication::processEvents();
    application->removeEventFilter(this);
}

bool SaveInputGuard::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseMove:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletMove:
    case QEvent::TabletRelease:
        return event->spontaneous();
    default:
        return QObject::eventFilter(watched, event);
    }
}
