#pragma once

#include <QObject>

// For start-up measurements: with INKVANE_REPORT_FIRST_FRAME set, prints "first-frame
// <resident bytes>" on stdout once the first Qt Quick view has painted, and quits when the
// variable says "quit". Without the variable it does nothing.
class FirstFrameProbe : public QObject
{
    Q_OBJECT

public:
    // Watches the application when the variable asks for it; owned by the application.
    static void installIfAsked();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FirstFrameProbe(bool quit);
    void report();

    bool m_quit = false;
    bool m_seen = false;
};
