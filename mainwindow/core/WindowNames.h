#pragma once

#include "PanelNames.h"
#include "ResizeRegion.h"

#include <QSize>
#include <QString>

// Numbers and names that several of the window's families share.

// The pages of the window's stack.
inline constexpr int HomePageIndex = 0;
inline constexpr int EditPageIndex = 1;
inline constexpr int PuzzlePageIndex = 2;
inline constexpr int BrowsePageIndex = 3;
inline constexpr int PageMoreIndex = 4;
// The smallest window the layout holds at the design's scale (its bars scroll and its
// panels narrow down to it); the layout scales with the desktop, and so does this.
inline constexpr QSize SmallestWindow(1024, 768);
// The zoom list's entry that fits the page into the view.
inline constexpr int FitZoomIndex = -100;
// No edge of the frameless window under the cursor.
inline constexpr int NoRegion = ResizeRegion::Inside;
inline constexpr int HalfTurn = 180;
// What opening a file came to.
inline constexpr int ResultNothing = 0;
inline constexpr int ResultStarted = 1;
inline constexpr int ResultLoaded = 2;
inline constexpr double InchPerMetre100 = 2.54 / 100.0;
// The suffix of the main file inside a document folder of our own format.
inline const QString OwnMainFileSuffix = QStringLiteral("lumaroo.main");
// The key of a tool message's action.
inline const QString kAction = QStringLiteral("action");

// Values the window's families pass to one another and to the engine: dialog states,
// zoom list entries, guide kinds, progress, picture sizes and units.
inline constexpr int AigcStatusClosed = 2;
inline constexpr int AllGuides = -1;
inline constexpr int DefaultScaleValue = 4;
inline constexpr int DefaultZoomIndex = 9;
inline constexpr int FitPageZoomIndex = -20;
inline constexpr int GuideHorizontal = 0;
inline constexpr int GuideVertical = 1;
inline constexpr int GuideUnitPixel = 1;
inline constexpr int HistogramBytes = 256 * 4;
inline constexpr int LoupeZoomIn = 1;
inline constexpr int LoupeZoomOut = 2;
inline constexpr int MaskSide = 1000;
inline constexpr int MattingCode = 106;
inline constexpr int MaxOpenViews = 20;
inline constexpr int MinDpi = 30;
inline constexpr int PhaseEnd = 2;
inline constexpr int PhaseProgress = 1;
inline constexpr int ProgressDone = 100;
inline constexpr int ProgressStart = 0;
inline constexpr int ScaleTypeOwnSize = 1;
inline constexpr int ScaleValueFull = 4;
inline constexpr int SettleDelayMs = 500;
inline constexpr int ThumbnailSide = 256;
