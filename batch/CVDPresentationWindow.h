#pragma once

#include "CVDPresentationGraphicsView.h"

#include <QDialog>
#include <QList>
#include <QVariantMap>

#include <memory>

class IFramework;
class IPresentationHost;
class LoopbackAudioRecorder;
class SoundLoop;
class pic2video;
struct export_video_context;

using PresentationVideoParams = QVariantMap;

// The frameless full-screen dialog of a show. A recorded show becomes an MP4 when it
// ends: its page changes are replayed off screen at 25 frames a second and joined with
// the system sound recorded meanwhile. The main window (an IPresentationHost parent)
// shows the export's progress and messages.
class CVDPresentationWindow : public QDialog
{
    Q_OBJECT

public:
    static constexpr int kFrameMs = 40;

    explicit CVDPresentationWindow(QWidget *parent = nullptr);
    ~CVDPresentationWindow() override;

    // Runs the show until the dialog closes; a recorded one needs "resolution" ("w*h").
    void startPresentation(int first, int last, bool record, QVariantMap &params);
    void playPresentation(int first, int last);
    // Ends a running export after its current frame.
    void cancelVideoExport();

    // Takes "resolution" apart into "videowidth" and "videoheight" (in params too) and
    // keeps the map; false, logging "wrong resolution", when it has no "*".
    bool setVideoParameters(QVariantMap &params);
    // The export of a recorded show from its page records (the view's when it ends).
    void exportRecording(const QList<PageTimeRecord> &records);

    CVDPresentationGraphicsView *view() const { return m_view; }
    // Where the export's passing files live; the temporary cache folder unless a test says.
    void setWorkFolder(const QString &folder) { m_workFolder = folder; }
    QString workFolder() const;
    // Sample rate of the recorded sound: the recorder's, or what a test sets.
    int recordedSampleRate() const;
    void setRecordedSampleRate(int rate) { m_sampleRate = rate; }

public slots:
    void onPresentationFinish();

private:
    bool putPageOnScreen(int index);
    void leavePage(int index);
    void endExportShow();
    void closeShow();
    IPresentationHost *host() const;

    CVDPresentationGraphicsView *m_view = nullptr;
    bool m_recording = false;
    PresentationVideoParams m_videoParams;
    std::unique_ptr<pic2video> m_encoder;
    export_video_context *m_exportContext = nullptr;
    IFramework *m_framework = nullptr;
    IDocument *m_document = nullptr;
    bool m_exporting = false;
    int m_videoWidth = 0;
    int m_videoHeight = 0;
    std::unique_ptr<SoundLoop> m_silentSound;
    std::unique_ptr<LoopbackAudioRecorder> m_recorder;
    QString m_workFolder;
    int m_sampleRate = 0;
};
