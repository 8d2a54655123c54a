#pragma once
#include <boost/intrusive_ptr.hpp>

#include "misc/ref_counted_obj.h"
#include "misc/vector.h"

namespace qe {

// One corner of an area, shared with the scripts that hold it.
class CAreaPoint : public qz::misc::CRefCountedObj {
public:
    explicit CAreaPoint(const qz::misc::Vector<float>& pos = {}) : m_Pos(pos) {}
    CAreaPoint(const CAreaPoint&) = default;
    ~CAreaPoint() override = default;

    qz::misc::Vector<float> GetPos() const { return m_Pos; }
    void SetPos(const qz::misc::Vector<float>& pos) { m_Pos = pos; }

private:
    qz::misc::Vector<float> m_Pos;
};

using CAreaPointPtr = boost::intrusive_ptr<CAreaPoint>;

} // namespace qe
