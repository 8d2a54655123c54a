#pragma once
#include <string>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "misc/ref_counted_obj.h"
#include "misc/vector.h"
#include "qe/base_scene_object.h"

namespace qz::graphics {
class CFont;
class CRenderer;
}

namespace qe {

// The game's cursor layer, drawn by the scripts over the scene: the object the player carries,
// a picture under it and the hint text beside the mouse. Apart from the GUI's pointer.
class CCursor : public qz::misc::CRefCountedObj {
public:
    CCursor();
    ~CCursor() override;

    void SetCursorObject(CBaseSceneObject* object);
    CBaseSceneObject* GetCursorObject() const { return m_CursorObject.get(); }
    CBaseSceneObject* GetShownState() const { return m_ShownState.get(); }
    void ClearCursor(bool clearHint);
    void Draw(qz::graphics::CRenderer* renderer) const;

    // The bool is accepted for the scripts and not used.
    void SetHintText(const std::u16string& text, bool);
    std::u16string GetHintText() const { return m_HintText; }
    void SetHintFont(const qz::StringA88& fontId);
    qz::graphics::CFont* GetHintFont() const { return m_HintFont; }
    void SetHintOffset(qz::misc::Vector<float> offset) { m_HintOffset = offset; }
    qz::misc::Vector<float> GetHintOffset() const { return m_HintOffset; }
    void SetObjectOffset(qz::misc::Vector<float> offset) { m_ObjectOffset = offset; }
    void SetPreObjectOffset(qz::misc::Vector<float> offset) { m_PreObjectOffset = offset; }
    void SetCursorObjectScale(qz::misc::Vector<float> scale) { m_CursorObjectScale = scale; }
    void SetWorkAreaSize(const qz::misc::Vector<float>& size) { m_WorkAreaSize = size; }
    void SetWorkAreaOffset(const qz::misc::Vector<float>& offset) { m_WorkAreaOffset = offset; }
    void SetObjectWidth(float width) { m_ObjectWidth = width; }
    void SetPreObject(const qz::StringA88& imageId);
    void SetShowHints(bool show) { m_ShowHints = show; }
    bool GetShowHints() const { return m_ShowHints; }
    void SetDisableHints(bool disable) { m_DisableHints = disable; }
    bool GetDisableHints() const { return m_DisableHints; }
    void SetIsDrag(bool drag) { m_IsDrag = drag; }
    bool GetIsDrag() const { return m_IsDrag; }
    void ShowCursorObjectHint(bool show) { m_ShowCursorObjectHint = show; }

    // The mouse in design units: the shell's pointer in client pixels, held inside the drawn
    // area; (0, 0) without a shell.
    static qz::misc::Vector<int> GetDesignMousePos(const qz::graphics::CRenderer& renderer);

private:
    boost::intrusive_ptr<CBaseSceneObject> m_CursorObject;
    boost::intrusive_ptr<CBaseSceneObject> m_ShownState;
    qz::misc::Vector<float> m_WorkAreaSize{1024.f, 768.f};
    qz::misc::Vector<float> m_WorkAreaOffset;
    qz::misc::Vector<float> m_HintOffset{10.f, 10.f};
    bool m_IsDrag = false;
    bool m_ShowHints = true;
    bool m_DisableHints = false;
    bool m_ShowCursorObjectHint = false;
    std::u16string m_HintText;
    qz::graphics::CFont* m_HintFont = nullptr;
    qz::misc::Vector<float> m_CursorObjectScale{1.f, 1.f};
    qz::misc::Vector<float> m_ObjectOffset;
    qz::misc::Vector<float> m_PreObjectOffset;
    qz::graphics::CImage m_PreObject;
    float m_ObjectWidth = 100.f;
};

using CCursorPtr = boost::intrusive_ptr<CCursor>;

// The game's cursor: made on first use, never destroyed.
struct g_Cursor {
    static CCursor& Instance();
};

} // namespace qe
