#pragma once

#include <QString>

// The endpoint addresses of one cloud client: the service base followed by each
// endpoint's path. Each owner fills the entries of its own requests.
struct NetworkUrlConfig {
    QString loginUrl;                // /api/v1/pc/pclogin
    QString userInfoUrl;             // /api/v1/pc/getUserInfo
    QString uploadUrl;               // /api/v1/upload
    QString faceSegmentUrl;          // /api/v1/facealignment/segment
    QString faceStylizeUrl;          // /api/v1/facealignment/stylize
    QString imageMattingUrl;         // /api/v2/tool/imageMatting
    QString segmentSkyUrl;           // /api/v2/tool/segmentSky
    QString superResolutionUrl;      // /api/v2/tool/superResolution
    QString materialClassListUrl;    // /api/v2/material/getclasslist
    QString materialCatagoryListUrl; // /api/v2/material/getcatagorylist
    QString materialListUrl;         // /api/v2/material/getmateriallist
    QString materialDownloadUrl;     // /api/v2/material/download
    QString queryParamByNameUrl;     // /api/v1/common/queryparambyname
    QString messageListUrl;          // /api/v1/user/message/getmessagelist
    QString viewMessageUrl;          // /api/v1/user/message/viewmessage
    QString retouchSkinUrl;          // /api/v2/tool/retouchskin
    QString liquifyFaceUrl;          // /api/v2/tool/liquifyface
    QString faceBeautyUrl;           // /api/v2/tool/facebeauty
    QString faceTidyupUrl;           // /api/v2/tool/facetidyup
    QString faceMakeupUrl;           // /api/v2/tool/facemakeup
    QString aigcStyleListUrl;        // /api/v2/tool/ai/style/queryall
    QString aigcRandomUrl;           // /api/v2/tool/ai/template/random
    QString aigcTextToImageUrl;      // /api/v2/tool/ai/textgetimg
    QString aigcImageToImageUrl;     // /api/v2/tool/ai/imggetimg
    QString canvasInfoUrl;           // /api/v1/canvas/info
    QString userFavoriteListUrl;     // /api/v1/userFavorite/list
    QString aigcTurboUrl;            // /api/v3/tool/aigc/sd/imggetimgbyturbo
    QString aigcTurboFluxUrl;        // /api/v3/tool/aigc/sd/imggetimgbyturboflux
    QString aigcExtrasBaseUrl;       // /api/v3/tool/aigc/sd/extrasbase
    QString aigcExtrasFaceUrl;       // /api/v3/tool/aigc/sd/extrasface
    QString aigcImageToImagePcUrl;   // /api/v3/tool/aigc/sd/imggetimgpc
    QString userShareLinkUrl;        // /api/v1/spread/getusershareurl
    QString magicPenUrl;             // same path as aigcImageToImagePcUrl, an entry of its own
    QString promptTranslationUrl;    // /api/v4/album/photo/prompttranslation
    QString checkFileUrl;            // /api/v4/album/photo/checkfile
    QString localModelLinkUrl;       // /api/v4/tool/localmodel/link
    QString picEvaluateUrl;          // /baidu/api/v3/image/getimagecomment
    QString sameStyleGenerateUrl;    // /api/v4/tool/aigc/sd/gc
    QString sameStyleQueryUrl;       // /api/v4/tool/aigc/sd/getbygcid
};
