/*
 * Declares the texture-backed scene object: placement lives in CObject's fields, the picture in a
 * texture pointer, and a frame clock serves animated textures.
 */
#pragma once
#include "graphics/textures_alpha.h"
#include "qe/object.h"

namespace qz::graphics {
class CTexture;
}

namespace qe {

// A scene object showing a texture; hit where the texture is not transparent.
class CImageObject : public CObject {
public:
    CImageObject() = default;
    CImageObject(const CImageObject&) = default;
    ~CImageObject() override = default;

    ObjectId GetSourceId() const override;
    qz::misc::Vector<float> GetPos() const override { return m_Position; }
    float GetAngle() const override { return m_Angle; }
    void SetPos(const qz::misc::Vector<float>& pos) override { Place(pos); }
    void SetAngle(float angle) override { Turn(angle); }
    void Update() override;
    void Draw(qz::graphics::CRenderer* renderer) const override;
    bool IsContains(const qz::misc::Vector<float>& point) const override;
    void Save(qz::misc::CXmlElement& element, bool stateOnly) override;
    void Load(const qz::core::CSettingsGroup* node, bool stateOnly) override;
    CBaseSceneObject* Clone() override { return new CImageObject(*this); }

    void SetTextureId(const ObjectId& id);
    // Unlike SetTextureId, this sets neither the source size nor the recorded image id.
    void SetTexture(qz::graphics::CTexture* texture) { m_Texture = texture; }
    qz::graphics::CTexture* GetTexture() const { return m_Texture; }
    const ObjectId& GetImageId() const { return m_ImageId; }
    void PlayFromStart() { m_FrameTime = 0; }
    float GetTotalTime() const;

private:
    qz::graphics::CTexture* m_Texture = nullptr;
    // Frame clock that Update adds to while the texture is animated; Draw and IsContains pick the
    // frame from it.
    int m_FrameTime = -1;
    // The last id given to SetTextureId, emptied after a failed lookup; saves write GetSourceId
    // instead.
    ObjectId m_ImageId;
};

using qz::core::TextureAlphaHit;

} // namespace qe
