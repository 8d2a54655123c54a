#pragma once
#include <map>
#include <string>
#include <vector>

#include <boost/intrusive_ptr.hpp>

// Functors on the heap allocator: Loki's small-object pool needs its compiled library.
#ifndef LOKI_FUNCTOR_IS_NOT_A_SMALLOBJECT
#define LOKI_FUNCTOR_IS_NOT_A_SMALLOBJECT
#endif
#include <loki/Functor.h>

#include "graphics/image.h"
#include "gui/widget.h"
#include "misc/color.h"
#include "misc/rect.h"

namespace qz::graphics {
class CFont;
class CTexture;
}

namespace qz::gui {

class CImageWidget;
class CScrollWidget;

// An indented list of rows over a tree of nodes: expand/collapse glyphs for groups, icons and
// texts, single and multiple selection, drag and drop of nodes, and two scroll bars. Reports
// "selection_changed" to its parent; structural events go to one handler that may veto moves and
// selections.
class CTreeWidget : public CWidget {
public:
    // A node owns its first child and its next sibling: dropping the last holder of a node
    // releases its subtree and every later sibling (iteratively, so long chains are safe).
    class CNode : public misc::CRefCountedObj {
    public:
        enum Flags { FlagSelected = 1, FlagExpanded = 2, FlagGroup = 4 };

        CNode(const graphics::CImage& icon, const std::u16string& text, int userType, int userData);
        ~CNode() override;

        graphics::CImage& GetIcon() { return m_Icon; }
        const graphics::CImage& GetIcon() const { return m_Icon; }
        const std::u16string& GetText() const { return m_Text; }
        void SetText(const std::u16string& text) { m_Text = text; }
        const graphics::Color& GetColor() const { return m_Color; }
        void SetColor(const graphics::Color& color) { m_Color = color; }
        int GetUserData() const { return m_UserData; }
        void SetUserData(int value) { m_UserData = value; }
        int GetUserType() const { return m_UserType; }
        void SetUserType(int value) { m_UserType = value; }
        CNode* GetParent() const { return m_Parent; }
        CNode* GetFirstChild() const { return m_FirstChild.get(); }
        CNode* GetNextSibling() const { return m_NextSibling.get(); }
        CNode* GetPrevSibling() const { return m_PrevSibling; }
        bool ReadFlag(int mask) const { return (m_Flags & mask) != 0; }
        void RaiseFlag(int mask)
        {
            if (!ReadFlag(mask))
                m_Flags |= mask;
        }
        void ClearFlag(int mask)
        {
            if (ReadFlag(mask))
                m_Flags &= ~mask;
        }
        int GetFlags() const { return m_Flags; }

    private:
        friend class CTreeWidget;

        graphics::Color m_Color{0, 0, 0, 0};
        graphics::CImage m_Icon;
        std::u16string m_Text;
        int m_UserData;
        int m_UserType;
        CNode* m_Parent = nullptr;
        boost::intrusive_ptr<CNode> m_FirstChild;
        CNode* m_PrevSibling = nullptr;
        boost::intrusive_ptr<CNode> m_NextSibling;
        int m_Flags = 0;
    };
    using NodePtr = boost::intrusive_ptr<CNode>;
    using SelectedNodesT = std::vector<CNode*>;

    enum Events {
        EventNodeAdded = 0,
        EventNodeMoved = 1,
        EventNodeRemoved = 2,
        EventCheckNodeParent = 3,
        EventIconClicked = 4,
        EventTextDoubleClick = 5,
        EventOnNodeSelection = 6,
    };
    enum TreeColors { ColorTextNormal = 0, ColorTextSelected = 1, ColorSelection = 2, ColorDragTarget = 3 };
    enum DropPositions { DropBefore = 0, DropInside = 1, DropAfter = 2 };

    using EventHandler = Loki::Functor<bool, LOKI_TYPELIST_4(CTreeWidget&, const Events, CNode&, CNode*)>;

    CTreeWidget();
    ~CTreeWidget() override;

    void SetSize(float w, float h) override;
    misc::Vector<float> GetPreferredSize() const override;
    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnDoubleClick(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseWheel(const misc::Vector<int>& pos, int steps, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    CNode* AddNode(const graphics::CImage& icon, const std::u16string& text, CNode* parent, int userType,
                   int userData);
    CNode* AddNode(const graphics::CImage& icon, const std::u16string& text, int userType, int userData)
    {
        return AddNode(icon, text, nullptr, userType, userData);
    }
    bool MoveNode(CNode& node, CNode* newParent, CNode* after);
    void RemoveNode(CNode& node);
    void Clear();
    void UpdateNodes();
    void ScrollToNode(const CNode& node);
    void FindNodeByPos(const misc::Vector<float>& pos, CNode*& node, misc::Rect<float>& rect) const;
    CNode* FindNodeByUserData(int value) const;
    CNode* GetFirstNode() { return m_Root->GetFirstChild(); }
    const CNode* GetFirstNode() const { return m_Root->GetFirstChild(); }
    void GetSelectedNodes(SelectedNodesT& out) const;
    void ClearSelection();
    void SetScrollValue(bool vertical, float value);
    float GetScrollValue(bool vertical) const;
    void SetEventHandler(const EventHandler& handler) { m_EventHandler = handler; }
    void UpdateScrollBars();

    // For tests and the editor scripts' helpers.
    CNode* GetRoot() const { return m_Root.get(); }
    CNode* GetAnchor() const { return m_Anchor; }
    CNode* GetDraggedNode() const { return m_DraggedNode; }
    CNode* GetDropTarget() const { return m_DropTarget; }
    int GetDropPosition() const { return m_DropPosition; }
    bool IsDragging() const { return m_Dragging; }
    float GetLineHeight() const;
    float GetIndent() const { return m_Indent; }
    graphics::CFont* GetFont() const { return m_Font; }
    CScrollWidget* GetScroll(bool vertical) const;
    graphics::Color GetTreeColor(int role) const;

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    // A tree without a font or a two-frame glyph has no rows: it draws nothing and hits nothing.
    bool HasGeometry() const;
    misc::Vector<float> ContentOrigin() const;
    misc::Vector<float> TextureSize() const;
    float TextWidth(const CNode& node) const;
    bool IsInTree(const CNode* node) const;
    bool CallHandler(Events event, CNode& node, CNode* other);
    bool DeselectDescendants(CNode& node);
    // Takes the node (with its subtree) out of its parent's chain; the holder keeps it alive.
    static NodePtr Unlink(CNode& node);
    bool MoveCore(CNode& node, CNode* newParent, CNode* after);
    void ForgetReferencesInto(const CNode& removed);
    void ToggleExpansion(CNode& node);
    CNode* DropParent(CNode* target, int position) const;
    void UpdateDragTarget();
    void ReportSelection();
    void EndDrag();

    NodePtr m_Root;
    graphics::CFont* m_Font = nullptr;
    graphics::CTexture* m_CheckTexture = nullptr;
    float m_Indent = 0.f;
    std::map<int, graphics::Color> m_Colors;
    float m_DragLineLength = 0.f;
    bool m_Dragging = false;
    misc::Vector<float> m_DragPos;
    CNode* m_DraggedNode = nullptr;
    CNode* m_DropTarget = nullptr;
    int m_DropPosition = 0;
    // The drop parent the handler last answered for during this drag, and its answer: it is asked
    // again only once the parent under the pointer changes.
    CNode* m_AskedParent = nullptr;
    bool m_AskedAllowed = false;
    CNode* m_Anchor = nullptr;
    EventHandler m_EventHandler;
    boost::intrusive_ptr<CScrollWidget> m_HorizontalScroll;
    boost::intrusive_ptr<CScrollWidget> m_VerticalScroll;
    boost::intrusive_ptr<CImageWidget> m_Background;
};

using TreeWidgetPtr = boost::intrusive_ptr<CTreeWidget>;

CWidget* CreateTreeWidget();

} // namespace qz::gui
