// Part of CVDMainWindow's class body, included by CVDMainWindow.h inside the class:
// the imaging (adjustments, effects, layer styles, AI results) family declares
// its methods here, beside their bodies in this folder.

public:
    // ---- Printing, sharing and the page's output files --------------------------------------
    Q_INVOKABLE void continueInkVane();
    // Pauses the AI task scheduler while a tool works on the canvas (continueInkVane resumes).
    Q_INVOKABLE void stopInkVane();

    // ---- Layer styles: the dialog's editing protocol and its relays -------------------------
    Q_INVOKABLE void showPsdLayerStyle(const QString &newIndex = QString());
    Q_INVOKABLE void doPsdLayerStyle(const QVariantMap &parameters, const QString &action = QStringLiteral("preview"));
    Q_INVOKABLE void setPsdLayerStyleCheckbox(const QVariantMap &parameters);
    // How long a layer-style preview waits for the next step of a burst.
    void setLayerStyleDelayMs(int ms);
    Q_INVOKABLE QVariantMap getPsdLayerStyleCheckbox();
    Q_INVOKABLE void saveOrgLayerEffectsParams();
    // previewed: what the pass showed; keys the snapshot lacks are taken away again.
    void resetImageObjectState(const QVariantMap &previewed = QVariantMap());
    Q_INVOKABLE void setPsdStyleColor(const QVariantMap &params);
    Q_INVOKABLE void setPsdStyleGradientColor(const QString &opKey, const QVariantMap &params);
    Q_INVOKABLE virtual void setPsdStyleTexture(const QString &opType, const QString &strFilePath);
    Q_INVOKABLE void psdLayerStyleModeChecked(const QString &mode, bool on);
    Q_INVOKABLE void checkLayerStyleInit();
    // The layer-style preview 300 ms after a change, applied to the object it was made for.
    void scheduleLayerStylePreview(CVDRootObject *object, const QVariantMap &params);

    // ---- AI generation results: pictures, save-as, snapshots, AI pages ----------------------
    Q_INVOKABLE QString saveFileForAIText();
    Q_INVOKABLE void toAddObjctAigcPage(const QString &strAiType);
    Q_INVOKABLE QVariantMap imageScalingSave(const QString &filePath);
    // The save-as dialog of an AI picture: the chosen path with its suffix enforced, or "".
    QString getAigcSaveFileName(const QString &defaultName);
    // Live generation: slides the top parameter bar in or out.
    Q_INVOKABLE void showTopAIGCParamToolBarPad(bool shown);
private:
    // Live generation's scheduler: a placed AI result and the undo history feed auto mode;
    // a new, opened or switched document brings back its settings and its history.
    void notifyAISchedulerCanvasChanged();
    void notifyAISchedulerUndoChanged(int index);
    void refreshAISchedulerForDocument();

public:
    // ---- Called by the core -----------------------------------------------------------------
    // Imaging family: 0 for an ordinary layer.
    int getEffectLayerType(CVDRootObject *object);
    // Imaging family.
    void buildStylizePreviewList();

    // ---- Selections, masks, clipping masks and the canvas cutter ----------------------------
    // AI magic pen helpers of other families.
    Q_INVOKABLE bool checkObjectBeforeUseAIMagicPen();
    Q_INVOKABLE void doImageClip(const QString &action);

    // ---- Called by QML, with default arguments ----------------------------------------------
    // Imaging family.
    Q_INVOKABLE void doImageColorBalana(int RedOffset, int GreenOffset, int BlueOffset, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageBrightnessAndContrast(int iBrightness, double dContrast, const QString &action, const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageBlur(const QString &color, int iDepth, int iSharpSeq, const QString &action, const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageHSLAdjust(const QVariantList &hMinLeft, const QVariantList &hMaxLeft, const QVariantList &hMinRight, const QVariantList &hMaxRight, const QVariantList &hRate, const QVariantList &sRate, const QVariantList &lRate, bool colorize, const QString &action, const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageStylize(int stylizeType, bool isCustom, const QString &stylize, int stylizeMixedValue, int stylizeColorValue, const QString &action, bool bBackground = false, int nWidth = 4096, int nHeight = 4096);
    Q_INVOKABLE QString stylize_preview_path();
    Q_INVOKABLE virtual void notifyPickedCustomStylizePicture(const QString &filePath, const QString &sceneType);
    void prepareOnlineStylize(const QVariantMap &params);
    Q_INVOKABLE void doImageGmicFilter(const QString &gmicCommand, const QString &action = QStringLiteral("confirm"), const QString &filter = QString());
    Q_INVOKABLE void doGmicEffect(const QVariantMap &parameters);
    Q_INVOKABLE void closeGmicPainter();
    Q_INVOKABLE void doImageEffectForSpreadImage(int iPara, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForSpiralImage(double mAngle, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForRotate3DImage(double dAngle, qlonglong lThick, bool bHori, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForRollImage(int x_offset, int y_offset, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForMosaicImage(int nXDegree, int nYDegree, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForWind(int iWindPower, int iWindDirection, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForShake(int iXOffset, int iYOffset, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageHSL(const QString &color, int iMode, int iRate, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageEffectForRippleImage(qlonglong lPhase, qlonglong lCycle, qlonglong lSwing, int nMode = 0, const QString &action = QStringLiteral("confirm"));
    Q_INVOKABLE void doImageUSMsharpen(int radius, double amount, int threshold, const QString &action = QString());
    Q_INVOKABLE void doImageMoresharpen(int percent, const QString &action = QString());
    Q_INVOKABLE void doImageEdgesharpen(double radius, const QString &action = QString());
    Q_INVOKABLE void doImageColorBalance(int cyan_midtones, int magenta_midtones, int yellow_midtones, int cyan_shadows, int magenta_shadows, int yellow_shadows, int cyan_highlights, int magenta_highlights, int yellow_highlights, bool preserve_luminosity, const QString &action = QStringLiteral("confirm"), const QString &closeQmlName = QString());
    Q_INVOKABLE void closeAiMagicPen(const QString &opType = QString(), bool needClearMaskObjects = true);
    Q_INVOKABLE void initAiMagicPen(const QString &opType, int dialogPosX, int dialogPosY);
    Q_INVOKABLE void doAiMagicPenEffect(const QVariantMap &params);
    Q_INVOKABLE void changeAiMagicPenCursor();
    // The tablet tool bar's pen: opened and closed without the desktop dialog's overlay.
    Q_INVOKABLE void initAiMagicPenV2();
    Q_INVOKABLE void closeAiMagicPenV2();
    Q_INVOKABLE void closeAiMagicPenV2IfNeeded();
    Q_INVOKABLE void clearMaskObjectsForAiMagicPenV2IfNeeded();
    Q_INVOKABLE bool hasExistMaskObjectsForAiMagicPen();
    Q_INVOKABLE bool isAiMagicPenActive();
    Q_INVOKABLE void updateObjBeforeDoAiMagicPenEffect();
    Q_INVOKABLE void notifyChangedToAiMagicPenTool();
    Q_INVOKABLE void notifyLeaveFromAiMagicPenTool();
    // The pen target and its painted mask written as "_o.jpg" and "_m.jpg" files.
    Q_INVOKABLE QVariantMap getMaskImageBySvgPath();
    Q_INVOKABLE void doActivateImageEditing(bool bActive = true);
    Q_INVOKABLE void clickAdjustLayer(bool newBlankCanvas = false);
    Q_INVOKABLE void createEffectLayer(const QVariantMap &jsonParams);
    Q_INVOKABLE void setEffectLayerParam(const QString &jsonParams, const QString &action);
    void returnToSelectTool();
    void forgetSavedLayerJson();
    // Imaging family: the online image tools (cut-out, separation, sky, super resolution,
    // style transfer) and smart beauty.
    Q_INVOKABLE QVariantMap getSelectedImageObjectPath(CVDRootObject *pObj = nullptr);
    Q_INVOKABLE void doOnlineImageProcess(int nType, const QVariantMap &params);
    Q_INVOKABLE void doSpecialEffectsCommonlyUsedTools(int nType, const QVariantMap &params);
    Q_INVOKABLE void dolineSuperPointsWindow();
    Q_INVOKABLE void doOnlineCotoutErrMsg(int errCode);
    Q_INVOKABLE void doOnlineSuperPointsErrMsg(int errCode);
    void prepareOnlineSeparate(const QVariantMap &params);
    void prepareOnlineCutout();
    void prepareOnlineSuperPoints(const QVariantMap &params);
    void prepareOnlineSplitSky();
    bool splitByMaskFile(const QString &path);
    void saveTransparencyMaskFile(const QImageEx &image);
    static bool hasTransparentPixels(QImageEx picture);
    Q_INVOKABLE void doSmartBeautyPage();
    Q_INVOKABLE void doOpenSmartBeautyWindow(int appID);
    void doCreateSmartBeautyInitImage(qint64 &image_size, int &imageW, int &imageH);
    Q_INVOKABLE void doUpSmartBeautyInitImage(const QString &urlImage);
    Q_INVOKABLE void doRetouchSkin(bool bOriginImage, int retouchDegree, int whiteningDegree);
    Q_INVOKABLE void doLiquifyFace(bool bOriginImage, int slimDegree);
    Q_INVOKABLE void doFaceBeauty(bool bOriginImage, int sharp, int smooth, int white);
    Q_INVOKABLE void doFaceMakeup(bool bOriginImage, int resourceType, int strength, int makeupType);
    Q_INVOKABLE void doFaceTidyup(bool bOriginImage, const QVariantList &param);
    // Imaging family: effect commands, levels and binarisation, effect dialogs, histograms.
    Q_INVOKABLE void doImageEffect(const QString &strEffectId, int iPara, const QString &action = QString(),
                                   const QString &closeQmlName = QString());
    Q_INVOKABLE void doImageGrey();
    Q_INVOKABLE void doImageSharp();
    Q_INVOKABLE void doImageFilter();
    Q_INVOKABLE void doImageOtherFilter(int nPara);
    Q_INVOKABLE void doFocusBlur(const QVariantMap &parameters);
    // The focus blur's region as the selected picture's guide holds it (after a drag on the
    // canvas), under doFocusBlur's keys; empty without a guide.
    Q_INVOKABLE QVariantMap getFocusBlurGuide();
    void doImageLoadFile(CVDRootObject *object, const QString &filePath, int code, const QString &key);
    // The raster of an EPS file through the "eps" image reader's option protocol; null
    // when it cannot be read. Tests put a stand-in reader here.
    virtual QImage rasteriseEps(const QString &path, int dpi, int colourModel, int antialias);
    void doImageCurve(const QByteArray channels[5], const QString &action, const QString &closeQmlName);
    Q_INVOKABLE QColor colorFromCMYK(double c, double m, double y, double k) const;
    Q_INVOKABLE void setMousePress(bool buttonState);
    Q_INVOKABLE void doColorLevel(const QVariantMap &params);
    Q_INVOKABLE void doAutoColorLevel();
    Q_INVOKABLE void doColorBinary(const QVariantMap &params);
    Q_INVOKABLE void doAutoBinarization();
    Q_INVOKABLE void showSpecialEffectDialog(const QString &strEid);
    Q_INVOKABLE void showSpecialEffectWithAnchorPoint(const QString &strEid);
    Q_INVOKABLE void openObjectPhotoFunc(const QString &funcName);
    Q_INVOKABLE void doPreviewBlur(const QString &strEid);
    Q_INVOKABLE void updateColorLevelImage(int index);
    Q_INVOKABLE void updateColorScaleImage(int channelIndex);
    Q_INVOKABLE void initColorScaleImage();
    Q_INVOKABLE void updateColorLevelPercentage(int channel, int low, int gama, int high);
    void getHistoGramValue(int *histogram[5], bool bCmyk = false);
    Q_INVOKABLE int getImageDivideValue();
    Q_INVOKABLE QVariantMap getAutoBrightContrastValue();
    Q_INVOKABLE void upBinarizationOutColor();
    // The block goes to the first selected object; "confirm" runs in the progress bracket.
    void setImageProperty(const QByteArray &block, const QString &action);
    bool sendImageCommand(CVDRootObject *object, int code, const QByteArray &block, bool flag, bool bracket);
    void closeEffectDialog(const QString &action, const QString &closeQmlName);
    void registerImageEffectTypes();
    // -1 for an id that is not in the table.
    int getEffectType(const QString &effectId) const;
    // Lazy previews pass the throttle and run on the image worker.
    void setImagePropertyForEffect(const QByteArray &block, const QString &action, bool lazy);
    void timerImagePropertyForEffectLazy();

    // ---- IFrameworkNotify: what the engine reports ------------------------------------------
    // The key=value pairs after the first "?" of an image id (no percent-decoding).
    static QVariantMap parseImageProviderQuery(const QString &id);

    // ---- Where a picked file goes: targets built by their own features ----------------------
    Q_INVOKABLE virtual void notifyMakePicForPic(const QString &filePath);

    // ---- Called by the notifications --------------------------------------------------------
    // Imaging family: the provider kinds of the effect panels and the AI magic pen.
    QImage processThumbImage(const QString &id);
    // The thumbnail block of one effect code from a provider query, and the size asked;
    // false: the plain picture (a tint that is switched off).
    bool thumbnailBlock(int code, const QVariantMap &query, bool tinted, QByteArray &block, QSize &size);
    QImage processBiestampImage(const QString &id);
    QImage processFileThumbnail(const QString &id);
    // A layered file's flattened picture, within "width" and "height" of the query.
    QImage processLayeredPicture(const QString &id);
    QImage processPreviewImage();
    QImage processBinaryColorImage();
    Q_INVOKABLE void updateAttributeHistogram();

public slots:
    // ---- Online image tools' results, passed on by the application instance -----------------
    void onImageProcessResult(int nType, int nCode, const QString &strFilePath, const QString &strUrl);
    void onImageUserProcessResult(int nType, int nCode, const QJsonObject &arrParam);

    // Pens: a colour picked for a key, relayed to the pages that wait for it.
    void notifyColorPicker(const QString &opkey, const QColor &c) { emit syncSuckerColor(opkey, c); }
    // Content family: what the folder scanners report, and the browser's buttons.
    void notifyDorpImageIndex(int dorpImageIndex) { emit notifyDorpIndex(dorpImageIndex); }

    void notifyUpgradeAudioListModel(const QString &strFolder, const QJsonArray &listArr, int index, int checkedCnt)
    { Q_UNUSED(strFolder) Q_UNUSED(listArr) Q_UNUSED(index) Q_UNUSED(checkedCnt) }
    void notifyAudioFolderThreadEnd(const QString &strFolder) { Q_UNUSED(strFolder) }
    void OnAutoLogin() {}
    void upOrreryNetWork(bool isOnline) { Q_UNUSED(isOnline) }

    // Nothing connects it; it completes the partner system's login relay.
    void OnAutoLoginOrrerySystem() { onLoginOrrerySystem(); }
    void showTopAIGCParamToolBarPad(const QString &currentStatus);
    void onReplyRetouchSkin(int nCode, const QJsonObject &jsonObj);
    void onReplyGenerateImg(int nCode, const QJsonObject &jsonObj);
    void onReplyAIMagicPenFilling(int nCode, const QJsonObject &jsonObj);
    void onNotitfySaveContent(const QString &strFilePath);
    void OnDownloadResult(const QString &fileName, const QString &objId, const QString &type,
                          const QString &strId = QString());
protected:
    // Imaging family: the online tools' pending jobs and their result boxes.
    QString queueOnlineJob(int side, const QString &suffix, const char *format, QSize *size);
    CVDRootObject *takeOnlineJobObject(const QString &path);
    bool applyOnlineResult(CVDRootObject *object, const QString &resultFile, const QString &kind);
    void showOnlineBox(const QString &textId, const QString &defaultText);
    // The smart beauty file a face tool works on: the source, or the latest effect.
    QString smartBeautyFile(bool bOriginImage) const;
    // The AI magic pen's key: the button's checks, then the pen with its bar beside the
    // left tool bar.
    void chooseAiMagicPenByKey();
    // Imaging family: the levels pictures of the levels dialog (true) or the levels layer page.
    void updateLevelPictures(bool dialog, int index);
