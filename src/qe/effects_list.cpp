#include "qe/effects_list.h"

namespace qe {

CEffectsList& g_EffectsList::Instance()
{
    static CEffectsList list;
    return list;
}

void CEffectsList::Update()
{
    for (auto it = m_Effects.begin(); it != m_Effects.end();) {
        // Hold the effect: erasing may release the last reference while it still runs.
        CBaseEffectPtr effect = *it;
        if (effect->Update()) ++it;
        else it = m_Effects.erase(it);
    }
}

} // namespace qe
