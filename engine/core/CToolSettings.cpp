/*
 * Merges new image-select values into the stored record key by key; keys absent from params keep
 * their values.
 */
#include "CToolSettings.h"

void CToolSettings::mergeImageSelectParams(const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        m_imageSelect.insert(it.key(), it.value());
}
