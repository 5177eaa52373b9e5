#pragma once

#include <QObject>

// Drops the person's input (mouse, keys, wheel, touch, tablet) from its creation until
// release() and then until the event loop has delivered what was queued by then: input
// made while the window's thread was busy lands nowhere, and nothing else is run early.
// A modal box shown meanwhile takes its input as usual.
class InputDrain : public QObject
{
public:
    // Filters the application's events; the application owns it.
    InputDrain();

    // Lets the input queued so far through the filter's hands, then removes and deletes
    // itself; nothing is processed here.
    void release();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onAwake();

    bool m_blocked = false;
    int m_awakes = 0;
};
