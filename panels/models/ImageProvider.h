#pragma once

#include <QQuickImageProvider>

// Hands every request of its engine to another provider that outlives the engine (the
// main window), since an engine deletes the providers registered on it.
class ImageProvider : public QQuickImageProvider
{
public:
    explicit ImageProvider(QQuickImageProvider *delegate);

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

private:
    QQuickImageProvider *m_delegate;
};
