#include "CPsdLayerTool.h"

bool CPsdLayerTool::setPsdGroupInfo(CVDRootObject *, PSDLayerRecord *, CPePsdParser *) { return false; }
bool CPsdLayerTool::setPsdLayerInfo(CVDRootObject *, PSDLayerRecord *, CPePsdParser *) { return false; }
bool CPsdLayerTool::setPsdAdjustLayerInfo(CVDRootObject *, PSDLayerRecord *, CPePsdParser *) { return false; }
bool CPsdLayerTool::setPsdGroupInfo(CVDRootObject *, const PsdGroupData &) { return false; }
bool CPsdLayerTool::setPsdLayerInfo(CVDRootObject *, const PsdLayerData &) { return false; }
bool CPsdLayerTool::setPsdAdjustLayerInfo(CVDRootObject *, const PsdLayerData &) { return false; }
