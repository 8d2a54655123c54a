#pragma once
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "graphics/image.h"
#include "gui/widget.h"
#include "misc/color.h"
#include "misc/location.h"

namespace qz::gui {

class CImageWidget;

// The level editor's editing frame: a quadrilateral with handles to resize, distort and rotate it,
// a pivot to rotate about, and locations attached to it that follow every transformation. While a
// handle is hovered or dragged the widget hides the system cursor and draws its own, turned to the
// drag direction. Reports "changed", "pivot_moved" and "transform_ended".
class CTransformationWidget : public CWidget {
public:
    enum TransformFlags { FlagCanResize = 1, FlagCanRotate = 2, FlagCanDistort = 4, FlagMaintainRatio = 8 };
    enum DragTypes { NoDrag = 0, DragResizePoint = 1, DragRotatePoint = 2, DragPivotPoint = 3, DragAll = 4 };
    enum CursorKinds { CursorKindNone = 0, CursorKindResize = 1, CursorKindRotate = 2, CursorKindDistort = 3 };

    explicit CTransformationWidget(const WidgetId& id = WidgetId());
    ~CTransformationWidget() override;

    bool OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass) override;
    bool OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    bool OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass) override;
    void Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates) override;

    void SetLocation(const misc::Location& location);
    const misc::Location& GetLocation() const { return m_Location; }
    void SetPivot(const misc::Vector<float>& pivot);
    const misc::Vector<float>& GetPivot() const { return m_Pivot; }
    void PivotToCenter();
    void SetTransformFlags(int flags);
    int GetTransformFlags() const { return m_TransformFlags; }
    void BeginMoving(const misc::Vector<float>& point);
    void EndMoving() { m_DragType = NoDrag; }
    void Move(const misc::Vector<float>& delta);
    DragTypes GetDragType() const { return DragTypes(m_DragType); }
    void AddTransformingLocation(const misc::Location& location) { m_TransformingLocations.push_back(location); }
    void ResetTransformingLocations() { m_TransformingLocations.clear(); }
    void AdaptTransformingLocations();
    void FitLocation(bool boundingBox);
    bool GetFirstTransformingLocation(misc::Location& out);
    bool GetNextTransformingLocation(misc::Location& out);

    // For tests: the handles (resize 0..7, rotation 0..3), the cursor drawn and the line colour.
    CImageWidget* GetResizeHandle(int index) const { return m_ResizePoints[index & 7].get(); }
    CImageWidget* GetRotateHandle(int index) const { return m_RotatePoints[index & 3].get(); }
    CImageWidget* GetPivotHandle() const { return m_PivotPoint.get(); }
    int GetCursorKind() const { return m_CursorKind; }
    const graphics::CImage& GetCursorImage(int kind) const { return m_CursorImages[kind & 3]; }
    const graphics::Color& GetLineColor() const { return m_LineColor; }

protected:
    void DoDraw(graphics::CRenderer* renderer) override;

private:
    void PlaceHandles();
    void ApplyHandleFlags();
    void StartDrag(int type, int index, const misc::Vector<float>& point);
    void ResizeStep();
    void RotateStep();
    void PivotStep();
    void MoveStep();
    void UpdateCursor();
    void Send(const char* name);
    // The attached location at `index` turned back into an absolute one through the frame.
    void ReadTransformingLocation(size_t index, misc::Location& out) const;
    misc::Vector<float> ToAbs(const misc::Vector<float>& p) const;

    int m_TransformFlags = FlagCanResize | FlagCanRotate | FlagCanDistort;
    misc::Location m_Location;
    misc::Vector<float> m_Pivot;
    graphics::Color m_LineColor{255, 255, 255, 255};
    boost::intrusive_ptr<CImageWidget> m_ResizePoints[8];
    boost::intrusive_ptr<CImageWidget> m_RotatePoints[4];
    boost::intrusive_ptr<CImageWidget> m_PivotPoint;
    int m_DragType = NoDrag;
    int m_DragIndex = 0;
    misc::Vector<float> m_DragStart;
    misc::Vector<float> m_MousePos;
    int m_DragModifiers = 0;
    int m_Modifiers = 0;
    misc::Location m_StartLocation;
    misc::Vector<float> m_StartPivot;
    graphics::CImage m_CursorImages[4];
    int m_CursorKind = CursorKindNone;
    std::vector<misc::Location> m_TransformingLocations;
    size_t m_EnumPosition = 0;
    float m_FitAngle = 0.f;
};

using TransformationWidgetPtr = boost::intrusive_ptr<CTransformationWidget>;

CWidget* CreateTransformationWidget();

} // namespace qz::gui
