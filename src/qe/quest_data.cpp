#include "qe/quest_data.h"

#include "diag/log.h"

namespace qe {

CQuestData& g_QuestData::Instance()
{
    static CQuestData data;
    return data;
}

void CQuestData::Load()
{
    m_LoadRequested = true;
}

bool CQuestData::SaveBindump()
{
    if (!m_LoadedFromXml) {
        qz::diag::CLog::Instance().Write("quest", qz::diag::LogWarning,
                                         "properties/quest.bindump not written: no quest description loaded from XML");
        return false;
    }
    return false;
}

std::u16string GetVersionString()
{
    return u"Tessary Framework Quest Engine 1.2.1:11734 (branches)";
}

} // namespace qe
