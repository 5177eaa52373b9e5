#pragma once

#include <QImage>
#include <QString>

#include <functional>

class QByteArray;

// Defined when AddressSanitizer is in the build: gcc says so by a macro, clang only through
// __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define INKVANE_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define INKVANE_ADDRESS_SANITIZER 1
#endif
#endif

namespace TestHelpers {

// Folder of the built executable's run-time data (setting/, skin/, language/ ...).
QString runtimeDir();

// Folder of the checked-in fixtures (tests/data).
QString dataDir();

// The largest difference of one channel (alpha included) between two pictures of one
// size, compared as ARGB32; -1 when the sizes differ. Renders that go through Qt's
// raster engine may round one step apart on another processor's vector unit.
int maxChannelDifference(const QImage &a, const QImage &b);

// A picture of noise that no writer packs small: what a full disk cuts part way.
QImage noise(int width, int height, QImage::Format format);

// Writes bytes to path (its folder made first); a failure to open fails the test.
void writeBytes(const QString &path, const QByteArray &bytes);

// Runs the application's events until done() holds or timeoutMs passed; whether it holds.
// Unlike QTest::qWaitFor, which sleeps 10 ms between its turns, it never pauses while events
// come: a stand-in server on this thread keeps pace with its client, and awaited input is
// seen as it arrives.
bool waitWithoutPause(const std::function<bool()> &done, int timeoutMs);

} // namespace TestHelpers
