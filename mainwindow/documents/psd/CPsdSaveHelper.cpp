#include "CPsdSaveHelper.h"

#include "Framework.h"
#include "psd/CPePsdSaver.h"

CPsdSaveHelper::CPsdSaveHelper(CVDMainWindow *window)
    : m_window(window)
    , m_framework(GetFramework())
    , m_saver(std::make_unique<CPePsdSaver>())
{
}

CPsdSaveHelper::~CPsdSaveHelper() = default;
