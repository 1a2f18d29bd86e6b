#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

// What the "var" tag reports about the running engine: the screen, the
// message layers, the backlog, the layer tree, the sounds and the installed
// fonts. The engine answers from its own objects; the tag only turns the
// answers into variables.
class IVarTagQueries {
public:
    // One layer of the tree as its display object reports it.
    struct CLayerInfo {
        std::string m_id;
        std::int32_t m_left = 0;
        std::int32_t m_top = 0;
        std::int32_t m_width = 0;
        std::int32_t m_height = 0;
        std::int32_t m_alpha = 0;
        // 16.16 fixed point, 0x10000 being the natural size.
        std::int32_t m_xScale = 0x10000;
        std::int32_t m_yScale = 0x10000;
        std::int32_t m_rotate = 0;  // degrees
        std::int32_t m_layerMode = 0;
        bool m_visible = true;
    };

    // One sound effect channel.
    struct CSoundEffectInfo {
        std::string m_id;
        bool m_playing = false;
        std::int32_t m_gain = 0;  // per mille
    };

    virtual ~IVarTagQueries() = default;

    // The logical screen size of the graphics context.
    virtual std::int32_t GetScreenWidth() const = 0;
    virtual std::int32_t GetScreenHeight() const = 0;
    virtual bool IsFullScreen() const = 0;

    // The size of the current message layer.
    virtual std::int32_t GetMessageLayerWidth() const = 0;
    virtual std::int32_t GetMessageLayerHeight() const = 0;
    // The current page of the message layer as blocks in their comma form:
    // with allFont, one element per font state record of the layer first.
    // Empty when the save data holds no page record for the layer.
    virtual std::optional<std::vector<std::string>> GetMessageTags(std::string_view layerId, bool allFont) const = 0;

    virtual std::int32_t GetBacklogSize() const = 0;
    // The same for a backlog page; the page is always less than the size.
    virtual std::vector<std::string> GetBacklogTags(std::int32_t page, bool allFont) const = 0;

    // The layer of the tree with this id; empty when there is none.
    virtual std::optional<CLayerInfo> FindLayer(std::string_view id) const = 0;
    // Every layer of the tree.
    virtual std::vector<CLayerInfo> GetLayers() const = 0;

    virtual bool IsMusicPlaying() const = 0;
    // The sound effect of this channel id; empty when there is none.
    virtual std::optional<CSoundEffectInfo> FindSoundEffect(std::string_view id) const = 0;
    virtual std::vector<CSoundEffectInfo> GetSoundEffects() const = 0;

    // The names of the installed system fonts, only fixed-pitch ones when
    // monospaceOnly is set. Vertical variants carry a leading "@".
    virtual std::vector<std::string> EnumerateFonts(bool monospaceOnly) const = 0;
};

}  // namespace navarel
