#pragma once

#include <QColor>
#include <QImage>
#include <QMetaType>
#include <QObject>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the poster takes from the settings and the translator, read on the GUI thread
// so that the painting thread touches none of them.
struct PosterLook {
    QString commonSkinFolder;
    QString fallbackAvatarPath;
    QString fontFamily;
    QColor textColour;
    QString userName;
    QStringList titles;
};
Q_DECLARE_METATYPE(PosterLook)

// Paints the share poster on the poster thread and saves it beside the sketch.
class CPePosterWorker : public QObject
{
    Q_OBJECT

public:
    static constexpr int PosterWidth = 1200;

    // The honorary title a poster painted now gets: one per second of the day.
    static int titleIndexNow(int titleCount);
    // The poster as painted from the parameters; no file is touched.
    QImage paint(const QVariantMap &parameter, const PosterLook &look);

public slots:
    void doWork(const QVariantMap &parameter, const PosterLook &look);

signals:
    void sigPosterFinished(const QVariantMap &parameter);
    void sigPosterFailed();

private:
    void prepare(const QVariantMap &parameter);
    void paintTexts(QPainter &painter, int height, const PosterLook &look);

    QSize m_canvasSize;
    QSize m_resultSize;
    QSize m_sketchSize;
    QImage m_result;
    QImage m_sketch;
    QString m_avatarPath;
    QString m_qrPath;
    QStringList m_titles;
    QString m_outputFolder;
};
