/*
 * Exposes the engine's service objects to Lua: quest data, the Lua thread manager, the effects
 * list with its effect classes, the cursor and the shader drawer. Each builder returns one class
 * description, and the Declare functions add it to qe. For the quest data, thread manager, effects
 * list and cursor they also install a singleton table, whose function returns the address of the
 * matching g_ instance. Effects and the cursor also get pointer classes, with the base effect
 * added before the alpha effect.
 */
#include <boost/intrusive_ptr.hpp>

#include "bindings/qe/qe_groups.h"
#include "core/group_timer.h"
#include "graphics/renderer.h"
#include "lua/lua.h"
#include "qe/alpha_effect.h"
#include "qe/base_effect.h"
#include "qe/cursor.h"
#include "qe/effects_list.h"
#include "qe/level.h"
#include "qe/lua_thread_manager.h"
#include "qe/quest_data.h"
#include "qe/scene_object.h"
#include "qe/shader_draw.h"

namespace qe {

namespace lb = qz::luabind;

namespace {

// The quest data image: never owned by Lua. A level it builds is not adopted either: the script
// holds it through a qe.CLevelPtrT, which frees it with its last reference.
lb::Class<CQuestData> QuestDataClass()
{
    return lb::Class<CQuestData>("CQuestData")
        .Method("Load", &CQuestData::Load)
        .Method("CreateLevel", &CQuestData::CreateLevel);
}

lb::Class<CLuaThreadManager> LuaThreadManagerClass()
{
    // Declared without a constructor; scripts reach the manager through the g_LuaThreadManager
    // table only.
    return lb::Class<CLuaThreadManager>("CLuaThreadManager")
        .Method("Clear", &CLuaThreadManager::Clear)
        .Method("SetLua", &CLuaThreadManager::SetLua)
        .Method("SetTimer", &CLuaThreadManager::SetTimer)
        .Method("Error", &CLuaThreadManager::Error)
        .Method("GetElapsedTime", &CLuaThreadManager::GetElapsedTime);
}

lb::Class<CEffectsList> EffectsListClass()
{
    // Has a constructor as well as the singleton table, so scripts can build a separate list.
    return lb::Class<CEffectsList>("CEffectsList")
        .Constructor<>()
        .Method("Update", &CEffectsList::Update)
        .Method("AddEffect", +[](CEffectsList& list, boost::intrusive_ptr<CBaseEffect> effect) {
            // The parameter is passed by value, so it keeps one reference to the effect alive
            // until AddEffect returns.
            list.AddEffect(effect);
        }, lb::Required{1})
        .Method("Clear", &CEffectsList::Clear);
}

lb::Class<CBaseEffect> BaseEffectClass()
{
    // A plain constructible base. CAlphaEffect names it with Base, and DeclareEffects adds it
    // before the derived class.
    return lb::Class<CBaseEffect>("CBaseEffect").Constructor<>();
}

lb::Class<CAlphaEffect> AlphaEffectClass()
{
    return lb::Class<CAlphaEffect>("CAlphaEffect")
        .Base<CBaseEffect>()
        .Constructor(+[](boost::intrusive_ptr<CBaseSceneObject> object, bool fadeIn, bool hold, float duration,
                         const qz::core::CGroupTimer* timer) {
            // The script hands in a reference-counted object, but CAlphaEffect is built from its
            // raw pointer, so the parameter's reference ends when this lambda returns. The
            // const_cast is needed because the binding accepts a const timer while the constructor
            // takes a non-const one; a null timer passes through unchanged.
            return new CAlphaEffect(object.get(), fadeIn, hold, duration,
                                    const_cast<qz::core::CGroupTimer*>(timer));
        }, lb::Required{1});
}

lb::Class<CCursor> CursorClass()
{
    // The cursor is reachable three ways: through this constructor, through its pointer class, and
    // through the g_Cursor singleton table.
    return lb::Class<CCursor>("CCursor")
        .Constructor<>()
        .Method("Draw", &CCursor::Draw)
        .Method("ClearCursor", &CCursor::ClearCursor)
        .Method("SetCursorObject", &CCursor::SetCursorObject)
        .Method("GetCursorObject", &CCursor::GetCursorObject)
        .Method("SetWorkAreaSize", &CCursor::SetWorkAreaSize)
        .Method("SetWorkAreaOffset", &CCursor::SetWorkAreaOffset)
        .Method("SetIsDrag", &CCursor::SetIsDrag)
        .Method("GetIsDrag", &CCursor::GetIsDrag)
        .Method("SetShowHints", &CCursor::SetShowHints)
        .Method("GetShowHints", &CCursor::GetShowHints)
        .Method("SetHintOffset", &CCursor::SetHintOffset)
        .Method("GetHintOffset", &CCursor::GetHintOffset)
        .Method("SetHintText", &CCursor::SetHintText)
        .Method("GetHintText", &CCursor::GetHintText)
        .Method("SetCursorObjectScale", &CCursor::SetCursorObjectScale)
        .Method("SetObjectOffset", &CCursor::SetObjectOffset)
        .Method("SetPreObjectOffset", &CCursor::SetPreObjectOffset)
        .Method("SetPreObject", &CCursor::SetPreObject)
        .Method("SetObjectWidth", &CCursor::SetObjectWidth)
        .Method("SetHintFont", &CCursor::SetHintFont)
        .Method("SetDisableHints", &CCursor::SetDisableHints)
        .Method("GetDisableHints", &CCursor::GetDisableHints)
        .Method("ShowCursorObjectHint", &CCursor::ShowCursorObjectHint);
}

// Made by scripts and owned by them; no pointer class.
lb::Class<CShaderDraw> ShaderDrawClass()
{
    return lb::Class<CShaderDraw>("CShaderDraw")
        .Constructor<>()
        .Method("Init", &CShaderDraw::Init)
        .Method("LoadShader", &CShaderDraw::LoadShader)
        .Method("SetShaderValue", &CShaderDraw::SetShaderValue)
        .Method("StartSurface", &CShaderDraw::StartSurface)
        .Method("FlushSurface", &CShaderDraw::FlushSurface)
        .Method("SetTargetShaderSurface", &CShaderDraw::SetTargetShaderSurface)
        .Method("IsShadersEnabled", &CShaderDraw::IsShadersEnabled);
}

} // namespace

void DeclareQuestData(lb::Namespace& qe)
{
    qe.Add(QuestDataClass());
    // The captureless function becomes a plain function pointer through the unary plus. It returns
    // the address of the single quest data instance, not a copy.
    AddSingletonTable(qe, "g_QuestData", +[]() { return &g_QuestData::Instance(); });
}

void DeclareServices(lb::Namespace& qe)
{
    qe.Add(LuaThreadManagerClass());
    AddSingletonTable(qe, "g_LuaThreadManager", +[]() { return &g_LuaThreadManager::Instance(); });
}

void DeclareEffects(lb::Namespace& qe)
{
    qe.Add(EffectsListClass());
    AddSingletonTable(qe, "g_EffectsList", +[]() { return &g_EffectsList::Instance(); });
    qe.Add(BaseEffectClass());
    qe.Add(lb::DeclarePtrClass<CBaseEffect>("CBaseEffectPtrT"));
    qe.Add(AlphaEffectClass());
    qe.Add(lb::DeclarePtrClass<CAlphaEffect>("CAlphaEffectPtrT"));
}

void DeclareCursor(lb::Namespace& qe)
{
    qe.Add(CursorClass());
    qe.Add(lb::DeclarePtrClass<CCursor>("CCursorPtrT"));
    // Here the pointer class comes before the singleton table, unlike the effects list, whose
    // table follows its class directly.
    AddSingletonTable(qe, "g_Cursor", +[]() { return &g_Cursor::Instance(); });
}

void DeclareShaderDraw(lb::Namespace& qe)
{
    qe.Add(ShaderDrawClass());
}

} // namespace qe
