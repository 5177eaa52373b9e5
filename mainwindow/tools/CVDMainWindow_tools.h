// Part of CVDMainWindow's class body, included by CVDMainWindow.h inside the class:
// the tools (tool modes, pens, shapes, text, selections and masks) family declares
// its methods here, beside their bodies in this folder.

public:
    // ---- Start-up and the QML interface's property accessors --------------------------------
    // Property accessors of the QML interface.
    void setTextAttribute(const QVariantMap &attrs);
    void setArtTextAttribute(const QVariantMap &attrs);
    void setPhantomAttribute(const QVariantMap &attrs);
    void setShadowAttribute(const QVariantMap &attrs);
    bool selectObjCanDelete();
    void setPainterBrushSize(int size);
    void setPainterBrushOpacity(int opacity);
    void setEraserSize(int size);
    void setEraserOpacity(int opacity);
    bool objectNormalState();

    // ---- Window shell, work area, zoom steps and window mouse input -------------------------
    float getViewScaleValue() const;

    // ---- Editing page: documents, pages and the canvas view ---------------------------------
    void deactivatePainter(bool announce, bool commit);
    void exitPainter();
    void updateObjectList(bool announceSelection, bool markSelection);

    // ---- Pages, canvas size, zoom, work area and guides -------------------------------------
    // Methods of other families this family calls; their own work fills the bodies.
    void setPainterObjectParam();

    // ---- Editing page: tool-mode machine ----------------------------------------------------
    Q_INVOKABLE void setAction(int act);
    // The tool table's row of an action (icon, tip, shortcut, options bar); empty without one.
    Q_INVOKABLE QVariantMap toolRow(int action) const;
    Q_INVOKABLE void recordCurentMode();
    Q_INVOKABLE void resetRecordMode();
    Q_INVOKABLE void doSelect();
    Q_INVOKABLE void doSelectObject();
    Q_INVOKABLE void doRoam();
    Q_INVOKABLE bool doSelectBrush(bool erase);
    Q_INVOKABLE void doInsertTextV2();
    Q_INVOKABLE void undo();
    Q_INVOKABLE void redo();
    Q_INVOKABLE void doSelectAdjustCanvas();
    Q_INVOKABLE void doSelectAdjustImage();
    Q_INVOKABLE void doSelectAnimation();
    Q_INVOKABLE void doSelectEdu();
    Q_INVOKABLE void doSelectFrame();
    Q_INVOKABLE void doSelectMagic();
    Q_INVOKABLE void doSelectSticker();
    Q_INVOKABLE void doSelectPicture();
    Q_INVOKABLE void doSelectClickNull();
    Q_INVOKABLE void doSelectAiMagicPen();
    Q_INVOKABLE void notifyCurrentToolChanged(const QString &toolName);
    void notifyCurrentToolChangedImpl(const QString &toolName, bool switchPainterOff = true);
    Q_INVOKABLE void notifyChangedToPainterTool() { emit changedToPainterTool(); }
    Q_INVOKABLE void notifyChangedToPaintBucketTool() { emit changedToPaintBucketTool(); }
    Q_INVOKABLE void notifyChangedToEraserTool() { emit changedToEraserTool(); }
    Q_INVOKABLE void notifyChangedToImageClipMode() { emit changedToImageClipMode(); }
    Q_INVOKABLE void notifyChangedToCanvasClipMode() { emit changedToCanvasClipMode(); }
    Q_INVOKABLE void doSyncTransformToolType(const QString &toolType, const QString &toolname, const QString &iconUrl);
    Q_INVOKABLE void upLeftToolAdjustPenBotton(const QString &pentype, const QString &penname, const QString &penicon);
    Q_INVOKABLE void upLeftToolSelectBotton(const QString &shapetype, const QString &shapekey,
                                            const QString &shapename, const QString &shapeicon);

    // ---- Shapes family: sign tool, Bezier pen, element fill and stroke ----------------------
    Q_INVOKABLE void doSelectSign();
    Q_INVOKABLE QVariantMap getShapeParam();
    Q_INVOKABLE void setShapeParam(const QVariantMap &params);
    Q_INVOKABLE void selectBezierPen();
    Q_INVOKABLE void quitBezierPenIfNeeded();
    Q_INVOKABLE void setElementAttribute(const QVariantMap &elementParams, int type);
    Q_INVOKABLE void setElementFillAttributes(const QVariantMap &params);
    Q_INVOKABLE void setElementStroke(const QVariantMap &elementParams);
    void setShapeDefaultPenWidth(int width);
    // What the Bezier pen hands setFillProperty for the stored shape choices.
    static QVariantMap bezierPenFillMap(const QVariantMap &signparam);

    // ---- Tool switches: follow-up, deform handles, colour sucker ----------------------------
    void doAfterToolChanged(int toolCode);
    void checkAndSetDeformHandles(CVDRootObject *object, const QString &mode);
    Q_INVOKABLE void doColorSucker(const QString &opkey);

    // ---- Canvas cursors and the pen-size preview --------------------------------------------
    Q_INVOKABLE void setCustomCursor(const QString &type) { setCustomCursor(type, 0); }
    QCursor getCursor(const QString &name);
    // Builds the cursor of a name and rotation into the cache (key name, "_r" when rotated).
    void buildCursor(const QString &name, int angle);
    void createPenCursor(int width, bool reuse);
    Q_INVOKABLE void setSliderComboBoxCustomCursor(bool hovered);
    Q_INVOKABLE void doPreviewPenSize(int iPenSize);
    Q_INVOKABLE void doHidePenSize();
    // Where the pen-size preview of that pen size goes, in window coordinates.
    QRect penSizePreviewRect(int penSize) const;

    // ---- Tool preconditions on the selection ------------------------------------------------
    // A check that asks whether the layer becomes a picture says no at once; on Yes the layer
    // is converted and again runs (what the person asked for, done now that it may be).
    Q_INVOKABLE bool adjustLayerWhetherSupportTools(const QString &toolName);
    bool adjustLayerWhetherSupportTools(const QString &toolName, std::function<void()> again);
    Q_INVOKABLE bool adjustLayerWhetherSupportToolsPC(const QString &toolName);
    bool adjustLayerWhetherSupportToolsPC(const QString &toolName, std::function<void()> again);
    bool checkSelectObject(bool warn);
    bool checkSelectedImageObject(bool warn, std::function<void()> again = {});
    Q_INVOKABLE void closePaintBucketToolbarV2IfNeeded();
    // With nothing chosen, a tool that needs a layer takes the single candidate (the object
    // shown selected on the canvas, else the layer the brush made and paints on) as a click
    // on its layer row would.
    void adoptSoleLayer();
    // The layer a tool works on after adoptSoleLayer; null when there is none.
    CVDRootObject *pictureLayerForTool();

    // ---- Load completion --------------------------------------------------------------------
    std::function<void(bool)> makeDocumentLoadCallback(const QString &path, bool a, bool b, int c);
    std::function<void(bool)> makePictureLoadCallback(const QString &path, bool a);
    // Arms the one-shot callback that the next load completion fires.
    void armAfterOpenCallback(std::function<void(bool)> callback);
    // Fires the armed after-open callback once, disarmed before the call.
    void fireAfterOpenCallback(bool ok);
    // Runs the callback the load in progress installed, once: it is taken out first.
    void runLoadFinishedCallback(bool ok);
    // Ends a load: neither its callback nor an unfired after-open callback is left for the
    // next load to run.
    void forgetLoadCallbacks();

    // ---- Selection queries and undo and redo ------------------------------------------------
    Q_INVOKABLE bool isImageObjectMainSelected();
    Q_INVOKABLE int isImageObjectSelected();
    Q_INVOKABLE bool isSvgType(CVDRootObject *pObj = nullptr);
    Q_INVOKABLE bool isEnableLayerStyle();
    Q_INVOKABLE QVariantMap getLayerEffectsParameters();
    Q_INVOKABLE void undoRedoToIndex(bool is_undo, int index);
    // The main layer row's object, null when that row is not selected.
    CVDRootObject *mainLayerObject();

    // ---- Called by the core -----------------------------------------------------------------
    // Tools family: the canvas cursor by name and angle; the selection tool's own cursor.
    virtual void setCustomCursor(const QString &strCursorName, int nRotate);
    void setSelectionCursor(const QString &strCursorName);
    // Tools family: layer rows and their actions.
    Q_INVOKABLE void adjustObjectByObjId(const QString &objId, const QString &action, const QString &value);
    // A change that is saved but makes no history step still makes closing ask.
    void markDocumentChanged();
    Q_INVOKABLE void doExpandGroup(int curIndex, bool bExpand);
    Q_INVOKABLE void doMoveObj2Group(int from, int to, int curMouseIndex, bool bMove2Group);
    Q_INVOKABLE void doCreateGroupObject(int selectedCount, bool bShortCut);
    Q_INVOKABLE void doCreateGroupObject(int curIndex);
    Q_INVOKABLE void doGroupObject();
    Q_INVOKABLE void doUngroupObject();
    Q_INVOKABLE bool canMergeSelectObjects() override;
    Q_INVOKABLE bool canSetToBeClipMask();
    Q_INVOKABLE bool mergerSelectedObjects();
    Q_INVOKABLE void updateLayerSelectedModel(int curIndex = -1);
    Q_INVOKABLE void moveObjectItem(int from, int to, int count);
    Q_INVOKABLE void doMenuFormatLayertop() override;
    Q_INVOKABLE void doMenuFormatLayerup() override;
    Q_INVOKABLE void doMenuFormatLayerdown() override;
    Q_INVOKABLE void doMenuFormatLayerbottom() override;
    Q_INVOKABLE void updateGroupRightAdjust();
    void arrangeSelectedObject(int where);
    Q_INVOKABLE int getGroupChildCounts(const QString &objId);
    Q_INVOKABLE bool isGroupBottom(const QString &objId);
    Q_INVOKABLE int getSelectLayerGroupLockState() override;
    CVDRootObject *getSelectedLayerObject() override;
    CVDRootObject *getRootObject();
    int getLayerAndParentOfSelection(IVdPage *page, CVDRootObject *&group, CVDRootObject *&object);
    void setObjLayerListCurrent(CVDRootObject *obj);
    bool lockSelectedObject();
    // Rows of the layer list: names and places of new rows, group trees, the z order.
    void addObjectToLayerList(CLayerController *list, CVDRootObject *obj, int level, const QString &parentId,
                              bool insert);
    void doInitLayerItems(CLayerController *list, const QList<CVDRootObject *> &objects, CVDRootObject *parent,
                          int level);
    int getLayerInsertIndex(CVDRootObject *obj, CLayerController *list);
    void sortLayerRowsByZorder(CLayerController *list);
    int getValidMaxNameIndex(bool forShape);
    QString getImageType(CVDRootObject *obj);
    QList<CVDRootObject *> getBrotherObjects(CVDRootObject *obj);
    CVDRootObject *getObjectAbove(CVDRootObject *obj);
    // Visible members of a group's subtree, depth first, each group after its members.
    QList<CVDRootObject *> getChildObjects(CVDRootObject *group);
    int getGroupDepth(CVDRootObject *obj, int base);
    // Tools family: clipboard, cut and delete.
    Q_INVOKABLE void copy();
    Q_INVOKABLE void copyAndPaste();
    Q_INVOKABLE void paste();
    Q_INVOKABLE void cut();
    Q_INVOKABLE void deleteObj();
    Q_INVOKABLE void doDeleteObj();
    Q_INVOKABLE void deleteLayer() override;
    Q_INVOKABLE void copyToClipboard(const QString &cpContent);
    void copySelectionRegion(bool asNewObject);
    bool copySelectionPixels();
    bool hasSelectionRegion();
    // Tools family: object transforms, alignment and attribute commands.
    Q_INVOKABLE void rotate(int degree);
    Q_INVOKABLE void setRotate(int degree);
    Q_INVOKABLE void setRotateRelative(int degree);
    void doMergeRotationAttribute();
    Q_INVOKABLE void mirror();
    Q_INVOKABLE void flip();
    Q_INVOKABLE void rotateImage(int nRotate);
    Q_INVOKABLE void scaleObject(int scaleMode, int value);
    void scaleObject(CVDRootObject *pObj, int scaleMode, int value);
    int scaleObjectType(int scaleMode, int value, CVDRootObject *pObj);
    Q_INVOKABLE void setObjectPosition(int x, int y, int width, int height);
    Q_INVOKABLE void setOpacity(int value, const QString &action);
    Q_INVOKABLE int getOpacity();
    Q_INVOKABLE QSize getRotateObjSize();
    // Bounding size of a w x h rectangle turned by angle degrees, and where its own corner
    // lies in that box. (Alignment places the frame as drawn, mirrored or flipped too.)
    static void getRotatedBoundingSize(double angle, const QSizeF &size, double &width, double &height,
                                       QPointF &offset);
    // Stretch mode of the selected picture; other objects are left alone.
    Q_INVOKABLE void setStretchMode(bool transform);
    Q_INVOKABLE void setStretchMode(bool stretch_transform, const QString &transform_tool);
    Q_INVOKABLE bool getStretchMode();
    Q_INVOKABLE QVariantMap getStretchParams();
    Q_INVOKABLE double getSelectedObjectScale();
    Q_INVOKABLE int getSelectedObjectMatchValue();
    Q_INVOKABLE void alignMultiObjects(const QString &align);
    Q_INVOKABLE void alignObject(int aligneMode);
    // Sends an action to an SVG-kind object (the given one or getRootObject).
    Q_INVOKABLE void setActiveAction(int actionIndex, CVDRootObject *pObj = nullptr);
    void setSelectObjParam(CVDRootObject *object, const QVariantMap &params);
    // The parameter block of special property 203: the map in Qt 5.15's stream form.
    static QByteArray objectParamBlock(const QVariantMap &params);
    QSize getCurrentPageSize();
    void notifyPositionChanged(CVDRootObject *object);
    void refreshObjInfo(CVDRootObject *object);
    void applyObjectRect(CVDRootObject *obj, const QRectF &newRect, const QRectF &oldRect);
    bool confirmRotate(CVDRootObject *obj, bool a, bool b);
    // Tool-mode helpers that object editing calls; filled by their own features.
    bool activeVdPainter(bool erase);
    void refreshObjectNormalState(const QString &objId);
    // Tools family.
    void initToolColorParams();
    void initCursors();
    void initCustomResIcons();
    void buildAdjustPenModel();
    // Tools family, called by the edit commands.
    void setObjectRect(CVDRootObject *object, const QRect &rect) override;
    void moveObjectItemRedo(int from, int to) override;
    void moveObjectItemUndo(const QVariantList &savedOrder) override;
    // Keyboard family: operations of other families that the key handlers call. Each does
    // nothing (or answers "not possible") until its family builds it.
    QVariantMap getParamForImageSelect();
    Q_INVOKABLE void setParamForPainter(const QString &key, const QVariant &value);

    // ---- Animated portraits, motion items and the sound dialogs -----------------------------
    // Brush family: the painter engine as brush and eraser.
    void load_painter_resource_impl();
    Q_INVOKABLE bool isPainterResouceLoaded();
    Q_INVOKABLE bool isPainterBrushActive();
    Q_INVOKABLE QVariantMap getParamForPainter();
    Q_INVOKABLE void setParamForPainter(const QVariantMap &params);
    // The painter-run adjust pens: "bright", "dark", "blur_filter", "sharp_filter", "finger".
    void handleBrightBrush(const QVariantMap &params, const QString &penType);
    Q_INVOKABLE QVariantMap getPhantomParam();
    Q_INVOKABLE void setParamForPhantomSelect(const QVariantMap &params);

    // ---- Fills of pages and objects ---------------------------------------------------------
    Q_INVOKABLE virtual void setFillProperty(bool isPage, int fillType, const QVariantMap &params);
    // The fill as drawn, of the page or of the selected object, in the form setFillProperty takes.
    Q_INVOKABLE QVariantMap getFillProperty(bool isPage);
    // Fills one object, or the page when object is null.
    void setFillPropertyByParams(CVDRootObject *object, int fillType, const QVariantMap &params);
    // False for a fill type outside 0 to 5.
    bool buildFillProperty(CPageBgProp *prop, int fillType, const QVariantMap &params);
    void buildColorFill(CPageBgProp *prop, const QVariantMap &params);
    bool buildGradientOrPictureFill(CPageBgProp *prop, int fillType, const QVariantMap &params);
    void applyFillProperty(CVDRootObject *object, const QString &action, CPageBgProp *prop);
    // A text's colour fill is the colour of its glyphs.
    void fillTextGlyphs(CVDRootObject *text, const QColor &colour, const QString &action);

    // ---- Pens: pen record, pen tools, art pen, motion paths, stroke merging -----------------
    Q_INVOKABLE QVariantMap getPenParameter();
    Q_INVOKABLE void setPenParameter(const QVariantMap &params);
    Q_INVOKABLE void doSelectGraffiti();
    Q_INVOKABLE void doSelectSmartPen();
    Q_INVOKABLE bool isUsePainterForAdjustPen(const QString &penType);
    void applyPenColorAndWidth(const QVariantMap &params, bool refreshCursor);
    void applyPenKind(int penKind, bool selectTool);
    void selectPenTool(int toolCode);
    void setChinaBrushStyle(int style);
    Q_INVOKABLE void selectArtPenImage(const QString &path, double stampscale, int stampopacity);
    Q_INVOKABLE void selectPenArtPenType(int nType);
    Q_INVOKABLE void drawLineForPath();
    // Folds the strokes under a finished one into one object; true when merged.
    bool mergeDrawLineForPath(CVDRootObject *finished, int minCount);

    // ---- Pens: tool colours, paint bucket, colour picking -----------------------------------
    QVariant getToolColor(const QString &key);
    Q_INVOKABLE bool doPaintBucket();
    // The bucket becomes the tool, once its layer is settled.
    void takeUpPaintBucket();
    Q_INVOKABLE bool isPaintBucketActive();
    Q_INVOKABLE void doUpdateSingleAlpha(int alpha);
    Q_INVOKABLE void notifyFillColorChanged() { emit fillColorChanged(); }
    Q_INVOKABLE QColor getColorByPosition(int nX, int nY);
    Q_INVOKABLE QColor getImageColorByPixel(int x, int y);
    Q_INVOKABLE void getColorCmykValue(const QColor &rgb, double nRatioC, const QString &QmlType);
    Q_INVOKABLE void getColorHsvValue(const QColor &rgb, const QString &QmlType);

    // ---- Pens: the image-select record routing ----------------------------------------------
    Q_INVOKABLE virtual bool setParamForImageSelect(const QVariantMap &params);
    void setToolParam(const QVariantMap &records);
    virtual void setImageSelectShape(const QString &shapeKey);

    // ---- Canvas view host: what the canvas view and its menu ask of the window --------------
    // The zoom tool, zoom table, tool modes and layer commands answer from ICanvasHost's
    // neutral defaults until their own families take them over.
    QSize getMainWindowSize() override { return size(); }
    float getViewScaleValue() override;
    int getSelectedObjectsNumber() override;
    int getSelectedObjectsType() override;
    CVDRootObject *getSelectedObject() override;
    void getChildObjects(CVDRootObject *group, QList<CVDRootObject *> &children) override;
    int getLayerCount() override;
    int getLayerIndexByObjId(const QString &objId) override;

    // ---- Selections, masks, clipping masks and the canvas cutter ----------------------------
    // The image-select tool's side of the window.
    void restoreSelectionParams();
    Q_INVOKABLE bool showEmptySelection();
    Q_INVOKABLE QString getSelectionSubType();
    void setToolType(int action, int toolCode, const QString &selectionKey) override;
    // Where showMoreSelection puts the selection-shape popup, in window coordinates.
    QPoint selectionPopupPoint(const QString &tooltype);
    // Shows the selection-shape popup of that tool type at a window point (the popup's own
    // feature fills it in).
    virtual void showSelectionPopup(const QString &tooltype, const QPoint &windowPoint);
    // Shapes and Bezier paths turned into selections and custom masks; frames and masks.
    // Points along a shape's outline on the page, spaced by length; empty for other kinds.
    static QVariantList shapeOutlinePoints(CVDRootObject *obj);
    Q_INVOKABLE void createSelectionByShapeOrBezierpen();
    Q_INVOKABLE void createCustomMaskByShapeOrBezierpen();
    Q_INVOKABLE void closeSelection();
    Q_INVOKABLE void applyFrameToObject(const QString &strFileName);
    Q_INVOKABLE void applyMaskToObject(const QString &strFileName);
    Q_INVOKABLE void doApplyMaskToObject(int iSrcWidth, int iSrcHeight, int iStartX, int iStartY, double dAngle,
                                         bool imgMirror, int iExpandValue, bool imgNegative,
                                         const QString &strAction);
    Q_INVOKABLE void deleteCustomMaskFile(const QString &fileName, int itemIndex);
    Q_INVOKABLE void doDeleteCustomMaskFile(const QString &fileName, int itemIndex);
    void doImageFrameOrMaskReset(const QString &kind, CVDRootObject *obj);
    // Masks and clipping masks.
    Q_INVOKABLE void doMaskSetup();
    Q_INVOKABLE void showCustomMaskDialog();
    Q_INVOKABLE void setCustomMaskObject(int maskType, int factor);
    bool createCustomMaskFromSelection();
    Q_INVOKABLE void rebuildMaskObject();
    Q_INVOKABLE bool setObjToClipMask();
    Q_INVOKABLE bool unsetObjToClipMask();
    Q_INVOKABLE QString getCustomMaskObjectPath();
    void imageToMaskType(QImage &image_Old, QImage &image_new, int maskType, int factor);
    Q_INVOKABLE void emptyMaskObject();
    // Saves the selected object as the custom-mask source "test.png"; false without one.
    Q_INVOKABLE bool getObjectMaskData();
    // The custom-mask list text with one more entry; false (text untouched) when it does
    // not parse.
    static bool appendCustomMaskEntry(QString &listText, const QString &maskId, const QString &tagName);
    // The material controller's custom-mask list (its own feature fills these in).
    QString readCustomMaskFile(const QString &dir);
    void saveCustomMaskObject(const QString &dir, const QString &listText);
    void getMaskMaterialItem(const QString &kind);
    // AI magic pen helpers of other families.
    void clearMaskObjectsForAIMagicPen();
    // The canvas cutter.
    Q_INVOKABLE void doSetCutterVisable(bool bVisable);
    Q_INVOKABLE void doUpdateCutterSize(bool bRatio, bool bCenter, int width, int height);
    // The crop frame's size on the current page, empty without one.
    Q_INVOKABLE QSize cutterFrameSize();
    Q_INVOKABLE void doKeepOriginalScale(bool bRatio, bool bCenter, bool bOrigina, int width, int height);
    Q_INVOKABLE void doLockCutterScale(bool bLockSize, bool bLockScale);
    Q_INVOKABLE bool isCutting() override;
    Q_INVOKABLE void setCutCanvasOriginalSize();
    // The cutting bar (size, ratios, Cut and Cancel) under the top tool bar.
    Q_INVOKABLE void showCanvasCuttingBar();
    // Ends canvas cutting without a cut: the frame and its bar go, the page is unchanged.
    Q_INVOKABLE void leaveCanvasCutting();
    static QSize calcCutterSize(bool bRatio, const QSizeF &pageSize, int width, int height);
    // Image clip: the selected picture cropped to a rectangle drawn on it. The clip bar
    // (Confirm, Cancel) shows under the top tool bar while it runs.
    Q_INVOKABLE void imageClip(int posX, int posY);
    void showImageClipBar();

    // ---- Called by QML, with default arguments ----------------------------------------------
    // Tools family.
    Q_INVOKABLE void doInsertSelection(const QString &shapekey, bool generate_polygon = false, const QString &shapetype = QString(), bool offSignal = false);
    Q_INVOKABLE virtual void showMoreSelection(const QString &tooltype = QStringLiteral("SELECTION"));
    Q_INVOKABLE bool doSelectAdjustPen(const QString &pentype, bool offSignal = false);
    // The clone pen's next click on the canvas sets its source (cloneSourcePicked follows).
    Q_INVOKABLE void setCloneSourcePicking(bool picking);
    Q_INVOKABLE bool doSelectDeformTool(const QString &deformtype, bool bAutoTrigger = false);
    Q_INVOKABLE void setArtTextParam(const QVariantMap &params, bool bRelation = false);
    Q_INVOKABLE void setOtherParam(const QVariantMap &params, bool bRelation = false);
    Q_INVOKABLE void doMenuproConvertToImage(bool bAutoSelect = false);
    Q_INVOKABLE void adjustLayerWhetherSupportToolsPad(const QString &toolName, QObject *receiver = nullptr, const QJSValue &on_finished = QJSValue());
    // Imaging family.
    Q_INVOKABLE void setObjBeforeDoAiMagicPenEffect(bool clearMaskObjects = false);

    // ---- Text family: text and art-text records, inserting and editing text -----------------
    // Snapshot protocol: "startview", previews, then "confirm" (one undo step) or "cancel".
    Q_INVOKABLE void setTextParam(const QVariantMap &params);
    // The text object's own view protocol: edits reach the selected characters.
    Q_INVOKABLE void setTextParam(const QVariantMap &params, const QString &action);
    Q_INVOKABLE QVariantMap getTextScaleValue();
    Q_INVOKABLE QStringList getFontFamilies();
    Q_INVOKABLE int getFontFamilyIndex(const QString &fontFamily);
    Q_INVOKABLE QStringList getFontStyles(const QString &family);
    void syncShadowAttribute(CVDRootObject *object);
    void setShadowParam(CVDRootObject *object, const QVariantMap &params);
    Q_INVOKABLE void doInsertText2();
    Q_INVOKABLE void doInsertText();
    Q_INVOKABLE void doInsertWritingMaterial(const QString &strMaterial);
    Q_INVOKABLE void emptyWritingMaterial();
    Q_INVOKABLE void doTextEndEdit();
    Q_INVOKABLE void setTextObjectEndEdit();
    Q_INVOKABLE bool isTextObjectMainSelected();
    Q_INVOKABLE void doInsertArtText(const QString &strInputText = QString());
    void doInsertAIText(const QString &strText);
    Q_INVOKABLE void doArtTextSwitch();
    // Steps shared by both art-text insertions; the AI text has its own size and place.
    // Answers the new art text, null without a page or an object.
    CVDRootObject *placeArtText(const QString &text, bool aiText);
    // A selection change ends the text edit whose snapshot the window keeps.
    void dropTextSnapshot();
    // Fill kinds 2 to 5 of a fill record, and what a fill does before it is built: the
    // texture size guard and the remembered picture fill. False: the fill stops there.
    bool buildGradientFill(CPageBgProp *prop, const QVariantMap &params);
    void buildPictureFill(CPageBgProp *prop, const QVariantMap &params);
    bool checkFillPicture(int fillType, const QVariantMap &params);

    // ---- Inserting objects: pictures, frames, animations, the camera ------------------------
    // Picker commands: the picked picture joins the page unfitted at the insert position.
    Q_INVOKABLE void doInsertImage();
    Q_INVOKABLE void doInsertFrame();
    Q_INVOKABLE void doInsertMagic();
    Q_INVOKABLE void doInsertAnimation();
    Q_INVOKABLE void doInsertAnimatedImage(const QString &strFilePath);
    Q_INVOKABLE void cameraCapture();
    Q_INVOKABLE void cameraCaptureDone(const QString &strPath);
    Q_INVOKABLE bool checkCameraAvailable();
    Q_INVOKABLE bool checkAudioInputAvailable(bool bPrompt);

    // ---- Blank images, art-pen images and education objects ---------------------------------
    Q_INVOKABLE CVDRootObject *creatNewBlankObj(CVDRootObject *pOriObj);
    Q_INVOKABLE void createBlankImage(const QString &strObjName, int imageWidth, int imageHeight,
                                      const QColor &inputBgColor, bool bAddToUndo = true, bool selectObject = false,
                                      bool useEmptyImage = false);
    Q_INVOKABLE void createArtPenImages(const QString &path, const QString &strBaseName = QString());
    Q_INVOKABLE void doInsertEduObject(const QString &strSubject, int nIndex);
    Q_INVOKABLE void doExchangeEduObjValue(const QString &strEduObjId, const QString &strEduObjValue);
    Q_INVOKABLE void doInsertPen();

    // ---- Education, dynamic and motion object settings --------------------------------------
    Q_INVOKABLE void setEduObjValue(const QString &strEduObjId, const QString &strEduObjValue, const QString &strTag);
    void applySettingValue(CVDRootObject *object, const QString &id, const QString &value, QVariantList &list);

    // ---- Objects from files and special objects ---------------------------------------------
    void setLineDefaultWidth(int width);

    // ---- Called by the notifications --------------------------------------------------------
    // Tools family (virtual where the notifications' tests stand in for them).
    Q_INVOKABLE QVariantMap getTextParam();
    Q_INVOKABLE QVariantMap getArttextParam();
    void loadVariantSettingList(const QString &json, QVariantList &out);
    virtual bool createPainterObject(bool requested);
    QImage processMaskCustomImage(const QString &id);

public slots:
    // ---- Online image tools' results, passed on by the application instance -----------------
    void onDoSelectionShapeChanged(const QString &tooltype, const QString &toolname, const QString &shapekey,
                                   const QString &iconurl);
    void textLayerOption();
protected:
    // Shapes family: the stored shape choices ("signparam"), a shape list entry's tool and
    // defaults, and the selection cleared before a drawing tool starts.
    QVariantMap storedSignParam();
    void selectShapeListEntry(int index);
    void deselectForDrawingTool();
    // A tool chosen again after the convert question's Yes: its action, recorded as a choice.
    void takeUpActionAgain(int action);
    // Asks whether object becomes a picture; on Yes it is converted (and selected) before
    // answered hears the answer. False: asked, the caller stops where it stands; true only
    // while a request is done again after that Yes.
    bool askConvertToImage(const char *questionId, const char *fallback, CVDRootObject *object,
                           std::function<void(bool converted)> answered);
    bool effectRules(const QString &toolName, CVDRootObject *object, const ToolCheckVoice &voice);
    bool selectionRules(const QString &toolName, const QList<CVDRootObject *> &selected,
                        const ToolCheckVoice &voice, const char *lockedId, const char *lockedText);
    // The pad's tool check; again as for adjustLayerWhetherSupportTools.
    bool padToolCheck(const QString &toolName, std::function<void()> again);
    bool padToolCheck(const QString &toolName, const ToolCheckVoice &voice);
