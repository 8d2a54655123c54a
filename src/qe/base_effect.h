#pragma once
#include <boost/intrusive_ptr.hpp>

#include "misc/ref_counted_obj.h"
#include "misc/script_liveness.h"

namespace qe {

// Something the effects list updates once per frame until it reports that it has finished.
// Tracked: the list frees finished effects that scripts may still hold.
class CBaseEffect : public qz::misc::CRefCountedObj {
public:
    ~CBaseEffect() override = default;
    // True while the effect goes on.
    virtual bool Update() { return false; }
};

using CBaseEffectPtr = boost::intrusive_ptr<CBaseEffect>;

} // namespace qe
