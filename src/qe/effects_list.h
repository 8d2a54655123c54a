#pragma once
#include <list>

#include "qe/base_effect.h"

namespace qe {

// The running fades; updated once per frame by the game.
class CEffectsList {
public:
    // New effects go to the front, so the latest is updated first.
    // An empty pointer is no effect: it is not kept.
    void AddEffect(const CBaseEffectPtr& effect)
    {
        if (effect) m_Effects.push_front(effect);
    }
    // Finished effects leave the list as it is walked.
    void Update();
    // The targets keep their transparency.
    void Clear() { m_Effects.clear(); }
    size_t Count() const { return m_Effects.size(); }
    const std::list<CBaseEffectPtr>& GetEffects() const { return m_Effects; }

private:
    std::list<CBaseEffectPtr> m_Effects;
};

struct g_EffectsList {
    static CEffectsList& Instance();
};

} // namespace qe
