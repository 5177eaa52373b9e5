// Part of CVDMainWindow's class body, included by CVDMainWindow.h inside the class:
// the content (browser, puzzle, materials, portraits and sound) family declares
// its methods here, beside their bodies in this folder.

public:
    // ---- Start-up and the QML interface's property accessors --------------------------------
    void setIsVPEditing(bool editing);
    void setVpAnimatedType(int type);
    void setAnimatedPortraitIndex(int index);
    void setExtendVPPanel(bool extend);

    // ---- Accessors and small state ----------------------------------------------------------
    Q_INVOKABLE void batchProcessForceThreadEnd();
    Q_INVOKABLE bool batchProcess(const QVariantMap &parameters);
    Q_INVOKABLE void batchProcessClickImage(const QString &strFileName, bool bAdd);

    // ---- Presentation and its recording as video --------------------------------------------
    // The progress of the presentation's video export (content).
    void exportVideoProgress(int percent) override;

    // ---- Called by the core -----------------------------------------------------------------
    // Content family: what the batch controller reads and calls.
    void batchProgress(float curValue, int total) override;
    void setBatchPreviewImage(BatchPreviewTarget target, const QImage &image) override;
    void refreshBatchPreview() override;
    bool clearFocusPage() override;
    // Content family: the batch pages' previous and next picture, and the large crop preview.
    Q_INVOKABLE void batchProcessWatermarkNextImage();
    Q_INVOKABLE void batchProcessWatermarkPrevImage();
    Q_INVOKABLE void batchProcessCropNextImage();
    Q_INVOKABLE void batchProcessCropPrevImage();
    Q_INVOKABLE void showCropPreview(double x, double y, double w, double h, const QString &cropAlignType);
    Q_INVOKABLE QString getCurFolderOfPictures() const;
    Q_INVOKABLE void browse();
    // Content family.
    void initTextMaterialListModel();
    Q_INVOKABLE void notifyFolderChanged(const QString &strFolder, bool bForceRefresh = true,
                                         const QString &fileFormat = QString());
    void releaseMaterialModels();
    // Content family: publishes the content models' names on the main view's context.
    void initContentModels(class QQmlContext *context);

    // ---- Animated portraits, motion items and the sound dialogs -----------------------------
    Q_INVOKABLE void newAnimatedPortrait();
    Q_INVOKABLE void newAnimatedPortraitFromFile();
    Q_INVOKABLE void copyAnimatedPortrait(int nIndex);
    Q_INVOKABLE void delAnimatedPortrait(int nIndex);
    Q_INVOKABLE void moveAnimatedPortrait(int nFromIndex, int nToIndex);
    Q_INVOKABLE void editAnimatedPortrait(int nIndex);
    Q_INVOKABLE void editNameAnimatedPortrait(int nIndex, const QString &strText);
    Q_INVOKABLE void gotoAnimatedPortrait(int nIndex);
    Q_INVOKABLE int previewNext(int nIndex);
    // Offers to save the frame being edited; then runs once the person has answered (at
    // once when there is nothing to ask).
    Q_INVOKABLE void savePortraitAndExit(int nDocIndex, const QJSValue &then = QJSValue());
    Q_INVOKABLE void checkResizeWorkAreaForVPPanel();
    Q_INVOKABLE void exportAnimatedPortrait();
    Q_INVOKABLE void portraiExport(const QVariantMap &parameters);
    Q_INVOKABLE void useMotionItem(int nIndex, bool bUsed);
    Q_INVOKABLE void moveMotionItem(int from, int to, int count);
    Q_INVOKABLE void soundCutting();
    void stopFolderThreads();
    void moveMaterialListToolbarTo(const QPoint &topLeft);
    // Asks whether to install a downloaded update when it is newer than this version.
    void offerUpgrade(const QString &installer);

    // ---- Called by QML, with default arguments ----------------------------------------------
    // Content family: the picture browser docked at the right.
    Q_INVOKABLE void backImage(int nStep = 1);
    Q_INVOKABLE void forwardImage(int nStep = 1);
    // One step of the browser through the local or the online list.
    void stepBrowsedPicture(int nStep, bool forward);
    Q_INVOKABLE void setBrowserSize(const QString &rightPanelSize);
    Q_INVOKABLE void setOnlineBrowseList(const QString &jsonList);
    Q_INVOKABLE void changeBrowserBgColor(const QString &bgColor);
    Q_INVOKABLE void editImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle);
    Q_INVOKABLE void editPopImageFile(const QString &strFileName, bool isPuzzle, const QString &strTitle);
    Q_INVOKABLE void openBrowserFile();
    Q_INVOKABLE void openPhotoAlbum(const QString &sceneType);
    // Content family: the local photo list and its folder scanners.
    Q_INVOKABLE void setCurListPosition(double dPos);
    static QString formatFileSize(quint64 bytes);
    // Content family: the batch page's picture grid.
    Q_INVOKABLE void batchProcessChangeFilter(const QString &fileFormat);
    Q_INVOKABLE void batchProcessDecPicIndex(int curIndex);
    Q_INVOKABLE void batchProcessImageClear();
    Q_INVOKABLE void batchProcessSelectAll();
    Q_INVOKABLE void batchProcessPrepareImage(const QString &strFileName);
    Q_INVOKABLE void batchProcessWatermarkNextImage(const QString &type);
    Q_INVOKABLE void batchProcessWatermarkPrevImage(const QString &type);
    Q_INVOKABLE void doDownloadTextMaterialType(const QString &opType, int primaryCategory = -1, int secondaryCategory = -1, int startSeq = -1, int reqCount = 0);
    Q_INVOKABLE void doSearchTextMaterialType(int primaryCategory, const QString &searchKey, int startSeq = 0, int reqCount = 10);
    // Content family: the material list models and the panels' requests.
    void initListModel();
    void initMaterialListModel();
    void refreshAiTextClasses();
    Q_INVOKABLE void doSwitchMaterial(const QString &materialType);
    Q_INVOKABLE void selectMaterialList(const QString &materialType, int selIndex);
    Q_INVOKABLE void doSelectMaterialList(const QString &materialType, int classId, int catagoryId, int index,
                                          int startSeq, int reqCount);
    Q_INVOKABLE void materialItemViewPosChanged(const QString &materialType, int classId, int catagoryId, int index,
                                                int startSeq, int reqCount);
    Q_INVOKABLE void doSearchMaterialList(const QString &materialType, int classId, const QString &searchKey,
                                          int startSeq, int reqCount);
    Q_INVOKABLE void doSelectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex);
    Q_INVOKABLE void selectMaterialItemMore(const QString &materialType, int listIndex, int itemIndex);
    Q_INVOKABLE void addToUserRecendUsed(const QString &recentUsed);
    Q_INVOKABLE void showMaterialList(const QString &materialType);
    Q_INVOKABLE void hideMaterialListToolbar();
    Q_INVOKABLE void setSearchInputText(const QString &strText);
    Q_INVOKABLE void deleteLocalJsonFile(const QString &fileType);
    void onNotifyUpdateMaterialModel(const QString &materialType, const QString &modelType,
                                     const QString &updateType, int index, const QJsonArray &listArr);
    void onNotifyUpdateMaterialModelProperty(const QString &materialType, const QString &mId,
                                             const QString &propertyName, const QString &strValue, int nValue);
    // Using a material comes with its own feature; these are connected and empty until then.
    void onNotifyMessageSendResult(const QString &materialType, const QString &msgType, const QString &strResult,
                                   int nResult);
    void onNotifyMaterialDownloadFinished(const QString &classType, const QString &strId,
                                          const QString &strFileName, const QString &strOpType,
                                          const QString &strBaseName, bool bRet);
    Q_INVOKABLE void downloadSmallImageFile(const QString &strJson, const QString &jsonType, const QString &strId = QString());
    // -1 while the progress dialog shows; nothing is queued then.
    Q_INVOKABLE int doClickedMaterialDownload(const QString &materialType, const QString &mId, const QString &strFilePath, const QString &strOpType = QString(), const QString &strBaseName = QString());
    Q_INVOKABLE void doClickedMaterialLike(const QString &materialType, const QString &mId, int likeStatus);
    Q_INVOKABLE void clickedMaterialLike(const QString &materialType, const QString &mId, int likeStatus);
    Q_INVOKABLE void clickedMaterialDownload(const QString &materialType, const QString &mId);
    Q_INVOKABLE void reportDownload(const QString &mId);
    Q_INVOKABLE void onClickUrl(const QString &imageType, const QString &imageUrl);
    Q_INVOKABLE void downloadPuzlleJsonFile(const QString &strJson, const QString &jsonType);
    Q_INVOKABLE QStringList getDownloadEntryList();
    Q_INVOKABLE QVariantList getDownloadFileList(const QString &path, const QString &strFilePath);
    Q_INVOKABLE void initLikeList();
    Q_INVOKABLE bool getFuncEnableByName(const QString &strFuncName);
    Q_INVOKABLE bool onLineFunctionVisible();

    // ---- Puzzle page: opening, picture scaling, the save canvas, printing -------------------
    Q_INVOKABLE void doPuzzle(const QString &strIndex = QString());
    Q_INVOKABLE bool scaleBigImageForPuzzle(const QString &sourceId, const QString &filePath);
    Q_INVOKABLE void cancelLoadImage(const QString &sourceId);
    Q_INVOKABLE QImage loadImageForPuzzle(const QString &filePath);
    Q_INVOKABLE QString readLocalPuzzleJsonFile(const QString &fileType, const QString &fileName);
    Q_INVOKABLE void puzzleImgSaved(const QString &filePath);
    Q_INVOKABLE QString doPageMoreImageGetfileOne();
    Q_INVOKABLE void beginSavePuzzleCanvas(const QString &fileName, int width, int height);
    // False when no canvas is open (none begun, or ended by a missing template picture).
    Q_INVOKABLE bool drawItemCanvas(const QVariantMap &param);
    // Whether the file was written; puzzleCanvasError() then says why not.
    Q_INVOKABLE bool endSavePuzzleCanvas();
    // A dark silhouette of the picture, softened, in place.
    static void getShadowImage(QImage &image);
    Q_INVOKABLE void printPuzzleImage(const QString &strFilePath);
    Q_INVOKABLE QString getProductDownloadFilePath();
    Q_INVOKABLE QString getTargetFilePath(const QString &strOpenPath);

    // ---- Objects from files and special objects ---------------------------------------------
    Q_INVOKABLE void doInsertSoundFile(const QString &strFilePath, const QString &strBaseName = QString());
    Q_INVOKABLE void doInsertSoundFile();
    Q_INVOKABLE void doInsertSticker();
    Q_INVOKABLE void insertBubble();
    Q_INVOKABLE void insertFire(bool isCandle);
    Q_INVOKABLE virtual void replaceObjectImage(const QString &strFileName);
    Q_INVOKABLE bool setImgInsertPos(int x, int y);
    // Forgets the pending insert position: the next object takes the usual one.
    void clearImgInsertPos();
    void setDropImageName(const QString &DropImageName);
    Q_INVOKABLE void setObjFromType(const QString &path, const QString &type);
    void setAddFile(bool on);
    // The run state's "bAddFile": a picture being placed is selected once it lands.
    bool isAddFile();
    void selectInsertedObject(CVDRootObject *object, bool select);
    // The read-error warning with the path, without waiting for its answer.
    void showInsertReadError(const QString &path);

    // ---- Where a picked file goes: targets built by their own features ----------------------
    Q_INVOKABLE virtual void notifyAddPicForPuzzle(const QString &filePath);
    Q_INVOKABLE virtual void doBrowseImage(const QString &filePath, int index);

public slots:
    // ---- Image provider part ----------------------------------------------------------------
    // Content: the ruler follows the selected object while motion items play.
    void motionTimerTimeout();

    // ---- Online image tools' results, passed on by the application instance -----------------
    // Content family: what the folder scanners report, and the browser's buttons.
    void notifyUpgradePhotoListModel(const QString &strFolder, const QJsonArray &listArr, int index, int checkedCnt);
    void notifyFolderThreadEnd(const QString &strFolder);
    void onSetCurBrowserImageFileName(const QString &fileName);
    void browserBtnPressed(int btnIndex);

    // Slots of the constructor's connections; their families give the bodies.
    void onLoadSysFuncParamFinished();
    void notifyGetLikeList();
    void notifyLikePostEnd(const QString &mId, int status);
    void onSoundAnalizedResult(bool bSuccess, const QString &strFilePath, int nIndex, const QString &strMetaData,
                               qlonglong nDuration);
    void onSoundPlayingChanged(bool bPlaying, const QString &strFilePath, int nIndex, const QString &strId);
    void onUpdateUserMessageModel(const QJsonArray &messages);
protected:
    // Content: the portrait panel's roads to the selected portrait object.
    CVDRootObject *selectedPortrait();
    bool takePortraitAnswer(const QByteArray &answer, bool withNewPortrait, QImage *image);
    void startPortraitEditing(const QImage &image);
    void openPortraitDocument(const QImage &image);
    void convertPictureToPortrait(CVDRootObject *picture, int type);
    // What the portrait questions do on Yes.
    void replacePictureWithPortrait(CVDRootObject *picture, int type);
    void deleteAnimatedPortraitFrame(CVDRootObject *portrait, int nIndex);
    // A portrait or a sound became the selection: its panel reads it.
    void loadSelectedPortrait(CVDRootObject *portrait);
    void loadSelectedSound(CVDRootObject *sound);
