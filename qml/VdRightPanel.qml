import QtQuick 2.15
import "theme"

// The right column of the editing page: the Layers, Properties, Pictures and AI painting tabs, the page
// list and the status line.
Rectangle {
    id: panel
    objectName: "rightPanel"
    color: Theme.color("rightToolBarItemBgColor")

    property string tab: "layers"
    property bool aiOpened: false
    onTabChanged: if (tab === "ai") aiOpened = true
    property string zoomText: Theme.startZoom
    property var objectGeometry: null
    // The canvas panel replaces the document properties while the canvas is adjusted.
    property bool canvasMode: false
    // The selected object's mode key as the window announces it ("image", "text", ...).
    property string mode: ""
    // A picture's Properties tab shows its adjustments or its attributes.
    property bool showEffects: true
    // Smart beauty's tools stand in for the effect list until Back.
    property bool beautyShown: false
    function showBeauty() {
        panel.tab = "properties"
        panel.showEffects = true
        panel.beautyShown = true
    }
    // While a frame is open on its own the portrait panel stays, for Done.
    readonly property bool portraitShown: mode === "animatedportrait" || appMainWindow.isVPEditing
    readonly property bool ownPanelShown: portraitShown || mode === "sound"
    readonly property bool imageSwitchShown: tab === "properties" && mode === "image" && !canvasMode
                                             && !adjustLayerPanel.shown && !appMainWindow.isVPEditing

    Connections {
        target: appMainWindow
        function onUpdateViewZoomRate(strRate, fRate) { panel.zoomText = Theme.zoomText(strRate) }
        function onObjectSelectionChanged(key) {
            // Nothing selected: no object's geometry to show.
            if (key === "" || key === "clicknull" || key === "adjustcanvas")
                panel.objectGeometry = null
            // The canvas panel shows on the Properties tab; a click on an empty page or a
            // selection made anew does not take the person away from the tab they chose.
            panel.canvasMode = key === "adjustcanvas"
            panel.mode = key
            if (key === "image")
                appMainWindow.updateAttributeHistogram()
        }
        // Another document in front: its own selection, not the last one's object (the
        // canvas panel and the document's own properties belong to whichever is in front).
        function onCurrentDocumentChanged(index) {
            panel.objectGeometry = null
            if (panel.mode === "" || panel.mode === "adjustcanvas")
                return
            panel.beautyShown = false
            appMainWindow.announceCurrentSelection()
        }
        function onRightPanelTabRequested(tab) { panel.tab = tab }
        function onNotifyToSmartBeautyPage() { panel.showBeauty() }
        function onNotifyShowSmartBeauty() { panel.showBeauty() }
        function onUpdateMaterialList(materialType) {
            panel.tab = "materials"
            materialColumn.materialType = materialType
        }
        function onObjectPositionChanged(angle, x, y, width, height) {
            panel.objectGeometry = {"angle": angle, "x": x, "y": y, "width": width, "height": height}
        }
    }

    Row {
        id: tabs
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: Theme.px(40)

        Repeater {
            id: tabRepeater
            model: [{"key": "layers", "id": "IDS_TAB_LAYERS", "text": "Layers", "icon": "view-list-details", "name": "rightTabLayers"},
                    {"key": "properties", "id": "IDS_TAB_PROPERTIES", "text": "Properties", "icon": "document-properties", "name": "rightTabProperties"},
                    {"key": "pictures", "id": "IDS_TAB_PICTURES", "text": "Pictures", "icon": "folder-pictures", "name": "rightTabPictures"},
                    {"key": "ai", "id": "IDS_TAB_AI_PAINTING", "text": "AI painting", "icon": "tools-wizard", "name": "rightTabAIPainting"},
                    {"key": "materials", "id": "IDS_TAB_MATERIALS", "text": "Materials", "icon": "folder-images", "name": "rightTabMaterials"}]
            delegate: Rectangle {
                objectName: modelData.name
                width: tabs.width / tabRepeater.count
                height: tabs.height
                color: panel.tab === modelData.key ? Theme.color("rightToolBarItemBgColor")
                                                   : Theme.color("rightToolBarHeadBgColor")
                Rectangle {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    height: Theme.px(2)
                    visible: panel.tab === modelData.key
                    color: Theme.color("primarySelectedColor")
                }
                Row {
                    anchors.centerIn: parent
                    spacing: Theme.px(6)
                    Image {
                        anchors.verticalCenter: parent.verticalCenter
                        source: Theme.icon(modelData.icon)
                        sourceSize: Qt.size(Theme.px(18), Theme.px(18))
                        width: Theme.px(18)
                        height: Theme.px(18)
                    }
                    VdLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        // The tabs share the column: a long name is shortened, not cut.
                        width: Math.min(implicitWidth, tabs.width / tabRepeater.count - Theme.px(30))
                        colorKey: "rightToolBarTitleColor"
                        text: Theme.tr(modelData.id, modelData.text)
                    }
                }
                MouseArea {
                    anchors.fill: parent
                    onClicked: panel.tab = modelData.key
                }
            }
        }
    }

    Item {
        id: content
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: tabs.bottom
        anchors.bottom: pages.top
        // Scrolled content keeps between the tabs and the page list.
        clip: true

        VdObjLayerList {
            anchors.fill: parent
            visible: panel.tab === "layers"
        }

        // Created when first shown: the style list is asked for then, not with the window.
        // Kept once made, so a prompt being written survives a look at the layers.
        Loader {
            anchors.fill: parent
            active: panel.aiOpened
            visible: panel.tab === "ai"
            source: "VdAIPaintingPanel.qml"
        }

        VdMaterialColumn {
            id: materialColumn
            anchors.fill: parent
            visible: panel.tab === "materials"
        }

        // Created when first shown: the folder scan starts then, not with the window.
        Loader {
            anchors.fill: parent
            active: panel.tab === "pictures"
            visible: active
            source: "VdLocalPicPage.qml"
        }

        Row {
            id: imageSwitch
            objectName: "propertiesImageSwitch"
            anchors.top: parent.top
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.topMargin: Theme.px(4)
            spacing: Theme.px(8)
            visible: panel.imageSwitchShown
            height: visible ? Theme.px(32) : 0
            VdIconButton {
                objectName: "propertiesShowEffects"
                iconName: "color-management"
                text: Theme.tr("IDS_LABEL_ADJUST", "Adjust")
                checked: panel.showEffects
                onClicked: panel.showEffects = true
            }
            VdIconButton {
                objectName: "propertiesShowAttributes"
                iconName: "configure"
                text: Theme.tr("IDS_LABEL_ATTRIBUTE", "Attributes")
                checked: !panel.showEffects
                onClicked: panel.showEffects = false
            }
            VdIconButton {
                objectName: "propertiesClip"
                iconName: "transform-crop"
                text: Theme.tr("IDS_IMAGE_CLIP", "Clip")
                tip: Theme.tr("IDS_IMAGE_CLIP_TIP", "Crop the picture to a frame drawn on it")
                onClicked: appMainWindow.imageClip(0, 0)
            }
            VdIconButton {
                objectName: "propertiesToPortrait"
                iconName: "view-media-playlist"
                tip: Theme.tr("IDS_VP_TO_PORTRAIT", "Animated portrait")
                // The window asks before it turns the picture into a portrait.
                onClicked: appMainWindow.vpAnimatedType = 0
            }
            VdIconButton {
                objectName: "propertiesReplacePicture"
                iconName: "document-open"
                tip: Theme.tr("IDS_REPLACE_PICTURE", "Replace picture…")
                onClicked: {
                    var path = appMainWindow.getOpenFileForAddName()
                    if (path !== "")
                        appMainWindow.replaceObjectImage(path)
                }
            }
        }

        VdRightPanelAttributeSet {
            id: attributeSet
            anchors.fill: parent
            anchors.topMargin: imageSwitch.height
            visible: panel.tab === "properties" && active && !panel.canvasMode && !adjustLayerPanel.shown
                     && !(panel.imageSwitchShown && panel.showEffects) && !panel.ownPanelShown
        }

        // A portrait and a sound bring panels of their own.
        VdAnimatedPortraitPanel {
            anchors.fill: parent
            anchors.margins: Theme.px(12)
            visible: panel.tab === "properties" && panel.portraitShown
        }
        VdSoundPanel {
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            visible: panel.tab === "properties" && panel.mode === "sound" && !panel.portraitShown
        }

        VdDocumentProperties {
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            visible: panel.tab === "properties" && !attributeSet.active && !panel.canvasMode && panel.mode !== "image"
                     && !adjustLayerPanel.shown && !panel.ownPanelShown
            objectGeometry: panel.objectGeometry
        }

        Flickable {
            objectName: "canvasAdjustmentArea"
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            visible: panel.tab === "properties" && panel.canvasMode
            clip: true
            contentHeight: canvasAdjustment.height
            VdCanvasAdjustmentPC {
                id: canvasAdjustment
                width: parent.width
            }
        }

        VdObjectEffectPanel {
            anchors.fill: parent
            anchors.margins: Theme.px(12)
            anchors.topMargin: Theme.px(12) + imageSwitch.height
            visible: panel.imageSwitchShown && panel.showEffects && !panel.beautyShown
        }
        VdRightPanelSmartBeauty {
            anchors.fill: parent
            anchors.margins: Theme.px(12)
            anchors.topMargin: Theme.px(12) + imageSwitch.height
            visible: panel.imageSwitchShown && panel.showEffects && panel.beautyShown
            onBack: panel.beautyShown = false
        }

        VdObjAdjustLayerPanel {
            id: adjustLayerPanel
            anchors.fill: parent
            visible: panel.tab === "properties" && shown && !panel.canvasMode
        }
        // Shown only while the selected object describes settings of its own.
        VdEduObjectAttributePanel {
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            visible: panel.tab === "properties" && settings.length > 0 && !panel.ownPanelShown
        }
        VdMotionAttributePanel {
            anchors.fill: parent
            anchors.margins: Theme.px(16)
            visible: panel.tab === "properties" && settings.length > 0 && !panel.ownPanelShown
        }
    }

    VdMultiPageList {
        id: pages
        objectName: "pageList"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: status.top
        height: Math.floor(panel.height * 0.3)
    }

    Rectangle {
        id: status
        objectName: "statusLine"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        // A narrow panel folds the fields onto more lines rather than cut the last one.
        height: Math.max(Theme.px(32), fields.height + Theme.px(12))
        color: Theme.color("rightToolBarHeadBgColor")

        Flow {
            id: fields
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: Theme.px(12)
            // The window's round AI status button sits over the corner: the fields keep clear of it.
            anchors.rightMargin: Theme.px(64 + 10 + 8)
            anchors.verticalCenter: parent.verticalCenter
            spacing: Theme.px(2)
            VdLabel {
                objectName: "statusZoom"
                sizeKey: "font12"
                rightPadding: Theme.px(16)
                text: panel.zoomText
            }
            VdLabel {
                objectName: "statusSize"
                sizeKey: "font12"
                rightPadding: Theme.px(16)
                text: appMainWindow.docInfo.docWidth + " × " + appMainWindow.docInfo.docHeight
            }
            VdLabel {
                objectName: "statusDpi"
                sizeKey: "font12"
                rightPadding: Theme.px(16)
                text: appMainWindow.docInfo.docRatio + " dpi"
            }
            VdLabel {
                objectName: "statusSelection"
                sizeKey: "font12"
                visible: text !== ""
                text: appMainWindow.selectionInfo && appMainWindow.selectionInfo.pixels !== undefined
                      ? appMainWindow.selectionInfo.pixels + " px" : ""
            }
        }
    }
}
