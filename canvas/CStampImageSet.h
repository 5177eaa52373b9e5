#pragma once

#include <QImage>
#include <QList>
#include <QString>

// The stamps of a stamp brush file (".bie"): PNG images found through the file's index,
// scaled and faded as they load.
class CStampImageSet
{
public:
    CStampImageSet();
    ~CStampImageSet();

    static constexpr int kHeaderSize = 44;
    static constexpr int kMaxImages = 50;

    QString filePath() const { return m_filePath; }
    void setFilePath(const QString &path) { m_filePath = path; }
    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }
    int opacity() const { return m_opacity; }
    void setOpacity(int opacity) { m_opacity = opacity; }

    bool loadStampFile();
    // Why the last loadStampFile failed, naming the file; empty after a successful load.
    QString errorString() const { return m_errorString; }
    QList<QImage> getStampImages(bool random) const;
    QImage getPreviewImage(int width, int height, bool random) const;

private:
    QImage prepared(QImage image) const;
    bool fail(const QString &message);

    double m_scale = 1.0;
    int m_opacity = 100;
    QString m_filePath;
    QString m_errorString;
    QList<QImage> m_images;
};
