// Part of CVDMainWindow's class body, included by CVDMainWindow.h inside the class:
// the documents (documents, pages, opening, saving, export, presentation) family declares
// its methods here, beside their bodies in this folder.

public:
    // ---- Start-up and the QML interface's property accessors --------------------------------
    // Shell duties that start-up relies on.
    Q_INVOKABLE void newDocument();
    // Property accessors of the QML interface.
    void setCurDirectory(const QString &folder);

    // ---- Editing page: documents, pages and the canvas view ---------------------------------
    Q_INVOKABLE void setPageIndex(int index);
    Q_INVOKABLE void setCurrentPage(const QString &pageName);
    Q_INVOKABLE void newPage();
    Q_INVOKABLE void triggerCurrentPageSize();
    Q_INVOKABLE void triggerCurrentPageSizeEx();
    void setCurrentPageIndex(int index);
    void updateSceneSize(int width, int height, bool keepZoom);
    // Hides the current view, gives the document a view; its place in the view list.
    int setWorkspaceWidget(IDocument *document, bool show);
    void updateDocumentList();
    // Each tab's changed mark, read from its document's own flag: the only writer of the marks.
    void showModifiedMarks();
    static QString modifiedMark(const IDocument *document);
    void refreshAfterDocumentChange(bool exitPainter, bool clearLayers);
    Q_INVOKABLE void doNewDocument(const QString &target, int x, int y, int width, int height);
    // Open documents: the new-image dialog, switching, closing, and the steps every new or
    // opened document passes through.
    Q_INVOKABLE void doMenuNewDocument(const QString &inputTypt = QString());
    void closeNewImage();
    // Whether a blank page of this size can be made; the new-image dialog offers no other.
    Q_INVOKABLE bool isCanvasSizeAllowed(int width, int height) const;
    Q_INVOKABLE void switchDocument(int index);
    // The name a document's tab shows, without the changed mark; empty for no document.
    QString documentTitle(int index) const;
    // The view index of the document in view, -1 without one.
    int currentDocumentIndex() const;
    // The document a load is filling (it is in view while it loads), -1 without one.
    Q_INVOKABLE int loadingDocumentIndex() const;
    Q_INVOKABLE bool closeDocument(int index, bool bSwitchToHome = true);
    // A changed document closes after the person's answer to the save question; after runs
    // then, closed or not, where a caller of closeDocument would go on. False, and after not
    // run, for an index out of range. (Virtual for the hand-over's tests.)
    virtual bool closeDocumentThen(int index, bool bSwitchToHome, std::function<void()> after);
    // The close itself, once nobody needs asking.
    void closeDocumentNow(int index, bool bSwitchToHome);
    // Closes the current document after the save question when it has changes (Ctrl+W).
    Q_INVOKABLE void closeCurrentDocument();
    // Closes the document at index as Ctrl+W closes the current one (the tab's close button).
    Q_INVOKABLE void closeDocumentAsking(int index);
    // A new blank document nobody has changed yet: a file opened over it takes its place.
    static bool isUntouchedBlankDocument(IDocument *document);
    Q_INVOKABLE void clearCurImage();
    void afterDocumentOpened(const QString &path, bool ok);
    Q_INVOKABLE void createOriginalThumbnail();
    Q_INVOKABLE void upOriginalThumbnail(const QString &fileName = QString());
    void updateAnimatedPortraitThumbnail(IDocument *document, bool updateList);
    void UpdateViewMatrix();
    bool checkOpenDocumentCount();
    Q_INVOKABLE QString getOpenDocumentNameSeal();
    Q_INVOKABLE void changeViewZoom(int idx, bool bFromToolbar = false);
    Q_INVOKABLE void zoomIn();
    Q_INVOKABLE void zoomNormal();
    void initPageRatioList();
    // Announces a zoom change: the label (a percentage or a string id) and the rate.
    void updateCurrentZoomRate(const QString &strRate, float fRate);

    // ---- Colour management: the profile lists and the colour-space controller ---------------
    void initColorspaceControl(class QQmlContext *context);
    // The open policy's profile goes into the document; false when a dialog was cancelled.
    bool applyOpenedDocumentProfile(IDocument *document, const QString &path);
    // A document made or switched to CMYK carries the CMYK working space in its files.
    void applyProfileBeforeWrite(IDocument *document);

    // ---- Pages, canvas size, zoom, work area and guides -------------------------------------
    Q_INVOKABLE void insertPage(int nIndex);
    Q_INVOKABLE void gotoPage(int nIndex);
    Q_INVOKABLE void nextPage();
    Q_INVOKABLE void previousPage();
    // The pages go together to the insertion place slot (0..count) of the list as it stands.
    // (Virtual for the page list's tests.)
    Q_INVOKABLE virtual void movePages(const QList<int> &pages, int slot);
    // One page to the insertion place nIndexTo: the same move (the page list passes one past
    // the page it lands behind when moving down).
    Q_INVOKABLE void movePage(int nIndexFrom, int nIndexTo);
    int getCurrentPageIndex();
    Q_INVOKABLE void doAddObjctPage(const QString &strAiType);
    Q_INVOKABLE int getDocColorSpace();
    Q_INVOKABLE void adjustDocColorSpace(int nColorSpace);
    Q_INVOKABLE void more(const QString &strIndex);
    Q_INVOKABLE void more() { more(QString()); }
    // The current page's preview for a page list, scaled into 250 x 150; null without a page.
    IVdPage *aMultiPageListOf(QGraphicsScene **multiPageScen, QImage &dstImage, QSizeF &Im);
    IDocument *getCurrentDocument();
    // Shows the document's current page in the view after a step, with its lists and size.
    void showCurrentPageInView();
    void showPageInView(IVdPage *page);
    // After a page was inserted (the engine made it current): the view, the lists and the
    // canvas size follow it.
    void showInsertedPage(const QSizeF &size);
    CVDRootObject *getCurrentPageBackgroundObj();
    QString pageBackground() const;
    // Handed to the document loaders; runs on their threads and only emits.
    static bool loaderProgressCallback(void *window, int percent);
    Q_INVOKABLE void adjustCanvasPosAndSize(int xOffset, int yOffset, double widthScale, double heightScale,
                                            int width, int height);
    Q_INVOKABLE void adjustImageSize(double widthScale, double heightScale, int width, int height, int oldratio,
                                     int newratio);
    Q_INVOKABLE CVDGraphicsView *doCutCanvas(bool bLockSize, int nWidth, int nHeight);
    // Turns (90, 270) or mirrors or flips the whole page as one undo step.
    Q_INVOKABLE void rotateCanvas(bool mirror, bool flip, int angle);
    void rotateCanvasImpl(CVDRootObject *object, const QRectF &oldPageRect, int angle);
    // The picker's picture as the current page's background.
    Q_INVOKABLE void setBackground();
    // A freshly created canvas counts as unchanged.
    Q_INVOKABLE void setCreateCanvas(bool bCreateCanvas);
    Q_INVOKABLE void doCutCanvasForObject();
    Q_INVOKABLE void canvasCropImageScale(float fRate, int width, int height);
    Q_INVOKABLE void canvasCropImageScaleCancel();
    Q_INVOKABLE QVariantMap getCanvasPara();
    QSizeF getCanvasSize();
    // The canvas cutter's start size for the crop scaling.
    void setCropScaleBase(int width, int height);
    // New page size, then every object but groups moved by (dx, dy); the page, or null.
    IVdPage *moveCanvasObjects(int dx, int dy, int width, int height);
    Q_INVOKABLE void customViewZoom(float fRate, bool bChangeView, bool bFromWheel = false,
                                    const QTransform &transformValue = QTransform(), bool updateHandler = true);
    Q_INVOKABLE void customViewZoomPC(float fRate, bool bChangeView, bool bFromWheel = false,
                                      const QPointF &curPoint = QPointF());
    Q_INVOKABLE void doAdjustViewScale();
    // The standard apply of a rate: the engine is told, the view's scale replaced.
    void applyViewZoom(float rate, int index, bool notify);
    void rebuildViewMatrix(float rate);
    // The first steps of a free zoom: false when it stops (with what it announced).
    bool beginFreeZoom(float &fRate, bool engineFlag, bool notify);
    // Turns the loupe on in that mode, or off when it already zooms that way.
    void switchLoupe(int mode);
    void stopTextEditing();
    Q_INVOKABLE void zoomOut();
    Q_INVOKABLE void updateWorkArea(bool centerWorkArea = false);
    void updateWorkAreaAfterLoad();
    Q_INVOKABLE void showFocusGraphicsView();
    Q_INVOKABLE void showRulerbar(bool bShowRulerbar);
    // The widget page bar over the canvas view's bottom-left corner; the choice is kept.
    bool isPageBarShown() const;
    Q_INVOKABLE void setPageBarShown(bool shown);
    CMultiPageNavigationBar *pageBar() const;
    void placePageBar();
    GuideManager *currentGuideManager();
    int doDrawGuideLine(int direction, int position, int unit);
    void doDrawGuideLineMove(int id, QMouseEvent *event);
    void doDrawGuideLineEnd(int id);
    Q_INVOKABLE void doMenuCreateGuide() override;
    Q_INVOKABLE void doMenuRemoveGuides();
    Q_INVOKABLE void doMenuLockGuides();
    Q_INVOKABLE void doMenuUnlockGuides();
    Q_INVOKABLE void doMenuHideGuides();
    Q_INVOKABLE void doMenuShowGuides();
    void customViewZoom(float fRate, bool bChangeView, bool bFromWheel, QTransform *transformValue,
                        bool updateHandler) override;
    void customViewZoomPC(float fRate, bool bChangeView, bool bFromWheel, QPointF *curPoint) override;
    // Methods of other families this family calls; their own work fills the bodies.
    void selectFirstUnlockedObject();

    // ---- Presentation and its recording as video --------------------------------------------
    // Fits the play range to the page count and opens the set-up page.
    Q_INVOKABLE void setupPresentation();
    Q_INVOKABLE void setupVideoExport();
    // Both queue the show: the QML handler returns before the show's dialog runs.
    Q_INVOKABLE void startPresentation();
    Q_INVOKABLE void videoExport(const QVariantMap &parameters);
    // Runs the show over the play range now (recorded: parameters hold "resolution" and the destination).
    void startPresentationWith(bool record, QVariantMap parameters);
    void showVideoExportProgress() override;
    void finishVideoExportProgress() override;

    // ---- Saving, save-as and picture export -------------------------------------------------
    Q_INVOKABLE bool doSaveDocument();
    Q_INVOKABLE bool doSaveAsDocument();
    Q_INVOKABLE void saveDocument(bool isSave = true);
    Q_INVOKABLE void saveAsDocument();
    bool saveDocumentImpl();
    bool saveAsDocumentImpl();
    // True only when the file was written.
    Q_INVOKABLE bool doMenuSaveAsFile(bool bCheckValidity = true, bool isSave = false, bool isSingleLayer = false,
                                      bool saveTitle = true);
    Q_INVOKABLE bool doSaveDocumentForAsynImp(const QString &strFilePath, bool saveRecently = true,
                                              bool exitPainter = true);
    bool executeSaveDocument(const QString &path, bool exitPainter);
    void afterSaveDocument(const QString &path, bool written, bool saveRecently);
    bool saveCurrentDocument(bool isSave);
    bool saveCurrentDocumentAs(bool isSave);
    int checkSaveFileType(QString &path);
    QString getAppSaveDir();
    void setAppSaveDir(const QString &path);
    bool getSaveAsFileName(bool allFormats, bool rememberFilter, QString &path);
    // Every save dialog of the window: the name the person typed kept whenever it can be
    // written as its type (writable lists those filters, "" the dialog's own), one question
    // before an existing file is replaced or a typed type is changed, about the file written;
    // a folder is never a target, and the file must be writable. False when cancelled or refused.
    bool chooseSavePath(const QString &title, const QString &proposed, const QString &filters,
                        const QString &writable, QString *selected, QString *path);
    // True, and the person told why nothing is saved, when path is a folder.
    bool refuseFolderTarget(const QString &path);
    // Whether a save may replace target, the file written for the name chosen, or write it
    // when the rule gave it another type than the one typed.
    bool confirmReplacing(const QString &chosen, const QString &target);
    // Whether a save into path may go on when the file cannot hold every page of the
    // document: the person is told what it will hold and may cancel. True for other files.
    bool confirmOnePageOfMany(IDocument *document, const QString &path);
    Q_INVOKABLE QString getDefaultFileName() const;
    Q_INVOKABLE void changeDocNameForAsterisk();
    Q_INVOKABLE QString getOriginalName() const;
    bool showJpgOptionsDialog(const QString &pageData);
    Q_INVOKABLE bool saveToJpgFile(const QString &strFilePath, int quality, bool bBaseLineOptimized, bool bProgressive,
                                   bool bFileSizeOnly);
    Q_INVOKABLE void menuSaveAsImageFile(const QString &fileName, bool isPage = true);
    Q_INVOKABLE void doMenuSaveCanvasAsImageFile();
    Q_INVOKABLE bool setAllImageItemLinkPath();
    // Sets the current document's flag; its tab's mark follows the document's notice.
    void setFileModified(bool modified);
    void removePngCompanionFile(const QString &path);
    bool isSpecialFormatFile(const QString &path);
    Q_INVOKABLE void saveRecentlyUsedItems(const QString &path);
    // Asks whether a modified document is saved before it closes. Yes saves it (asking for
    // a name when it has none) and answers whether that worked; No answers true and
    // saves nothing; Cancel answers false.
    void askToSaveBeforeClose(IDocument *document, std::function<void(bool mayClose)> answer);
    // File kinds by name ending, compared without regard to case.
    static bool hasFileSuffix(const QString &path, const QString &suffix);
    static bool isPvdOrPvtFile(const QString &path);
    static bool isJpegFile(const QString &path);
    static bool isPndOrPntFile(const QString &path);
    static bool isSaveInPlaceFormat(const QString &path);

    // ---- Printing, sharing and the page's output files --------------------------------------
    // The printer that writes a PDF file to the print parameters' "outputPath".
    static const QString PdfPrinterName;
    Q_INVOKABLE void doMenuprintFile();
    // False for a cancelled system dialog, no copies, or a printer (or PDF path) that
    // could not be started.
    Q_INVOKABLE bool doPrint(const QVariantMap &printParam, bool showPrintDialog);
    Q_INVOKABLE QVariantList getPrinterList(int dpiValue = 300);
    // Where a picture goes on the device's paper; empty rectangles for any zero size.
    static void getPrintRect(QRectF &target, QRectF &source, const QPaintDevice *device, QSize &sourceSize,
                             const QSize &pictureSize, const QString &layoutMode, int alignment);
    // The system print dialog over the printer; tests answer it instead.
    virtual int runPrintDialog(class QPrinter *printer, int lastPage);
    // The page over its page rectangle on transparent white; null without a page.
    static QImageEx renderPageForOutput(IVdPage *page);
    Q_INVOKABLE QString createCloudPrintFile();
    Q_INVOKABLE void showCloudPrintingDialog();
    Q_INVOKABLE QString createPngFile(const QString &strPath, const QSize &qsize = QSize(1366, 1024));
    Q_INVOKABLE QString saveFileForPrint(int maxWidth, int maxHeight);
    Q_INVOKABLE QString saveFileForShare();
    Q_INVOKABLE void share();
    // The upload-to-album page over the window, and its uploads; replies arrive as httpPostEnd.
    Q_INVOKABLE void upload();
    Q_INVOKABLE bool uploadToAlbum(const QString &localFilePath, const QString &photoName, int albumId);
    Q_INVOKABLE void uplocalPictureToAlbum(const QString &localFilePath, const QString &activetyno,
                                           const QString &titleName);
    // False, with nothing sent, when the file cannot be shared or no user is signed in.
    Q_INVOKABLE bool createShareLink(const QString &localFilePath, int nPeriod);
    Q_INVOKABLE void checkShareDir();
    Q_INVOKABLE virtual void addFileTransfer(const QString &name, const QVariantMap &map);

    // ---- Load completion --------------------------------------------------------------------
    // The after-load handling of the documents family (virtual for the callbacks' tests).
    virtual void handle_for_afterLoadImage(bool ok, const QString &path, bool bClear, bool bUpdateFolder, int fromType);

    // ---- Called by the core -----------------------------------------------------------------
    // Documents family.
    CVDGraphicsView *createGraphicsView(IDocument *document);
    // Posts a JSON record to a full URL and waits for the reply (bounded).
    Q_INVOKABLE void httpPostOnly(const QString &strUrl, const QString &jsonData);
    Q_INVOKABLE void readingFileRecords(int showRecordsCount = 8);
    Q_INVOKABLE bool hasOldRecentProjectsData();
    Q_INVOKABLE void recentProjectsDataMigration();
    // Recent family: the recent-projects records, the sample templates, the local JSON
    // stores and the clean-up of temporary files.
    Q_INVOKABLE bool hasNewRecentProjectsFile();
    Q_INVOKABLE void insertDefFileRecords();
    Q_INVOKABLE void replaceDefFileRecords();
    void replaceRecordItem(QJsonArray &list, const QString &source, const QString &target, const QString &size,
                           const QString &fileName);
    Q_INVOKABLE bool checkUpdateFileRecords(const QString &fileName);
    Q_INVOKABLE QString hasFileExistsAppend(const QString &path);
    bool deleteDirectoryFiles(const QString &dir);
    Q_INVOKABLE void deleteFile(const QString &strFileName);
    Q_INVOKABLE void deleteImageFile(const QString &strFileName, int nIndex);
    Q_INVOKABLE void deleteTmpFile();
    Q_INVOKABLE void doCleanTmpFile(const QVariantList &filelist);
    Q_INVOKABLE QString readLocalJsonFile(const QString &fileType, const QString &fileName = QString());
    Q_INVOKABLE void saveLocalJsonFile(const QString &fileType, const QString &fileContent,
                                       const QString &fileName = QString());
    Q_INVOKABLE void saveImageFile(const QString &strFilePath, const QString &strFileName, const QByteArray &fileContent);
    // A local path as the file URL that QML images load.
    Q_INVOKABLE QString toFileUrl(const QString &path) const;
    // Documents family: deletion of a page of the current document (virtual for the page
    // list's tests).
    virtual void deletePage(int nIndex);
    // A copy of the page goes right after it and is shown.
    virtual void copyPage(int nIndex);
    // The page list shows the document's pages as they stand and marks the page in view.
    void syncPageList(bool rebuild);
    // Documents family, called by the page commands.
    void adjustImageSizeImpl(double widthFrom, double heightFrom, int widthTo, int heightTo, int valueA, int valueB) override;
    void adjustCanvasPosAndSizeImpl(int dx, int dy, double valueA, double valueB, int width, int height) override;
    void doCutCanvasImpl(int dx, int dy, double valueA, double valueB, int width, int height) override;
    void doCutCanvasScale(int widthFrom, int heightFrom, int widthTo, int heightTo) override;
    void rotateCanvasByCommand(bool mirror, bool flip, int angle) override;

    // ---- Animated portraits, motion items and the sound dialogs -----------------------------
    // Documents family: the canvas view's labels show no object and the document info.
    void refreshInfoLabels();
    // Documents family: shows the page on the canvas view when it shows none yet.
    void attachPageToView(IVdPage *page);

    // ---- Called by QML, with default arguments ----------------------------------------------
    // Documents family.
    Q_INVOKABLE virtual void openDocument(const QString &filePath, bool bClear = false, bool bShowMsg = true, bool bUpdateFolder = true, int fromType = 0, const QString &strAppType = QString(), const QString &strBaseName = QString());
    Q_INVOKABLE void menuTypeFileRecords(const QString &type, const QString &newName = QString());
    // Where a record's file goes when renamed to newName (its suffix kept when newName has
    // none); "" after telling the user why the name cannot be used. fileName gets the name.
    QString recordRenameTarget(const QString &file, const QString &newName, QString *fileName);
    // The camera RAW suffixes, lower-case, without the dot.
    static const QStringList &cameraRawSuffixes();
    Q_INVOKABLE void doMenuSaveAsImageFile(bool bObject = true) override;
    Q_INVOKABLE void slotCreateObjectFinish(QImageEx *pImage, bool isObject, const QString &strObjectType, const QString &strFileName, const QString &strBaseName = QString());
    Q_INVOKABLE virtual bool doLoadImage(const QString &strFileName, const QString &strObjectType = QStringLiteral("image"), const QString &strBaseName = QString());
    // Documents family: opening files by their kind, the background picture load, pictures
    // placed on the page, and the file and folder dialogs that QML asks for.
    Q_INVOKABLE void openExternalDocumentImpl(const QString &filePath, bool bClear = false);
    void openResourceDocument(const QString &filePath, const QString &appType);
    Q_INVOKABLE void openFileForAddPic(const QString &opType, const QString &fillType);
    int openDocumentByType(const QString &path, bool bClear, bool bUpdateFolder, int fromType, const QString &strBaseName);
    void openDocumentFromList();
    QString toLocalFilePath(const QString &path) const;
    int doLoadImageEx(const QString &path, bool insertAsObject, const QString &objectType, QImageEx *sourceImage,
                      const QString &baseName);
    int loadImageWithProgress(const QString &path, bool insertAsObject, const QString &objectType,
                              QImageEx *sourceImage, bool removeAfterLoad, const QString &baseName);
    bool openNativeDocument(const QString &path);
    int handle_for_afterLoadTool();
    // Kinds family: an .svg file as one vector object, opened as a document or placed.
    int loadSvgDocument(const QString &path, bool insertAsObject, const QString &objectType);
    // The message for a damaged picture: read in part, or refused when nothing was read.
    QString damagedFileText(const QString &path, bool partlyRead) const;
    bool getExPreviewImage(const QString &containerPath, QString &folder, QString &fileName);
    // PDF and .ai pages as image layers, EPS through its options dialog, camera RAW through
    // its development dialog.
    QStringList getImagesFromPdf(const QString &pdfPath);
    QStringList getImagesFromPdfPage(const QString &pdfPath, int pageIndex);
    bool doLoadPdfFile(const QString &path, bool asObject, const QString &objectType);
    bool pdfImportCancelled() const;
    Q_INVOKABLE QString getEpsSize(int option);
    Q_INVOKABLE bool confirmOpenEps(const QString &width, const QString &height, const QString &resolution, int model,
                                    int antiAliasing);
    bool showEpsOpenOptions(const QString &path);
    Q_INVOKABLE bool openEpsFile(const QString &width, const QString &height, const QString &resolution, int model,
                                 int antiAliasing);
    Q_INVOKABLE bool doOpenRawImageOption(const QString &filePath);
    // Whether a picture of that size, or else of the size the file declares, fits the one
    // pixel budget of opened pictures; a file that declares none is left to its loader.
    Q_INVOKABLE bool checkOpenFilePixel(const QString &filePath, int imageW = 0, int imageH = 0);
    // How long the page is given to settle before an EPS or RAW options dialog shows over it.
    void setSettleDelayMs(int ms);
    void insertNewTmpFile(const QString &path);
    Q_INVOKABLE void cancel_load_image();
    Q_INVOKABLE bool checkFileExists(const QString &fullFileName);
    Q_INVOKABLE bool checkFileCanRead(const QString &fullFileName);
    Q_INVOKABLE qlonglong getLocalFileSize(const QString &filePath);
    Q_INVOKABLE QSize getImageSize(const QString &filePath);
    Q_INVOKABLE int getImgTransformation(const QString &filePath);
    Q_INVOKABLE void buildHistoricalData(const QString &fileName);
    Q_INVOKABLE bool isRawImageFile(const QString &filePath) const;
    bool doInsertImageObject(CVDRootObject *pObj, bool isObject, const QString &strObjectType, int nDpi,
                             const QString &strFileName, const QString &strBaseName);
    QPointF getObjInsertPos();
    Q_INVOKABLE QString getFileNameOrDirForQml(const QString &type, const QString &saveDir = QString());
    QString getOpenDocumentName();
    Q_INVOKABLE QString getOpenFileForAddName();
    Q_INVOKABLE QString getOpenFileName();
    Q_INVOKABLE QString getNoFeatureFile();
    Q_INVOKABLE QString getExistingDirectory(const QString &path);
    Q_INVOKABLE void getPageMoreType(const QString &type);
    void appendImageFileFilters(QString &filters);

    // ---- Where a picked file goes: targets built by their own features ----------------------
    Q_INVOKABLE virtual void notifyPickedIccProfile(const QString &filePath, const QString &sceneType);

public slots:
    // ---- Online image tools' results, passed on by the application instance -----------------
    void insertPsdLayerFinish(const QString &strFileName, bool bEnd);
    void insertPsdLayerCanceled();
    void insertPsdFile(IVdPage *pPage, QImageEx *image, const int totalLayers, const int canvasW, const int canvasH,
                       const QString &fileName);
    void insertPdfImage(IVdPage *pPage, QImageEx *image, const QString &docName, bool isObject);
    void PdfDocumentCount();
    void createPdfDoc();
    void insertEpsImage(QImageEx *image, const QString &width, const QString &height, const QString &resolution,
                        int model);
    void insertEpsObject(const QString &strFileName, bool isObject, const QString &strObjectType, QImageEx *pImage);
protected:
    // Saving family: the warning of a failed open or write, the JPEG options road (true
    // when the file was written), the document's path and name after a done write, the
    // write with its after-save step, and the success message.
    void showFileWarning(const char *textId, const QString &path);
    bool runJpgOptionsDialog(const QString &path);
    void finishDocumentWrite(IDocument *document, const QString &path, bool exitPainter);
    // After a save as PSD, what the file could not keep as it was read, in one notice.
    void tellPsdLosses(const QStringList &losses);
    bool writeAndReport(const QString &path);
    void showSaveSuccess();
    // The QML save entries' frame: busy while save runs on the current document; a done
    // save marks it saved and records it.
    bool runBusySave(const std::function<bool(IDocument *)> &save);
    // Export family: writes the picture with the dots per metre, warns when it fails.
    void writeExportImage(QImageEx image, const QString &path, int dotsPerMetre);
    // Presentation family: ends the video export after the current frame.
    void cancelPresentationVideoExport();

    bool waitForPdfHandshake();
    // Steps the PDF and EPS imports share: the loading thread under the progress dialog
    // (a cancel closes the dialog at once; the thread ends at its next step), the picture
    // as the only layer of a transparent page of its size, and the settled new document.
    void runImportThread(QThread &thread);
    void placeImportedPicture(IDocument *document, IVdPage *page, CVDRootObject *object, const QSize &size, int dpi);
    void settleImportedDocument(IDocument *document);
    void finishPdfDoc(const QSizeF &largest);
    int loadPdfDocument(const QString &path, bool insertAsObject, const QString &objectType);
    int loadEpsFile(const QString &path, bool insertAsObject, const QString &objectType);
    int loadRawDocument(const QString &path, const QString &objectType, const QString &baseName);
    // The reader that EPS pictures are read with; tests point it at a stand-in.
    virtual QImage readEpsPicture(const QString &path, const QSize &size, int dpi, int model, int antiAliasing);
