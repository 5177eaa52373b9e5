#pragma once

#include "BatchImageRun.h"

#include <QFileInfo>
#include <QFileInfoList>
#include <QImage>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QRect>
#include <QSet>
#include <QString>
#include <QVariantMap>

#include <atomic>
#include <memory>

class CBatchProcessThread;
class IBatchHost;
struct BatchItemProgress;

// Checks, questions and the one running command of the batch page.
class CBatchProcess : public QObject
{
    Q_OBJECT
public:
    static CBatchProcess *GetInstance();

    void setHost(IBatchHost *host) { m_host = host; }
    IBatchHost *host() const { return m_host; }

    bool batchProcess(const QVariantMap &parameters);
    bool checkBatchParameters(const QVariantMap &parameters);
    bool confirmClearCanvas();
    bool confirmOverwrite();
    void showWarning(const QString &text);
    void showAbortMessage();
    QString getUniqueFilePath(const QString &path) const;
    void setCommand(const QString &name, const QVariantMap &parameters);
    bool clearFolderFiles(const QString &folder);
    void setImagesDpi(const QString &folder, const QString &name, int dpi);
    // Stamps only the given files, so other files of the folder are never rewritten.
    void setImagesDpi(const QSet<QString> &files, int dpi);
    void showPdf2PngFailed();
    void showVideoError(int kind);
    // The pictures handed to the video encoder; failed when a layered file gives no picture.
    static QStringList videoFrames(const QStringList &images, const QString &framesFolder, bool *failed);
    // Where a picture of size picture goes on a page area of size area, by page type.
    static QRect pdfPlacement(const QString &type, const QSize &picture, const QSize &area);

    // Asks the running command to stop without waiting (Cancel, closing the batch page).
    void stopRunning();
    // Stops the running command and waits for its thread.
    void stopThread();
    bool isRunning() const;

    // Presets of the watermark and crop pages.
    bool presetRequest(const QVariantMap &parameters);
    static bool isValidPresetName(const QString &name);
    bool checkPresetFile(const QString &type, const QString &path) const;
    void resetPresetNameList(const QString &type);
    Q_INVOKABLE void batchProcessCallLoadPreset(const QString &type, const QString &fileName);
    Q_INVOKABLE void batchProcessLoadPresetModel(const QString &type);
    Q_INVOKABLE void batchProcessImportPreset(const QString &type, const QString &filePath);
    Q_INVOKABLE void batchProcessSavePreset(const QString &type, const QString &fileName);
    Q_INVOKABLE void batchProcessDeletePreset(const QString &type, const QString &fileName);
    Q_INVOKABLE QStringList getWaterPresetName() const { return m_watermarkPresetNames; }
    Q_INVOKABLE QStringList getCropPresetName() const { return m_cropPresetNames; }
    bool loadPresetFile(const QVariantMap &parameters);
    bool savePresetFile(const QVariantMap &parameters);
    QString presetFolder(const QString &type) const;

    // The previews of the watermark and crop pages ("UpdateImage"), on the GUI thread.
    void batchProcessWatermarkUpdateImage(const QVariantMap &parameters);
    void batchProcessCropUpdatePreviewImage();
    // Fills the large crop preview from the picture the batch page shows.
    void batchProcessCropInitPreview();

    // Asks once when the fixed crop rectangle exceeds a picture; false when the run must not start.
    bool batchProcessCropPrecheck(const QVariantMap &parameters);
    // The part of a picture of size size that the crop keeps.
    static QRect cropRect(const QVariantMap &parameters, const QSize &size);

    // Workers, on the batch thread.
    void batchProcessRename(const QVariantMap &parameters);
    void batchProcessRotate(const QVariantMap &parameters);
    void batchProcessCrop(const QVariantMap &parameters);
    void batchProcessWatermark(const QVariantMap &parameters);
    void batchProcessGenPDF(const QVariantMap &parameters);
    void batchProcessPdf2Png(const QVariantMap &parameters);
    void batchProcessPic2Video(const QVariantMap &parameters);
    void batchProcessTransform(const QString &destDir, const QString &format, int quality);
    void batchProcessZoom(const QString &destDir, int widthPercent, int heightPercent, bool overwrite);
    void batchProcessZoom(const QString &destDir, int width, int height, bool keepRatio, bool forceAmplify,
                          bool overwrite);

    QString command() const { return m_command; }
    QString cmdType() const { return m_cmdType; }
    bool useUniqueNames() const { return m_useUniqueNames; }

    // For the workers: the progress signal, and whether the run was asked to stop.
    void progress(float value, int total);
    bool stopRequested() const;

signals:
    void notifyShowMessage(const QString &info);
    void notifyShowOpenMessage(const QString &info, const QString &filePath);
    void updatePresetModel(const QString &type, const QStringList &list);
    void notifyPresetSave(const QString &type, const QString &filePath);
    void notifyWatermarkPreset(const QJsonObject &para);
    void notifyCropPreset(const QJsonObject &params);

private:
    friend class CBatchProcessThread;
    CBatchProcess();
    ~CBatchProcess() override;

    // The unique name of path, also avoiding names already taken in this run.
    QString uniqueName(const QString &path, QSet<QString> &taken) const;
    // The output of source in folder, made unique when the run asks for it.
    QString plannedTarget(const QFileInfo &source, const QString &folder, bool plain, const QString &label,
                          bool gifAsJpeg, QSet<QString> &taken) const;
    void runCommand();
    // Reads the preview source unless the cache already holds it; false when unreadable.
    bool loadPreviewSource(const QString &path, bool fit);
    QStringList &presetNames(const QString &type);
    QFileInfoList presetFiles(const QString &type) const;
    bool precheckOutputFile(const QVariantMap &parameters, const QString &folder, const QString &extension);
    bool precheckPdf2Png(const QVariantMap &parameters, const QString &folder, const QStringList &images);
    // Runs the planned pictures; each failure names its source, and a run that was not
    // stopped closes the progress display and reports success.
    void runPictureItems(const QVector<BatchImageRun::Item> &items, const QStringList &images,
                         const QString &failedText, const QString &successText);
    void runZoom(const QString &destDir, bool pixelMode, int width, int height, bool keepRatio, bool forceAmplify,
                 bool overwrite);

    IBatchHost *m_host = nullptr;
    QVariantMap m_params;
    QString m_command;
    QString m_destDir;
    QString m_fileFormat;
    int m_quality = 100;
    // The watermark text's pixel size, from the settings on the GUI thread.
    int m_watermarkPixelSize = 0;
    QString m_pdfTempFolder;
    QString m_presetRoot;
    QString m_videoFramesFolder;
    QString m_videoPluginFolder;
    QStringList m_watermarkPresetNames;
    QStringList m_cropPresetNames;
    int m_zoomWidth = 0;
    int m_zoomHeight = 0;
    int m_scaleWidth = 0;
    int m_scaleHeight = 0;
    bool m_keepRatio = false;
    bool m_forceAmplify = false;
    bool m_overwrite = false;
    std::atomic<bool> m_useUniqueNames{false};
    std::unique_ptr<CBatchProcessThread> m_thread;
    QImage m_previewImage;
    QString m_previewImagePath;
    bool m_previewImageReduced = false;
    QString m_cmdType;
    // The request's questions are asked one at a time: the request stops at a question and
    // is done again once it is answered, its questions taking the answers given so far in
    // turn (an answer given as the box showed is used at once).
    static constexpr int AnswerPending = -1;
    int answerOf(const QString &text);
    QVariantMap m_request;
    QList<int> m_answers;
    int m_answersTaken = 0;
    // The selection as it was when the running command started.
    QStringList m_images;
};
