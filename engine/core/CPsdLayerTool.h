#pragma once

class CPePsdParser;
class CVDRootObject;
struct PsdGroupData;
struct PsdLayerData;
struct PSDLayerRecord;

// Layered-file properties onto page objects. Not built yet: every call answers false
// and leaves the object untouched.
class CPsdLayerTool
{
public:
    static bool setPsdGroupInfo(CVDRootObject *group, PSDLayerRecord *record, CPePsdParser *parser);
    static bool setPsdLayerInfo(CVDRootObject *obj, PSDLayerRecord *record, CPePsdParser *parser);
    static bool setPsdAdjustLayerInfo(CVDRootObject *obj, PSDLayerRecord *record, CPePsdParser *parser);
    static bool setPsdGroupInfo(CVDRootObject *group, const PsdGroupData &data);
    static bool setPsdLayerInfo(CVDRootObject *obj, const PsdLayerData &data);
    static bool setPsdAdjustLayerInfo(CVDRootObject *obj, const PsdLayerData &data);
};

using CPsdLayerUtil = CPsdLayerTool;
