#include "game/branch.h"

#include <algorithm>
#include <cstdint>

#include "app/application.h"
#include "core/game_pack.h"
#include "core/settings_group.h"
#include "diag/log.h"
#include "graphics/image.h"
#include "graphics/renderer.h"
#include "graphics/surface.h"
#include "graphics/texture.h"
#include "graphics/texture_manager.h"
#include "game/effect_settings.h"
#include "game/script_functions.h"
#include "gui/image_widget.h"
#include "misc/imagelib/imagelib.h"
#include "misc/math.h"

namespace game {

namespace {

qz::graphics::CRenderer* Renderer()
{
    return qz::core::g_Application ? qz::core::g_Application->GetRenderer() : nullptr;
}

const qz::graphics::Color kClear(0u);

} // namespace

CBranch::Logo::~Logo()
{
    // The image refers to the texture, the texture to the surface.
    image.reset();
    texture.reset();
}

CBranch::CBranch() : qz::gui::CWidget(qz::gui::WidgetId("branch"), 0, BroadcastOnMouseDown)
{
    m_ImageWidget = new qz::gui::CImageWidget(qz::gui::WidgetId(), qz::gui::WidgetId(), 0, 0);
    AddWidget(m_ImageWidget);
    for (const char* path : {"branch/logo1.jpg", "branch/logo2.jpg", "branch/logo3.jpg", "branch/logo4.jpg",
                             "branch/logo5.jpg"})
        AddLogo(path);
    qz::graphics::CRenderer* renderer = Renderer();
    m_SavedKeepAspect = renderer ? renderer->GetKeepAspect() : true;
    bool keepAspect = m_SavedKeepAspect;
    GetConstantsGroup()
        .GetChild("default_options")
        .GetChildByAttribute("option", "id", "logos_save_proportions")
        .ReadValue("value", keepAspect);
    if (renderer)
        renderer->SetKeepAspect(keepAspect);
    ShowNextLogo();
}

CBranch::~CBranch()
{
    // The image widget may outlive the sequence: it must not keep an image of a freed texture.
    m_ImageWidget->SetImage(qz::graphics::CImage());
    m_Logos.clear();
}

void CBranch::AddLogo(const char* path)
{
    // A game has as many logos as it ships; one that is there but cannot be read is said.
    auto unreadable = [path] {
        if (qz::core::CGamePack::Instance().FileExists(path))
            qz::diag::CLog::Instance().Write("app", qz::diag::LogWarning, "logo \"%s\" cannot be read; it is left out",
                                             path);
    };
    uint32_t width = 0, height = 0;
    if (!qz::misc::imagelib::GetImageSize(path, width, height))
        return unreadable();
    if (width <= 2 || height <= 2 || width > 0xFFFF || height > 0xFFFF)
        return;
    qz::misc::imagelib::ImageData pixels;
    // A file whose header reads but whose pixels do not decode is no logo either.
    if (!qz::misc::imagelib::LoadImage(path, pixels) || pixels.width != width || pixels.height != height)
        return unreadable();
    qz::graphics::CSurface* surface =
        qz::core::CTextureManager::Instance().CreateSurface(uint16_t(width), uint16_t(height));
    if (!surface || !surface->UploadPixels(pixels.pixels))
        return;
    Logo& logo = m_Logos.emplace_back();
    logo.surface = surface;
    logo.texture = std::make_unique<qz::graphics::CTexture>(surface, 0, 0);
    logo.image = std::make_unique<qz::graphics::CImage>(logo.texture.get());
}

void CBranch::ShowNextLogo()
{
    while (!m_Logos.empty()) {
        m_ImageWidget->SetImage(*m_Logos.front().image);
        m_ImageWidget->SetColor(qz::graphics::Color(0x00FFFFFFu));
        if (m_Logos.front().texture->GetWidth() > 2)
            break;
        m_Logos.pop_front();
    }
    if (m_Logos.empty()) {
        m_ImageWidget->SetImage(qz::graphics::CImage());
        return;
    }
    const qz::graphics::CTexture& texture = *m_Logos.front().texture;
    const float w = float(texture.GetWidth()), h = float(texture.GetHeight());
    m_ImageWidget->SetSize(w, h);
    if (qz::graphics::CRenderer* renderer = Renderer()) {
        const qz::misc::Vector<int> source = renderer->GetSourceResolution();
        m_ImageWidget->SetOffset((float(source.x) - w) / 2.f, (float(source.y) - h) / 2.f);
    }
    m_StartTime = EffectNow();
}

void CBranch::DropFirstLogo()
{
    // Kept until the next one is in the image widget, which holds a copy of its image.
    std::list<Logo> first;
    first.splice(first.begin(), m_Logos, m_Logos.begin());
    ShowNextLogo();
}

void CBranch::Finish()
{
    m_ImageWidget->SetColor(kClear);
    m_Finished = true;
    if (qz::graphics::CRenderer* renderer = Renderer())
        renderer->SetKeepAspect(m_SavedKeepAspect);
}

void CBranch::DoUpdate()
{
    qz::gui::CWidget::DoUpdate();
    if (m_Finished)
        return;
    if (m_Logos.empty()) {
        Finish();
        return;
    }
    const Logo& logo = m_Logos.front();
    const float e = EffectNow() - m_StartTime;
    if (e >= float(logo.showTime)) {
        DropFirstLogo();
        return;
    }
    int alpha = 255;
    const float fade = float(logo.fadeTime);
    if (e < fade)
        alpha = std::clamp(qz::misc::TruncateToInt(e * 255.f / fade), 0, 255);
    else if (e > float(logo.showTime) - fade)
        alpha = std::clamp(qz::misc::TruncateToInt(255.f - (e - (float(logo.showTime) - fade)) * 255.f / fade), 0, 255);
    m_ImageWidget->SetColor(qz::graphics::Color(uint32_t(alpha) * 0x1000000u + 0xFFFFFFu));
}

bool CBranch::OnMouseDown(const qz::misc::Vector<int>& pos, int button, int modifiers, bool pass)
{
    if (qz::gui::CWidget::OnMouseDown(pos, button, modifiers, pass))
        return true;
    // A press reaches the sequence in the hit-tested pass and again in the broadcast pass: it
    // skips once, in the broadcast pass, which every press gets.
    if (!pass || m_Finished)
        return true;
    if (m_Logos.empty())
        Finish();
    else
        DropFirstLogo();
    return true;
}

void CBranch::DoDraw(qz::graphics::CRenderer* renderer)
{
    // The logos show in their own colours whatever colour the parent window has.
    if (!m_Finished)
        renderer->SetColor(qz::graphics::Color(0xFFFFFFFFu));
    qz::gui::CWidget::DoDraw(renderer);
}

void CBranch::SetParentWidget(qz::gui::CBaseWidget* parent)
{
    qz::gui::CWidget::SetParentWidget(parent);
    if (parent) {
        SetOffset(0.f, 0.f);
        SetSize(parent->GetSize().x, parent->GetSize().y);
    }
}

} // namespace game
