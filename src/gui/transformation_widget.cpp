/*
 * Edits a rotated quadrilateral, m_Location, through eight resize handles at the corners and edge
 * middles, four rotate handles at the corners and one pivot handle. A press on a handle snapshots
 * the shape and pivot in StartDrag. Each broadcast mouse move then rebuilds the shape from that
 * snapshot and the pointer's travel, places the handles again and reports "changed" or
 * "pivot_moved" to the parent. The release reports "transform_ended". FitLocation maps a set of
 * other locations into the frame's parameter space, so they can be read back transformed after the
 * edit.
 */
#include "gui/transformation_widget.h"

#include <algorithm>
#include <cmath>

#include "core/settings_group.h"
#include "graphics/renderer.h"
#include "gui/cursor.h"
#include "gui/image_widget.h"
#include "misc/float_matrix.h"
#include "misc/geometry.h"
#include "misc/poly.h"
#include "misc/rect.h"

namespace qz::gui {

namespace {

using misc::Vector;

constexpr uint32_t kOff = CBaseWidget::FlagHidden | CBaseWidget::FlagDisabled;
// Corners first, then edge middles: the order handles are hit-tested in.
constexpr int kResizeOrder[8] = {0, 2, 4, 6, 1, 3, 5, 7};

float Length(const Vector<float>& v)
{
    return misc::CalculateFloatVectorModule(v);
}

bool IsFinite(const Vector<float>& v)
{
    return std::isfinite(v.x) && std::isfinite(v.y);
}

Vector<float> Centre(const CImageWidget* handle)
{
    return handle ? handle->GetOffset() + handle->GetSize() * 0.5f : Vector<float>();
}

void PlaceAt(CImageWidget* handle, const Vector<float>& point)
{
    if (handle)
        handle->SetOffset(point.x - handle->GetSize().x / 2.f, point.y - handle->GetSize().y / 2.f);
}

// A null handle is never usable; otherwise the answer rests on HasFlags with the mask that
// ApplyHandleFlags sets or clears as one.
bool IsUsable(const CImageWidget* handle)
{
    return handle && !handle->HasFlags(kOff);
}

bool Contains(const CImageWidget* handle, const Vector<float>& p)
{
    // Treats poly points 0 and 2 as the low and high corners of an axis-aligned box. The test is
    // half-open, so the right and bottom borders fall outside.
    const misc::Poly<4> poly = handle->GetPoly();
    const Vector<float>& a = poly.Points[0];
    const Vector<float>& c = poly.Points[2];
    return a.x <= p.x && p.x < c.x && a.y <= p.y && p.y < c.y;
}

Vector<float> Rotated(const Vector<float>& p, float angle, const Vector<float>& about)
{
    return p * misc::MatrixRotation(angle, about.x, about.y);
}

// The angle by which (|s|, 0) turns onto s.
float TurnOnto(const Vector<float>& s)
{
    const float len = Length(s);
    // A zero-length vector has no direction and gives 0.
    if (len <= 0.f)
        return 0.f;
    const Vector<float> x(len, 0.f);
    // s.x * len / (len * len) equals s.x / len, the cosine to the x axis; the clamp keeps rounding
    // from taking acos outside its domain.
    float theta = std::acos(std::clamp(s.x * len / (len * len), -1.f, 1.f));
    const Vector<float> plus = s * misc::MatrixRotation(theta), minus = s * misc::MatrixRotation(-theta);
    // acos gives no sign. Whichever sign turns s onto (len, 0) is the inverse of the wanted angle,
    // so theta takes the other sign.
    if (Length(plus - x) < Length(minus - x))
        theta = -theta;
    return theta;
}

} // namespace

CWidget* CreateTransformationWidget()
{
    return new CTransformationWidget();
}

CTransformationWidget::CTransformationWidget(const WidgetId& id)
    : CWidget(id, 0, BroadcastOnMouseMove | BroadcastOnMouseUp)
{
    // The handles are never added as children: this widget places, hit-tests and draws them
    // itself.
    for (auto& h : m_ResizePoints)
        h = new CImageWidget();
    for (auto& h : m_RotatePoints)
        h = new CImageWidget();
    m_PivotPoint = new CImageWidget();
}

CTransformationWidget::~CTransformationWidget() = default;

Vector<float> CTransformationWidget::ToAbs(const Vector<float>& p) const
{
    // Contour points live in the location's own frame: they are rotated by the angle, then shifted
    // by Pos.
    return p * misc::MatrixRotation(m_Location.Angle) + m_Location.Pos;
}

void CTransformationWidget::Send(const char* name)
{
    if (m_Parent)
        m_Parent->OnChildAction(name, this);
}

void CTransformationWidget::Load(const core::CSettingsGroup& node, const core::CSettingsGroup& templates)
{
    CWidget::Load(node, templates);
    // Handle images, cursor images and the line colour come from the template whose id the node
    // names.
    const core::CSettingsGroup& style = templates.GetChildByAttribute(
        "transformation_template", "id", node.GetValue("transformation_template"), false);
    const WidgetId resizeImage(style.GetValue("resize_point_image").c_str());
    Vector<float> resizeSize;
    for (auto& h : m_ResizePoints) {
        h->SetImage(resizeImage);
        const Vector<int> t = h->GetImage().GetTextureSize();
        resizeSize = Vector<float>(float(t.x), float(t.y));
        h->SetSize(resizeSize.x, resizeSize.y);
    }
    // Rotate handles are twice the resize size and share the corner centres, so they ring each
    // corner handle. OnMouseDown tests resize handles first, so the inner part resizes.
    for (auto& h : m_RotatePoints)
        h->SetSize(2.f * resizeSize.x, 2.f * resizeSize.y);
    m_PivotPoint->SetImage(WidgetId(style.GetValue("pivot_point_image").c_str()));
    const Vector<int> p = m_PivotPoint->GetImage().GetTextureSize();
    m_PivotPoint->SetSize(float(p.x), float(p.y));
    // Slots 1 to 3 get the resize, rotate and distort cursors in that order; slot 0 stays empty.
    const char* cursorKeys[] = {"resize_cursor_image", "rotate_cursor_image", "distort_cursor_image"};
    for (int kind = 1; kind <= 3; ++kind)
        m_CursorImages[kind] = graphics::CImage(style.GetValue(cursorKeys[kind - 1]).c_str());
    m_LineColor = style.GetValue<graphics::Color>("color_lines");
    // The handles are placed again because their sizes changed, and each is centred on its point.
    PlaceHandles();
    ApplyHandleFlags();
}

void CTransformationWidget::PlaceHandles()
{
    const misc::Poly<4>& c = m_Location.Contour;
    // Corner i carries resize handle 2i and rotate handle i, and resize handle 2i+1 sits midway to
    // corner i+1. E.g. contour (0,0),(10,0),(10,10),(0,10) with angle 0 and Pos (5,5) puts resize
    // handle 1 at (10,5).
    for (int i = 0; i < 4; ++i) {
        const Vector<float>& a = c.Points[i];
        const Vector<float>& b = c.Points[(i + 1) % 4];
        PlaceAt(m_ResizePoints[2 * i].get(), ToAbs(a));
        PlaceAt(m_RotatePoints[i].get(), ToAbs(a));
        PlaceAt(m_ResizePoints[2 * i + 1].get(), ToAbs(a + (b - a) / 2.f));
    }
    PlaceAt(m_PivotPoint.get(), m_Pivot);
}

void CTransformationWidget::ApplyHandleFlags()
{
    const bool resize = m_TransformFlags & FlagCanResize, rotate = m_TransformFlags & FlagCanRotate;
    for (int i = 0; i < 8; ++i) {
        m_ResizePoints[i]->SetFlags(resize ? 0 : kOff);
        // An edge handle changes one side only, which would break a fixed ratio, so
        // FlagMaintainRatio hides the odd handles.
        if (resize && (i & 1))
            m_ResizePoints[i]->SetFlags(m_TransformFlags & FlagMaintainRatio ? kOff : 0);
    }
    for (auto& h : m_RotatePoints)
        h->SetFlags(rotate ? 0 : kOff);
    // The pivot only matters for rotation, so it follows the rotate flag.
    m_PivotPoint->SetFlags(rotate ? 0 : kOff);
}

void CTransformationWidget::SetLocation(const misc::Location& location)
{
    // Setting the location places the handles but sends no event; only drag steps and Move report
    // "changed".
    m_Location = location;
    PlaceHandles();
}

void CTransformationWidget::SetPivot(const Vector<float>& pivot)
{
    m_Pivot = pivot;
    PlaceHandles();
}

void CTransformationWidget::PivotToCenter()
{
    // The pivot goes to the shape's parameter point (0.5, 0.5).
    m_Pivot = m_Location.GetAbsPos(0.5f, 0.5f);
    PlaceHandles();
}

void CTransformationWidget::SetTransformFlags(int flags)
{
    m_TransformFlags = flags;
    ApplyHandleFlags();
}

void CTransformationWidget::StartDrag(int type, int index, const Vector<float>& point)
{
    m_DragType = type;
    m_DragIndex = index;
    // Every step works from this snapshot plus the pointer's travel since it, so errors do not
    // build up from step to step.
    m_DragStart = Vector<float>(std::trunc(point.x), std::trunc(point.y));
    m_StartLocation = m_Location;
    m_StartPivot = m_Pivot;
}

void CTransformationWidget::BeginMoving(const Vector<float>& point)
{
    // OnMouseDown never picks DragAll, so a body move starts only through this call; the last
    // handle index is kept.
    StartDrag(DragAll, m_DragIndex, point);
}

void CTransformationWidget::Move(const Vector<float>& delta)
{
    m_Location.Pos += delta;
    m_Pivot += delta;
    PlaceHandles();
    Send("changed");
}

bool CTransformationWidget::OnMouseDown(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    const Vector<float> p(float(pos.x), float(pos.y));
    int type = NoDrag, index = 0;
    // Corners win over edge middles, and any resize handle wins over a rotate handle at the same
    // spot.
    for (int i : kResizeOrder)
        if (IsUsable(m_ResizePoints[i].get()) && Contains(m_ResizePoints[i].get(), p)) {
            type = DragResizePoint;
            index = i;
            break;
        }
    // This loop does not break, so when rotate handles overlap, the last one hit is taken.
    for (int i = 0; i < 4 && type == NoDrag; ++i)
        if (IsUsable(m_RotatePoints[i].get()) && Contains(m_RotatePoints[i].get(), p)) {
            type = DragRotatePoint;
            index = i;
        }
    if (type == NoDrag && IsUsable(m_PivotPoint.get()) && Contains(m_PivotPoint.get(), p))
        type = DragPivotPoint;
    // A miss returns false so the press goes on to other widgets.
    if (type == NoDrag)
        return false;
    StartDrag(type, index, p);
    m_DragModifiers = modifiers;
    return true;
}

bool CTransformationWidget::OnMouseMove(const misc::Vector<int>& pos, int modifiers, bool pass)
{
    // Only the broadcast pass is handled, so a drag keeps working outside the widget.
    if (!pass)
        return false;
    // Keeps the widget alive while Send lets the parent react. A reference is taken only when one
    // already exists, so the hold never becomes the sole owner.
    const boost::intrusive_ptr<CTransformationWidget> hold(GetRefCount() > 0 ? this : nullptr);
    m_MousePos = Vector<float>(float(pos.x), float(pos.y));
    if (m_DragType != NoDrag && modifiers != m_DragModifiers) {
        // A modifier pressed or released mid-drag: go on from the shape reached so far.
        StartDrag(m_DragType, m_DragIndex, m_MousePos);
        m_DragModifiers = modifiers;
    }
    m_Modifiers = modifiers;
    const bool control = modifiers & ControlPressed;
    bool result = true;
    switch (m_DragType) {
    case DragResizePoint:
        m_CursorKind = control ? CursorKindDistort : CursorKindResize;
        ResizeStep();
        break;
    case DragRotatePoint:
        m_CursorKind = CursorKindRotate;
        RotateStep();
        break;
    case DragPivotPoint:
        m_CursorKind = CursorKindNone;
        PivotStep();
        break;
    case DragAll:
        m_CursorKind = CursorKindNone;
        MoveStep();
        break;
    // With no drag, the hovered handle picks the cursor. Among resize handles the last hit in
    // kResizeOrder wins; rotate handles count only when no resize handle is hovered.
    default: {
        m_CursorKind = CursorKindNone;
        result = false;
        for (int i : kResizeOrder)
            if (IsUsable(m_ResizePoints[i].get()) && Contains(m_ResizePoints[i].get(), m_MousePos)) {
                m_CursorKind = control ? CursorKindDistort : CursorKindResize;
                m_DragIndex = i;
                result = true;
            }
        for (int i = 0; i < 4 && !result; ++i)
            if (IsUsable(m_RotatePoints[i].get()) && Contains(m_RotatePoints[i].get(), m_MousePos)) {
                m_CursorKind = CursorKindRotate;
                m_DragIndex = i;
            }
        // A hovered rotate handle also makes the move count as handled.
        result = result || m_CursorKind != CursorKindNone;
        break;
    }
    }
    UpdateCursor();
    return result;
}

bool CTransformationWidget::OnMouseUp(const misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (!pass)
        return false;
    // This runs only in the broadcast pass, so a release anywhere ends the drag.
    const int type = m_DragType;
    m_DragType = NoDrag;
    if (type == NoDrag)
        return false;
    // Pivot drags end without "transform_ended"; they only ever report "pivot_moved".
    if (type != DragPivotPoint)
        Send("transform_ended");
    return true;
}

void CTransformationWidget::ResizeStep()
{
    const misc::Location& start = m_StartLocation;
    // d is the pointer's travel turned into the shape's unrotated frame, where the contour points
    // live.
    const misc::FloatMatrix R = misc::MatrixRotation(-start.Angle, start.Pos.x, start.Pos.y);
    const Vector<float> d = m_MousePos * R - m_DragStart * R;
    Vector<float> A[8], B[8];
    // A holds the start shape, with corners at even indices and edge middles at odd ones; B is the
    // result being built.
    for (int i = 0; i < 4; ++i)
        A[2 * i] = start.Contour.Points[i];
    for (int i = 0; i < 4; ++i)
        A[2 * i + 1] = (A[2 * i] + A[(2 * i + 2) % 8]) / 2.f;
    // Wraps any index, negative too, into 0..7: at(-2) is 6, and o = at(k + 4) is the opposite
    // handle.
    auto at = [](int i) { return ((i % 8) + 8) % 8; };
    std::copy(std::begin(A), std::end(A), std::begin(B));
    const int k = m_DragIndex, o = at(k + 4);
    B[k] = A[k] + d;
    const bool shift = m_Modifiers & ShiftPressed, ctrl = m_Modifiers & ControlPressed, alt = m_Modifiers & AltPressed;
    const bool ratio = m_TransformFlags & FlagMaintainRatio, distort = m_TransformFlags & FlagCanDistort;
    // free means Control distorts: the dragged corner moves alone and its neighbours are not
    // rescaled.
    const bool free = ctrl && !ratio && distort;
    auto P = [](const Vector<float>& a, const Vector<float>& b, const Vector<float>& q) {
        return misc::GetOrthogonalPos(a, b, q);
    };
    // A degenerate shape has no distance to scale by: such a step changes nothing, like a fold.
    bool degenerate = false;
    auto ratioOf = [&](float part, float whole) {
        if (whole == 0.f) {
            degenerate = true;
            return 0.f;
        }
        return part / whole;
    };
    const Vector<float> moved = A[k] + d;
    if (k % 2 == 0) {
        // Shift or the ratio flag takes the corner through GetOrthogonalPos onto the line from the
        // opposite corner, which keeps the proportions.
        if (shift || ratio) {
            B[k] = P(A[o], A[k], moved);
            // With Control as well, the corner is held to the nearer of the two edge lines through
            // it, and a tie goes to Y. Alt then mirrors it through that edge's middle onto the
            // corner beyond.
            if (ctrl && !ratio) {
                const Vector<float> X = P(A[at(k - 2)], A[k], moved), Y = P(A[at(k + 2)], A[k], moved);
                const bool takeY = Length(moved - Y) <= Length(moved - X);
                B[k] = takeY ? Y : X;
                if (alt) {
                    const int s = takeY ? 1 : -1;
                    B[at(k + 2 * s)] = A[at(k + s)] * 2.f - B[k];
                }
            }
        }
        // Each neighbour is scaled along its line from the opposite corner by the ratio of new to
        // old distance. E.g. square (0,0),(10,0),(10,10),(0,10) with k = 4 and d = (2,4) gives
        // B[4] = (12,14). Then f is 1.4 for corner 2 and 1.2 for corner 6, giving (12,0) and
        // (0,14).
        if (!free)
            for (int n : {at(k - 2), at(k + 2)}) {
                const Vector<float> Pn = P(A[o], A[n], A[k]), Qn = P(A[o], A[n], B[k]);
                const float f = ratioOf(Length(B[k] - Qn), Length(A[k] - Pn));
                B[n] = Qn + (A[n] - Pn) * f;
            }
        // Alt moves the opposite corner by the opposite amount, so the diagonal keeps its middle.
        // The neighbours are then rescaled to the new diagonal.
        if (alt) {
            if (free) {
                if (!shift)
                    B[o] = A[o] + (A[k] - B[k]);
            } else {
                B[o] = A[o] + (A[k] - B[k]);
                for (int n : {at(k - 2), at(k + 2)}) {
                    const Vector<float> X = P(B[k], B[n], A[o]), Y = P(B[k], B[n], B[o]);
                    const float f = ratioOf(Length(B[o] - Y), Length(A[o] - X));
                    B[n] = Y + (B[n] - X) * f;
                }
            }
        }
    } else {
        // Edge handles are hidden under FlagMaintainRatio, so this branch has no ratio case.
        // Without Control and distort, the middle moves only along the line through the opposite
        // middle. With both, Shift keeps it on its own edge line; otherwise it moves freely.
        if (!(ctrl && distort))
            B[k] = P(A[o], A[k], moved);
        else if (shift)
            B[k] = P(B[at(k - 1)], B[at(k + 1)], moved);
        // Both corners of the edge keep their offsets from its middle, so the edge moves as a
        // whole.
        B[at(k - 1)] = B[k] - (A[k] - A[at(k - 1)]);
        B[at(k + 1)] = B[k] + (A[at(k + 1)] - A[k]);
        if (alt) {
            // Alt moves the opposite edge the mirrored way.
            B[o] = A[o] - (B[k] - A[k]);
            B[at(o - 1)] = B[o] - (A[o] - A[at(o - 1)]);
            B[at(o + 1)] = B[o] + (A[at(o + 1)] - A[o]);
        }
    }
    // A zero distance met in ratioOf drops the whole step.
    if (degenerate)
        return;
    for (const Vector<float>& b : B)
        if (!IsFinite(b))
            return;
    // A step that folds the quadrilateral over itself is dropped.
    for (int c = 0; c < 8; c += 2) {
        Vector<float> I;
        if (!misc::GetLinesIntersect(B[c], B[at(c + 4)], B[at(c + 2)], B[at(c - 2)], I))
            I = Vector<float>();
        // If the diagonals cross farther from B[at(c + 4)] than B[c] lies, the shape has folded.
        // Parallel diagonals use the frame's origin as the crossing.
        if (Length(B[c] - B[at(c + 4)]) < Length(B[at(c + 4)] - I))
            return;
    }
    misc::Location next = m_Location;
    for (int i = 0; i < 4; ++i)
        next.Contour.Points[i] = B[2 * i];
    // The pivot keeps its parameter position inside the shape; only the contour changes, while Pos
    // and Angle stay.
    const Vector<float> uv = start.GetPolyPos(m_StartPivot);
    const Vector<float> pivot = next.GetAbsPos(uv.x, uv.y);
    m_Location = next;
    // A non-finite pivot leaves the old one in place.
    if (IsFinite(pivot))
        m_Pivot = pivot;
    PlaceHandles();
    Send("changed");
}

void CTransformationWidget::RotateStep()
{
    // The snapshot is reset at the end of each step, so d is the travel since the last step and
    // the turns add up.
    const Vector<float> d = m_MousePos - m_DragStart;
    const Vector<float> a = m_MousePos - m_Pivot;
    Vector<float> b = m_MousePos + d - m_Pivot;
    const float la = Length(a), lb = Length(b);
    // A pointer on the pivot gives no direction to turn by.
    if (la < 0.001f || lb < 0.001f)
        return;
    // With b scaled to a's length, the law of cosines gives the angle at the pivot between a and
    // b.
    b = b * (la / lb);
    const float lb2 = Length(b);
    const float cosine = (la * la + lb2 * lb2 - Length(b - a) * Length(b - a)) / (2.f * la * lb2);
    float theta = std::acos(std::clamp(cosine, -1.f, 1.f));
    const Vector<float> target = m_Pivot + b;
    // acos gives no sign; the sign whose turn of the pointer about the pivot lands nearer the
    // target is kept.
    if (Length(Rotated(m_MousePos, theta, m_Pivot) - target) > Length(Rotated(m_MousePos, -theta, m_Pivot) - target))
        theta = -theta;
    m_Location.Angle = m_StartLocation.Angle + theta;
    // The shape turns about the pivot, so its position moves on a circle round it.
    m_Location.Pos = Rotated(m_StartLocation.Pos, theta, m_Pivot);
    StartDrag(m_DragType, m_DragIndex, m_MousePos);
    PlaceHandles();
    Send("changed");
}

void CTransformationWidget::PivotStep()
{
    m_Pivot = m_StartPivot + (m_MousePos - m_DragStart);
    PlaceAt(m_PivotPoint.get(), m_Pivot);
    Send("pivot_moved");
}

void CTransformationWidget::MoveStep()
{
    const Vector<float> delta = m_MousePos - m_DragStart;
    m_Location.Pos = m_StartLocation.Pos + delta;
    m_Pivot = m_StartPivot + delta;
    PlaceHandles();
    Send("changed");
}

void CTransformationWidget::UpdateCursor()
{
    if (m_CursorKind == CursorKindNone)
        return;
    CCursor& cursor = CCursor::Instance();
    // The system cursor is hidden while this widget draws its own cursor image.
    if (cursor.GetCursor() != CCursor::CursorNone)
        cursor.SetCursor(CCursor::CursorNone);
    float theta = 0.f;
    // The image turns with the direction to the pointer from the opposite resize handle's centre,
    // or from the pivot. Halving the vector leaves that direction unchanged.
    if (m_CursorKind == CursorKindResize)
        theta = TurnOnto((m_MousePos - Centre(m_ResizePoints[(m_DragIndex + 4) & 7].get())) / 2.f) + 0.785375f;
    else if (m_CursorKind == CursorKindRotate)
        theta = TurnOnto(m_MousePos - Centre(m_PivotPoint.get())) + 0.785375f;
    graphics::CImage& image = m_CursorImages[m_CursorKind];
    const Vector<int> size = image.GetTextureSize();
    // Centres the image on the pointer, then turns it about the pointer.
    image.SetTransformationMatrix(
        misc::MatrixTranslation(m_MousePos.x - float(size.x) / 2.f, m_MousePos.y - float(size.y) / 2.f) *
        misc::MatrixRotation(theta, m_MousePos.x, m_MousePos.y));
}

void CTransformationWidget::DoDraw(graphics::CRenderer* renderer)
{
    CWidget::DoDraw(renderer);
    // The outline joins the centres of the corner handles, so it follows them exactly.
    for (int k = 0; k < 8; k += 2)
        renderer->RenderLine(Centre(m_ResizePoints[k].get()), Centre(m_ResizePoints[(k + 2) & 7].get()), m_LineColor);
    auto draw = [renderer](CImageWidget* h) {
        if (IsUsable(h))
            h->Draw(renderer);
    };
    // Rotate handles are drawn first and resize handles last, corners before edge middles.
    // Unusable handles are skipped, and the cursor image goes on top.
    for (int i = 3; i >= 0; --i)
        draw(m_RotatePoints[i].get());
    draw(m_PivotPoint.get());
    for (int i : {6, 4, 2, 0, 7, 5, 3, 1})
        draw(m_ResizePoints[i].get());
    if (m_CursorKind != CursorKindNone)
        m_CursorImages[m_CursorKind].Draw(renderer);
}

void CTransformationWidget::AdaptTransformingLocations()
{
    // Must run after m_Location is set: each location is rewritten in m_Location's parameter
    // space.
    const bool single = m_TransformingLocations.size() == 1;
    for (misc::Location& l : m_TransformingLocations) {
        const misc::FloatMatrix turn = misc::MatrixRotation(l.Angle);
        // Corners are turned and shifted to absolute positions before GetPolyPos. l.Pos is
        // overwritten only afterwards, because the corners still need it.
        for (Vector<float>& corner : l.Contour.Points)
            corner = m_Location.GetPolyPos(corner * turn + l.Pos);
        // A lone location's position is pinned to the centre parameter (0.5, 0.5).
        l.Pos = single ? Vector<float>(0.5f, 0.5f) : m_Location.GetPolyPos(l.Pos);
    }
}

void CTransformationWidget::FitLocation(bool boundingBox)
{
    if (!m_TransformingLocations.empty()) {
        // Several locations, or a forced bounding box, get an axis-aligned frame round every
        // corner of every location. A single location becomes the frame itself, and an empty set
        // leaves the frame as it is.
        if (boundingBox || m_TransformingLocations.size() > 1) {
            Vector<float> lo(0.f, 0.f), hi(0.f, 0.f);
            bool first = true;
            for (const misc::Location& l : m_TransformingLocations)
                for (const Vector<float>& uv : {Vector<float>(0.f, 0.f), Vector<float>(1.f, 0.f), Vector<float>(1.f, 1.f),
                                                Vector<float>(0.f, 1.f)}) {
                    const Vector<float> p = l.GetAbsPos(uv.x, uv.y);
                    lo = first ? p : Vector<float>(std::min(lo.x, p.x), std::min(lo.y, p.y));
                    hi = first ? p : Vector<float>(std::max(hi.x, p.x), std::max(hi.y, p.y));
                    first = false;
                }
            misc::Location frame;
            frame.InitFromPoly(misc::Poly4FromRect(misc::Rect<float>(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y)));
            SetLocation(frame);
        } else {
            SetLocation(m_TransformingLocations.front());
        }
    }
    AdaptTransformingLocations();
    PivotToCenter();
    // The angle at fit time is kept, so reads add only the rotation made since.
    m_FitAngle = m_Location.Angle;
}

void CTransformationWidget::ReadTransformingLocation(size_t index, misc::Location& out) const
{
    const misc::Location& l = m_TransformingLocations[index];
    out.Angle = l.Angle + (m_Location.Angle - m_FitAngle);
    out.Pos = m_Location.GetAbsPos(l.Pos.x, l.Pos.y);
    // Corners go back to absolute positions, are turned by -Angle about the new position, and are
    // made relative to it.
    for (int i = 0; i < 4; ++i)
        out.Contour.Points[i] =
            Rotated(m_Location.GetAbsPos(l.Contour.Points[i].x, l.Contour.Points[i].y), -out.Angle, out.Pos) - out.Pos;
}

bool CTransformationWidget::GetFirstTransformingLocation(misc::Location& out)
{
    // Restarts the enumeration; an empty set gives false at once.
    m_EnumPosition = 0;
    if (m_EnumPosition >= m_TransformingLocations.size())
        return false;
    ReadTransformingLocation(m_EnumPosition, out);
    return true;
}

bool CTransformationWidget::GetNextTransformingLocation(misc::Location& out)
{
    // The cursor stops at the end, so calls after the last location keep returning false.
    if (m_EnumPosition < m_TransformingLocations.size())
        ++m_EnumPosition;
    if (m_EnumPosition >= m_TransformingLocations.size())
        return false;
    ReadTransformingLocation(m_EnumPosition, out);
    return true;
}

} // namespace qz::gui
