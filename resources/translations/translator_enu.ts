<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>pelloryn</name>
    <message>
        <source>IDS_BUCKET_NOT_PICTURE</source>
        <translation>The bucket fills pictures only: the selected object was left unfilled.</translation>
    </message>
    <message>
        <source>IDS_EDIT_SELECT_TOOLTIP</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_LABEL_CANVAS_ROTATE</source>
        <translation>Rotate canvas</translation>
    </message>
    <message>
        <source>IDS_ADDED_TO_ALBUM</source>
        <translation>Added to album</translation>
    </message>
    <message>
        <source>IDS_ADD_AUDIO</source>
        <translation>audio</translation>
    </message>
    <message>
        <source>IDS_ADD_EDUOBJ</source>
        <translation>subject</translation>
    </message>
    <message>
        <source>IDS_AIGC_DEFALUT_NAME</source>
        <translation>Aigc</translation>
    </message>
    <message>
        <source>IDS_EVALUATE_DATA_NOT_COMPLETE</source>
        <translation>The evaluation could not be completed. Please try again.</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_BLUR_PEN</source>
        <translation>Blur pen</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_SHARPEN_PEN</source>
        <translation>Sharpen pen</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_RECOVERY_PEN</source>
        <translation>Restore pen</translation>
    </message>
    <message>
        <source>IDS_SELECT_ACUPRESSSUREPEN</source>
        <translation>Smudge pen</translation>
    </message>
    <message>
        <source>IDS_SELECT_BRIGHTENPEN</source>
        <translation>Brighten pen</translation>
    </message>
    <message>
        <source>IDS_SELECT_DARKENPEN</source>
        <translation>Darken pen</translation>
    </message>
    <message>
        <source>IDS_SELECT_ERASERPEN</source>
        <translation>Eraser pen</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GENERATE_SAME_STYLE_FAILED</source>
        <translation>Pictures in the same style could not be made. Please try again.</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_MINUTE</source>
        <translation>points</translation>
    </message>
    <message>
        <source>IDS_AIGC_DOWNLOAD_FILE_ERROR</source>
        <translation>file error</translation>
    </message>
    <message>
        <source>IDS_AIGC_LOCAL_MODEL_INIT_SUCCESS</source>
        <translation>Model Loading Completed</translation>
    </message>
    <message>
        <source>IDS_AIGC_LOCAL_MODEL_LOADING_LAB</source>
        <translation>Model loading</translation>
    </message>
    <message>
        <source>IDS_AIGC_NETWORK_ERRO</source>
        <translation>network error</translation>
    </message>
    <message>
        <source>IDS_AIIMG_BUTTON_NAME</source>
        <translation>AI creation</translation>
    </message>
    <message>
        <source>IDS_AIMAGICPEN_TIP1</source>
        <translation>Please smear first.</translation>
    </message>
    <message>
        <source>IDS_AIMAGICPEN_TIP3</source>
        <translation>Please smear within the picture.</translation>
    </message>
    <message>
        <source>IDS_AIMAGICPEN_TIP5</source>
        <translation>The picture is larger than %1 × %1 pixels. Please make it smaller first.</translation>
    </message>
    <message>
        <source>IDS_ANIMATION_ADD</source>
        <translation>Add animation</translation>
    </message>
    <message>
        <source>IDS_ART_TEXT_PATTERNS</source>
        <translation>Pattern fill</translation>
    </message>
    <message>
        <source>IDS_BATCH_ADD_PICTURES</source>
        <translation>Add pictures…</translation>
    </message>
    <message>
        <source>IDS_BATCH_CROP_FAILED</source>
        <translation>Crop failed, source file:</translation>
    </message>
    <message>
        <source>IDS_BATCH_CROP_SUCCESS</source>
        <translation>Batch crop success:</translation>
    </message>
    <message>
        <source>IDS_BATCH_FORMAT_NOT_SUPPORTED</source>
        <translation>Target format not supported yet!</translation>
    </message>
    <message>
        <source>IDS_BATCH_NOTSET_FILENAME</source>
        <translation>Not set target filename yet!</translation>
    </message>
    <message>
        <source>IDS_BATCH_NOTSET_ZERO</source>
        <translation>Wide or height cannot be set to 0!</translation>
    </message>
    <message>
        <source>IDS_BATCH_PDF2PNG_SUCCESS</source>
        <translation>PDF to PNG done:</translation>
    </message>
    <message>
        <source>IDS_BATCH_PDF_PNG_FAILED</source>
        <translation>PDF to PNG failed:</translation>
    </message>
    <message>
        <source>IDS_BATCH_PDF_SUCCESS</source>
        <translation>PDF file success:</translation>
    </message>
    <message>
        <source>IDS_BATCH_PERCENTAGE</source>
        <translation>percentage</translation>
    </message>
    <message>
        <source>IDS_BATCH_PROCESS_ABORTED</source>
        <translation>Batch process aborted</translation>
    </message>
    <message>
        <source>IDS_BATCH_RENAME_SUCCESS</source>
        <translation>Rename file success:</translation>
    </message>
    <message>
        <source>IDS_BATCH_RESOLUTION_GREATER_THAN</source>
        <translation>Resolution cannot be greater than 300</translation>
    </message>
    <message>
        <source>IDS_BATCH_RESOLUTION_LESS_THAN</source>
        <translation>Resolution cannot be less than 72</translation>
    </message>
    <message>
        <source>IDS_BATCH_ROTATE_SUCCESS</source>
        <translation>Rotate file success:</translation>
    </message>
    <message>
        <source>IDS_BATCH_SAME_DIRECTORY</source>
        <translation>Target directory is identical to the source, abort!</translation>
    </message>
    <message>
        <source>IDS_BATCH_SAME_FILENAME</source>
        <translation>Target file existed, overwrite?</translation>
    </message>
    <message>
        <source>IDS_BATCH_TRANSFORM_SUCCESS</source>
        <translation>The pictures were converted.</translation>
    </message>
    <message>
        <source>IDS_BATCH_VIDEO_SUCCESS</source>
        <translation>Compose video success:</translation>
    </message>
    <message>
        <source>IDS_BATCH_WATERMARK_EMPTY</source>
        <translation>Watermark is empty,please add watermark!</translation>
    </message>
    <message>
        <source>IDS_BATCH_WATERMARK_SUCCESS</source>
        <translation>Add watermark file success:</translation>
    </message>
    <message>
        <source>IDS_BATCH_ZOOM_SUCCESS</source>
        <translation>Scale file success:</translation>
    </message>
    <message>
        <source>IDS_BMP_FILE</source>
        <translation>BMP File</translation>
    </message>
    <message>
        <source>IDS_BROWSER_LOADERROR</source>
        <translation>Load error</translation>
    </message>
    <message>
        <source>IDS_BTN_BACKWORD</source>
        <translation>Send backward</translation>
    </message>
    <message>
        <source>IDS_BTN_BOTTOM</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>IDS_BTN_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_BTN_CONFIRM</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>IDS_BTN_FORWARD</source>
        <translation>Bring forward</translation>
    </message>
    <message>
        <source>IDS_BTN_IMPORT_SELECTED_OBJECT</source>
        <translation>Import selected object</translation>
    </message>
    <message>
        <source>IDS_BTN_NO</source>
        <translation>No</translation>
    </message>
    <message>
        <source>IDS_BTN_TOPPING</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>IDS_BTN_YES</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>IDS_BUTTON_BEAUTY_SHAPE_STRENGTH</source>
        <translation>Beauty shape strength</translation>
    </message>
    <message>
        <source>IDS_BUTTON_CHIN_TRIM</source>
        <translation>Chin trim</translation>
    </message>
    <message>
        <source>IDS_BUTTON_EYE_SHAPE_MODIFICATION</source>
        <translation>Eye shape modification</translation>
    </message>
    <message>
        <source>IDS_BUTTON_FACE_LENGTH_REGULATION</source>
        <translation>Face length regulation</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MANUAL_FACE_THINNING</source>
        <translation>Manual face thinning</translation>
    </message>
    <message>
        <source>IDS_BUTTON_NOSE_TRIM</source>
        <translation>Nose trim</translation>
    </message>
    <message>
        <source>IDS_BUTTON_PEOPLE</source>
        <translation>People</translation>
    </message>
    <message>
        <source>IDS_BUTTON_PORTRAIT_BEAUTY</source>
        <translation>Portrait beauty</translation>
    </message>
    <message>
        <source>IDS_BUTTON_SHAVE_YOUR_FACE_AND_SHAPE_IT</source>
        <translation>Shave your face and shape it</translation>
    </message>
    <message>
        <source>IDS_BUTTON_SMART_FACE_THINNING</source>
        <translation>Smart face thinning</translation>
    </message>
    <message>
        <source>IDS_BUTTON_SMART_SKIN</source>
        <translation>Smart skin</translation>
    </message>
    <message>
        <source>IDS_BUTTON_TRIM_THE_MOUTH</source>
        <translation>Trim the mouth</translation>
    </message>
    <message>
        <source>IDS_BUTTON_TRIM_YOUR_CHEEKBONES</source>
        <translation>Trim your cheekbones</translation>
    </message>
    <message>
        <source>IDS_CHEMICAL_FORMULA_DOT</source>
        <translation>point</translation>
    </message>
    <message>
        <source>IDS_CLEAR_CANVAS_ASK</source>
        <translation>Clear Canvas?</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_TIP12</source>
        <translation>The profile could not be written there.</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_TIP13</source>
        <translation>The profile file could not be read.</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_TIP14</source>
        <translation>This is not a </translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_TIP15</source>
        <translation> profile. Please choose a </translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_TIP16</source>
        <translation> profile.</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_TIP17</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_DIALOG_FILTER</source>
        <translation>profiles </translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_LOAD_RGB</source>
        <translation>Load RGB profile…</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_SAVE_RGB</source>
        <translation>Export RGB working space…</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_LOAD_CMYK</source>
        <translation>Load CMYK profile…</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_SAVE_CMYK</source>
        <translation>Export CMYK working space…</translation>
    </message>
    <message>
        <source>IDS_COLORSPACE_LOAD</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>IDS_COLOR_BALANCE</source>
        <translation>Colour balance</translation>
    </message>
    <message>
        <source>IDS_CREATE_CUSTOM_MASK_FAIL</source>
        <translation>Could not create the custom mask.</translation>
    </message>
    <message>
        <source>IDS_CREATE_CUSTOM_MASK_SUCCESS</source>
        <translation>Custom mask created.</translation>
    </message>
    <message>
        <source>IDS_CROPPING</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>IDS_CROP_OVERSIZE_TIPS</source>
        <translation>Crop area exceed image size, continue?</translation>
    </message>
    <message>
        <source>IDS_CUSTOM_MASK_BLUE_VELUE</source>
        <translation>blue channel</translation>
    </message>
    <message>
        <source>IDS_CUSTOM_MASK_CURRENT</source>
        <translation>current mask</translation>
    </message>
    <message>
        <source>IDS_CUSTOM_MASK_GREEN_VALUE</source>
        <translation>green channel</translation>
    </message>
    <message>
        <source>IDS_CUSTOM_MASK_GREY_VALUE</source>
        <translation>grey value</translation>
    </message>
    <message>
        <source>IDS_CUSTOM_MASK_RED_VALUE</source>
        <translation>red channel</translation>
    </message>
    <message>
        <source>IDS_DDS_FILE</source>
        <translation>DDS File</translation>
    </message>
    <message>
        <source>IDS_DECOMPRESSION_MEMORY_TIPS2</source>
        <translation>Decompression memory</translation>
    </message>
    <message>
        <source>IDS_DIALOG_CLONEBRUSH_MSG</source>
        <translation>Unable to use a clone brush because the region to be copied is not yet defined (hold down Alt and click to define the point as the source).</translation>
    </message>
    <message>
        <source>IDS_DIALOG_ORIGINAL_PICTURE</source>
        <translation>Original picture</translation>
    </message>
    <message>
        <source>IDS_DIALOG_ORRERY_SYSTEM</source>
        <translation>Orrery System</translation>
    </message>
    <message>
        <source>IDS_DIALOG_UNDEFINED</source>
        <translation>undefined</translation>
    </message>
    <message>
        <source>IDS_DOCMENT_COUNT_WARNING</source>
        <translation>Currently only 20 documents are supported!</translation>
    </message>
    <message>
        <source>IDS_DOCUMENT_PAGES_MAX</source>
        <translation>Up to 20 files can be opened at the same time.</translation>
    </message>
    <message>
        <source>IDS_DONT_USE_PRESET</source>
        <translation>Do not use preset</translation>
    </message>
    <message>
        <source>IDS_DOWNLOADING_INSTALL_MODEL</source>
        <translation>Download the model package</translation>
    </message>
    <message>
        <source>IDS_DOWNLOADING_INSTALL_MODEL_HEADBAR</source>
        <translation>Downloading ...</translation>
    </message>
    <message>
        <source>IDS_DOWNLOAD_INSTALLATION_PACKAGE</source>
        <translation>Download installation package</translation>
    </message>
    <message>
        <source>IDS_DOWNLOAD_INSTALL_MODEL</source>
        <translation>Download and install the model package</translation>
    </message>
    <message>
        <source>IDS_EDIT_BROWSE</source>
        <translation>Browse</translation>
    </message>
    <message>
        <source>IDS_EDIT_SETTING</source>
        <translation>Setting</translation>
    </message>
    <message>
        <source>IDS_EPS_EMPTY_MSG</source>
        <translation>Invalid numeric entry.</translation>
    </message>
    <message>
        <source>IDS_EPS_FILE</source>
        <translation>EPS File</translation>
    </message>
    <message>
        <source>IDS_EXPERIENCE_IMMEDIATEIY</source>
        <translation>Experience immediately</translation>
    </message>
    <message>
        <source>IDS_EXPORTING_VIDEO</source>
        <translation>Exporting the video…</translation>
    </message>
    <message>
        <source>IDS_EXPORT_PAGE_AS_PICTURE</source>
        <translation>Export page as picture…</translation>
    </message>
    <message>
        <source>IDS_EXPORT_VIDEO_ERROR</source>
        <translation>Export Video Error</translation>
    </message>
    <message>
        <source>IDS_EXPORT_VIDEO_TOO_SHORT</source>
        <translation>Video Too Short</translation>
    </message>
    <message>
        <source>IDS_FILE_AITEXT</source>
        <translation>Ai text</translation>
    </message>
    <message>
        <source>IDS_FILE_OPEN</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>IDS_DISK_FULL</source>
        <translation>The disk is full: make room on it or save somewhere else.</translation>
    </message>
    <message>
        <source>IDS_SETTINGS_NOT_SAVED_BECAUSE</source>
        <translation>The settings were not saved: %1. The earlier settings are kept:</translation>
    </message>
    <message>
        <source>IDS_AUTOSAVE_FAILED</source>
        <translation>The recovery copy of this document was not written:</translation>
    </message>
    <message>
        <source>IDS_DATA_FOLDER_UNWRITABLE</source>
        <translation>The data folder cannot be written, so unsaved work cannot be kept for recovery and settings are not saved:</translation>
    </message>
    <message>
        <source>IDS_DATA_FOLDER_UNWRITABLE_ADVICE</source>
        <translation>Make room on its disk or make it writable, and save your work as you go.</translation>
    </message>
    <message>
        <source>IDS_DATA_FOLDER_FOREIGN</source>
        <translation>The data folder belongs to another user, so nothing of yours is put there:</translation>
    </message>
    <message>
        <source>IDS_DATA_FOLDER_FOREIGN_ADVICE</source>
        <translation>Settings and unsaved work are kept in a temporary folder of yours instead, which the system may clear: %1. Have the data folder removed or given to you.</translation>
    </message>
    <message>
        <source>IDS_FILE_OPERATE_ERROR</source>
        <translation>Please check the file and its folder, then try again.</translation>
    </message>
    <message>
        <source>IDS_FOLDER_NOT_WRITABLE</source>
        <translation>This folder cannot be written to:</translation>
    </message>
    <message>
        <source>IDS_FOLDER_MISSING</source>
        <translation>This folder does not exist:</translation>
    </message>
    <message>
        <source>IDS_SAVE_CHANGED_NAME_EXISTS</source>
        <translation>This is saved as &quot;%1&quot;, which already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>IDS_SAVE_NAME_EXISTS</source>
        <translation>&quot;%1&quot; already exists. Do you want to replace it?</translation>
    </message>
    <message>
        <source>IDS_SAVE_TARGET_IS_FOLDER</source>
        <translation>&quot;%1&quot; is a folder, so nothing was saved. Choose a file name in it, or another name.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_PAGE_TITLE</source>
        <translation>Export the page as a picture</translation>
    </message>
    <message>
        <source>IDS_EXPORT_SELECTION_TITLE</source>
        <translation>Export the selection as a picture</translation>
    </message>
    <message>
        <source>IDS_SAVE_ELSEWHERE</source>
        <translation>Save %1 in another folder.</translation>
    </message>
    <message>
        <source>IDS_BATCH_PDF_LEFT_OUT</source>
        <translation>Left out of the PDF:</translation>
    </message>
    <message>
        <source>IDS_FILE_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_FILE_SAVE_AS</source>
        <translation>Save as</translation>
    </message>
    <message>
        <source>IDS_FILE_TEXT</source>
        <translation>text</translation>
    </message>
    <message>
        <source>IDS_FILE_WRITEABLE_INFO</source>
        <translation>The file is not writable. Please change the file properties and try again</translation>
    </message>
    <message>
        <source>IDS_FILE_WRITE_ERROR</source>
        <translation>File write error</translation>
    </message>
    <message>
        <source>IDS_FONT_BIAUKAI</source>
        <translation>BiauKai</translation>
    </message>
    <message>
        <source>IDS_FONT_DFKAI-SB</source>
        <translation>DFKai-SB</translation>
    </message>
    <message>
        <source>IDS_FONT_FANGSONG</source>
        <translation>FangSong</translation>
    </message>
    <message>
        <source>IDS_FONT_FANGSONG_GB2312</source>
        <translation>FangSong_GB2312</translation>
    </message>
    <message>
        <source>IDS_FONT_FZSHUTI</source>
        <translation>FZShuTi</translation>
    </message>
    <message>
        <source>IDS_FONT_FZYAOTI</source>
        <translation>FZYaoti</translation>
    </message>
    <message>
        <source>IDS_FONT_JHENGHEI</source>
        <translation>Microsoft JhengHei</translation>
    </message>
    <message>
        <source>IDS_FONT_KAITI</source>
        <translation>KaiTi</translation>
    </message>
    <message>
        <source>IDS_FONT_KAITI_GB2312</source>
        <translation>KaiTi_GB2312</translation>
    </message>
    <message>
        <source>IDS_FONT_LIGOTHIC</source>
        <translation>Apple LiGothic Medium</translation>
    </message>
    <message>
        <source>IDS_FONT_LIHEI</source>
        <translation>LiHei Pro Medium</translation>
    </message>
    <message>
        <source>IDS_FONT_LISONG</source>
        <translation>LiSong Pro Light</translation>
    </message>
    <message>
        <source>IDS_FONT_LISU</source>
        <translation>LiSu</translation>
    </message>
    <message>
        <source>IDS_FONT_LISUNG</source>
        <translation>Apple LiSung Light</translation>
    </message>
    <message>
        <source>IDS_FONT_MINGLIU</source>
        <translation>MingLiU</translation>
    </message>
    <message>
        <source>IDS_FONT_NSIMSUN</source>
        <translation>NSimSun</translation>
    </message>
    <message>
        <source>IDS_FONT_PMINGLIU</source>
        <translation>PMingLiU</translation>
    </message>
    <message>
        <source>IDS_FONT_SIMHEI</source>
        <translation>SimHei</translation>
    </message>
    <message>
        <source>IDS_FONT_SIMSUN</source>
        <translation>SimSun</translation>
    </message>
    <message>
        <source>IDS_FONT_STCAIYUN</source>
        <translation>STCaiyun</translation>
    </message>
    <message>
        <source>IDS_FONT_STFANGSONG</source>
        <translation>STFangsong</translation>
    </message>
    <message>
        <source>IDS_FONT_STHEITI</source>
        <translation>STHeiti</translation>
    </message>
    <message>
        <source>IDS_FONT_STHUPO</source>
        <translation>STHupo</translation>
    </message>
    <message>
        <source>IDS_FONT_STKAITI</source>
        <translation>STKaiti</translation>
    </message>
    <message>
        <source>IDS_FONT_STLITI</source>
        <translation>STLiti</translation>
    </message>
    <message>
        <source>IDS_FONT_STSONG</source>
        <translation>STSong</translation>
    </message>
    <message>
        <source>IDS_FONT_STXIHEI</source>
        <translation>STXihei</translation>
    </message>
    <message>
        <source>IDS_FONT_STXINGKAI</source>
        <translation>STXingkai</translation>
    </message>
    <message>
        <source>IDS_FONT_STXINWEI</source>
        <translation>STXinwei</translation>
    </message>
    <message>
        <source>IDS_FONT_STZHONGSONG</source>
        <translation>STZhongsong</translation>
    </message>
    <message>
        <source>IDS_FONT_YAHEI</source>
        <translation>Microsoft YaHei</translation>
    </message>
    <message>
        <source>IDS_FONT_YOUYUAN</source>
        <translation>YouYuan</translation>
    </message>
    <message>
        <source>IDS_FRAME_ADD</source>
        <translation>Add frame</translation>
    </message>
    <message>
        <source>IDS_FRIENDLY_REMINDER</source>
        <translation>Friendly reminder</translation>
    </message>
    <message>
        <source>IDS_GIF_FILE</source>
        <translation>GIF File</translation>
    </message>
    <message>
        <source>IDS_HEADER_OPEN</source>
        <translation>Open…</translation>
    </message>
    <message>
        <source>IDS_HOME_SELECT_MANY_FILES</source>
        <translation>Please drop one file at a time.</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ai_fill</source>
        <translation>AI fill</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ADJUST_ZORDER</source>
        <translation>Change layer order</translation>
    </message>
    <message>
        <source>IDS_IMAGE_FILE</source>
        <translation>Image Files</translation>
    </message>
    <message>
        <source>IDS_IMAGE_INPUT_DONE</source>
        <translation>The image has been successfully imported into the Tesmir image canvas.</translation>
    </message>
    <message>
        <source>IDS_IMAGE_MASK</source>
        <translation>Mask</translation>
    </message>
    <message>
        <source>IDS_IMAGE_FRAME</source>
        <translation>Frame</translation>
    </message>
    <message>
        <source>IDS_IMAGE_MATTING</source>
        <translation>Cut-out</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ORIGINAL</source>
        <translation>Remove frame and mask</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ORIGINAL_FRAME</source>
        <translation>Remove frame</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ORIGINAL_MASK</source>
        <translation>Remove mask</translation>
    </message>
    <message>
        <source>IDS_IMAGE_PROCESSING</source>
        <translation>Processing the picture…</translation>
    </message>
    <message>
        <source>IDS_IMAGE_RESOLUTION_TOO_BIG</source>
        <translation>Image resolution is too big!</translation>
    </message>
    <message>
        <source>IDS_IMAGE_replaceImg</source>
        <translation>Replace picture</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_ADJUST_REPLACE_IMAGE</source>
        <translation>Replace pictures</translation>
    </message>
    <message>
        <source>IDS_INSERT_PICTURE</source>
        <translation>Insert picture…</translation>
    </message>
    <message>
        <source>IDS_INSTALL_PATH</source>
        <translation>Install Path</translation>
    </message>
    <message>
        <source>IDS_INVALID_DEST_DIR</source>
        <translation>Invalid destination directory!</translation>
    </message>
    <message>
        <source>IDS_INVALID_PATH</source>
        <translation>Invalid path</translation>
    </message>
    <message>
        <source>IDS_ITEM_CLIPMASK</source>
        <translation>Clipping mask</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_CANDY</source>
        <translation>Candy</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_COMPOSITION</source>
        <translation>Composition</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_FEATHERS</source>
        <translation>Feathers</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_LA_MUSE</source>
        <translation>La Muse</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_MOSAIC</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_SCREAM</source>
        <translation>Scream</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_STARRY_NIGHT</source>
        <translation>Starry Night</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_UDNIE</source>
        <translation>Udnie</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_WAVE</source>
        <translation>Wave</translation>
    </message>
    <message>
        <source>IDS_JPEG_FILE</source>
        <translation>JPEG File</translation>
    </message>
    <message>
        <source>IDS_JPEG_FILE_SIZE</source>
        <translation>File size:</translation>
    </message>
    <message>
        <source>IDS_JPEG_OPTIMIZE</source>
        <translation>Optimized</translation>
    </message>
    <message>
        <source>IDS_JPEG_OPTIONS</source>
        <translation>JPEG Options</translation>
    </message>
    <message>
        <source>IDS_JPEG_PREVIEW</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>IDS_JPEG_QUALITY</source>
        <translation>Quality</translation>
    </message>
    <message>
        <source>IDS_JPEG_SERIAL</source>
        <translation>Progressive</translation>
    </message>
    <message>
        <source>IDS_JPEG_STANDARD</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>IDS_JSON_FILE</source>
        <translation>Json File</translation>
    </message>
    <message>
        <source>IDS_LABEL_ANGLE</source>
        <translation>angle</translation>
    </message>
    <message>
        <source>IDS_LABEL_CENTIMETER</source>
        <translation>cm</translation>
    </message>
    <message>
        <source>IDS_LABEL_COMPLETE</source>
        <translation>Complete</translation>
    </message>
    <message>
        <source>IDS_LABEL_DIRECTION</source>
        <translation>direction:</translation>
    </message>
    <message>
        <source>IDS_LABEL_HORIZONTAL</source>
        <translation>horizontal</translation>
    </message>
    <message>
        <source>IDS_LABEL_INCH</source>
        <translation>inch</translation>
    </message>
    <message>
        <source>IDS_LABEL_INFORMATION_CURVE</source>
        <translation>Curve</translation>
    </message>
    <message>
        <source>IDS_LABEL_MILLIMETER</source>
        <translation>millimeter</translation>
    </message>
    <message>
        <source>IDS_LABEL_PIC_MAKE_PIC</source>
        <translation>Pictures make pictures</translation>
    </message>
    <message>
        <source>IDS_LABEL_PIXEL</source>
        <translation>pixel</translation>
    </message>
    <message>
        <source>IDS_LABEL_POSITION</source>
        <translation>position:</translation>
    </message>
    <message>
        <source>IDS_LABEL_ROTATE</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>IDS_LABEL_SCALE</source>
        <translation>Scale</translation>
    </message>
    <message>
        <source>IDS_LABEL_SUPER_POINTS_SUCCESSFUL</source>
        <translation>Click OK button to open and jump to the super resolution picture.</translation>
    </message>
    <message>
        <source>IDS_LABEL_UNSELECTED_IMAGE</source>
        <translation>This function requires an image object to be selected, please confirm.</translation>
    </message>
    <message>
        <source>IDS_LABEL_VERTICAL</source>
        <translation>vertical</translation>
    </message>
    <message>
        <source>IDS_LABEL_WATERMARK</source>
        <translation>Watermark</translation>
    </message>
    <message>
        <source>IDS_LABLE_OPPOSITE</source>
        <translation>Invert</translation>
    </message>
    <message>
        <source>IDS_LAYERLIST_COLOR_FILL</source>
        <translation>Colour fill</translation>
    </message>
    <message>
        <source>IDS_LAYERLIST_GRADIENT_COLOR_FILL</source>
        <translation>Gradient colour fill</translation>
    </message>
    <message>
        <source>IDS_LAYERLIST_GROUPNAME</source>
        <translation>group</translation>
    </message>
    <message>
        <source>IDS_LAYER_LEVEL_MAXIMUM_LIMIT</source>
        <translation>layer level maximum limit.</translation>
    </message>
    <message>
        <source>IDS_LAYER_LOCKED</source>
        <translation>The selected layer is locked.</translation>
    </message>
    <message>
        <source>IDS_LIKE_COUNT_EXPIRED</source>
        <translation>The like count has exceeded.</translation>
    </message>
    <message>
        <source>IDS_LOADING_PLEASE_WAIT</source>
        <translation>Loading, please wait...</translation>
    </message>
    <message>
        <source>IDS_LOCAL_INITIATING</source>
        <translation>initiating</translation>
    </message>
    <message>
        <source>IDS_LOCAL_MODE_INTRODUCE</source>
        <translation>Local mode introduce</translation>
    </message>
    <message>
        <source>IDS_LOCAL_PAINTING_MODE</source>
        <translation>Local painting Mode</translation>
    </message>
    <message>
        <source>IDS_LOGIN_BY_WECHAT_TITLE</source>
        <translation>WeChat login</translation>
    </message>
    <message>
        <source>IDS_LOWER_COST</source>
        <translation>Lower cost</translation>
    </message>
    <message>
        <source>IDS_LUMAROO_NAME</source>
        <translation>Pelloryn Image</translation>
    </message>
    <message>
        <source>IDS_MAX_IMAGE_SIZE</source>
        <translation>Scaled image size over 32K*32K, src file : </translation>
    </message>
    <message>
        <source>IDS_MODEL_FAVORITE_PICTURE</source>
        <translation>net favorite</translation>
    </message>
    <message>
        <source>IDS_MODEL_FILTER_CUSTOM</source>
        <translation>custom</translation>
    </message>
    <message>
        <source>IDS_MOTION_SELECTPATH</source>
        <translation>Select Path</translation>
    </message>
    <message>
        <source>IDS_MP3_FILE</source>
        <translation>MP3 File</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_DAMAGED</source>
        <translation>The file is damaged and could not be read:</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_DAMAGED_PART</source>
        <translation>The file is damaged; only part of it could be read:</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_ERRORREAD</source>
        <translation>Unable to read the file:</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_ERRORWRITE</source>
        <translation>Could not write the file</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_FAILOPEN</source>
        <translation>open failed</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_INFO_TITLE</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_UPGRADE_INFO</source>
        <translation>upgrade info</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_UPGRADE_RELEASENOTE</source>
        <translation>release note</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_UPGRADE_TITLE</source>
        <translation>upgrade title</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_UPGRADE_VERSIONNO</source>
        <translation>version no</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_WARN_TITLE</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>IDS_MSGINFO_HIDEDSELECTEDIMGOBJECT_WARNING</source>
        <translation>The selected layer is hidden. Show it before editing it.</translation>
    </message>
    <message>
        <source>IDS_MSGINFO_SELECTIMAGEOBJECT_WARNING</source>
        <translation>This tool works on pictures only. Convert the selected object to a picture?</translation>
    </message>
    <message>
        <source>IDS_MSG_NOT_SELECT_OBJECT</source>
        <translation>not select object</translation>
    </message>
    <message>
        <source>IDS_MSG_TEXT_RASTERIZATION_INFO</source>
        <translation>The file contains text layers. Yes imports them as pictures that look as they do in the file; their text can no longer be edited. No keeps them as editable text, laid out again with the fonts of this computer: sizes, line breaks and places may change, and text on a path is set on a straight line. Import text layers as pictures?</translation>
    </message>
    <message>
        <source>IDS_MSG_TOKEN_EXPIRED</source>
        <translation>token has expired</translation>
    </message>
    <message>
        <source>IDS_MULTIPAGE_FIRSTPAGE</source>
        <translation>first page</translation>
    </message>
    <message>
        <source>IDS_MULTIPAGE_LASTPAGE</source>
        <translation>last page</translation>
    </message>
    <message>
        <source>IDS_MULTIPAGE_LIST</source>
        <translation>List</translation>
    </message>
    <message>
        <source>IDS_MULTIPAGE_NEWPAGE</source>
        <translation>new page</translation>
    </message>
    <message>
        <source>IDS_MULTIPAGE_NEXTPAGE</source>
        <translation>next page</translation>
    </message>
    <message>
        <source>IDS_MULTIPAGE_PREVIOUSPAGE</source>
        <translation>previous page</translation>
    </message>
    <message>
        <source>IDS_NOT_SELECT_DEST_DIR</source>
        <translation>Choose a destination folder first.</translation>
    </message>
    <message>
        <source>IDS_NOT_SELECT_PIC</source>
        <translation>Not select picture yet!</translation>
    </message>
    <message>
        <source>IDS_NO_AUDIOINPUT_TIPS</source>
        <translation>No Audio Input Device</translation>
    </message>
    <message>
        <source>IDS_NO_CAMERA_TIPS</source>
        <translation>No Camera</translation>
    </message>
    <message>
        <source>IDS_NO_QUEUING</source>
        <translation>No queuing</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_ADJUST_BRIGHTNESS</source>
        <translation>Brightness</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_HUE_SATURATION</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_CLEARGUIDE</source>
        <translation>Clear guides</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_GUIDE</source>
        <translation>Guides</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_HIDDENGUIDE</source>
        <translation>Hide guides</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_LOCK</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_LOCKINGGUIDES</source>
        <translation>Lock guides</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_NEWGUIDE</source>
        <translation>New guide</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_SAVEASIMAGEFILE</source>
        <translation>Save as image</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_SHOWGUIDE</source>
        <translation>Show guides</translation>
    </message>
    <message>
        <source>IDS_OBJLIST_UNLOCKINGGUIDES</source>
        <translation>Unlock guides</translation>
    </message>
    <message>
        <source>IDS_ONLINE_PUZZLE_SAVE_WARNING</source>
        <translation>The puzzle template file needs to be downloaded. Please restart the program before saving</translation>
    </message>
    <message>
        <source>IDS_ON_PAUSE</source>
        <translation>On pause</translation>
    </message>
    <message>
        <source>IDS_OPEN_FILE_FAILED</source>
        <translation>Can't open this file:</translation>
    </message>
    <message>
        <source>IDS_OPEN_FILE_ICC</source>
        <translation>ICC color properties file</translation>
    </message>
    <message>
        <source>IDS_OPEN_SAVE_PATH</source>
        <translation>Open save path</translation>
    </message>
    <message>
        <source>IDS_OPEN_SELECTED_PROJECT_NO</source>
        <translation>Cannot open the selected project because the file cannot be found.</translation>
    </message>
    <message>
        <source>IDS_PAINTER_LOAD_RESOURCE</source>
        <translation>loading resource</translation>
    </message>
    <message>
        <source>IDS_PCX_FILE</source>
        <translation>PCX File</translation>
    </message>
    <message>
        <source>IDS_PELLORYN_FILE</source>
        <translation>Pelloryn File</translation>
    </message>
    <message>
        <source>IDS_PELLORYN_TEMPLATE</source>
        <translation>Pelloryn Template</translation>
    </message>
    <message>
        <source>IDS_PHANTOM_ADD</source>
        <translation>Add phantom</translation>
    </message>
    <message>
        <source>IDS_PHOTO_ADD</source>
        <translation>Add picture</translation>
    </message>
    <message>
        <source>IDS_PLEASE_SELECT_IMAGE</source>
        <translation>Please select one image</translation>
    </message>
    <message>
        <source>IDS_PNG_FILE</source>
        <translation>PNG File</translation>
    </message>
    <message>
        <source>IDS_PSD_FILE</source>
        <translation>PSD File</translation>
    </message>
    <message>
        <source>IDS_PSD_NOT_KEPT</source>
        <translation>The PSD file could not keep everything as it was read:</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_PIC_LOADDING</source>
        <translation>Loading pictures…</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SAVE_WARNING</source>
        <translation>The puzzle template file is missing. Please contact customer service personnel for handling. </translation>
    </message>
    <message>
        <source>IDS_RAW_FILE</source>
        <translation>RAW File</translation>
    </message>
    <message>
        <source>IDS_REMAINING_MINUTE</source>
        <translation>Minutes</translation>
    </message>
    <message>
        <source>IDS_RESTORE_DOCUMENT</source>
        <translation>restore</translation>
    </message>
    <message>
        <source>IDS_ROTATE_FAILED</source>
        <translation>Rotate file failed:</translation>
    </message>
    <message>
        <source>IDS_RUN_COMMAND_TIPS</source>
        <translation>Run Command</translation>
    </message>
    <message>
        <source>IDS_SAVE_FILE_SUCCESS</source>
        <translation>Saved successfully.</translation>
    </message>
    <message>
        <source>IDS_SAVING</source>
        <translation>Saving</translation>
    </message>
    <message>
        <source>IDS_SCALE_FAILED</source>
        <translation>Scale file failed:</translation>
    </message>
    <message>
        <source>IDS_SELECT_CLEAN_PEN</source>
        <translation>Clean pen</translation>
    </message>
    <message>
        <source>IDS_MSG_SAVE_NAMED_BEFORE_CLOSE</source>
        <translation>“%1” has changes that are not saved. Save them before closing?</translation>
    </message>
    <message>
        <source>IDS_WEB_PAGE_UNAVAILABLE</source>
        <translation>The web page cannot be shown.</translation>
    </message>
    <message>
        <source>IDS_SETUP_MSG_TITLE</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>IDS_SETUP_SELECT_IMAGE_FILE</source>
        <translation>Please choose an image file</translation>
    </message>
    <message>
        <source>IDS_SHARPEN_EFFECT_THRESHOLD_UNIT</source>
        <translation>Colour scales</translation>
    </message>
    <message>
        <source>IDS_SHORTCUTS_CLOUD_PRINT</source>
        <translation>Cloud print</translation>
    </message>
    <message>
        <source>IDS_SOUNDOBJ_PLAY</source>
        <translation>play</translation>
    </message>
    <message>
        <source>IDS_SPEECH_STATUS_CANCEL</source>
        <translation>Release to cancel recording</translation>
    </message>
    <message>
        <source>IDS_SPEECH_STATUS_STOP</source>
        <translation>Release to stop recording</translation>
    </message>
    <message>
        <source>IDS_STICKER_ADD</source>
        <translation>Add sticker</translation>
    </message>
    <message>
        <source>IDS_SUCCESSFUL_OPENING</source>
        <translation>Successful opening</translation>
    </message>
    <message>
        <source>IDS_SVG_FILE</source>
        <translation>SVG File</translation>
    </message>
    <message>
        <source>IDS_TEXT_DEFAULT_FONT1</source>
        <translation>DejaVu Sans</translation>
    </message>
    <message>
        <source>IDS_TEXT_DEFAULT_INPUTWORD</source>
        <translation>please input text</translation>
    </message>
    <message>
        <source>IDS_TEXT_DOWNLOAD_FAILED</source>
        <translation>Download failed, please try again!</translation>
    </message>
    <message>
        <source>IDS_TEXT_NETWORK_ERROR</source>
        <translation>Network error, please try again!</translation>
    </message>
    <message>
        <source>IDS_TEXT_RASTERIZE_LAYERS</source>
        <translation>Rasterize layer</translation>
    </message>
    <message>
        <source>IDS_TEXT_SELECTION_IS_EMPTY</source>
        <translation>selection is empty!</translation>
    </message>
    <message>
        <source>IDS_TGA_FILE</source>
        <translation>TGA File</translation>
    </message>
    <message>
        <source>IDS_TIFF_FILE</source>
        <translation>TIFF File</translation>
    </message>
    <message>
        <source>IDS_TIPS_TITLE</source>
        <translation>TIPS</translation>
    </message>
    <message>
        <source>IDS_TIP_SHORTCUT</source>
        <translation>Shortcut: %1</translation>
    </message>
    <message>
        <source>IDS_TOOL_AI_MAGIC_PEN</source>
        <translation>AI magic pen</translation>
    </message>
    <message>
        <source>IDS_TOOL_ART_TEXT</source>
        <translation>Art text</translation>
    </message>
    <message>
        <source>IDS_TOOL_BEZIER_PEN</source>
        <translation>Bezier pen</translation>
    </message>
    <message>
        <source>IDS_TOOL_BRUSH</source>
        <translation>Brush</translation>
    </message>
    <message>
        <source>IDS_TOOL_BUCKET</source>
        <translation>Paint bucket</translation>
    </message>
    <message>
        <source>IDS_TOOL_ADJUST_PEN</source>
        <translation>Retouch pens</translation>
    </message>
    <message>
        <source>IDS_TOOL_DEFORM</source>
        <translation>Transform</translation>
    </message>
    <message>
        <source>IDS_TOOL_ERASER</source>
        <translation>Eraser</translation>
    </message>
    <message>
        <source>IDS_TOOL_HAND</source>
        <translation>Hand</translation>
    </message>
    <message>
        <source>IDS_TOOL_LASSO</source>
        <translation>Lasso selection</translation>
    </message>
    <message>
        <source>IDS_TOOL_PEN</source>
        <translation>Pen</translation>
    </message>
    <message>
        <source>IDS_TOOL_POLYGON</source>
        <translation>Polygon selection</translation>
    </message>
    <message>
        <source>IDS_TOOL_REDO</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>IDS_TOOL_SELECT</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_TOOL_SELECTION</source>
        <translation>Selection</translation>
    </message>
    <message>
        <source>IDS_TOOL_SIGN</source>
        <translation>Shapes</translation>
    </message>
    <message>
        <source>IDS_TOOL_TEXT</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>IDS_TOOL_UNDO</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>IDS_TOOL_VECTOR_SHAPES</source>
        <translation>Vector shapes</translation>
    </message>
    <message>
        <source>IDS_TOOL_ZOOM</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>IDS_TOOL_ZOOM_ACTUAL</source>
        <translation>Actual size</translation>
    </message>
    <message>
        <source>IDS_TOOL_ZOOM_FIT</source>
        <translation>Fit the page</translation>
    </message>
    <message>
        <source>IDS_TOOL_ZOOM_PRESETS</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>IDS_TOTAL_MODEL</source>
        <translation>Total model</translation>
    </message>
    <message>
        <source>IDS_TRANSFORM_FAILED</source>
        <translation>Transform file failed:</translation>
    </message>
    <message>
        <source>IDS_USER_NULL_IMAGENAME</source>
        <translation>Blank image</translation>
    </message>
    <message>
        <source>IDS_VIDEO_FAILED</source>
        <translation>Failed to generate video.</translation>
    </message>
    <message>
        <source>IDS_VIDEO_RESOLUTION_TOO_BIG</source>
        <translation>Resolution is too big, please choose resolution in list.</translation>
    </message>
    <message>
        <source>IDS_VP_BACKGROUND</source>
        <translation>BackGround</translation>
    </message>
    <message>
        <source>IDS_WATERMARK_FAILED</source>
        <translation>Add watermark failed, source file:</translation>
    </message>
    <message>
        <source>IDS_WEBP_FILE</source>
        <translation>WEBP File</translation>
    </message>
    <message>
        <source>IDS_ZOOM_PAGEFULL</source>
        <translation>Fit on screen</translation>
    </message>
    <message>
        <source>IDS_ZOOM_PAGEHEIGHT</source>
        <translation>Height adaptation</translation>
    </message>
    <message>
        <source>IDS_ZOOM_PAGEWIDE</source>
        <translation>Width adaptation</translation>
    </message>
    <message>
        <source>IDS_GUIDE_ADD</source>
        <translation>Add guide</translation>
    </message>
    <message>
        <source>IDS_GUIDE_DELETE</source>
        <translation>Delete guide</translation>
    </message>
    <message>
        <source>IDS_GUIDE_MOVE</source>
        <translation>Move guide</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ADJUST_ATTRIBUTE</source>
        <translation>Change properties</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ADJUST_OPCITY</source>
        <translation>Change opacity</translation>
    </message>
    <message>
        <source>IDS_CLONE_SET_SOURCE</source>
        <translation>Set source</translation>
    </message>
    <message>
        <source>IDS_IMAGE_fill</source>
        <translation>Fill</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ADJUST_POS</source>
        <translation>Move</translation>
    </message>
    <message>
        <source>IDS_IMAGE_RESIZE</source>
        <translation>Resize</translation>
    </message>
    <message>
        <source>IDS_IMAGE_select</source>
        <translation>Selection pen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_erase</source>
        <translation>Erase pen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_restore</source>
        <translation>Restore pen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_clean</source>
        <translation>Clean pen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_clone</source>
        <translation>Clone pen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_liquefy</source>
        <translation>Liquefy</translation>
    </message>
    <message>
        <source>IDS_IMAGE_move</source>
        <translation>Move content</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ROTATE</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>IDS_IMAGE_MIRROR</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>IDS_IMAGE_FLIP</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ADJUST_IMAGE_SIZE</source>
        <translation>Image size</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ADJUST_CANVAS_SIZE</source>
        <translation>Canvas size</translation>
    </message>
    <message>
        <source>IDS_IMAGE_CUT_CANVAS</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>IDS_ITEM_ADD</source>
        <translation>Add object</translation>
    </message>
    <message>
        <source>IDS_ITEM_DELETE</source>
        <translation>Delete object</translation>
    </message>
    <message>
        <source>IDS_ITEM_LOCK</source>
        <translation>Lock</translation>
    </message>
    <message>
        <source>IDS_ITEM_PASTE</source>
        <translation>Paste</translation>
    </message>
    <message>
        <source>IDS_ITEM_VISIBLE</source>
        <translation>Show or hide</translation>
    </message>
    <message>
        <source>IDS_ITEM_MOVETOP</source>
        <translation>Bring to front</translation>
    </message>
    <message>
        <source>IDS_ITEM_MOVEUP</source>
        <translation>Bring forward</translation>
    </message>
    <message>
        <source>IDS_ITEM_MOVEDOWN</source>
        <translation>Send backward</translation>
    </message>
    <message>
        <source>IDS_ITEM_MOVEBOTTOM</source>
        <translation>Send to back</translation>
    </message>
    <message>
        <source>IDS_LAYERLIST_MERGE</source>
        <translation>Merge layers</translation>
    </message>
    <message>
        <source>IDS_LAYERLIST_NEW_GROUP</source>
        <translation>New group</translation>
    </message>
    <message>
        <source>IDS_PAGE_BACKGROUND</source>
        <translation>Page background</translation>
    </message>
    <message>
        <source>IDS_PAGE_DELETE</source>
        <translation>Delete page</translation>
    </message>
    <message>
        <source>IDS_PAGE_INSERT</source>
        <translation>Insert page</translation>
    </message>
    <message>
        <source>IDS_PAGE_MOVE</source>
        <translation>Move page</translation>
    </message>
    <message>
        <source>IDS_UNDO_ADD_ADJUSTMENT_LAYER</source>
        <translation>Add adjustment layer</translation>
    </message>
    <message>
        <source>IDS_UNDO_CHANGE_LAYER</source>
        <translation>Change %1</translation>
    </message>
    <message>
        <source>IDS_PAINTER_STROKE</source>
        <translation>Brush stroke</translation>
    </message>
    <message>
        <source>IDS_TEXT_EDIT</source>
        <translation>Edit text</translation>
    </message>
    <message>
        <source>IDS_UNGROUP</source>
        <translation>Ungroup</translation>
    </message>
    <message>
        <source>IDS_HISTORY_TITLE</source>
        <translation>History</translation>
    </message>
    <message>
        <source>IDS_HISTORY_STEP</source>
        <translation>Step</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_RECTANGLE</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_PARALLELOGRAM</source>
        <translation>Parallelogram</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_TRAPEZOID</source>
        <translation>Trapezoid</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_OVAL</source>
        <translation>Oval</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_PIE</source>
        <translation>Pie</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_BOW</source>
        <translation>Bow</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_ARC</source>
        <translation>Arc</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_PENCIL</source>
        <translation>Pencil</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_LINE</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_ANGLE</source>
        <translation>Angle</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_TRIANGLE</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_PENTAGON</source>
        <translation>Pentagon</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_HEXAGON</source>
        <translation>Hexagon</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_STAR</source>
        <translation>Star</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_ARROW</source>
        <translation>Arrow</translation>
    </message>
    <message>
        <source>IDS_SHAPE_TYPE_ARROW_EX</source>
        <translation>Double arrow</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_RECTANGLE_DISTRICT</source>
        <translation>Rectangle selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_SQUARE_DISTRICT</source>
        <translation>Square selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_CIRCULAR_DISTRICT</source>
        <translation>Circle selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_ELLIPSE_DISTRICT</source>
        <translation>Ellipse selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_DIAMOND_DISTRICT</source>
        <translation>Diamond selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_STAR_DISTRICT</source>
        <translation>Star selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_HEART_DISTRICT</source>
        <translation>Heart selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_SEMICIRCLE_DISTRICT</source>
        <translation>Half-moon selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_FACE_DISTRICT</source>
        <translation>Face selection</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_MAGIC</source>
        <translation>Magic wand</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_COLOR_RANGE</source>
        <translation>Colour range</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_LASSO</source>
        <translation>Lasso</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_POLYGON</source>
        <translation>Polygon</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_MAGNETIC</source>
        <translation>Magnetic lasso</translation>
    </message>
    <message>
        <source>IDS_SELECT_CLONEPEN</source>
        <translation>Clone pen</translation>
    </message>
    <message>
        <source>IDS_BTN_FREE_DEFORM</source>
        <translation>Free deform</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_TRANSFORM_OPTION_FREE</source>
        <translation>Free stretch</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_TRANSFORM_OPTION_VERTICAL</source>
        <translation>Vertical stretch</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_TRANSFORM_OPTION_HORIZONTAL</source>
        <translation>Horizontal stretch</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_TRANSFORM_OPTION_LIQUEFY</source>
        <translation>Liquefy</translation>
    </message>
    <message>
        <source>IDS_SELECT_ROUNDED_RECTANGLE</source>
        <translation>rounded rectangle</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_LINE</source>
        <translation>line</translation>
    </message>
    <message>
        <source>IDS_SELECT_ARROW_LINE</source>
        <translation>arrow line</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_ELLIPSE</source>
        <translation>ellipse</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_ARROW</source>
        <translation>arrow</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_ARC</source>
        <translation>arc</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_CHORD</source>
        <translation>chord</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_SECTOR</source>
        <translation>sector</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_TRIANGLE</source>
        <translation>triangle</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_SQUARE</source>
        <translation>square</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_TRAPEZOID</source>
        <translation>trapezoid</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_ANGLE</source>
        <translation>angle</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_CIRCULAR</source>
        <translation>circular</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_DIAMOND</source>
        <translation>diamond</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_RIGHT_TRIANGLE</source>
        <translation>right triangle</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_HEXAGON</source>
        <translation>hexagon</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_FIVE-POINTED_STAR</source>
        <translation>five-pointed start</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_CHECK_MARK</source>
        <translation>check mark</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_CROSS</source>
        <translation>cross</translation>
    </message>
    <message>
        <source>IDS_SELECT_SHAPE_SMART</source>
        <translation>smart_sharp</translation>
    </message>
    <message>
        <source>IDS_SAVE_MP4_SUCCESS</source>
        <translation>The video has been saved.</translation>
    </message>
    <message>
        <source>IDS_SAVE_MP4_FAILED</source>
        <translation>The video could not be saved. Please choose another place and try again.</translation>
    </message>
    <message>
        <source>IDS_LABEL_PIC_MAKE_PIC_LOSE</source>
        <translation>The picture could not be found. Please choose it again.</translation>
    </message>
    <message>
        <source>IDS_VP_PORTRAIT_DEL</source>
        <translation>Delete this frame?</translation>
    </message>
    <message>
        <source>IDS_VP_CONVERT_PROMPT</source>
        <translation>Turn this picture into an animated portrait?</translation>
    </message>
    <message>
        <source>IDS_VP_WARM_TIPS</source>
        <translation>Tip</translation>
    </message>
    <message>
        <source>IDS_VP_CURRENT_EDITSAVE</source>
        <translation>The frame being edited has changes. Save them?</translation>
    </message>
    <message>
        <source>IDS_VP_PORTRAIT_EDITSAVE</source>
        <translation>Keep the changes to this frame?</translation>
    </message>
    <message>
        <source>IDS_VP_UNDOREDO_NAME_CONVERT_TO_ANNIMATED</source>
        <translation>Convert to animated portrait</translation>
    </message>
    <message>
        <source>IDS_EXPORT_GIF_SUCCESS</source>
        <translation>The GIF was exported.</translation>
    </message>
    <message>
        <source>IDS_EXPORT_GIF_FAILED</source>
        <translation>The GIF could not be written.</translation>
    </message>
    <message>
        <source>IDS_VP_FRAMES</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>IDS_VP_NEW</source>
        <translation>New</translation>
    </message>
    <message>
        <source>IDS_VP_NEW_FROM_FILE</source>
        <translation>From file…</translation>
    </message>
    <message>
        <source>IDS_VP_EXPORT</source>
        <translation>Export GIF…</translation>
    </message>
    <message>
        <source>IDS_VP_DONE</source>
        <translation>Done</translation>
    </message>
    <message>
        <source>IDS_VP_TYPE</source>
        <translation>Animation</translation>
    </message>
    <message>
        <source>IDS_VP_TYPE_FRAMES</source>
        <translation>Frame by frame</translation>
    </message>
    <message>
        <source>IDS_VP_TYPE_FADE</source>
        <translation>Cross-fade</translation>
    </message>
    <message>
        <source>IDS_VP_TO_PORTRAIT</source>
        <translation>Animated portrait</translation>
    </message>
    <message>
        <source>IDS_VP_EXPORT_TITLE</source>
        <translation>Export animated GIF</translation>
    </message>
    <message>
        <source>IDS_VP_FILE_NAME</source>
        <translation>File name</translation>
    </message>
    <message>
        <source>IDS_VP_FOLDER</source>
        <translation>Folder</translation>
    </message>
    <message>
        <source>IDS_VP_TRANSPARENT</source>
        <translation>Transparent colour</translation>
    </message>
    <message>
        <source>IDS_VP_NO_TRANSPARENT</source>
        <translation>None</translation>
    </message>
    <message>
        <source>IDS_VP_PICK_COLOUR</source>
        <translation>Pick from the preview</translation>
    </message>
    <message>
        <source>IDS_VP_RESOLUTION</source>
        <translation>Size</translation>
    </message>
    <message>
        <source>IDS_VP_INTERVAL</source>
        <translation>Interval</translation>
    </message>
    <message>
        <source>IDS_VP_DURATION</source>
        <translation>Duration</translation>
    </message>
    <message>
        <source>IDS_SOUND_TITLE</source>
        <translation>Sound</translation>
    </message>
    <message>
        <source>IDS_SOUND_START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>IDS_SOUND_START_CLICK</source>
        <translation>On click</translation>
    </message>
    <message>
        <source>IDS_SOUND_START_PAGE</source>
        <translation>With the page</translation>
    </message>
    <message>
        <source>IDS_SOUND_PLAY</source>
        <translation>Play</translation>
    </message>
    <message>
        <source>IDS_SOUND_VOLUME</source>
        <translation>Volume</translation>
    </message>
    <message>
        <source>IDS_SOUND_MUTE</source>
        <translation>Mute</translation>
    </message>
    <message>
        <source>IDS_SOUND_FADE_IN</source>
        <translation>Fade in</translation>
    </message>
    <message>
        <source>IDS_SOUND_FADE_OUT</source>
        <translation>Fade out</translation>
    </message>
    <message>
        <source>IDS_SOUND_REPEAT</source>
        <translation>Repeat</translation>
    </message>
    <message>
        <source>IDS_SOUND_BACKGROUND</source>
        <translation>Background sound</translation>
    </message>
    <message>
        <source>IDS_SOUND_HIDE</source>
        <translation>Hide while playing</translation>
    </message>
    <message>
        <source>IDS_SOUND_PAGES</source>
        <translation>Plays over pages</translation>
    </message>
    <message>
        <source>IDS_SOUND_LENGTH</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>IDS_SOUND_CUT</source>
        <translation>Cut…</translation>
    </message>
    <message>
        <source>IDS_SOUND_CUT_TITLE</source>
        <translation>Cut the sound</translation>
    </message>
    <message>
        <source>IDS_SOUND_CUT_START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>IDS_SOUND_CUT_STOP</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>IDS_SOUND_CUT_LENGTH</source>
        <translation>Length</translation>
    </message>
    <message>
        <source>IDS_SOUND_RANGE_BEFORE</source>
        <translation>Before the cut</translation>
    </message>
    <message>
        <source>IDS_SOUND_RANGE_CUT</source>
        <translation>The cut</translation>
    </message>
    <message>
        <source>IDS_SOUND_RANGE_AFTER</source>
        <translation>After the cut</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_START_TITLE</source>
        <translation>Welcome to the canvas</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_START_DESC</source>
        <translation>A short tour shows you the main tools of the editing page.</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_BRUSH_TITLE</source>
        <translation>Brushes</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_BRUSH_DESC</source>
        <translation>Pick a brush here and paint on the canvas.</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_MATERIAL_TITLE</source>
        <translation>Materials</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_MATERIAL_DESC</source>
        <translation>Add stickers, frames and backgrounds from the material library.</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_NEXT_STEP</source>
        <translation>Next</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_LEARNED</source>
        <translation>Got it</translation>
    </message>
    <message>
        <source>IDS_OPER_GUIDE_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_AIGC_CREATIVE_MASTER</source>
        <translation>Creative master</translation>
    </message>
    <message>
        <source>IDS_AIGC_DOODLER</source>
        <translation>Doodler</translation>
    </message>
    <message>
        <source>IDS_AIGC_AESTHETIC_STAR</source>
        <translation>Aesthetic star</translation>
    </message>
    <message>
        <source>IDS_AIGC_ART_PLAYER</source>
        <translation>Art player</translation>
    </message>
    <message>
        <source>IDS_AIGC_CREATIVE_CHAMPION</source>
        <translation>Creative champion</translation>
    </message>
    <message>
        <source>IDS_PUBLISHEDPAGE_TIP9</source>
        <translation>The work could not be deleted.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_SUCCESS</source>
        <translation>Thank you, your report was sent.</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_CUTTIME_ERR</source>
        <translation>The online service did not answer in time. Please check the network and try again.</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_CUTOUT_ERR</source>
        <translation>The picture could not be processed online. Please try again later.</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_SUPER_POINTS_ERR</source>
        <translation>Super resolution failed. Please try again later.</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_SPLIT_SKY_ERR</source>
        <translation>The sky could not be found online. Please try again later.</translation>
    </message>
    <message>
        <source>IDS_MSGBOX_SPLITSKY_ERR</source>
        <translation>The sky mask could not be applied to the picture.</translation>
    </message>
    <message>
        <source>IDS_BUTTON_AI_BEAUTY_PROMPT</source>
        <translation>This tool needs a picture of 129 to 5000 pixels a side and at most 6 MB.</translation>
    </message>
    <message>
        <source>IDS_BUTTON_AI_OTHER_PROMPT</source>
        <translation>This tool needs a picture of 11 to 2000 pixels a side and at most 3 MB.</translation>
    </message>
    <message>
        <source>IDS_BUTTON_MSGBOX_SMART_BEAUTY</source>
        <translation>Keep the current effect for the next time?</translation>
    </message>
    <message>
        <source>IDS_DATA_EXCEPTION</source>
        <translation>Data error</translation>
    </message>
    <message>
        <source>IDS_MP4_FILE</source>
        <translation>MP4 File</translation>
    </message>
    <message>
        <source>IDS_TEXT_AI_MOTTO</source>
        <translation>AI motto</translation>
    </message>
    <message>
        <source>IDS_TEXT_AI_POETRY</source>
        <translation>AI poetry</translation>
    </message>
    <message>
        <source>IDS_TEXT_AI_QUOTES</source>
        <translation>AI quotes</translation>
    </message>
    <message>
        <source>IDS_LABEL_STYLE</source>
        <translation>Style</translation>
    </message>
    <message>
        <source>IDS_SAVE_PRESET</source>
        <translation>Save Preset</translation>
    </message>
    <message>
        <source>IDS_PRESET_NAME</source>
        <translation>Preset name</translation>
    </message>
    <message>
        <source>IDS_PRESET_NAME_INVALID</source>
        <translation>The name cannot contain / \ or ..</translation>
    </message>
    <message>
        <source>IDS_OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>IDS_NEW_IMAGE_TITLE</source>
        <translation>New image</translation>
    </message>
    <message>
        <source>IDS_LABEL_RESOLUTION</source>
        <translation>Resolution</translation>
    </message>
    <message>
        <source>IDS_LABEL_BACKGROUND</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>IDS_BG_WHITE</source>
        <translation>White</translation>
    </message>
    <message>
        <source>IDS_BG_TRANSPARENT</source>
        <translation>Transparent</translation>
    </message>
    <message>
        <source>IDS_BG_COLOR</source>
        <translation>Colour</translation>
    </message>
    <message>
        <source>IDS_LABEL_COLORSPACE</source>
        <translation>Colour space</translation>
    </message>
    <message>
        <source>IDS_LABEL_PROFILE</source>
        <translation>Profile</translation>
    </message>
    <message>
        <source>IDS_NEW_IMAGE_SIZE_HINT</source>
        <translation>Width and height from 1 to 32767 px, within the largest picture size.</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_SEARCH</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>IDS_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_PARTNER_CATALOGUE</source>
        <translation>Partner catalogue</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_JOINT</source>
        <translation>Joint</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SMART</source>
        <translation>Smart</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_CREATIVE</source>
        <translation>Creative</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SIDE_BY_SIDE</source>
        <translation>Side by side</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_STACKED</source>
        <translation>Stacked</translation>
    </message>
    <message>
        <source>IDS_PRINT</source>
        <translation>Print</translation>
    </message>
    <message>
        <source>IDS_LABEL_PROMPT</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>IDS_LABEL_PROMPT_HINT</source>
        <translation>Describe the picture</translation>
    </message>
    <message>
        <source>IDS_LABEL_NEGATIVE_PROMPT</source>
        <translation>Negative prompt</translation>
    </message>
    <message>
        <source>IDS_LABEL_REFRESH_STYLE</source>
        <translation>refresh style</translation>
    </message>
    <message>
        <source>IDS_LABEL_SAMPLER</source>
        <translation>Sampler</translation>
    </message>
    <message>
        <source>IDS_LABEL_STEPS</source>
        <translation>Steps</translation>
    </message>
    <message>
        <source>IDS_LABEL_GUIDANCE</source>
        <translation>Guidance</translation>
    </message>
    <message>
        <source>IDS_LABEL_SEED</source>
        <translation>Seed (-1 random)</translation>
    </message>
    <message>
        <source>IDS_LABEL_PICTURE_COUNT</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>IDS_BTN_RANDOM</source>
        <translation>Random</translation>
    </message>
    <message>
        <source>IDS_LABEL_GENERATING</source>
        <translation>Generating…</translation>
    </message>
    <message>
        <source>IDS_BTN_GENERATE</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>IDS_BROWSE_ONLINE</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>IDS_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_BTN_CHOOSE_PICTURE</source>
        <translation>Choose…</translation>
    </message>
    <message>
        <source>IDS_BTN_TRUESIZE_PAGE</source>
        <translation>Original drawing size</translation>
    </message>
    <message>
        <source>IDS_BTN_BACK</source>
        <translation>Back</translation>
    </message>
    <message>
        <source>IDS_ROTATE_RIGHT</source>
        <translation>Rotate</translation>
    </message>
    <message>
        <source>IDS_MIRROR_H</source>
        <translation>Mirror</translation>
    </message>
    <message>
        <source>IDS_MIRROR_V</source>
        <translation>Flip</translation>
    </message>
    <message>
        <source>IDS_EFFECT_ONLINE</source>
        <translation>Online</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_STICKER</source>
        <translation>Stickers</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_PICTURE</source>
        <translation>Pictures</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_FRAME</source>
        <translation>Frames</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_MAGIC</source>
        <translation>Magic pens</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_TEXTURE</source>
        <translation>Textures</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_TEMPLATE</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_MASK</source>
        <translation>Masks</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_NO_ACTION</source>
        <translation>Materials of the kind &quot;%1&quot; cannot be used here.</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_TEXT</source>
        <translation>Texts</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_AIIMAGE</source>
        <translation>AI pictures</translation>
    </message>
    <message>
        <source>IDS_AIIMAGE_WORDS</source>
        <translation>Words for the pictures</translation>
    </message>
    <message>
        <source>IDS_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_HOME_PUZZLE</source>
        <translation>Puzzle</translation>
    </message>
    <message>
        <source>IDS_ONLINE_PROCESSING</source>
        <translation>Processing online…</translation>
    </message>
    <message>
        <source>IDS_CANCEL</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_TEMPLATES</source>
        <translation>Templates</translation>
    </message>
    <message>
        <source>IDS_AI_TEXT_TO_PICTURE</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>IDS_AI_PICTURE_TO_PICTURE</source>
        <translation>Picture</translation>
    </message>
    <message>
        <source>IDS_AI_TO_VIDEO</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>IDS_AI_IMAGE_TO_VIDEO</source>
        <translation>Image to video</translation>
    </message>
    <message>
        <source>IDS_SUPER_RESOLUTION</source>
        <translation>Super resolution</translation>
    </message>
    <message>
        <source>IDS_SUPER_POINTS_SIZE_LIMIT</source>
        <translation>Super resolution takes pictures from 32 × 32 to 1920 × 1080 pixels.</translation>
    </message>
    <message>
        <source>IDS_SUPER_POINTS_MODE</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>IDS_SUPER_POINTS_BASE</source>
        <translation>Base</translation>
    </message>
    <message>
        <source>IDS_SUPER_POINTS_ENHANCEMENT</source>
        <translation>Enhancement</translation>
    </message>
    <message>
        <source>IDS_SUPER_POINTS_TIMES</source>
        <translation>Magnification (×)</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SAVE_FAILED</source>
        <translation>The puzzle could not be saved: %1</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SAVE_BEFORE_CLOSE</source>
        <translation>The puzzle has changes that are not saved. Save them before closing?</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_TEMPLATE_HINT</source>
        <translation>Choose a template on the right</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_HINT</source>
        <translation>Pick pictures on the left to fill the puzzle</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SPACING</source>
        <translation>Spacing</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_BORDER</source>
        <translation>Border</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_ROUNDING</source>
        <translation>Rounding</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_SHADOW</source>
        <translation>Shadow</translation>
    </message>
    <message>
        <source>IDS_PUZZLE_BACKGROUND</source>
        <translation>Background</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_UNFOLLOW</source>
        <translation>Following</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_FOLLOW</source>
        <translation>Follow</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_NO_WORKS</source>
        <translation>No works yet</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_LOAD_FAILED</source>
        <translation>The work could not be loaded.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_LIKE</source>
        <translation>Like</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_COLLECT</source>
        <translation>Favourite</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_COMMENTS</source>
        <translation>Comments</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_HOME</source>
        <translation>Home page</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_PORN</source>
        <translation>Pornographic or vulgar</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_VIOLENCE</source>
        <translation>Violent or frightening</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_POLITICS</source>
        <translation>Politically sensitive</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_COPYRIGHT</source>
        <translation>Infringes copyright</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_OTHER</source>
        <translation>Something else</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_NO_REASON</source>
        <translation>Choose at least one reason.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_NO_DESC</source>
        <translation>Please describe the problem.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_FAILED</source>
        <translation>The report could not be sent.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_DESC</source>
        <translation>Describe the problem (required)</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REPORT_SEND</source>
        <translation>Send</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_POST_FAILED</source>
        <translation>The comment could not be posted.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_ADD_PICTURE</source>
        <translation>Add a picture</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_CHANGE_PICTURE</source>
        <translation>Another picture</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_REMOVE_PICTURE</source>
        <translation>No picture</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_POSTING</source>
        <translation>Posting…</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_PICTURE_COMMENT</source>
        <translation>Comment with a picture</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_DELETE_FAILED</source>
        <translation>The comment could not be deleted.</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_WRITE_COMMENT</source>
        <translation>Write a comment…</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_WRITE_REPLY</source>
        <translation>Write a reply…</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_POST</source>
        <translation>Post</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_PICTURE_URL</source>
        <translation>Picture address (optional)</translation>
    </message>
    <message>
        <source>IDS_COMMUNITY_NO_COMMENTS</source>
        <translation>No comments yet</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_NEW</source>
        <translation>Novice explorer</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GERM</source>
        <translation>Germ of ideas</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_CAPTOR</source>
        <translation>Inspirationist</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_ANTHONY</source>
        <translation>Art interpreter</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_ONEIROMANCER</source>
        <translation>Dream artist</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_SAME_STYLE_PICTURES</source>
        <translation>Pictures in the same style</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_TITLE</source>
        <translation>Picture evaluation</translation>
    </message>
    <message>
        <source>IDS_TOTAL_SCORE</source>
        <translation>Total Score</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GENERATING_SHORT</source>
        <translation>Making…</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_SAME_STYLE</source>
        <translation>Same style</translation>
    </message>
    <message>
        <source>IDS_SHARE</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GENERATING_SAME</source>
        <translation>Making pictures in the same style…</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_PREVIEW</source>
        <translation>Picture in the same style</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_EVALUATE</source>
        <translation>Evaluate</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_IMPORT</source>
        <translation>Import</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_EVALUATING</source>
        <translation>Evaluating the picture…</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GENERATE_TIP2</source>
        <translation>Failed to obtain historical data. Please open it again</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_HISTORY</source>
        <translation>Evaluation history</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_HISTORY_EMPTY</source>
        <translation>No evaluations yet</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GENERATING</source>
        <translation>Pictures in the same style are being made. Please wait.</translation>
    </message>
    <message>
        <source>IDS_WORK_COMMENT_GENERATE_TIP1</source>
        <translation>Do you want to end the comment?</translation>
    </message>
    <message>
        <source>IDS_AIGC_STATUS_PREVIEW</source>
        <translation>Preview</translation>
    </message>
    <message>
        <source>IDS_AIGC_STATUS_FAILED</source>
        <translation>Enlarging failed</translation>
    </message>
    <message>
        <source>IDS_AIGC_STATUS_LOADING</source>
        <translation>Enlarging…</translation>
    </message>
    <message>
        <source>IDS_AIGC_STATUS_LARGE</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>IDS_AIGC_STATUS_PRO</source>
        <translation>Professional</translation>
    </message>
    <message>
        <source>IDS_AIGC_STATUS_FINE</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>IDS_AIGC_HISTORY</source>
        <translation>Generated pictures</translation>
    </message>
    <message>
        <source>IDS_AIGC_HISTORY_EMPTY</source>
        <translation>No pictures yet</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_SIZE_INVALID</source>
        <translation>The picture must be 300 to 10000 pixels wide and high.</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_RATIO_CROP</source>
        <translation>The picture is too wide or too tall for a video. Crop it to fit?</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_CROP_FAILED</source>
        <translation>The picture could not be cropped.</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_PICTURE_UNREADABLE</source>
        <translation>The picture could not be read.</translation>
    </message>
    <message>
        <source>IDS_AIGC_REFERENCE_PICTURE</source>
        <translation>Reference picture</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_PROMPT_HINT</source>
        <translation>What happens in the video</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_START</source>
        <translation>Start</translation>
    </message>
    <message>
        <source>IDS_AIGC_PREVIEW</source>
        <translation>Generated picture</translation>
    </message>
    <message>
        <source>IDS_AIGC_INSERT</source>
        <translation>Insert</translation>
    </message>
    <message>
        <source>IDS_AIGC_SAVE</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>IDS_AIGC_SHARE</source>
        <translation>Share</translation>
    </message>
    <message>
        <source>IDS_AIGC_POSTER</source>
        <translation>Poster</translation>
    </message>
    <message>
        <source>IDS_AIGC_SHARE_POSTER</source>
        <translation>Share poster</translation>
    </message>
    <message>
        <source>IDS_AIGC_POSTER_FAILED</source>
        <translation>The poster could not be made. Please try again.</translation>
    </message>
    <message>
        <source>IDS_AIGC_MY_PAGE</source>
        <translation>My page</translation>
    </message>
    <message>
        <source>IDS_BTN_CLOSE</source>
        <translation>Close</translation>
    </message>
    <message>
        <source>IDS_PAGE_CLEARED_TIPS</source>
        <translation>Page cleared</translation>
    </message>
    <message>
        <source>IDS_MY_HOMEPAGE</source>
        <translation>My page</translation>
    </message>
    <message>
        <source>IDS_AIGC_WORK_PAGE</source>
        <translation>Work page</translation>
    </message>
    <message>
        <source>IDS_AIGC_LARGER</source>
        <translation>Larger picture</translation>
    </message>
    <message>
        <source>IDS_AIGC_EMPTY_TIPS</source>
        <translation>Create and add descriptions to the canvas to generate</translation>
    </message>
    <message>
        <source>IDS_AIGC_PROMPT_HINT</source>
        <translation>Describe the picture</translation>
    </message>
    <message>
        <source>IDS_AIGC_NO_STYLES</source>
        <translation>No styles</translation>
    </message>
    <message>
        <source>IDS_AIGC_DENOISING</source>
        <translation>Change</translation>
    </message>
    <message>
        <source>IDS_AIGC_FINE_MODE</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>IDS_AIGC_ENHANCE</source>
        <translation>Enhance</translation>
    </message>
    <message>
        <source>IDS_AIGC_GENERATING</source>
        <translation>Generating…</translation>
    </message>
    <message>
        <source>IDS_AIGC_GENERATE</source>
        <translation>Generate</translation>
    </message>
    <message>
        <source>IDS_AIGC_CONTINUE</source>
        <translation>Continue</translation>
    </message>
    <message>
        <source>IDS_AIGC_PAUSE</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>IDS_AIGC_SETTINGS</source>
        <translation>Generation settings</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_NOT_READY</source>
        <translation>The video is not ready yet.</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_RUNNING</source>
        <translation>Being made…</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_DONE</source>
        <translation>Ready</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_FAILED</source>
        <translation>Not made</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_DETAILS</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>IDS_BTN_DELETE</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_AIGC_SAVE_VIDEO</source>
        <translation>Save video</translation>
    </message>
    <message>
        <source>IDS_AIGC_PROMPT</source>
        <translation>Prompt</translation>
    </message>
    <message>
        <source>IDS_AIGC_SEED</source>
        <translation>Seed</translation>
    </message>
    <message>
        <source>IDS_AIGC_KEEP_FEATURE</source>
        <translation>Keep</translation>
    </message>
    <message>
        <source>IDS_AIGC_SETTING_TITLE</source>
        <translation>Generation settings</translation>
    </message>
    <message>
        <source>IDS_AIGC_MODE</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>IDS_AIGC_MODE_MANUAL</source>
        <translation>Manual</translation>
    </message>
    <message>
        <source>IDS_AIGC_MODE_AUTO</source>
        <translation>Auto</translation>
    </message>
    <message>
        <source>IDS_AIGC_POLICY</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>IDS_AIGC_POLICY_REALTIME</source>
        <translation>Real time</translation>
    </message>
    <message>
        <source>IDS_AIGC_POLICY_PRESET</source>
        <translation>Every</translation>
    </message>
    <message>
        <source>IDS_AIGC_POLICY_CUSTOM</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>IDS_AIGC_SECONDS</source>
        <translation>s (3–999)</translation>
    </message>
    <message>
        <source>IDS_AIGC_VIDEO_READY</source>
        <translation>Video ready</translation>
    </message>
    <message>
        <source>IDS_SCREEN_SIZE</source>
        <translation>Screen Size</translation>
    </message>
    <message>
        <source>IDS_PAINTER_MASK_DEFAULT</source>
        <translation>Default</translation>
    </message>
    <message>
        <source>IDS_CLIPBOARD_IMAGE</source>
        <translation>Clipboard image</translation>
    </message>
    <message>
        <source>IDS_TEXT_ALIGNMENT</source>
        <translation>Alignment</translation>
    </message>
    <message>
        <source>IDS_TEXT_ALIGN_LEFT</source>
        <translation>Align left</translation>
    </message>
    <message>
        <source>IDS_TEXT_ALIGN_CENTER</source>
        <translation>Centre</translation>
    </message>
    <message>
        <source>IDS_TEXT_ALIGN_RIGHT</source>
        <translation>Align right</translation>
    </message>
    <message>
        <source>IDS_TEXT_ALIGN_JUSTIFY</source>
        <translation>Justify</translation>
    </message>
    <message>
        <source>IDS_AI_MULTI_SCREEN</source>
        <translation>Show on a second display</translation>
    </message>
    <message>
        <source>IDS_SPEECH_INPUT_LONG_PRESSED</source>
        <translation>Speech Input</translation>
    </message>
    <message>
        <source>LANG_APP_NAME</source>
        <translation>Pelloryn Image</translation>
    </message>
    <message>
        <source>LANG_MSGBOX_INFO</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>LANG_LOGINFAILED</source>
        <translation>The login failed. Check the account and the password.</translation>
    </message>
    <message>
        <source>LANG_LOGINIMSERVERFAILED</source>
        <translation>Not connected to the transfer server: log in and try again.</translation>
    </message>
    <message>
        <source>IDS_READ_USER_PICTURE_GRANTED_DESC</source>
        <translation>Allowed: %1 can read the pictures you open or add.</translation>
    </message>
    <message>
        <source>IDS_READ_USER_PICTURE_DENIED_DESC</source>
        <translation>Not asked: %1 reads only the pictures you choose, and asks the system for nothing more.</translation>
    </message>
    <message>
        <source>IDS_CAMERA_GRANTED_DESC</source>
        <translation>Allowed: %1 can take pictures with the camera.</translation>
    </message>
    <message>
        <source>IDS_CAMERA_DENIED_DESC</source>
        <translation>Not asked: %1 uses no camera until you allow it in the system settings.</translation>
    </message>
    <message>
        <source>IDS_RECORD_AUDIO_GRANTED_DESC</source>
        <translation>Allowed: dictation can record your voice.</translation>
    </message>
    <message>
        <source>IDS_RECORD_AUDIO_DENIED_DESC</source>
        <translation>Not asked: %1 records no sound until you allow it in the system settings.</translation>
    </message>
    <message>
        <source>IDS_BLEND_PASS_THROUGH</source>
        <translation>Pass Through</translation>
    </message>
    <message>
        <source>IDS_BLEND_NORMAL</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>IDS_BLEND_DISSOLVE</source>
        <translation>Dissolve</translation>
    </message>
    <message>
        <source>IDS_BLEND_DARKEN</source>
        <translation>Darken</translation>
    </message>
    <message>
        <source>IDS_BLEND_MULTIPLY</source>
        <translation>Multiply</translation>
    </message>
    <message>
        <source>IDS_BLEND_COLOR_BURN</source>
        <translation>Color Burn</translation>
    </message>
    <message>
        <source>IDS_BLEND_LINEAR_BURN</source>
        <translation>Linear Burn</translation>
    </message>
    <message>
        <source>IDS_BLEND_DARKER_COLOR</source>
        <translation>Darker Color</translation>
    </message>
    <message>
        <source>IDS_BLEND_LIGHTEN</source>
        <translation>Lighten</translation>
    </message>
    <message>
        <source>IDS_BLEND_SCREEN</source>
        <translation>Screen</translation>
    </message>
    <message>
        <source>IDS_BLEND_COLOR_DODGE</source>
        <translation>Color Dodge</translation>
    </message>
    <message>
        <source>IDS_BLEND_LINEAR_DODGE</source>
        <translation>Linear Dodge (Add)</translation>
    </message>
    <message>
        <source>IDS_BLEND_LIGHTER_COLOR</source>
        <translation>Lighter Color</translation>
    </message>
    <message>
        <source>IDS_BLEND_OVERLAY</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>IDS_BLEND_SOFT_LIGHT</source>
        <translation>Soft Light</translation>
    </message>
    <message>
        <source>IDS_BLEND_HARD_LIGHT</source>
        <translation>Hard Light</translation>
    </message>
    <message>
        <source>IDS_BLEND_VIVID_LIGHT</source>
        <translation>Vivid Light</translation>
    </message>
    <message>
        <source>IDS_BLEND_LINEAR_LIGHT</source>
        <translation>Linear Light</translation>
    </message>
    <message>
        <source>IDS_BLEND_PIN_LIGHT</source>
        <translation>Pin Light</translation>
    </message>
    <message>
        <source>IDS_BLEND_HARD_MIX</source>
        <translation>Hard Mix</translation>
    </message>
    <message>
        <source>IDS_BLEND_DIFFERENCE</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>IDS_BLEND_EXCLUSION</source>
        <translation>Exclusion</translation>
    </message>
    <message>
        <source>IDS_BLEND_SUBTRACT</source>
        <translation>Subtract</translation>
    </message>
    <message>
        <source>IDS_BLEND_DIVIDE</source>
        <translation>Divide</translation>
    </message>
    <message>
        <source>IDS_BLEND_HUE</source>
        <translation>Hue</translation>
    </message>
    <message>
        <source>IDS_BLEND_SATURATION</source>
        <translation>Saturation</translation>
    </message>
    <message>
        <source>IDS_BLEND_COLOR</source>
        <translation>Color</translation>
    </message>
    <message>
        <source>IDS_BLEND_LUMINOSITY</source>
        <translation>Luminosity</translation>
    </message>
    <message>
        <source>IDS_LAYER_TIP_ADJUST</source>
        <translation>New adjustment layer</translation>
    </message>
    <message>
        <source>IDS_LAYER_TIP_STYLE</source>
        <translation>Layer style</translation>
    </message>
    <message>
        <source>IDS_LAYER_TIP_DELETE</source>
        <translation>Delete layer</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_EMPTY</source>
        <translation>Nothing here yet</translation>
    </message>
    <message>
        <source>IDS_MATERIAL_LIST_FAILED</source>
        <translation>The list could not be loaded (error %1).</translation>
    </message>
    <message>
        <source>IDS_PAINTER_ERASE</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>IDS_IMAGE_delete</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>IDS_IMAGE_crop</source>
        <translation>Crop</translation>
    </message>
    <message>
        <source>IDS_IMAGE_duplicate</source>
        <translation>Duplicate</translation>
    </message>
    <message>
        <source>IDS_UNDO_INSERT_PICTURE</source>
        <translation>Insert picture</translation>
    </message>
    <message>
        <source>IDS_CLEAR_PAGE</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>IDS_BTN_RESTORE_ORIGINAL</source>
        <translation>Original size</translation>
    </message>
    <message>
        <source>IDS_BTN_ADAPT_TO_CANVAS</source>
        <translation>Fit canvas</translation>
    </message>
    <message>
        <source>IDS_BTN_CONVERED_WITH_CANVAS</source>
        <translation>Cover canvas</translation>
    </message>
    <message>
        <source>IDS_AI_LAYER_NAME</source>
        <translation>AI painting</translation>
    </message>
    <message>
        <source>IDS_SHORTCUTS_REDO</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>IDS_SHORTCUTS_REDO_Z</source>
        <translation>Redo</translation>
    </message>
    <message>
        <source>IDS_SHORTCUTS_UNDO</source>
        <translation>Undo</translation>
    </message>
    <message>
        <source>IDS_Painter_recommend</source>
        <translation>Recommended</translation>
    </message>
    <message>
        <source>IDS_Painter_basic</source>
        <translation>Basic</translation>
    </message>
    <message>
        <source>IDS_Painter_cartoon</source>
        <translation>Cartoon</translation>
    </message>
    <message>
        <source>IDS_Painter_sketch</source>
        <translation>Sketch</translation>
    </message>
    <message>
        <source>IDS_Painter_watercolour</source>
        <translation>Watercolour</translation>
    </message>
    <message>
        <source>IDS_Painter_oil_painting</source>
        <translation>Oil painting</translation>
    </message>
    <message>
        <source>IDS_Painter_markpen</source>
        <translation>Marker</translation>
    </message>
    <message>
        <source>IDS_Painter_texture</source>
        <translation>Texture</translation>
    </message>
    <message>
        <source>IDS_Painter_seal</source>
        <translation>Stamps</translation>
    </message>
    <message>
        <source>IDS_Painter_pixel</source>
        <translation>Pixel</translation>
    </message>
    <message>
        <source>IDS_Painter_propene_dry</source>
        <translation>Acrylic</translation>
    </message>
    <message>
        <source>IDS_Painter_shape</source>
        <translation>Shapes</translation>
    </message>
    <message>
        <source>IDS_Painter_effect</source>
        <translation>Effects</translation>
    </message>
    <message>
        <source>IDS_Painter_calligraphy</source>
        <translation>Calligraphy</translation>
    </message>
    <message>
        <source>IDS_Painter_eraser</source>
        <translation>Erasers</translation>
    </message>
    <message>
        <source>IDS_TRANSFER_PAIRING_HINT</source>
        <translation>Only a phone that scanned this code sends over the direct link. The code changes each time this window opens.</translation>
    </message>
    <message>
        <source>IDS_CLOUD_SPACE_UNAVAILABLE</source>
        <translation>The cloud space cannot be reached right now. Close it and try again later.</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_3DGray</source>
        <translation>Relief</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_Diff</source>
        <translation>Difference</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_Double</source>
        <translation>Double</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_Solarize</source>
        <translation>Solarize</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_Stylize</source>
        <translation>Stylize</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_constrast</source>
        <translation>Contrast</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_filter_filter</source>
        <translation>Smoothing</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_glass</source>
        <translation>Glass</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_grey</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_negative</source>
        <translation>Negative</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_pencil</source>
        <translation>Pencil sketch</translation>
    </message>
    <message>
        <source>IDS_IMAGE_Image_Effect_spreadimage</source>
        <translation>Frosted glass</translation>
    </message>
    <message>
        <source>IDS_IMAGE_auto_binarization</source>
        <translation>Automatic black and white</translation>
    </message>
    <message>
        <source>IDS_IMAGE_auto_lovel</source>
        <translation>Auto levels</translation>
    </message>
    <message>
        <source>IDS_IMAGE_blur</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>IDS_IMAGE_brightness_contrast</source>
        <translation>Brightness and contrast</translation>
    </message>
    <message>
        <source>IDS_IMAGE_color_balance</source>
        <translation>Colour balance</translation>
    </message>
    <message>
        <source>IDS_IMAGE_color_binary</source>
        <translation>Black and white</translation>
    </message>
    <message>
        <source>IDS_IMAGE_color_scale</source>
        <translation>Levels</translation>
    </message>
    <message>
        <source>IDS_IMAGE_edgesharpen</source>
        <translation>Sharpen edges</translation>
    </message>
    <message>
        <source>IDS_IMAGE_effect_pencil</source>
        <translation>Pencil sketch</translation>
    </message>
    <message>
        <source>IDS_IMAGE_effect_shake</source>
        <translation>Shake</translation>
    </message>
    <message>
        <source>IDS_IMAGE_effect_wind</source>
        <translation>Wind</translation>
    </message>
    <message>
        <source>IDS_IMAGE_filter</source>
        <translation>Soft focus</translation>
    </message>
    <message>
        <source>IDS_IMAGE_focus_blur</source>
        <translation>Focus blur</translation>
    </message>
    <message>
        <source>IDS_IMAGE_grey</source>
        <translation>Grey</translation>
    </message>
    <message>
        <source>IDS_IMAGE_hsl_adjust</source>
        <translation>Hue and saturation</translation>
    </message>
    <message>
        <source>IDS_IMAGE_image_curve</source>
        <translation>Curves</translation>
    </message>
    <message>
        <source>IDS_IMAGE_image_stylize</source>
        <translation>Stylize</translation>
    </message>
    <message>
        <source>IDS_IMAGE_moresharpen</source>
        <translation>Sharpen more</translation>
    </message>
    <message>
        <source>IDS_IMAGE_mosaic</source>
        <translation>Mosaic</translation>
    </message>
    <message>
        <source>IDS_IMAGE_ripple</source>
        <translation>Ripple</translation>
    </message>
    <message>
        <source>IDS_IMAGE_roll</source>
        <translation>Roll</translation>
    </message>
    <message>
        <source>IDS_IMAGE_rotate3d</source>
        <translation>Rotate 3D</translation>
    </message>
    <message>
        <source>IDS_IMAGE_sharp</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>IDS_IMAGE_spiral</source>
        <translation>Spiral</translation>
    </message>
    <message>
        <source>IDS_IMAGE_spread</source>
        <translation>Frosted glass</translation>
    </message>
    <message>
        <source>IDS_IMAGE_unsharpen</source>
        <translation>Unsharp mask</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_ADD_NOISE</source>
        <translation>Add noise</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_REDUCE_NOISE</source>
        <translation>Reduce noise</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_BRUSH_SMUDGE</source>
        <translation>Brush smudge</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_COLORED_PENCIL</source>
        <translation>Coloured pencil</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_TRICOLOR_POSTER</source>
        <translation>Tricolour poster</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_HALFTONE</source>
        <translation>Halftone</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_SQUARE_LATTICE</source>
        <translation>Square lattice</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_REPAIR_DOCUMENT</source>
        <translation>Repair document</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_STEREOGRAPHIC_PROJECTION</source>
        <translation>Stereographic projection</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_LINEAR_BLUR</source>
        <translation>Linear blur</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_RADIAL_BLUR</source>
        <translation>Radial blur</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_CIRCLE_TRANSFORM</source>
        <translation>Circle transform</translation>
    </message>
    <message>
        <source>IDS_BATCH_FILE_PARA</source>
        <translation>File settings</translation>
    </message>
    <message>
        <source>IDS_BATCH_DEST_FORMAT</source>
        <translation>Output format</translation>
    </message>
    <message>
        <source>IDS_DEST_OPTION</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>IDS_DEST_DIR</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <source>IDS_SELECTED_FILE</source>
        <translation>Selected pictures:</translation>
    </message>
    <message>
        <source>IDS_BATCH_PDF_PNG</source>
        <translation>PDF to PNG</translation>
    </message>
    <message>
        <source>IDS_SHAPE_STANDARDIZATION</source>
        <translation>Regular shape</translation>
    </message>
    <message>
        <source>IDS_ITEM_STYLIZE_SENIOR</source>
        <translation>Custom</translation>
    </message>
    <message>
        <source>IDS_Shufa_langhao_cu</source>
        <translation>Calligraphy, wolf hair, broad</translation>
    </message>
    <message>
        <source>IDS_Shufa_langhao_xi</source>
        <translation>Calligraphy, wolf hair, fine</translation>
    </message>
    <message>
        <source>IDS_Shufa_yanghao_cu</source>
        <translation>Calligraphy, goat hair, broad</translation>
    </message>
    <message>
        <source>IDS_Shufa_yanghao_xi</source>
        <translation>Calligraphy, goat hair, fine</translation>
    </message>
    <message>
        <source>IDS_Stamp_Bubbles_vd</source>
        <translation>Stamp bubbles</translation>
    </message>
    <message>
        <source>IDS_Stamp_Butterflies_vd</source>
        <translation>Stamp butterflies</translation>
    </message>
    <message>
        <source>IDS_Stamp_Feathers_vd</source>
        <translation>Stamp feathers</translation>
    </message>
    <message>
        <source>IDS_Stamp_Flowers_vd</source>
        <translation>Stamp flowers</translation>
    </message>
    <message>
        <source>IDS_experimentbrush</source>
        <translation>Experimental brush</translation>
    </message>
    <message>
        <source>IDS_texture_big_cloud</source>
        <translation>Texture big cloud</translation>
    </message>
    <message>
        <source>IDS_SELECT_SELECTPEN</source>
        <translation>Selection pen</translation>
    </message>
    <message>
        <source>IDS_SELECT_SELECT</source>
        <translation>Select</translation>
    </message>
    <message>
        <source>IDS_SELECT_CLONE</source>
        <translation>Clone</translation>
    </message>
    <message>
        <source>IDS_SELECT_ACUPRESSSURE</source>
        <translation>Smudge</translation>
    </message>
    <message>
        <source>IDS_SELECT_BRIGHTEN</source>
        <translation>Brighten</translation>
    </message>
    <message>
        <source>IDS_SELECT_DARKEN</source>
        <translation>Darken</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_BLUR</source>
        <translation>Blur</translation>
    </message>
    <message>
        <source>IDS_MODEL_EFFECT_SHARPEN</source>
        <translation>Sharpen</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_ERASER</source>
        <translation>Erase</translation>
    </message>
    <message>
        <source>IDS_OBJECT_PHOTO_RECOVERY</source>
        <translation>Restore</translation>
    </message>
    <message>
        <source>IDS_SELECT_CLEAN</source>
        <translation>Clean</translation>
    </message>
</context>
</TS>
