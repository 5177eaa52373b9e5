#pragma once

// The canvas zoom steps: the keyboard steps through them and the zoom menu lists them.
namespace ZoomTable {

constexpr int Count = 19;
constexpr float Rates[Count] = {0.01f, 0.025f, 0.05f, 0.075f, 0.1f, 0.25f, 0.5f, 0.6f, 0.8f, 1.0f,
                                2.0f,  3.0f,   5.0f,  10.0f,  20.0f, 40.0f, 80.0f, 128.0f, 200.0f};
constexpr int InitialIndex = 9;
// The step of 100 %, where "original size" goes.
constexpr int ActualSizeIndex = 9;
static_assert(Rates[ActualSizeIndex] == 1.0f, "the actual-size step shows the picture at 100 %");
constexpr int MaxIndex = Count - 1;

// The index one step in or out from scale goes to: from a rate of the table to its
// neighbour, from between two rates to the upper (in) or the lower (out) of them.
int stepTarget(float scale, bool zoomIn);

} // namespace ZoomTable
