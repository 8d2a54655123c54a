#pragma once
#include <cstdint>
#include <string>

#include "misc/dump_bytes.h"

namespace qe {

class CLevel;

// The quest description as one binary image held for the whole run: the dump file
// "properties/quest.bindump" used in place in the pack's memory, or, without one, the same image
// converted from "properties/quest.xml". Levels are built from it on request.
class CQuestData {
public:
    CQuestData() = default;
    CQuestData(const CQuestData&) = delete;
    CQuestData& operator=(const CQuestData&) = delete;

    // (Re)loads the image. A damaged dump file shows "quest.bindump has incompatible version.",
    // logs the offset where it goes wrong and leaves no image; quest.xml is then not read.
    void Load();
    // A new, independent level tree (reference count zero, for the caller to hold), or null when
    // there is no image or no level of that id.
    CLevel* CreateLevel(const char* id) const;
    // Writes the converted image to "properties/quest.bindump" (through a temporary file, never
    // half a file). False when the image came from the dump file, or there is none, or it holds
    // no level, or writing failed; without a quest.xml nothing is written, which is no failure.
    bool SaveBindump();
    // Frees the converted image or hands the dump back to the pack.
    void Release();

    // Takes bytes as if they were the dump file (checked the same way): false, no image and the
    // message when they are not a valid quest dump.
    bool TakeDump(qz::misc::CDumpBytes bytes);

    // True when the image is (or was meant to be) converted from quest.xml.
    bool IsLoadedFromXml() const { return m_FromXml; }
    const uint8_t* GetData() const { return m_Image.Data(); }
    uint32_t GetSize() const { return uint32_t(m_Image.Size()); }

private:
    void ConvertXml();
    // More than the magic: at least one level.
    bool HoldsLevels() const;

    qz::misc::CDumpBytes m_Image;
    bool m_FromXml = false;
};

// The quest-data singleton, created on first use.
struct g_QuestData {
    static CQuestData& Instance();
};

// "Tessary Framework Quest Engine 1.2.1:11734 (branches)"
std::u16string GetVersionString();

} // namespace qe
