#include "PictureBrowseSteps.h"

namespace PictureBrowseSteps {

namespace {
constexpr int LocalColumns = 3;
constexpr int RowStep = 3;
constexpr int OnlineColumns = 2;

// The wrap past the end of a two-column grid keeps the column.
int onlineWrap(int old, int count)
{
    const bool even = count % 2 == 0;
    return (even && old != count - 2) || (!even && old == count - 2) ? 1 : 0;
}
} // namespace

int localForward(int index, int rows, int step)
{
    int i = index < 0 ? 0 : index;
    if (rows == 0)
        return i;
    if (rows - i > LocalColumns)
        return i + step;
    if (step == 1)
        return i + 1 >= rows ? 1 : i + 1;
    // The same column in the first row of pictures.
    static const int firstRow[LocalColumns] = {3, 1, 2};
    return firstRow[i % LocalColumns];
}

int localBack(int index, int rows, int step)
{
    if (index < 0 || rows <= 0)
        return index;
    if (index > LocalColumns)
        return index - step;
    const int column = index % LocalColumns;
    if (step == 1)
        return column == 1 ? rows - 1 : index - 1;
    // The same column in the last row: how far back from the last row that column lies.
    static const int fromLast[LocalColumns][LocalColumns] = {{1, 2, 3}, {3, 1, 2}, {2, 3, 1}};
    return rows - fromLast[column][(rows - 1) % LocalColumns];
}

int onlineForward(int index, int count, int step)
{
    if (count <= 0)
        return index;
    const int s = step == RowStep ? OnlineColumns : step;
    const int i = index + s;
    if (i == count)
        return step == 1 ? 0 : onlineWrap(index, count);
    if (i == count + 1)
        return onlineWrap(index, count);
    return i;
}

int onlineBack(int index, int count, int step)
{
    const int s = step == RowStep ? OnlineColumns : step;
    const int i = index - s;
    const bool odd = count % 2 != 0;
    if (i == -1)
        return index == 1 && odd ? count - 2 : count - 1;
    if (i == -2)
        return odd ? count - 1 : count - 2;
    return i;
}

} // namespace PictureBrowseSteps
