#pragma once

// The edge or corner of the frameless window under the cursor (Inside: on no edge).
namespace ResizeRegion {
enum Id : int { Top = 0, Bottom, Left, Right, TopLeft, BottomLeft, BottomRight, TopRight, Inside };
}
