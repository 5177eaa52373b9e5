#pragma once

// The engine's numbers, named. The values are what stored documents, the object
// libraries and every caller rely on: never renumber.

// Page object type ids (CVDRootObject::GetType), as the object factory knows them.
namespace ObjectType {
enum Id : int {
    Image = 3,
    PlainShape = 5,
    Text = 7,
    EffectLayer = 8,
    Group = 1010,
    BrushStroke = 1020, // CVdScribbleObj
    BaseScribble = 1030, // CBaseScribbleObj
    StampStroke = 1031, // CScribbleStampObj
    SmartPen = 1040,
    Line = 1100,
    PenStyle = 1210, // the pen's attribute record
    SimpleLine = 1150,
    ArrowLine = 1151,
    FreePaint = 2230,
    Fire = 2210,
    Candle = 2220,
    EducationObject = 1300,
    MathEducation = 1400,
    ChemistryEquipment = 10200,
    ChemistryObject = 10210, // with subtype SpeechBubble: a speech bubble
    PhysicsObject = 10220,
    MathLine = 10300,
    EnglishObject = 11200,
    ArtText = 10211,
    MathObject = 10310,
    AnimatedPortrait = 11300,
    Sound = 11400,
    Unlockable = 11304, // never locked with the rest of a selection
    SvgObject = 11500,
    BezierPen = 13001,
    Shape = 13002,
    Region = 13003,
    NoTool = 13004, // what a drawing tool without an object kind maps to; no object has it
};
} // namespace ObjectType

// The framework's tool codes (IFramework::setCurrentTool / getCurrentTool). The pen codes
// double as the subtype of the strokes they draw.
namespace ToolCode {
enum Id : int {
    Idle = 0, // no tool: the picture browser sets it
    Select = 91,
    Hand = 93,
    Pen = 100,
    StrokePenA = 101,
    StrokePenB = 102,
    ArtPen = 103,
    ChinaBrush = 104,
    StrokePenC = 105,
    SmartPen = 106,
    TransientPen = 107,
    PolylinePen = 108,
    Marker = 109,
    ChinaColor = 110,
    ChinaHair = 111,
    FreeShape = 160,
    FreeLine = 201,
    Line = 202,
    ArrowLine = 203,
    Text = 300,
    Sign = 301,
    Selection = 302,
    AdjustPen = 303,
    Brush = 304,
    Eraser = 305,
    BezierPen = 306,
    Shape = 307,
    AiMagicPen = 312,
};
} // namespace ToolCode

// Codes of IFrameworkNotify::OnObjectStateChanged: what changed on the object.
namespace ObjectState {
enum Code : int {
    Moved = 100,        // its place, size or angle
    Style = 101,        // opacity, blending or another attribute
    Pixels = 1002,      // its picture
    TreeChanged = 2002, // a group's members
};
} // namespace ObjectState

// Codes of IFrameworkNotify::OnDocumentChanged.
namespace DocumentChange {
enum Code : int {
    PageShown = 5001, // a page was made current and shown
};
} // namespace DocumentChange

// Which flag IFrameworkNotify::onObjectFlagChanged reports.
namespace ObjectFlag {
enum Kind : int {
    Shown = 0, // visibility, content shown or clip mask
    Locked = 1019,
};
} // namespace ObjectFlag

// What an undo step changed: the id of the engine's undo commands, as
// IFrameworkNotify::onUndoRedoApplied reports it.
namespace UndoId {
enum Code : int {
    None = -1,        // a command without a code of its own
    AddRemove = 1004, // objects or pages added or deleted
    PageOrder = 1005, // pages put in another order
    PageBackground = 1011,
    Grouping = 1016,   // group, ungroup, merge
    Restacking = 1017, // z-order or group membership
    Pixels = 1101,     // pixel edits, masks, crops, selection regions
    Geometry = 1102,   // move, resize, rotate, mirror; an image's overlays
    Attributes = 1103, // attributes and fills
    Guides = 1104,
    Flag = 1105, // visibility, lock, content shown, clip mask
};
} // namespace UndoId

// What happened to the undo stack in IFrameworkNotify::onUndoRedoApplied.
namespace UndoStep {
enum Kind : int {
    Done = 0,
    Undone = 1,
    Redone = 2,
};
} // namespace UndoStep

// How IFrameworkNotify::notifyUndoRedoChanged says the undo history changed.
namespace UndoHistory {
enum Change : int {
    Pushed = 0,
    Undone = 1,
    Redone = 2,
    UndoneTo = 5, // several steps undone at once
    RedoneTo = 6, // several steps redone at once; the count says how many
    Withdrawn = 7, // the newest step was taken back and is no step any more
};
} // namespace UndoHistory

// Subtypes (CVDRootObject::GetSubType) that mean something outside their object.
namespace ObjectSubType {
enum Id : int {
    SelectionImage = 100, // an image object that holds a selection's pixels
    SpeechBubble = 401, // of ChemistryObject
    MergedStrokes = 200, // an image object made by merging strokes
};
} // namespace ObjectSubType

// Codes of SetSpecialProperty / GetSpecialProperty. A code means something only to the
// kinds that answer it, so the names carry the kind.
namespace SpecialProperty {
enum Code : int {
    // Every object (CBaseObject).
    KeepAspect = 112, // qint32: nonzero keeps the aspect ratio when resized
    CommandBlock = 202, // effect code, command key, operation, parameters
    ParamBlock = 203, // a QVariantMap merged into the object's other parameters
    PainterStarts = 1101, // painting starts on the object's pixels
    PainterContinues = 1103, // painting goes on on the object's pixels

    // The application's scribble kinds (brush, base scribble and stamp strokes).
    ScribbleSubType = 501, // qint32; a negative value means the default
    PlaybackPending = 2200, // get: the device is rewound and the bool false written

    // Brush stroke (CVdScribbleObj), set.
    StrokeAddPointsFinishing = 101, // qint32 count, QPoints; the stroke is finished
    StrokeNothing = 102,
    StrokeInputPress = 103, // QPointF, ignored
    StrokeInputMove = 104, // QPointF in scene coordinates
    StrokeInputRelease = 105, // QPointF in scene coordinates
    StrokeAddPoints = 106, // qint32 count, QPoints; the stroke stays open
    StrokeKeptRect = 200, // QRect kept for the caller
    StrokeOutlineContains = 502, // QPointF in, bool written back
    // Brush stroke, get.
    StrokeReady = 101,
    StrokePointList = 102, // "pt list", qint32 count, QPointFs
    StrokePointsWithoutCrossLoop = 107, // "pt list removed cross point", count, QPointFs

    // Base scribble and stamp stroke.
    StampImages = 150, // set: a list of stamp images
    StampAdjust = 151, // set: an attribute map applied with undo
    StampAttributes = 204, // get: an attribute map (empty)
};
} // namespace SpecialProperty

// Switches the main window sets on the framework at start; the core library owns their
// meaning, so the names only number them.
namespace FrameworkOption {
enum Id : int {
    StartSwitch1 = 1,
    StartSwitch2 = 2,
    StartSwitch3 = 3,
    StartSwitch4 = 4,
    StartSwitch5 = 5,
};
} // namespace FrameworkOption

// What a load of a native document reports in its status.
namespace NativeLoadStatus {
enum Code : int {
    Read = 0,
    NotContainer = 1,
    NewerFormat = 2,
    Damaged = 3,
};
} // namespace NativeLoadStatus
