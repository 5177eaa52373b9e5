#include "InputDrain.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>

namespace {

// A dispatcher says "awake" before an iteration that may not wait and after one that
// waited: the second such turn has always dispatched what was queued before the first.
constexpr int AwakesToDispatch = 2;

} // namespace

InputDrain::InputDrain()
    : QObject(QCoreApplication::instance())
{
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

void InputDrain::release()
{
    QAbstractEventDispatcher *dispatcher = QAbstractEventDispatcher::instance(thread());
    if (!dispatcher || !parent()) {
        delete this;
        return;
    }
    connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, this, [this] { m_blocked = true; });
    connect(dispatcher, &QAbstractEventDispatcher::awake, this, &InputDrain::onAwake);
}

void InputDrain::onAwake()
{
    // An awake after a wait ends the iteration that dispatched the queued input.
    if (!m_blocked && ++m_awakes < AwakesToDispatch)
        return;
    QObject::disconnect(QAbstractEventDispatcher::instance(thread()), nullptr, this, nullptr);
    parent()->removeEventFilter(this);
    deleteLater();
}

bool InputDrain::eventFilter(QObject *watched, QEvent *event)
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
        // The application's own synthetic events are not the person's, and a box the save
        // raised needs the person's answer.
        return event->spontaneous() && !QGuiApplication::modalWindow();
    default:
        return QObject::eventFilter(watched, event);
    }
}
