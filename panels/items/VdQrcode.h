#pragma once

#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

// "VdQrcode": a text shown as a QR code, scaled over the whole item. The page around it
// gives the white margin: the code has no quiet zone.
class VdQrcode : public QQuickPaintedItem
{
    Q_OBJECT
    // Every write encodes again, also the same text; the writer emits no change signal.
    Q_PROPERTY(QString qrcode READ qrcode WRITE setQrcode NOTIFY qrcodeChanged)

public:
    explicit VdQrcode(QQuickItem *parent = nullptr);

    QString qrcode() const { return m_text; }
    void setQrcode(const QString &text);
    QImage codeImage() const { return m_image; }

    Q_INVOKABLE void invalidate();
    void paint(QPainter *painter) override;

    // The code of the text, moduleSize pixels a module, black on white; false (image
    // untouched) when the text is too long for the largest version.
    static bool renderQrCode(QImage &image, const QByteArray &utf8, int moduleSize = DefaultModuleSize);

    static constexpr int DefaultModuleSize = 8;

signals:
    void qrcodeChanged();

private:
    QImage m_image;
    QString m_text;
};
