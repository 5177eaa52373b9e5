#pragma once

#include "ResizeRegion.h"

#include <QString>

// Numbers and names that several of the window's families share.

// The pages of the window's stack.
inline constexpr int HomePageIndex = 0;
inline constexpr int EditPageIndex = 1;
inline constexpr int PuzzlePageIndex = 2;
inline constexpr int BrowsePageIndex = 3;
// The editing page's canvas item.
inline const QString EditPageName = QStringLiteral("VdImageCombine");
// The zoom list's entry that fits the page into the view.
inline constexpr int FitZoomIndex = -100;
// No edge of the frameless window under the cursor.
inline constexpr int NoRegion = ResizeRegion::Inside;
inline constexpr int FullTurn = 360;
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
