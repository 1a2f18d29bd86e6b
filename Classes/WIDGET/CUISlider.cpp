/*
 * Runs a one-axis slider driven by the left pointer button. Setup picks the axis and loads the
 * track and knob images. It sets the travel (track length minus knob length) and maps the starting
 * value linearly onto it. While the button is held, OnUpdate either starts a drag over the knob or
 * moves the knob after the pointer, clamped to the track. It then maps the knob position back to a
 * value for the handler. Setup must succeed first, because OnUpdate relies on the travel, minimum
 * and range it stores.
 */
#include "WIDGET/CUISlider.h"

#include "DISPLAY/ILayer.h"
#include "DISPLAY/IPointerInput.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurface.h"
#include "GRAPHICS/ISurfaceFactory.h"

#include <cmath>

namespace navarel {

CUISlider::CUISlider(ILayerFactory& layers, ISurfaceFactory& surfaces, CGraphicLoaders& loaders, IPointerInput& pointer)
    : m_surfaces(surfaces), m_loaders(loaders), m_pointer(pointer), m_background(layers.Create()),
      m_controller(layers.Create())
{
}

bool CUISlider::Setup(const CSetup& setup)
{
    // A width wins over a height; with neither, Setup fails.
    if (setup.width)
        m_vertical = false;
    else if (setup.height)
        m_vertical = true;
    else
        return true;
    if (!setup.x || !setup.y || !setup.backgroundPath || !setup.controllerPath || !setup.minimum || !setup.maximum ||
        !setup.now || !setup.onSlide)
        return true;
    m_minimum = *setup.minimum;
    // A maximum below the minimum gives a negative range, so values then fall along the track.
    m_range = *setup.maximum - *setup.minimum;
    m_onSlide = setup.onSlide;

    // If the knob image fails to load, the track stays loaded and placed.
    if (LoadLayer(*m_background, *setup.backgroundPath))
        return true;
    m_background->SetLeft(*setup.x);
    m_background->SetTop(*setup.y);
    if (LoadLayer(*m_controller, *setup.controllerPath))
        return true;
    // Example: a 200-pixel track and a 20-pixel knob leave 180 pixels of travel.
    m_travel = m_vertical ? m_background->GetHeight() - m_controller->GetHeight()
                          : m_background->GetWidth() - m_controller->GetWidth();

    // A track no longer than the knob, or an empty range, leaves the knob
    // at the start instead of dividing by zero.
    const std::int64_t offset =
        m_range == 0 ? 0 : (static_cast<std::int64_t>(*setup.now) - m_minimum) * m_travel / m_range;
    // The knob starts at the track's origin on both axes, so it lines up across the axis. Then its
    // position along the axis is moved by the offset. Example: minimum 0, maximum 100 and now 50
    // over travel 180 give offset 90.
    m_controller->SetLeft(*setup.x);
    m_controller->SetTop(*setup.y);
    SetKnobPosition(static_cast<std::int32_t>(GetTrackPosition() + offset));
    return false;
}

bool CUISlider::LoadLayer(ILayer& layer, const std::string& path)
{
    std::shared_ptr<ISurface> surface = m_surfaces.Create();
    // True from LoadFile means failure; the layer then keeps its previous surface.
    if (m_loaders.LoadFile(surface.get(), path))
        return true;
    layer.SetSurface(std::move(surface));
    return false;
}

std::int32_t CUISlider::GetKnobPosition() const
{
    return m_vertical ? m_controller->GetTop() : m_controller->GetLeft();
}

std::int32_t CUISlider::GetKnobSize() const
{
    return m_vertical ? m_controller->GetHeight() : m_controller->GetWidth();
}

std::int32_t CUISlider::GetTrackPosition() const
{
    return m_vertical ? m_background->GetTop() : m_background->GetLeft();
}

void CUISlider::SetKnobPosition(std::int32_t position)
{
    if (m_vertical)
        m_controller->SetTop(position);
    else
        m_controller->SetLeft(position);
}

void CUISlider::OnUpdate(const CMatrix2D& world, float, int)
{
    // Releasing the button ends any drag.
    if (!m_pointer.IsDown(IPointerInput::KEY_LEFT_BUTTON)) {
        m_dragging = false;
        return;
    }
    const CPoint cursor = m_pointer.GetClientCursor();
    float x = 0.0f;
    float y = 0.0f;
    // The inverse world matrix brings the pointer into the slider's own space; the 0.5 takes the
    // pixel's centre.
    CMatrix2D(world, MatrixCopy::Inverted)
        .TransformPoint(static_cast<float>(cursor.GetLeft()) + 0.5f, static_cast<float>(cursor.GetTop()) + 0.5f, x, y);
    // The knob's centre follows the pointer.
    const float c = (m_vertical ? y : x) - static_cast<float>(GetKnobSize() / 2);

    if (m_dragging) {
        // An unmoved pointer neither moves the knob nor calls the handler again.
        if (c == m_lastPointer)
            return;
        m_lastPointer = c;
        const std::int32_t track = GetTrackPosition();
        // Clamps the knob start to [track, track + travel]. Example: track 100, travel 180: c
        // 50→100, c 150.7→150, c 300→280.
        std::int32_t position = track + m_travel;
        if (c < static_cast<float>(track))
            position = track;
        else if (c < static_cast<float>(track + m_travel))
            position = static_cast<std::int32_t>(std::floor(c));
        SetKnobPosition(position);
        const std::int64_t offset =
            m_travel == 0 ? 0 : static_cast<std::int64_t>(position - track) * m_range / m_travel;
        m_onSlide(static_cast<std::int32_t>(m_minimum + offset));
        return;
    }
    // Without a drag, only IsPressed can start one.
    if (!m_pointer.IsPressed(IPointerInput::KEY_LEFT_BUTTON))
        return;
    const float alongOther = m_vertical ? x : y;
    const float px = m_vertical ? alongOther : c;
    const float py = m_vertical ? c : alongOther;
    const auto left = static_cast<float>(m_controller->GetLeft());
    const auto top = static_cast<float>(m_controller->GetTop());
    const auto right = static_cast<float>(m_controller->GetLeft() + m_controller->GetWidth() - 1);
    const auto bottom = static_cast<float>(m_controller->GetTop() + m_controller->GetHeight() - 1);
    // The hit test on the knob uses inclusive bounds, since right and bottom already subtract one.
    if (left <= px && px <= right && top <= py && py <= bottom) {
        m_dragging = true;
        // Recording c here stops the first dragging frame from moving the knob while the pointer
        // stands still.
        m_lastPointer = c;
    }
}

void CUISlider::OnRender(const CMatrix2D& world, float alpha, int)
{
    // The knob is drawn after the track, so it shows on top.
    m_background->Render(world, alpha);
    m_controller->Render(world, alpha);
}

}  // namespace navarel
