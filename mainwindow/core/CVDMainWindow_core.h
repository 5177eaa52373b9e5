// Part of CVDMainWindow's class body, included by CVDMainWindow.h inside the class:
// the core (object, QML host, window shell, dialogs, keyboard, notifications) family declares
// its methods here, beside their bodies in this folder.

public:
    // The object of that id only while it is still on the current page.
    virtual CVDRootObject *getObjectById(const QString &objId);

    // ---- Core: object, construction, QML host -----------------------------------------------
    IVdPage *GetCurrentPage() override;
    IFramework *framework() const;
    QQuickWidget *quickWidget() const;
    Q_INVOKABLE void MoveMaterialListToolbar(int offset_x = 0, int offset_y = 0);
    Q_INVOKABLE bool isEnglishSystem() const;
    // True when the interface language was not English at construction or the last change.
    Q_INVOKABLE bool isStandardVer() const;
    void initLeftPanelParam();
    void initQmlView();
    // The window's controllers and list models, before the QML context publishes them.
    void initListModels();
    void initToolBarDialogs();
    // Builds the editing page and the tool bar dialogs: in the turn after the home page's
    // first frame, or at once when something shows them before.
    void buildEditPages();
    CLayerController *layerController() const;
    CLayerController *layerSelectedController() const;
    CMultiPageController *multiPageController() const;
    // The picture behind an image-provider URL or a file path; null until the providers
    // serve pictures. Virtual, like getObjectById, so that tests can stand in.
    virtual QImage requestAnyImage(const QString &source);
    // The drag preview: a picture that hangs on the cursor until the next click.
    Q_INVOKABLE void doDragthumb(const QString &source);
    Q_INVOKABLE void exitDragthumb();

    // Shell duties that start-up relies on.
    bool isStartUpComplete() const;
    void setStartUpComplete(bool complete);
    void processArguments(const QStringList &paths);
    void processSharedMemoryFiles();
    void openArgumentFiles(const QStringList &paths);
    Q_INVOKABLE void notifyUserOpenNewDocument();
    Q_INVOKABLE void adjustToolBarDialogPos();

    // Document info and handles.
    QVariantMap getDocInfo() const;
    void setDocInfo(const QVariantMap &info);
    void restoreObjectHandles(CVDRootObject *object);

    // User record.
    QVariantMap getUserOperRecord() override;
    void setUserOperRecord(const QVariantMap &record);
    int userRecordDirtyCount();
    // Takes the record for writing; the count is cleared by commitUserRecordSaved only.
    QVariantMap userRecordForSave(int *dirtyCount);
    void commitUserRecordSaved(int savedCount);
    CUserRecordManage *userRecordManage() const;

    // Property accessors of the QML interface.
    Q_INVOKABLE QString getCurrentFolder() const;
    QVariantMap getColorInfo() const;
    void setColorInfo(const QVariantMap &info);
    QVariantMap getRunCache() const;
    void setRunCache(const QVariantMap &cache);
    QVariantMap getObjInfo() const;
    void setObjInfo(const QVariantMap &info);
    QVariantMap getShapeAttribute() const;
    void setShapeAttribute(const QVariantMap &attrs);
    QVariantMap getTextAttribute() const;
    QVariantMap getArtTextAttribute() const;
    QVariantMap getPhantomAttribute() const;
    QVariantMap getPenAttribute() const;
    void setPenAttribute(const QVariantMap &attrs);
    QVariantMap getShadowAttribute() const;
    QString getSaveDirectory() const;
    void setSaveDirectory(const QString &folder); // no signal: see setColorInfo
    bool isEduVersion() const { return false; }
    bool isEnableEnglishObj() const { return false; }
    bool isEnableMathFormulaObj() const { return false; }
    bool isEnableVisualProgramming() const { return false; }
    bool isEnableObjectMotion() const { return false; }
    bool isEnableSound() const { return false; }
    // QML shows the video-export entry only when this is true; the export follows its feature.
    bool supportVideoExport() const { return true; }
    bool isBeMaximized() const;
    QVariantList eduObjValue() const;
    QVariantList eduObjSettingList() const;
    QVariantList dynamicSettingList() const;
    QVariantList motionSettingList() const;
    QVariantList iconModelList() const;
    QVariantList adjustPenModelList() const;
    QVariantMap getSelectionInfo() const;
    int playRangeFrom() const;
    void setPlayRangeFrom(int value);
    int playRangeTo() const;
    void setPlayRangeTo(int value);
    int playRangeMax() const;
    bool getEraseMode() const;
    int getSelectedItemCount() const;
    bool isSignOrBezierpen() const;
    bool isVPEditing() const;
    Q_INVOKABLE int vpAnimatedType() const;
    QVariantList animatedPortraitList() const;
    int animatedPortraitIndex() const;
    bool hideVPPanel() const { return false; }
    bool extendVPPanel() const;
    int floatSliderValue() const;
    Q_INVOKABLE void setFloatSliderValue(int value);
    QString colorSelectorValue() const;
    Q_INVOKABLE void setColorSelectorValue(const QString &value);
    QString colorSelectorValueForTextObject() const;
    Q_INVOKABLE void setColorSelectorValueForTextObject(const QString &value);
    bool exportVideoDlgShowing() const;
    int painterBrushSize() const;
    int painterBrushOpacity() const;
    int eraserSize() const;
    int eraserOpacity() const;
    bool updateFansList() const;
    Q_INVOKABLE void setUpdateFansList(bool update);

    // ---- Relay methods: one QML page tells the others ---------------------------------------
    Q_INVOKABLE void doBrowseOnlineImageSelect();
    Q_INVOKABLE void doUpdateLayerListVisiable(bool bVisible);
    Q_INVOKABLE void doUserSelectedCancelOrConfirm(bool bConfirm, const QString &type = QString());
    Q_INVOKABLE void doUserInputFileName(const QString &text, int type = 0);
    Q_INVOKABLE void doUserInputText(const QString &text, const QString &action, const QString &opType, int type = 0);
    Q_INVOKABLE void doUserSelectedMenuType(const QString &type, int menuType, const QString &iconPath);
    Q_INVOKABLE void doSwitchState(bool bState);
    Q_INVOKABLE void doLeftToolBarChanged(int action);
    Q_INVOKABLE void doBrushAlphaOrSizeChanged(const QString &action, int cuValue, bool saveData = true);
    Q_INVOKABLE void doSaveBrushAlphaOrSizeChanged(const QString &action, int cuValue);
    Q_INVOKABLE void doPaintBucketOpacityChangedByPaintBucketToolbar(int cuValue);
    Q_INVOKABLE void doBrushEraserAdvanceParamsChanged(const QString &action, int cuValue);
    Q_INVOKABLE void doPublishProductRefershData(const QString &productCategory);
    Q_INVOKABLE void doDeletePublishProduct(const QString &productID);
    Q_INVOKABLE void doDeletePublishProductSucceed(const QString &productID);
    Q_INVOKABLE void doUpdatePublishProductLove(const QString &productID, bool isLove);
    Q_INVOKABLE void doUpdatePublishProductCollect(const QString &productID, bool isCollect);
    Q_INVOKABLE void doUpdateAlbumList();
    Q_INVOKABLE void doSelectAlbum(const QString &albumID);
    Q_INVOKABLE void doUpdateKeepFeature(bool open);
    Q_INVOKABLE void doUpdateSpeechStatus(bool isCancel);
    Q_INVOKABLE void doUpdateSubTopToolBarWidth(int width);
    Q_INVOKABLE void doTansmitStateChange(int transmitState);
    Q_INVOKABLE void doOpenLoginWelfareDlg();
    Q_INVOKABLE void doConfirmLoginAgreement();
    Q_INVOKABLE void personalPageAlbumDel();
    Q_INVOKABLE void personalPageCreateAlbum();
    Q_INVOKABLE void changeAigcStatus(const QString &currentStatus);
    Q_INVOKABLE void changeAigcVariationValue(const QString &value);
    Q_INVOKABLE void notifyOpacityUpdated();
    Q_INVOKABLE void updataMoreCropParams(const QVariantMap &params);
    Q_INVOKABLE void batchProcessCallUpdateImage();
    Q_INVOKABLE void getMorePageSelectImage();
    Q_INVOKABLE void updateSelectedImages(int totalSelected);

    // ---- Accessors and small state ----------------------------------------------------------
    Q_INVOKABLE QString searchInputText() const;
    Q_INVOKABLE bool getBoolAiText() const;
    Q_INVOKABLE void setBoolAiText(bool bState);
    Q_INVOKABLE bool isImageClipMode() const;
    Q_INVOKABLE bool getSpacePressed() const;
    Q_INVOKABLE bool getSpaceMoveState() const;
    Q_INVOKABLE void setSpaceMoveState(bool state);
    Q_INVOKABLE bool isShowPageMoreBigPreview() const;
    Q_INVOKABLE bool getNewDocument() const;
    Q_INVOKABLE void setNewDocument(bool bNewDoc);
    Q_INVOKABLE bool isCutterVisible() const;
    Q_INVOKABLE bool isShiftEntered() const;
    Q_INVOKABLE bool getTabAddObject() const;
    Q_INVOKABLE void setTabAddObject(bool bShow);
    Q_INVOKABLE bool getConfirmOperation() const;
    Q_INVOKABLE void setConfirmOperation(bool bOperation);
    Q_INVOKABLE void setDelEnabled(bool enabled);
    Q_INVOKABLE void setbDragOpen(bool bOpen);
    Q_INVOKABLE void setBrowseOpen(bool browseOpen);
    Q_INVOKABLE void setTraverseDirAndSubdir(bool checked);
    Q_INVOKABLE bool getOrreryHomeVisible() const;
    Q_INVOKABLE void setOrreryHomeVisible(bool bState);
    Q_INVOKABLE QString getUnsavedInfoPath() const;
    Q_INVOKABLE QMap<QString, QWidget *> getQmlDialogMap() const;
    Q_INVOKABLE QMap<QString, QQuickWidget *> getQuickDialogMap() const;
    Q_INVOKABLE void saveZoomKey();
    Q_INVOKABLE void restoreZoomKey();
    Q_INVOKABLE bool getNewWorkStatus() const;
    Q_INVOKABLE bool batchProcessImageListIsEmpty() const;
    Q_INVOKABLE bool batchProcessIsFirstImage(const QString &image_url) const;
    Q_INVOKABLE int getTotalImages() const;
    Q_INVOKABLE void clearTotalImages();
    Q_INVOKABLE QString getImageItemPath(int index) const;
    Q_INVOKABLE QString getSelectedImages() const;
    Q_INVOKABLE void showOnePic();

    // ---- Edition and feature queries --------------------------------------------------------
    Q_INVOKABLE bool isPrivatization() const { return false; }
    Q_INVOKABLE bool isBetaVersion() const { return true; }
    Q_INVOKABLE bool isStoreSdkVersion() const { return false; }
    Q_INVOKABLE bool isInternationalInkVaneVersion() const { return false; }
    Q_INVOKABLE bool isIntlCorvinBrisselVersion() const { return false; }
    Q_INVOKABLE bool isIntlUniversalVersion() const { return false; }
    Q_INVOKABLE bool isPadInkVaneVersion() const { return true; }
    Q_INVOKABLE bool isKidVersion() const { return false; }
    Q_INVOKABLE bool isCorvinKidLearningVersion() const { return false; }
    Q_INVOKABLE bool isSupportWebPersonalCenter() const { return true; }
    // These three keep their features' entries visible in QML; each answer follows its
    // feature's own state once that feature lands.
    Q_INVOKABLE bool isPuzzleSupportted() const { return true; }
    Q_INVOKABLE bool isCloudPrintSupportted() const { return true; }
    Q_INVOKABLE bool isDomesticSystem() const { return false; }
    Q_INVOKABLE bool isEducationVersion() const { return false; }
    Q_INVOKABLE bool isLiquefySupported() const { return true; } // as the two above

    // ---- Methods QML calls that do nothing on this platform ---------------------------------
    Q_INVOKABLE void aiText(const QString &strAIOperType, int iAITextType) { Q_UNUSED(strAIOperType) Q_UNUSED(iAITextType) }
    Q_INVOKABLE void setFrameImage() {}
    Q_INVOKABLE void showMultiPageNavigationBar() {}
    Q_INVOKABLE void MoveMultiPageNavigationBar(int offset_x = 0, int offset_y = 0) { Q_UNUSED(offset_x) Q_UNUSED(offset_y) }
    Q_INVOKABLE void autoMoveMultiPageNavigationBar() {}
    Q_INVOKABLE void updateMultiPageLabel(int index) { Q_UNUSED(index) }
    Q_INVOKABLE void showHideMultiPage(int index) { Q_UNUSED(index) }
    Q_INVOKABLE void currentDocumentShowHideMultiPage(bool bShow) { Q_UNUSED(bShow) }
    Q_INVOKABLE void showMaterialListToolbar() {}
    Q_INVOKABLE void closeFolderTreeShowMaterialList() {}
    Q_INVOKABLE void showMoreOption() {}
    Q_INVOKABLE void showHomeOrrerySystem(bool bReload = false) { Q_UNUSED(bReload) }
    Q_INVOKABLE void playSoundMaterial(const QString &strFileName, int nIndex, const QString &strId = QString())
    { Q_UNUSED(strFileName) Q_UNUSED(nIndex) Q_UNUSED(strId) }
    Q_INVOKABLE void doSetPlayStatus(bool bPlayStatus) { Q_UNUSED(bPlayStatus) }
    Q_INVOKABLE void confirmLike(const QString &mId, int likeCnt) { Q_UNUSED(mId) Q_UNUSED(likeCnt) }
    Q_INVOKABLE void confirmDownload(const QString &mId, int downloadCnt) { Q_UNUSED(mId) Q_UNUSED(downloadCnt) }
    Q_INVOKABLE void upMyInfo() {}
    Q_INVOKABLE void doStoreSdkLogin() {}
    Q_INVOKABLE void initMotionPath(const QJsonArray &var) { Q_UNUSED(var) }
    Q_INVOKABLE void setMotionPath() {}

    // ---- Editing page: work area, window shell and tool bar dialogs -------------------------
    // The canvas rectangle inside (x, y, w, h), moved inward by the rulers when shown.
    QRect getEditViewRect(int x, int y, int w, int h);
    bool getGraphicsViewGeometry(QRect &viewRect, QSize &viewSize, const QRect &windowRect);
    Q_INVOKABLE QVariantMap getGraphicsViewPara();
    Q_INVOKABLE void miniWindow();
    Q_INVOKABLE void normalWindow();
    Q_INVOKABLE void quitWindow();
    Q_INVOKABLE bool checkQmlDialogExists(const QString &qmlName);
    Q_INVOKABLE void raiseDialog(const QString &qmlName);
    Q_INVOKABLE void showToolBarDialogs();

    // ---- Dialog host: waits, queries and moves ----------------------------------------------
    Q_INVOKABLE QString waitModalResult(const QString &qmlName);
    Q_INVOKABLE QString waitProgressDialog();
    Q_INVOKABLE bool getDialogVisible(const QString &qmlName);
    Q_INVOKABLE bool isCurDialogVisible(const QString &qmlName);
    Q_INVOKABLE bool isCurDialogTopLevel(const QString &qmlName);
    Q_INVOKABLE bool isAnyDialogVisible();
    Q_INVOKABLE QPoint getDialogPosToMainWindow(const QString &qmlName);
    Q_INVOKABLE QRectF getDilaogGeomeryToMainWindow(const QString &qmlName);
    Q_INVOKABLE void showExistedDialog(const QString &qmlName);
    Q_INVOKABLE void hideExistedDialog(const QString &qmlName);
    Q_INVOKABLE bool setDialogVisible(const QString &qmlName, bool bVisible);
    Q_INVOKABLE void stackUnderDialog(const QString &qmlName, const QString &targetQmlName);
    Q_INVOKABLE void resizeExistedDialog(const QString &qmlName, int width, int height);
    Q_INVOKABLE void moveDialog(const QString &qmlName, int x_offset, int y_offset);
    Q_INVOKABLE void closeCachedDialog();

    // ---- Dialog placement, popups and floating tool bars ------------------------------------
    Q_INVOKABLE void setPopupStylePoint(double fX, double fY, double fHeight);
    Q_INVOKABLE double calRealPopupX(double fWidth);
    Q_INVOKABLE double calRealPopupY(double fHeight);
    Q_INVOKABLE double calRealPopupH(double fY);
    Q_INVOKABLE void setRightPanelCurTabId(const QString &tabId);
    Q_INVOKABLE void showInkVaneMask(int toolPosX = 0, int toolPosY = 0);
    Q_INVOKABLE void closeInkVaneMask();
    Q_INVOKABLE void showFloatingButton(const QString &qmlName, const QString &strParamData, bool modalDialog, int x,
                                        int y, int width, int height);
    Q_INVOKABLE void closeFloatingButton(const QString &qmlName);
    Q_INVOKABLE void updateLeftToolbarHeight(int nHeight);
    Q_INVOKABLE void showFolderTree(int x, int y, int width, int height, const QString &opModel);
    Q_INVOKABLE void closeFolderTree() {} // the folder choice is the modal dialog

    // ---- Message boxes and the progress dialog ------------------------------------------------
    // Every box is asked of the process's one queue (CVDMsgBoxQueue::ask; the asker goes on
    // from its answer). These are the pages' edge: they take the pages' names for buttons and
    // icons (CVDMsgBox::buttonsByName).
    // A box by kind ("warning", "info", "ok", "yes_no", "toast") that nobody waits for: its
    // answer ("yes" or "no") goes to the reply installed when it was asked. "yes_no" is the
    // question before an open and installs its answer (saveBeforeOpenAnswered); for the other
    // kinds clear_callback false keeps the asker's own reply, true one that does nothing.
    // Every notice of the window goes through here, so getMessageboxParam tells the last.
    Q_INVOKABLE void showMessageDialog(const QString &title, const QString &text, const QString &type,
                                       bool clear_callback = true);
    // answer is called with the result (CVDMsgBox::Result) while the window lives.
    Q_INVOKABLE void askMessage(const QString &title, const QString &text, const QString &type, const QString &icon,
                                bool scrollText, const QJSValue &answer);
    // The question about an unpaired sender's offers follows the application instance's:
    // shown beside the work while one waits, gone when none does.
    void showOfferQuestion();
    // The progress dialog's kind and title, for its page.
    Q_INVOKABLE QVariantMap getProgressDialogParam() const;
    // The last message dialog's "type", "title", "text" and "confirm" (its button's label), with
    // the progress dialog's "kind" and, when it was shown last, its "title".
    Q_INVOKABLE QVariantMap getMessageboxParam() const;
    // A box by button set and icon as numbers (CVDMsgBox), for native callers that need the
    // answer where they stand: it waits in the queue's turn and returns the answer code.
    Q_INVOKABLE int showMsgBox(const QString &title, const QString &text, int buttons, int icon, bool scrollText);
    // The answer of a message dialog, handed to the reply the last showMessageDialog left
    // installed; by default it does nothing.
    Q_INVOKABLE void messageboxDoModal(const QString &result);
    void setMessageBoxReply(std::function<void(const QString &)> reply);
    // The answer to the question before an open (a "yes_no" dialog): Yes saves the current
    // document first, and stops when that fails; Yes or No then opens the document that waited
    // for it, or, with none named, asks which file to open. Any other answer does nothing.
    void saveBeforeOpenAnswered(const QString &answer);
    void showMessageFileReadError(const QString &filePath);
    Q_INVOKABLE void showFontNotFoundDlg(const QStringList &familys, const QVariantMap &textParams);
    Q_INVOKABLE void showMessageInfo();
    void showProgressDialog(int type);
    Q_INVOKABLE void afterProgressDialogClose(const QString &qmlName);

    // ---- Rich tooltips of the tool buttons --------------------------------------------------
    Q_INVOKABLE void showTooltip(const QPoint &pos, const QString &mainText, const QString &additionText = QString(),
                                 const QString &imgPath = QString());
    Q_INVOKABLE void hideTooltip();
    Q_INVOKABLE void changeTopToolbarWidth();
    CVDGraphicsView *getCurrentCanvasView() const;
    // The image providers of the main view, given to every hosted page's engine too.
    void addDialogImageProviders(QQmlEngine *engine);

    // ---- Window shell, work area, zoom steps and window mouse input -------------------------
    // Edge hit test of the frameless window: sets the resize region and its cursor.
    void updateResizeRegion(const QPoint &globalPos);
    // Clamps a single-edge drag to the minimum size and the desktop; writes one output.
    void calcResizeDelta(int *dx, int *dy, int *dw, int *dh, int region, int deltaX, int deltaY);
    // The size of the window's first restore from maximised, centred on its screen.
    QSize firstRestoreSize() const;
    bool isWin7() const;
    // Deactivation turns a zoom-out loupe back to zoom-in.
    void windowSwitch();
    bool isCurrentPageBusy();
    Q_INVOKABLE QRect getMainWindowRect() const { return geometry(); }
    Q_INVOKABLE QSize getMainWindowSize() const { return size(); }
    // The window without its floating dialogs (tool bars and progress stay), cached.
    QImage getMainWindowShot();
    Q_INVOKABLE void clearMainWindowShot();
    Q_INVOKABLE void forceRefreshUI();
    Q_INVOKABLE QRectF initInputRect(double fX, double fY, double fWidth, double fHeight, int nValue);
    Q_INVOKABLE bool posInInputRect(double fX, double fY) const;
    Q_INVOKABLE bool panelSwitchMinMax();
    // The online state that a resize on the home page reads; replaceable for tests.
    void setOnlineQuery(std::function<bool()> query);
    Q_INVOKABLE QVariantList getZoomModel();
    void getZoomRange(float &min, float &max) const;
    void zoomStep(bool zoomIn);
    void updateSceneZoom();
    Q_INVOKABLE QPoint getCurrentFocusSceneLeftTopPoint() const;
    Q_INVOKABLE QMatrix4x4 getCurrentFocusSceneMatrix4x4() const;
    CDrawPanel *getDrawPanel();
    Q_INVOKABLE void hideFocusGraphicsView();
    void updateRulerPos(QPoint &pt);
    // Gives the window the keyboard: activates it and focuses the modal page that is up,
    // else the canvas on the editing page, else the main view. Start-up and every closed
    // page, dialog or box call it, so keys never wait for a click.
    void takeKeyboard();
    // True while a modal hosted page covers the window: the window's shortcuts wait.
    bool isModalPageUp() const;

    // ---- Account login hooks and the partner web system -------------------------------------
    Q_INVOKABLE QString getLoginQmlName() const;
    // Closes the login page and the WeChat dialog, unless the puzzle page is up.
    Q_INVOKABLE void isLoginDialog();
    // The main view listens from here on: a login page asked for before is shown now.
    Q_INVOKABLE void mainViewReady();
    // A login page asked for (loginPageRequested) that the main view has not shown yet.
    bool isLoginPagePending() const;
    Q_INVOKABLE QVariantMap getUserNamePassword();
    // Whether "Remember me" can keep the password here (a secret store answers).
    Q_INVOKABLE bool passwordsKeptOnThisDesktop() const;
    Q_INVOKABLE void saveUserPassword(const QString &userName, const QString &userPwd);
    Q_INVOKABLE void showWeChatLogin();
    // The WeChat page's result, handed over by its bridge.
    void onWeChatLoginResult(const QString &userInfo);
    Q_INVOKABLE void showWeChatBindDlg();
    // The phone-binding page's request; its outcome comes back as httpPostEnd("bindPhone", …).
    Q_INVOKABLE void bindWeChatPhone(const QString &phone);
    Q_INVOKABLE void upWeChatUserInfo(const QString &userInfo);
    Q_INVOKABLE void upWeChatUserdataToInfo(const QString &userInfo);
    Q_INVOKABLE void showMyInfo();
    Q_INVOKABLE QString doStoreSdkToken() const { return QString(); }
    Q_INVOKABLE void showOrrerySystem(const QString &strClassType);
    void loadOrrerySystem();
    Q_INVOKABLE void execOrrerySystem();
    Q_INVOKABLE bool isOrreryDialog() const;
    void onLoginOrrerySystem();
    Q_INVOKABLE virtual void offLoginOrrerySystem();
    void onDownloadPrompt(const QString &inputType);
    void offDownloadPrompt(const QString &inputType);
    QString getInputType() const;
    Q_INVOKABLE void doHomeOrrerySystem(bool bState);

    // ---- Editing page: documents, pages and the canvas view ---------------------------------
    void updateUndoHistoryModel();

    // ---- Colour management: the profile lists and the colour-space controller ---------------
    CObjectListModel *rgbProfileModel() const;
    CObjectListModel *cmykProfileModel() const;
    CVdColorspaceUIControl *colorspaceControl() const;

    // ---- Pages, canvas size, zoom, work area and guides -------------------------------------
    Q_INVOKABLE int getPageIndex() const;
    // The guide dialog run by doMenuCreateGuide; tests answer it through its setters.
    void setGuideDialogRunner(std::function<int(CVDCreateGuideDlg *)> runner);
    // Canvas view host: the loupe state and the zoom around a point.
    int getZoomToolMode() override;

    // ---- Saving, save-as and picture export -------------------------------------------------
    static bool isSupportedSaveFormat(const QString &path);

    // ---- Editing page: tool-mode machine ----------------------------------------------------
    Q_INVOKABLE int getAction() const;
    Q_INVOKABLE void exitLoupeMode();
    QString subToolName() const;

    // ---- Canvas cursors and the pen-size preview --------------------------------------------
    QString currentCursorName() const;
    bool hasCachedCursor(const QString &key) const;

    // ---- Selection queries and undo and redo ------------------------------------------------
    Q_INVOKABLE int getSelectObjectCount() const;
    Q_INVOKABLE QString getTextureOpType() const;
    bool getFilterState() const;
    Q_INVOKABLE bool getGradientInit() const;
    Q_INVOKABLE bool getGradientRecord() const;

    // ---- Called by the core -----------------------------------------------------------------
    // Dialog host, message boxes and tooltips (core; their own step replaces the bodies).
    Q_INVOKABLE bool showDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y,
                                int width, int height, bool bTop = true);
    Q_INVOKABLE bool doShowDialog(const QString &qmlName, const QString &pageData, bool modal, int x, int y,
                                  int width, int height, bool bTop = true);
    Q_INVOKABLE void closeDialog(const QString &qmlName, const QVariantMap &results = QVariantMap());
    Q_INVOKABLE void hideToolBarDialogs();
    void releaseFileSystemModel();
    Q_INVOKABLE int updateTopToolbarWidth();
    // A waiting box for a page that needs the answer where it stands; the pages of this
    // program go on from their answers instead (askMessage).
    Q_INVOKABLE int showMessage(const QString &strTitle, const QString &strText,
                                const QString &strType = QStringLiteral("OK"),
                                const QString &strIcon = QStringLiteral("INFO"), bool bScrollText = false);
    // Content family: what the batch controller reads and calls.
    QStringList batchImageList() const override;
    int batchCurrentIndex() const override;
    bool isCropPreviewOpen() const override;
    bool isLargePreviewOpen() const override;
    // Keyboard family: shortcut editing for QML and the shortcut files.
    Q_INVOKABLE bool getShortcutEnabled();
    Q_INVOKABLE void setShortcutEnabled(bool state);
    Q_INVOKABLE QString updateShortcutDisplay(int key, int modifiers);
    Q_INVOKABLE int judgmentRepetition(const QString &keytext);
    Q_INVOKABLE void recordShortCutKey(int textnum, const QString &keytext);
    Q_INVOKABLE QString readShortCutKeysData(int num);
    Q_INVOKABLE void changeShortCutKeysData(int textnum, const QString &keytext);
    Q_INVOKABLE void recordShortCutKeyChange();
    Q_INVOKABLE void deleteShortCutKeyChange();
    Q_INVOKABLE void saveShortCutKeysData();
    // Keyboard family: every key that reaches the window, from Qt, from QML pages that
    // forward keys and from the engine, goes through these two handlers.
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    Q_INVOKABLE void keyPressEvent(int key, int modifiers, bool isAutoRepeat);
    Q_INVOKABLE void keyReleaseEvent(int key, int modifiers, bool isAutoRepeat);
    // Keyboard family: the window's small services (adjust-pen cache, feedback, guides).
    Q_INVOKABLE QVariantMap getCacheParam(const QString &cacheKey);
    Q_INVOKABLE void updateCacheParam(const QString &cacheKey, const QString &cacheSubKey, const QVariant &cacheValue);
    virtual void notifyAddPicForFeedbackSuggestion(const QString &filePath);
    Q_INVOKABLE bool userFeedback(const QString &feedbackJsonStr);
    Q_INVOKABLE bool reportTencentAds(const QVariantMap &params);
    Q_INVOKABLE void showCloudSpaceDialog(bool bShow, int openLabel);
    Q_INVOKABLE void showPopNewUserBenefitsGuidelines();
    Q_INVOKABLE void showWaterMarkPreview();
    Q_INVOKABLE void updateLanguage(const QString &qmlName);
    Q_INVOKABLE void browseShortcutKeyZoom(const QString &action);
    // Content family.
    void loadShortcutKeyTable();

    // ---- Animated portraits, motion items and the sound dialogs -----------------------------
    Q_INVOKABLE QVariantMap getExportPortraitInfo() const;
    class CVDSoundController *soundController() const;

    // ---- Pens: tool colours, paint bucket, colour picking -----------------------------------
    Q_INVOKABLE void setExportGIFImage(const QImage &result);

    // ---- Called by QML, with default arguments ----------------------------------------------
    // Held while a list of records is filled, so that two lists are never filled at once.
    std::mutex &recentProjectsMutex();
    CAdvanceRawReader *rawReader() const;
    // Imaging family.
    Q_INVOKABLE bool isSupportGmic() const { return true; }
    Q_INVOKABLE void setTextureOpType(const QString &opType);
    Q_INVOKABLE void setGradientInit(bool gradientInit);
    Q_INVOKABLE void setGradientRecord(bool gradientRecord);
    Q_INVOKABLE void setBrowseSource(const QString &strSource);
    // Content family: the local photo list and its folder scanners.
    Q_INVOKABLE QString getCurrentDir() const;
    // Content family: the material list models and the panels' requests.
    MaterialListModels *materialModels() const;

    // ---- Puzzle page: opening, picture scaling, the save canvas, printing -------------------
    Q_INVOKABLE void setPuzzleBtnEnabled(bool bEnabled);
    Q_INVOKABLE QString puzzleCanvasError() const;

    // ---- IFrameworkNotify: what the engine reports ------------------------------------------
    void NotifySelectionChanged(QList<CVDRootObject *> &objs) override;
    void UpdateObjectMovable(IVdPage *page, CVDRootObject *obj) override;
    void SetObjectZOrder(IVdPage *page, CVDRootObject *obj, int where) override;
    QGraphicsView *GetView() override;
    void OnObjectCreated(CVDRootObject *obj) override;
    void OnObjectListRemoved(QList<CVDRootObject *> &objs) override;
    void OnObjectRemoved(CVDRootObject *obj) override;
    QString GetWord(const QString &id, const QString &def) override;
    void StartEditObject(IVdPage *page, CVDRootObject *obj) override;
    void OnUpdateObjectList() override;
    void onPathDrawFinished(CVDRootObject *obj) override;
    void onCursorChanged(IVdPage *page, const QVariantMap &cursor) override;
    void OnObjectStateChanged(CBaseObject *obj, ObjectState::Code code, const QString &text) override;
    int notifyProgressChanged(int percent, int phase) override;
    void notifyUndoRedoChanged(UndoHistory::Change kind, int index, int count) override;
    void SetPageModeOne(IVdPage *page, qintptr value) override;
    void SetPageModeTwo(IVdPage *page, qintptr value) override;
    void SetPageModeThree(IVdPage *page, qintptr value) override;
    void ClearPageModes() override;
    void OnDocumentChanged(IDocument *document, DocumentChange::Code code, const QString &text) override;
    void GetGuidePositionText(int axis, double *pos, QString *text) override;
    void onStrokeRecognize(IVdPage *page, CVDRootObject *obj, int flag, const QVector<QPointF> &stroke) override;
    void onUndoRedoApplied(UndoStep::Kind step, UndoId::Code code) override;
    void onPageSwitched() override;
    void onPageListChanged() override;
    void onDocumentResized() override;
    void onFileModifiedChanged(bool modified) override;
    void onObjectFlagChanged(CVDRootObject *obj, ObjectFlag::Kind flag) override;
    bool onPainterLayerRequested() override;
    void onBezierCursorChanged(int cursor) override;
    void onImageProgress(int percent) override;
    void onFocusBlurSizes(int outerWidth, int outerHeight, int innerWidth, int innerHeight, int imageWidth) override;
    void onFocusBlurOffset(float x, float y) override;
    void onGmicBlurCentreMoved(double x, double y) override;
    void onGmicCircleMoved(double centreX, double centreY, double radiusX, double radiusY) override;
    void onSoundPlayStateChanged(CVDRootObject *sound, bool playing) override;
    // A setting of the selected object: each is told as objectValueUpdate; the current
    // object's motion preview and a portrait's animation type follow theirs.
    void onObjectSettingsChanged(CVDRootObject *obj, const QString &settingsJson) override;
    void onTextEditingChanged(CVDRootObject *text, bool editing) override;
    void onTextEditFinished(CVDRootObject *text) override;
    void onTextSelectionChanged(CVDRootObject *text, int start, int end) override;
    void onTextHover(CVDRootObject *text, bool entered, bool horizontal) override;
    void onSelectionInfoChanged(const QVariantMap &info) override;
    void onSelectionCopiedToImage(CVDRootObject *image) override;
    void onPolygonDrawn(const QPolygon &corners, double angle) override;
    void onCloneSourceMissing() override;
    // Refreshes the object's layer previews and the page list; "" means the selected object.
    void updatePageScene(const QString &objId);
    // Names a text object's layer after its text once editing ends, unless named by hand.
    void updateTextLayerName(CVDRootObject *obj, bool editing);

    // ---- Text family: text and art-text records, inserting and editing text -----------------
    Q_INVOKABLE bool getEditState() const;

    // ---- Objects from files and special objects ---------------------------------------------
    Q_INVOKABLE QString getDropImageName() const;

    // ---- Called by the notifications --------------------------------------------------------
    // Says again what the current document has selected ("" for nothing), so that the
    // panels leave the object of a document that closed or went to the back.
    Q_INVOKABLE void announceCurrentSelection();

    // ---- Image provider part ----------------------------------------------------------------
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
    QPixmap requestPixmap(const QString &id, QSize *size, const QSize &requestedSize) override;

public slots:
    // ---- Online image tools' results, passed on by the application instance -----------------
    // The single-instance hand-over message (wParam 2000 or 2001) in place of nativeEvent.
    void onHandoverMessage(int wParam, int lParam);
    void closeDragthumb();
    bool isNetworkOnline() const;
    // Slots of the constructor's connections; their families give the bodies.
    void onEndReportSysInfo();
    // A cloud reply said the login expired; the account family ends the login.
    void doSolveTokenExpired();
    // The settings' call for the login page, from any thread: kept until the main view is ready.
    void onShowLoginDialog();
    void slotScreenSizeChanged(QSize szNew, QSize szOld);
    void onFocusWindowChanged(QWindow *window);
    void onScreenAdded(QScreen *screen);
    void onScreenRemoved(QScreen *screen);
    // The canvas view's mouse-move report (global position): the cursor over objects.
    void slotMouseMove(QPoint &ptCursor);
    // The canvas view's end of a press and its scrolling: the selected object's position
    // report and the rulers follow.
    void slotMouseRelease();
    void slotScrollValueChanged();
    void stopProgressBar(int nPercent);
    void slotImageProcessProgress(int percent);
    void closeColorPicker();
    void onNotifyMessage(const QString &strMessage);
    // A worker's notice under the messages' title; the answer is not awaited.
    void showInformationBox(const QString &info);
    // A finished job's notice that offers to open what it wrote (the file's URL is built from
    // its path).
    void showOpenMessageBox(const QString &info, const QString &filePath);
    // The web API client's post ended: QML learns the outcome through httpPostEnd.
    void notifyHttpPostEnd(const QString &apiType, const QString &strReply);
protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    // Window shell: the close sequence and the mouse handlers of the frameless window.
    bool nativeEvent(const QByteArray &eventType, void *message, long *result) override;
    void closeEvent(QCloseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Partner web system: re-places its home view (virtual for the layout's tests).
    virtual void upHomeOrrerySystem();
    // The day the remembered login's age is measured against (virtual for tests).
    virtual QDate today() const;
    // Runs a page script on the partner dialog and the home view, where they exist.
    void runOrreryScript(const QString &script, bool onDialog, bool onHome);
    // Saves a modified document before the window closes: answers true when it may close.
    // Virtual for the close sequence's tests.
    virtual void confirmCloseDocument(IDocument *document, std::function<void(bool mayClose)> answer);
    // Asks about each changed document in turn (changed), then closes the window again;
    // a refusal brings shown back into view.
    void confirmClosing(QList<QPointer<CVDGraphicsView>> changed, QPointer<CVDGraphicsView> shown);
    // The hosted dialogs that follow the window's size.
    void placeFollowingDialogs(const QSize &windowSize);
    // Keyboard family: the steps of the key handlers. The two stages answer whether the
    // key goes on to base handling.
    bool runShortcut(int function, QKeyEvent *event, int modifiers, bool selectionTool);
    bool runRawKey(QKeyEvent *event, int modifiers);
    void refreshSelectionCursor(IVdPage *page, Qt::KeyboardModifiers modifiers);
    // open runs when the first selected object was converted to a picture after a question.
    bool canOpenPhotoFunc(CVDRootObject *first, std::function<void()> open);
    void startSpaceRoaming(bool noModifier);
    void endSpaceRoaming(bool autoRepeat);
    void reselectRecordedTool();
    void startCanvasCutting(IVdPage *page);
    void stepPenSize(bool up);
    // A tool's letter key enters the tool as a click on its left-bar button does.
    void chooseToolByKey(int action);
    // Delete with a finished selection region clears its pixels of the picture layer;
    // false when there is no region or no picture layer to clear.
    bool deleteSelectedPixels();
    // "[" and "]" for a pen armed inside the edited picture: its last record again, resized.
    bool stepPixelToolSize(bool up);
    // The web API client for feedback posts, made on first use.
    CHttpApi *postClient();

    // Deletes the main view and every hosted view.
    void releaseQmlViews();
    // Dialog host steps of showDialog and closeDialog, by page name.

    // A page's container and view, hidden; null for a page that failed to load.
    QWidget *buildDialog(const QString &qmlName, const QString &pageData, bool modal, const QRect &geometry, bool bTop,
                         bool takesKeyboard);
    // Takes away a page that did not load, gives back the keyboard and shortcuts and says so.
    void dropUnloadedDialog(const QString &qmlName, QWidget *focusBefore, bool shortcutsBefore);
    // A bar built ahead of its first show: it neither renders nor takes the keyboard until then.
    void buildHiddenDialog(const QString &qmlName, const QString &pageData, const QRect &geometry);
    // The image worker's busy cover lets clicks through to the window; a modal one does not.
    void setProgressBarTakesInput(bool takes);
    void publishDialogContext(const QString &qmlName, class QQmlContext *context);
    void publishPageModels(const QString &qmlName, class QQmlContext *context);
    static DialogOpenFlag dialogOpenFlag(const QString &qmlName);
    void applyDialogOpenState(const QString &qmlName);
    // The engine's filter state and, for the selection tools, their filter UI.
    void setFilterUiState(const QString &filterState, const QString &selectionUi);
    void addDialogWatermarkProvider(const QString &qmlName, QQmlEngine *engine);
    void runDialogShownFollowUps(const QString &qmlName, const QString &pageData);
    void runDialogDestroyedCleanUp(const QString &qmlName);
    void runDialogClosedCleanUp(const QString &qmlName);
    // The pages that hold the window's page index while they are open (browser, puzzle,
    // batch): entering one keeps the page it came from, and closing it gives that back.
    void enterHostedPage(int index);
    void leaveHostedPage(const QString &qmlName);
    // Closes the page that holds the window, leaving for the home page: a document opens.
    void closeHostedPageForDocument();
    // Clears every raw object pointer the window keeps for obj (the engine is deleting it).
    void forgetObject(CVDRootObject *obj);
    // Does the same for every object of a document that is closing.
    void forgetDocument(IDocument *document);
    // Steps of the notifications: the two branches of a selection report (false: the report
    // stops without its tail).
    void announceEmptySelection();
    bool announceSelectedObject(const QList<CVDRootObject *> &objs, CVDRootObject *selected, int tool,
                                bool selectionRegion);

    void showPendingLoginPage();
