#include "qe/quest_data.h"

#include <vector>

#include "core/game_pack.h"
#include "core/settings.h"
#include "diag/log.h"
#include "diag/message.h"
#include "misc/atomic_file.h"
#include "misc/file_source.h"
#include "qe/level.h"
#include "qe/quest_dump.h"
#include "qe/quest_dump_reader.h"
#include "qe/quest_dump_writer.h"

namespace qe {

namespace {
qz::diag::CLog& Log()
{
    return qz::diag::CLog::Instance();
}
} // namespace

CQuestData& g_QuestData::Instance()
{
    // The pack lends the dump: made first, it is destroyed after the image has gone back to it.
    qz::core::CGamePack::Instance();
    static CQuestData data;
    return data;
}

void CQuestData::Release()
{
    m_Image.Reset();
    m_FromXml = false;
}

void CQuestData::Load()
{
    Release();
    qz::core::CGamePack& pack = qz::core::CGamePack::Instance();
    // A dump that is there but cannot be read (or is empty) counts as damaged.
    if (pack.FileExists(dump::kDumpPath)) TakeDump(qz::misc::ReadFileBytes(pack, dump::kDumpPath));
    else ConvertXml();
    // An empty dump (written from a missing quest.xml) must not hide the quest.xml beside it.
    if (!m_FromXml && !m_Image.Empty() && !HoldsLevels() && pack.FileExists(dump::kXmlPath)) {
        Log().Write("quest", qz::diag::LogWarning, "%s holds no level: reading %s", dump::kDumpPath, dump::kXmlPath);
        ConvertXml();
    }
}

bool CQuestData::HoldsLevels() const
{
    return m_Image.Size() > sizeof(dump::kMagic);
}

bool CQuestData::TakeDump(qz::misc::CDumpBytes bytes)
{
    Release();
    dump::DumpError error;
    if (!dump::ValidateImage(bytes.Data(), bytes.Size(), error)) {
        Log().Write("quest", qz::diag::LogError, "%s: %s at offset %zu", dump::kDumpPath, error.what.c_str(),
                    error.offset);
        bytes.Reset();
        qz::diag::message::ShowA("Error", "quest.bindump has incompatible version.");
        return false;
    }
    // Used in place for the rest of the run; never copied.
    m_Image = std::move(bytes);
    return true;
}

void CQuestData::ConvertXml()
{
    m_FromXml = true;
    qz::core::CSettings settings;
    settings.LoadXml(dump::kXmlPath); // a missing file leaves the tree empty: the magic alone
    std::vector<uint8_t> image;
    if (!dump::ConvertQuest(settings, image)) return; // logged; no image
    m_Image = qz::misc::CDumpBytes::Copy(image.data(), image.size());
}

CLevel* CQuestData::CreateLevel(const char* id) const
{
    return dump::BuildLevel(m_Image.Data(), m_Image.Size(), id);
}

bool CQuestData::SaveBindump()
{
    if (!m_FromXml) {
        Log().Write("quest", qz::diag::LogWarning, "%s not written: the quest was not converted from quest.xml",
                    dump::kDumpPath);
        return false;
    }
    // A dump of the magic alone would be read instead of a quest.xml put back later.
    if (!qz::core::CGamePack::Instance().FileExists(dump::kXmlPath)) {
        Log().Write("quest", qz::diag::LogWarning, "%s not written: %s not found", dump::kDumpPath, dump::kXmlPath);
        return true;
    }
    if (m_Image.Empty()) {
        Log().Write("quest", qz::diag::LogError, "%s not written: quest.xml could not be converted",
                    dump::kDumpPath);
        return false;
    }
    if (!HoldsLevels()) {
        Log().Write("quest", qz::diag::LogError, "%s not written: %s holds no level", dump::kDumpPath, dump::kXmlPath);
        return false;
    }
    if (!qz::misc::WriteFileAtomically(dump::kDumpPath, m_Image.Data(), m_Image.Size())) {
        Log().Write("quest", qz::diag::LogError, "Can't write quest dump: '%s'", dump::kDumpPath);
        return false;
    }
    return true;
}

std::u16string GetVersionString()
{
    return u"Tessary Framework Quest Engine 1.2.1:11734 (branches)";
}

} // namespace qe
