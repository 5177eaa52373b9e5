#pragma once

#include <QAbstractNativeEventFilter>

// Drops the X server's "bad window" answer to a coordinate translation asked about a window
// that is not the application's: a window manager's frame can go between Qt learning of it
// and asking where it lies, and that race is no fault of ours. Every other error, and this
// one about a window of ours, still reaches Qt's log.
class ForeignWindowErrors : public QAbstractNativeEventFilter
{
public:
    // X's protocol numbers of that one error.
    static constexpr int BadWindowError = 3;
    static constexpr int TranslateCoordsRequest = 40;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

    // Installs one filter for the application's life; a second call changes nothing.
    static void install();
};
