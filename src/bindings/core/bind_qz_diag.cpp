/*
 * Declares `qz.diag` for scripts: four log level constants, LogA and LogW, and a nested `message`
 * list of message box calls. The log functions write a script's text through CLog, with nil areas
 * and texts made empty and wide text converted to UTF-8.
 */
#include <string>
#include <string_view>

#include "bindings/core/bind_qz.h"
#include "diag/log.h"
#include "diag/message.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/string_conversion.h"

namespace qz::lua {

namespace {

// A script's text is written as it stands, never read as a format: "%%" still writes one per
// cent sign, as scripts expect, and nothing else is touched.
std::string LogText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        out += text[i];
        // A doubled percent sign is copied as one: "50%%" gives "50%", and "%%%" gives "%%", since
        // the last sign has no partner.
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] == '%') ++i;
    }
    return out;
}

void LogA(const char* area, int level, const char* text)
{
    // The text goes in as the argument to "%s", never as the format.
    diag::CLog::Instance().Write(area ? area : "", level, "%s", LogText(text ? text : "").c_str());
}

void LogW(const char* area, int level, const char16_t* text)
{
    // The wide text becomes UTF-8 before the same percent handling.
    diag::CLog::Instance().Write(area ? area : "", level, "%s", LogText(misc::WideToUtf8(text ? text : u"")).c_str());
}

} // namespace

void BindQZDiag(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "qz.diag");
    luabind::Namespace messageList("message");
    messageList.Function("Supress", &diag::message::Supress)
        .Function("ShowW", +[](const char16_t* text) { diag::message::ShowW(text ? text : u""); })
        .Function("ShowW", +[](const char16_t* caption, const char16_t* text) {
            diag::message::ShowW(caption ? caption : u"", text ? text : u"");
        })
        .Function("ShowA", +[](const char* text) { diag::message::ShowA(text ? text : ""); })
        .Function("ShowA", +[](const char* caption, const char* text) { diag::message::ShowA(caption, text); });
    luabind::Namespace diagList("diag");
    diagList.Constant("LogTrace", diag::LogTrace)
        .Constant("LogInfo", diag::LogInfo)
        .Constant("LogWarning", diag::LogWarning)
        .Constant("LogError", diag::LogError)
        .Function("LogW", &LogW)
        .Function("LogA", &LogA);
    diagList.Add(std::move(messageList));
    luabind::Namespace qzList("qz");
    qzList.Add(std::move(diagList));
    host.Insert(qzList);
}

} // namespace qz::lua
