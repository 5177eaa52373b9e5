#pragma once

// The picture browser's steps through a list. Step 1 is the next or previous picture;
// step 3 the next or previous row. Local lists are grids of three columns whose row 0 is
// the add-picture cell; online lists are grids of two columns.
namespace PictureBrowseSteps {

// rows counts the add-picture cell; answers the new index.
int localForward(int index, int rows, int step);
// A negative index (nothing browsed yet) is left as it is.
int localBack(int index, int rows, int step);
int onlineForward(int index, int count, int step);
int onlineBack(int index, int count, int step);

} // namespace PictureBrowseSteps
