#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "bindings/containers/std_containers.h"
#include "bindings/core/bind_qz.h"
#include "bindings/core/value_classes.h"
#include "diag/message.h"
#include "luabind/declare.h"
#include "lua/lua.h"
#include "misc/c_random.h"
#include "misc/compression.h"
#include "misc/file_system.h"
#include "misc/geometry.h"
#include "misc/number_parse.h"
#include "misc/string_conversion.h"
#include "misc/string_format.h"
#include "misc/vector.h"
#include "platforms/sdl/clipboard.h"

namespace qz::lua {

namespace {

using BoolFloatPair = std::pair<bool, float>;

// The C library's wide formatter with a buffer of 32768 units: a longer text is cut to its first
// 32767. The arguments are typed, so a conversion that does not fit its argument writes nothing.
template <class... Args>
std::u16string FormatString(const std::u16string& format, const Args&... args)
{
    char16_t buffer[32768];
    const misc::FormatArg list[] = {misc::FormatArg(args)...};
    const size_t n = misc::FormatPrintfWArgs(buffer, 32768, format.c_str(), list);
    return std::u16string(buffer, n);
}

void DeclareMath(luabind::Namespace& list)
{
    list.Function("abs", +[](double x) { return std::fabs(x); })
        .Function("acos", +[](double x) { return std::acos(x); })
        .Function("asin", +[](double x) { return std::asin(x); })
        .Function("atan", +[](double x) { return std::atan(x); })
        .Function("atan2", +[](double y, double x) { return std::atan2(y, x); })
        .Function("atof", &misc::ParseDoubleC)
        .Function("ceil", +[](double x) { return std::ceil(x); })
        .Function("cos", +[](double x) { return std::cos(x); })
        .Function("sin", +[](double x) { return std::sin(x); })
        .Function("tan", +[](double x) { return std::tan(x); })
        .Function("cosh", +[](double x) { return std::cosh(x); })
        .Function("sinh", +[](double x) { return std::sinh(x); })
        .Function("tanh", +[](double x) { return std::tanh(x); })
        .Function("exp", +[](double x) { return std::exp(x); })
        .Function("floor", +[](double x) { return std::floor(x); })
        .Function("log", +[](double x) { return std::log(x); })
        .Function("log10", +[](double x) { return std::log10(x); })
        .Function("pow", +[](double x, double y) { return std::pow(x, y); })
        .Function("rand", &misc::CRandom)
        .Function("srand", +[](unsigned seed) { misc::CSeedRandom(seed); })
        .Function("sqrt", +[](double x) { return std::sqrt(x); });
}

// `_T` always gives a wide string and `T_` a narrow one; a text of the result's width is copied.
void DeclareTextFunctions(luabind::Namespace& list)
{
    list.Function("_T", +[](const std::u16string& text) { return text; })
        .Function("_T", +[](const std::string& text) { return misc::AnsiToWide(text); })
        .Function("_T", +[](const char* text) { return misc::AnsiToWide(text ? text : ""); })
        .Function("T_", +[](const std::string& text) { return text; })
        .Function("T_", +[](const std::u16string& text) { return misc::WideToAnsi(text); });
    using W = const std::u16string&;
    list.Function("FormatString", +[](W f, W a) { return FormatString(f, a); })
        .Function("FormatString", +[](W f, int a) { return FormatString(f, a); })
        .Function("FormatString", +[](W f, W a, W b) { return FormatString(f, a, b); })
        .Function("FormatString", +[](W f, int a, int b) { return FormatString(f, a, b); })
        .Function("FormatString", +[](W f, W a, int b) { return FormatString(f, a, b); })
        .Function("FormatString", +[](W f, int a, W b) { return FormatString(f, a, b); });
}

std::u16string GetCurrentDirectory()
{
    std::u16string folder;
    if (!misc::GetCurrentDir(folder)) folder.clear();
    return folder;
}

void DeclareFunctions(luabind::Namespace& list)
{
    using W = const std::u16string&;
    list.Function("StringCompare", +[](W a, W b) { return a.compare(b) <= 0; })
        .Function("BitwiseOr", +[](int32_t a, int32_t b) { return a | b; })
        .Function("BitwiseAnd", +[](int32_t a, int32_t b) { return a & b; })
        .Function("BitwiseXor", +[](int32_t a, int32_t b) { return a ^ b; })
        .Function("WriteWindowsClipboardAsText", &misc::WriteWindowsClipboardAsText)
        .Function("ReadWindowsClipboardAsText", &misc::ReadWindowsClipboardAsText)
        .Function("AppendPath", &misc::AppendPath)
        .Function("CheckExistPath", &misc::CheckExistPath)
        .Function("CalcFileCRC", +[](const char16_t* path) {
            return path ? int32_t(misc::CalcFileCRC(path)) : int32_t(-1);
        })
        // The folder keeps the user's own permissions: opening it to every user is unsafe.
        .Function("SetNamedFullAccess", +[](W, bool) {})
        .Function("Compress", &misc::Compress)
        .Function("Uncompress", &misc::Uncompress)
        .Function("SetCurrentDirectory", +[](const char16_t* path) {
            if (path) misc::SetCurrentDir(path);
        })
        .Function("GetCurrentDirectory", &GetCurrentDirectory);
}

// The flags of the message functions choose buttons and icons: every box here has an OK button
// only, and an unattended run shows none (the text still reaches the log).
void DeclareBoxAndGeometryFunctions(luabind::Namespace& list)
{
    list.Function("MessageBox", +[](const char* text, const char* caption, unsigned) {
            diag::message::ShowA(caption ? caption : "", text ? text : "");
        })
        .Function("MessageBoxW", +[](const std::u16string& text, unsigned) { diag::message::ShowW(text.c_str()); })
        .Function("GetOrthogonalPos", &misc::GetOrthogonalPos)
        .Function("GetLinesIntersect", &misc::GetLinesIntersect)
        .Function("GetBezierPos", &misc::GetBezierPos);
    list.Add(luabind::Class<BoolFloatPair>("BoolFloatPair")
                 .Constructor<>()
                 .Property("first", &BoolFloatPair::first)
                 .Property("second", &BoolFloatPair::second));
    list.Function("GetAngle", &misc::GetAngle);
}

} // namespace

// `std`: the two string classes, then the C library's math functions.
void BindStd(CLua& host)
{
    qz::luabind::CurrentHost scope(host);
    DeclareNamespaceTable(host, "std");
    luabind::Namespace stdList("std");
    DeclareStdStrings(stdList);
    DeclareMath(stdList);
    host.Insert(stdList);
}

// `std`, the global text functions, then `qz`: the nine fixed string classes and `misc`.
void BindQZMisc(CLua& host)
{
    BindStd(host);
    qz::luabind::CurrentHost scope(host);
    luabind::Namespace globalList("");
    DeclareTextFunctions(globalList);
    host.Insert(globalList);

    luabind::Namespace qzList("qz");
    DeclareFixedStringClasses(qzList);
    luabind::Namespace miscList("misc");
    // qz.misc.anim merges here, first in the list.
    BindQZMiscAnim(miscList);
    DeclareFunctions(miscList);
    DeclareGeometryValues(miscList);
    DeclareMiscClasses(miscList);
    DeclareBoxAndGeometryFunctions(miscList);
    qzList.Add(std::move(miscList));
    host.Insert(qzList);
    DeclareNamespaceTable(host, "qz.misc.anim");
}

} // namespace qz::lua
