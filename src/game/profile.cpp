/*
 * Saves and loads a player's profile as XML: its name and guid, counters, named integer variables,
 * passed comic and level steps, achievement stats and two save slots (base and bonus). The base
 * slot's fields sit on the profile element itself; the bonus slot gets an aditional_levels_info
 * child, written only when it is in use. Save files are named from the guid in the profile
 * manager's saves folder. A stored CRC lets CheckSaveFileCRC tell whether the file changed since
 * UpdateSaveFileCRC. Load checks the guid before taking it, since it names files.
 */
#include "game/profile.h"

#include "core/settings_group.h"
#include "diag/log.h"
#include "game/profile_manager.h"
#include "misc/compression.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "misc/xml_writer.h"
#include "platforms/os/folders.h"

namespace game {

namespace {

void WriteLevels(qz::misc::CXmlElement& parent, const char* name, const std::set<std::string>& levels)
{
    qz::misc::CXmlElement list(parent, name);
    for (const std::string& id : levels) {
        qz::misc::CXmlElement level(list, "level");
        // Ids are escaped; the set writes each id once, in sorted order.
        level.Attr("id", qz::misc::XmlEscape(id));
    }
}

void ReadLevels(const qz::core::CSettingsGroup& group, std::set<std::string>& levels)
{
    // Duplicate ids collapse into one entry.
    for (const qz::core::CSettingsGroupPtr& child : group.GetChildren()) levels.insert(child->GetValue("id"));
}

// A wide attribute that replaces the value only when it is not empty.
void ReadNonEmpty(const qz::core::CSettingsGroup& group, const char* name, std::u16string& out)
{
    const std::string& text = group.GetValue(name);
    if (!text.empty()) out = qz::misc::Utf8ToWide(text);
}

} // namespace

int32_t StoredFileChecksum(const std::u16string& path)
{
    const std::string sys = qz::misc::ToSystemPath(path, "StoredFileChecksum");
    // -1 for a path that cannot be converted or a missing file, so a missing save matches a stored
    // -1.
    if (sys.empty() || qz::os::GetPathKind(sys) == qz::os::PathKind::Missing) return -1;
    // The CRC is cast to int32_t, matching the signed value stored in the XML.
    return int32_t(qz::misc::CalcFileCRC(path));
}

void CProfileAchievementsStats::Save(qz::misc::CXmlElement& element) const
{
    element.Attr("right_clicks", RightClicksInSuccess);
    element.Attr("hog_objects", HogObjectsFoundInSuccess);
    element.Attr("game_time", GameTime);
    element.Attr("hog_time", HogTime);
    WriteLevels(element, "easy", m_EasyLevels);
    WriteLevels(element, "hard", m_HardLevels);
}

void CProfileAchievementsStats::Load(const qz::core::CSettingsGroup& group)
{
    group.ReadValue("right_clicks", RightClicksInSuccess);
    group.ReadValue("hog_objects", HogObjectsFoundInSuccess);
    group.ReadValue("game_time", GameTime);
    group.ReadValue("hog_time", HogTime);
    // Cleared first, so loading twice does not merge the lists.
    m_EasyLevels.clear();
    m_HardLevels.clear();
    ReadLevels(group.GetChild("easy"), m_EasyLevels);
    ReadLevels(group.GetChild("hard"), m_HardLevels);
}

CProfile::CProfile(std::u16string name, std::u16string guid, const CProfileManager* manager)
    : m_Name(std::move(name)), m_Guid(std::move(guid)), m_Manager(manager)
{
}

bool CProfile::SetSaveGameType(SaveGameType type)
{
    // Any other value is refused, leaving the type unchanged.
    if (type != SaveGameTypeBase && type != SaveGameTypeBonus) {
        qz::diag::CLog::Instance().Write("game", qz::diag::LogError,
                                         "SetSaveGameType: %d names no save slot (0 base, 1 bonus)", int(type));
        return false;
    }
    m_SaveGameType = type;
    // Choosing the bonus slot marks it in use, so Save writes it; the base slot needs no mark.
    if (type != SaveGameTypeBase) m_Slots[type].InUse = true;
    return true;
}

int CProfile::GetVariableValue(const std::string& name) const
{
    auto it = m_Variables.find(name);
    // A variable never set reads as 0.
    return it == m_Variables.end() ? 0 : it->second;
}

std::u16string CProfile::SaveFileNameOf(SaveGameType slot) const
{
    // Without its own manager, the profile uses the global manager's saves folder.
    const std::u16string& folder = (m_Manager ? *m_Manager : g_ProfileManager::Instance()).GetSavesFolder();
    // For example, guid "ab" gives ab.sav for the base slot and ab_bonus.sav for the bonus slot.
    const std::u16string file = m_Guid + (slot == SaveGameTypeBase ? u".sav" : u"_bonus.sav");
    return folder.empty() ? file : qz::misc::AppendPath(folder, file);
}

void CProfile::UpdateSaveFileCRC()
{
    // Records the file's checksum as it is now, or -1 when the file is missing.
    Slot().SaveGameCRC = StoredFileChecksum(GetSaveFileName());
}

bool CProfile::CheckSaveFileCRC() const
{
    // Also true when the file is missing and the stored value is -1.
    return Slot().SaveGameCRC == StoredFileChecksum(GetSaveFileName());
}

bool CProfile::IsSafeGuid(const std::u16string& guid)
{
    // A guid that is empty or longer than kMaxGuidLength is refused.
    if (guid.empty() || guid.size() > kMaxGuidLength) return false;
    for (char16_t c : guid) {
        // Only ASCII letters, digits, '-', '_', '{' and '}' pass, so no separator or dot can turn
        // the guid into a path.
        const bool ok = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-' ||
                        c == u'_' || c == u'{' || c == u'}';
        if (!ok) return false;
    }
    return true;
}

void CProfile::Save(qz::misc::CXmlElement& element) const
{
    using qz::misc::XmlEscape;
    element.Attr("name", m_Name);
    element.Attr("guid", m_Guid);
    // The base slot is written on the profile element itself, where Load reads it.
    element.Attr("save_game_CRC", int(m_Slots[0].SaveGameCRC));
    element.Attr("game_guid", m_GameGuid);
    element.Attr("step", m_Slots[0].Step);
    element.Attr("points_count", int(m_PointsCount));
    element.Attr("hints_count", int(m_HintsCount));
    element.Attr("thermometer_points", int(m_ThermometerPoints));
    element.Attr("alpha_thermometer_points", int(m_AlphaThermometerPoints));
    element.Attr("step_type", int(m_Slots[0].StepType));
    element.Attr("level_state", int(m_Slots[0].LevelState));
    element.Attr("hints_use_count", int(m_HintsUseCount));
    element.Attr("hints_use_flag", int(m_HintsUseFlag));
    // The bonus slot is written, with index 1, only when it is in use.
    if (m_Slots[1].InUse) {
        const SaveSlot& bonus = m_Slots[1];
        qz::misc::CXmlElement info(element, "aditional_levels_info");
        info.Attr("index", 1);
        info.Attr("step", bonus.Step);
        info.Attr("level_state", int(bonus.LevelState));
        info.Attr("step_type", int(bonus.StepType));
        info.Attr("save_game_CRC", int(bonus.SaveGameCRC));
    }
    for (const auto& [name, value] : m_Variables) {
        qz::misc::CXmlElement var(element, "var");
        var.Attr("name", XmlEscape(name));
        var.Attr("value", int(value));
    }
    // Comic steps come first, then level steps; the type attribute tells Load which set each goes
    // to.
    for (const auto* steps : {&m_ComicsSteps, &m_LevelSteps}) {
        for (const std::string& id : *steps) {
            qz::misc::CXmlElement step(element, "step");
            step.Attr("id", XmlEscape(id));
            step.Attr("type", steps == &m_ComicsSteps ? "comics" : "level");
        }
    }
    qz::misc::CXmlElement stats(element, "ach_stats");
    m_Stats.Save(stats);
}

void CProfile::Load(const qz::core::CSettingsGroup& group)
{
    // Only the variables and steps are cleared here; the other fields are only read over.
    m_Variables.clear();
    m_ComicsSteps.clear();
    m_LevelSteps.clear();
    const std::string& guidText = group.GetValue("guid");
    // A missing or empty guid keeps the current one.
    if (!guidText.empty()) {
        std::u16string guid = qz::misc::Utf8ToWide(guidText);
        if (IsSafeGuid(guid)) {
            m_Guid = std::move(guid);
        } else {
            // The guid names files in the saves folder: a path or odd text there could reach
            // files outside it.
            qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning,
                                             "Profile guid \"%s\" is not a plain identifier; the profile keeps a new one",
                                             guidText.c_str());
        }
    }
    // An empty step keeps the current one.
    ReadNonEmpty(group, "step", m_Slots[0].Step);
    group.ReadValue("points_count", m_PointsCount);
    group.ReadValue("hints_count", m_HintsCount);
    group.ReadValue("thermometer_points", m_ThermometerPoints);
    group.ReadValue("alpha_thermometer_points", m_AlphaThermometerPoints);
    group.ReadValue("step_type", m_Slots[0].StepType);
    group.ReadValue("level_state", m_Slots[0].LevelState);
    group.ReadValue("hints_use_count", m_HintsUseCount);
    group.ReadValue("hints_use_flag", m_HintsUseFlag);
    // Present but empty clears the game guid; absent leaves it as it is.
    if (group.IsValue("game_guid")) m_GameGuid = qz::misc::Utf8ToWide(group.GetValue("game_guid"));
    group.ReadValue("save_game_CRC", m_Slots[0].SaveGameCRC);

    for (const qz::core::CSettingsGroupPtr& childPtr : group.GetChildren()) {
        const qz::core::CSettingsGroup& child = *childPtr;
        const auto& id = child.GetId();
        if (id == "var") {
            int value = 0;
            child.ReadValue("value", value);
            // A repeated name takes the later value.
            m_Variables[child.GetValue("name")] = value;
        } else if (id == "step") {
            (child.GetValue("type") == "comics" ? m_ComicsSteps : m_LevelSteps).insert(child.GetValue("id"));
        } else if (id == "aditional_levels_info") {
            int index = -1;
            // Index 0 is accepted too; it writes the base slot and marks it in use.
            if (!child.ReadValue("index", index) || (index != 0 && index != 1)) {
                qz::diag::CLog::Instance().Write("game", qz::diag::LogWarning,
                                                 "aditional_levels_info with index \"%s\" names no save slot; ignored",
                                                 child.GetValue("index").c_str());
                continue;
            }
            SaveSlot& slot = m_Slots[index];
            ReadNonEmpty(child, "step", slot.Step);
            child.ReadValue("level_state", slot.LevelState);
            child.ReadValue("step_type", slot.StepType);
            child.ReadValue("save_game_CRC", slot.SaveGameCRC);
            slot.InUse = true;
        }
    }
    m_Stats.Load(group.GetChild("ach_stats"));
}

// m_Manager is not compared, so profiles from different managers can be equal.
bool CProfile::operator==(const CProfile& o) const
{
    return m_Name == o.m_Name && m_Guid == o.m_Guid && m_GameGuid == o.m_GameGuid && m_PointsCount == o.m_PointsCount &&
           m_HintsCount == o.m_HintsCount && m_ThermometerPoints == o.m_ThermometerPoints &&
           m_AlphaThermometerPoints == o.m_AlphaThermometerPoints && m_HintsUseCount == o.m_HintsUseCount &&
           m_HintsUseFlag == o.m_HintsUseFlag && m_Variables == o.m_Variables && m_ComicsSteps == o.m_ComicsSteps &&
           m_LevelSteps == o.m_LevelSteps && m_Stats == o.m_Stats && m_SaveGameType == o.m_SaveGameType &&
           m_Slots[0] == o.m_Slots[0] && m_Slots[1] == o.m_Slots[1];
}

} // namespace game
