#pragma once
#include <cstdint>

namespace qz::misc {

// Shared between an object and the script holders that point at it: the object's destructor
// marks it dead, and the last of them frees it.
struct LivenessToken {
    bool alive = true;
    uint32_t holders = 1; // the object counts as one
};

inline void ReleaseLivenessToken(LivenessToken* token)
{
    if (token && --token->holders == 0) delete token;
}

// Base of objects that their owner may delete while scripts still hold them (timers, settings
// groups, clip objects, Lua hosts...). The token is made when the object first reaches a script,
// so objects scripts never see pay nothing. A copy is a new object with no token of its own.
class CScriptTracked {
public:
    CScriptTracked() = default;
    CScriptTracked(const CScriptTracked&) {}
    CScriptTracked& operator=(const CScriptTracked&) { return *this; }
    ~CScriptTracked()
    {
        if (m_Token) {
            m_Token->alive = false;
            ReleaseLivenessToken(m_Token);
        }
    }

    // The object's token, made on first use; the caller takes one more holder count.
    LivenessToken* AcquireLivenessToken() const
    {
        if (!m_Token) m_Token = new LivenessToken;
        ++m_Token->holders;
        return m_Token;
    }

private:
    mutable LivenessToken* m_Token = nullptr;
};

} // namespace qz::misc
