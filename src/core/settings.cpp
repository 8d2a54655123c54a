/*
 * Builds settings groups from XML through misc::ParseXml callbacks. Each element becomes a
 * CSettingsGroup under the group of the element around it, and each of its attributes becomes a
 * value. A "named_object" element makes no group; it records its "name" attribute. Its child
 * elements are added to the group around it under that name. LoadXml reads through the game pack,
 * LoadXmlDirect maps a disk file and LoadXmlString parses text. LoadSettingsFolder gathers the
 * children of chosen top elements from the files matching a mask.
 */
#include "core/settings.h"

#include <array>
#include <cstring>
#include <vector>

#include "core/game_pack.h"
#include "core/mapped_file_table.h"
#include "diag/log.h"
#include "misc/file_system.h"
#include "misc/string_conversion.h"
#include "misc/xml_reader.h"

namespace qz::core {

namespace {

bool EqualsNoCase(const misc::XmlSpan& span, const char* text)
{
    // Only the span is lowered, so text must be given in lower case, as all calls here do.
    size_t n = std::strlen(text);
    if (span.size != n) return false;
    for (size_t i = 0; i < n; ++i) {
        char a = span.data[i], b = text[i];
        if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
        if (a != b) return false;
    }
    return true;
}

// Marks a "named_object" entry in the second user word; its group word stays null.
char g_NamedObjectMark;

// The names are indexed by depth, so nested named_objects each keep their own name.
struct BuildContext {
    CSettingsGroup* root;
    std::array<std::string, misc::kXmlMaxDepth> names; // "name" of each open named_object
};

bool IsNamedObject(const misc::XmlStackEntry& e)
{
    return e.user[1] == &g_NamedObjectMark;
}

void OnElementStart(void* context, misc::XmlStackEntry* stack, int depth)
{
    auto* ctx = static_cast<BuildContext*>(context);
    misc::XmlStackEntry& entry = stack[depth];
    // Both words are cleared so that nothing left by an earlier element at this depth is read as a
    // group or a mark.
    entry.user[0] = nullptr;
    entry.user[1] = nullptr;
    if (EqualsNoCase(entry.name, "named_object")) {
        entry.user[1] = &g_NamedObjectMark;
        // A named_object without a "name" attribute passes an empty name to its children.
        ctx->names[static_cast<size_t>(depth)].clear();
        // Its elements are registered in the group around it; without one they have nowhere to go.
        bool enclosed = depth > 0 && stack[depth - 1].user[0] != nullptr;
        // The warning is all that happens here; its children are still dropped below because their
        // parent comes out null.
        if (!enclosed)
            diag::CLog::Instance().Write("core", diag::LogWarning,
                                         "\"named_object\" without an enclosing group is ignored");
        return;
    }

    CSettingsGroup* parent = nullptr;
    SettingsName registration;
    if (depth == 0) {
        parent = ctx->root;
    } else if (IsNamedObject(stack[depth - 1])) {
        // A named_object at depth 1 has nothing two levels up, so its children get no parent and
        // are dropped.
        if (depth >= 2) parent = static_cast<CSettingsGroup*>(stack[depth - 2].user[0]);
        // The named_object's attributes precede its children, so its "name" is already recorded.
        registration = SettingsName(ctx->names[static_cast<size_t>(depth - 1)]);
    } else {
        parent = static_cast<CSettingsGroup*>(stack[depth - 1].user[0]);
    }
    // Children of a dropped element find a null group word and are dropped in turn.
    if (!parent) return; // inside something that was dropped

    // The stack keeps only the raw pointer, which later attributes and child elements use.
    CSettingsGroupPtr group(new CSettingsGroup(SettingsName(entry.name.View())));
    parent->AddChild(group, registration);
    entry.user[0] = group.get();
}

void OnAttribute(void* context, misc::XmlStackEntry* stack, int depth, const misc::XmlSpan& name,
                 const misc::XmlSpan& value, bool)
{
    auto* ctx = static_cast<BuildContext*>(context);
    misc::XmlStackEntry& entry = stack[depth];
    if (auto* group = static_cast<CSettingsGroup*>(entry.user[0])) {
        // Every attribute of a group becomes a value. On a named_object only "name" is used, since
        // its group word is null.
        group->AddValue(SettingsName(name.View()), CSettingsRefCountedConstString(value.View()));
    } else if (IsNamedObject(entry) && EqualsNoCase(name, "name")) {
        ctx->names[static_cast<size_t>(depth)].assign(value.data, value.size);
    }
}

} // namespace

bool CSettings::ParseInto(CSettingsGroup& group, const char* data, size_t size, const char* source)
{
    BuildContext ctx{&group, {}};
    // Only element starts and attributes are handled; no end callback is needed.
    return misc::ParseXml(data, size, &ctx, OnElementStart, OnAttribute, nullptr, nullptr, nullptr, source);
}

bool CSettings::LoadXml(const char* path)
{
    diag::CLog::Instance().Write("core", diag::LogTrace, "CSettings::LoadXml loading %s", path);
    CGamePack& pack = CGamePack::Instance();
    uint32_t size = 0;
    const void* data = pack.ReadFile(path, &size);
    // A missing file and XML that fails to parse both give false and the same error line.
    bool ok = data && ParseInto(*this, static_cast<const char*>(data), size, path);
    pack.ReleaseFile(data);
    if (!ok) diag::CLog::Instance().Write("core", diag::LogError, "CSettings::LoadXml failed on file %s", path);
    return ok;
}

bool CSettings::LoadXmlDirect(const std::u16string& widePath)
{
    std::string shown = misc::WideToUtf8(widePath);
    diag::CLog::Instance().Write("core", diag::LogTrace, "CSettings::LoadXml loading %s", shown.c_str());
    std::u16string path = widePath;
    // A relative path is joined to the current folder. If the folder cannot be read, the path is
    // used as it is.
    if (misc::PathIsRelative(path)) {
        std::u16string folder;
        if (misc::GetCurrentDir(folder)) path = misc::AppendPath(folder, widePath);
    }
    size_t size = 0;
    const void* data = misc::MapFileW(path, &size);
    // The UTF-8 form of the path names the source in parser messages.
    bool ok = data && ParseInto(*this, static_cast<const char*>(data), size, shown.c_str());
    misc::UnmapFile(data);
    if (!ok) diag::CLog::Instance().Write("core", diag::LogError, "CSettings::LoadXml failed on file %s", shown.c_str());
    return ok;
}

bool CSettings::LoadXmlString(const std::string& text)
{
    // The parse has no source name to report.
    return ParseInto(*this, text.data(), text.size());
}

bool LoadSettingsFolder(CSettingsGroup& parent, const std::u16string& firstMask, const std::u16string& secondMask,
                        const SettingsName& groupName, const SettingsName& element, bool firstMaskFirst)
{
    std::vector<std::u16string> files;
    // The other mask is searched only when the first finds nothing. Example: with firstMaskFirst
    // false, secondMask is tried first.
    misc::FindFilesByMask(files, firstMaskFirst ? firstMask : secondMask);
    if (files.empty()) misc::FindFilesByMask(files, firstMaskFirst ? secondMask : firstMask);

    CSettings loaded;
    // All files add to one CSettings; a file that fails is logged by LoadXml and skipped.
    for (const auto& file : files) loaded.LoadXml(misc::WideToAnsi(file).c_str());

    CSettingsGroupPtr gathered(new CSettingsGroup(groupName));
    // The gathered group is added even when no file matched, and the function always returns true.
    parent.AddChild(gathered);
    for (const auto& top : loaded.GetChildren()) {
        // Only top-level groups whose id equals element are used. Their children are copied into
        // new groups, because loaded is a local that goes away on return.
        if (!top->GetId().Equals(element)) continue;
        for (const auto& child : top->GetChildren()) {
            CSettingsGroupPtr copy(new CSettingsGroup());
            child->CopyTo(*copy);
            gathered->AddChild(copy);
        }
    }
    return true;
}

} // namespace qz::core
