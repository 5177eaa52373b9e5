#pragma once

#include <QByteArray>
#include <QImageIOHandler>
#include <QSizeF>

#include <functional>

// Reads EPS pictures by running Ghostscript in safe mode on a private copy. Options go
// in through the scaled size, width = code and height = value: 3 resolution (dpi),
// 4 colour model (0 grey, 1 RGB, 2 CMYK), 5 anti-aliasing (Qt check state). The size
// option answers the bounding box in points.
class EpsImageHandler : public QImageIOHandler
{
public:
    enum OptionCode { ResolutionCode = 3, ModelCode = 4, AntiAliasingCode = 5 };
    enum Model { Grey = 0, Rgb = 1, Cmyk = 2 };

    EpsImageHandler();

    bool canRead() const override;
    bool read(QImage *image) override;
    QVariant option(ImageOption option) const override;
    void setOption(ImageOption option, const QVariant &value) override;
    bool supportsOption(ImageOption option) const override;

    static bool canRead(QIODevice *device);
    // The file rendered with these options; null when it cannot be read, or once stopped
    // answers true (asked from the reading thread while the renderer runs).
    static QImage readFile(const QString &path, int dpi, int model, int antiAliasing,
                           const std::function<bool()> &stopped = {});
    // The %%BoundingBox of the first 64 KiB in points; empty when missing or out of bounds.
    static QSizeF boundingBox(const QByteArray &head);

    // The rendering program and how long it may run; tests put stand-ins here.
    static void setProgram(const QString &program);
    static void setTimeoutMs(int ms);

private:
    bool loadSource() const;

    mutable QByteArray m_source;
    mutable bool m_sourceRead = false;
    int m_dpi = 72;
    int m_model = Rgb;
    bool m_antiAliasing = true;
    QSize m_scaledSize;
    std::function<bool()> m_stopped;
};
