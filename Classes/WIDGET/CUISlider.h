#pragma once

#include "DISPLAY/CDisplayObject.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace navarel {

class CGraphicLoaders;
class ILayer;
class ILayerFactory;
class IPointerInput;
class ISurfaceFactory;

// A slider: a track image and a knob image that the player drags with the
// left mouse button along one axis. Its value runs from a minimum at the
// start of the track to a maximum at its end; every move of the knob
// reports the new value. Its own display properties move, scale and fade
// track and knob together.
class CUISlider : public CDisplayObject {
public:
    using SlideHandler = std::function<void(std::int32_t value)>;

    // What Setup needs. A slider with a width is horizontal, one with only
    // a height vertical; their values are not used.
    struct CSetup {
        std::optional<std::int32_t> x;
        std::optional<std::int32_t> y;
        std::optional<std::int32_t> width;
        std::optional<std::int32_t> height;
        std::optional<std::string> backgroundPath;
        std::optional<std::string> controllerPath;
        std::optional<std::int32_t> minimum;
        std::optional<std::int32_t> maximum;
        std::optional<std::int32_t> now;
        SlideHandler onSlide;
    };

    // Makes its two empty layers. Everything given outlives the slider.
    CUISlider(ILayerFactory& layers, ISurfaceFactory& surfaces, CGraphicLoaders& loaders, IPointerInput& pointer);

    bool IsVertical() const { return m_vertical; }
    bool IsDragging() const { return m_dragging; }
    std::int32_t GetTravel() const { return m_travel; }
    const std::shared_ptr<ILayer>& GetController() const { return m_controller; }

    // Loads the images and places the knob at the value now. True on
    // failure: a missing setting or an image that cannot be loaded.
    [[nodiscard]] bool Setup(const CSetup& setup);

protected:
    void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

private:
    [[nodiscard]] bool LoadLayer(ILayer& layer, const std::string& path);
    // The knob's position along the axis, and its size along it.
    std::int32_t GetKnobPosition() const;
    std::int32_t GetKnobSize() const;
    std::int32_t GetTrackPosition() const;
    void SetKnobPosition(std::int32_t position);

    ISurfaceFactory& m_surfaces;
    CGraphicLoaders& m_loaders;
    IPointerInput& m_pointer;
    bool m_vertical = false;
    std::shared_ptr<ILayer> m_background;
    std::shared_ptr<ILayer> m_controller;
    std::int32_t m_travel = 0;
    std::int32_t m_minimum = 0;
    std::int32_t m_range = 0;
    SlideHandler m_onSlide;
    bool m_dragging = false;
    float m_lastPointer = 0.0f;
};

}  // namespace navarel
