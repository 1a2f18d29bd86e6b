#pragma once

#include "DISPLAY/CMatrix2D.h"
#include "DISPLAY/CNavarelLayer.h"
#include "GRAPHICS/CFrontPicture.h"
#include "GRAPHICS/CGraphicRenderer.h"
#include "GRAPHICS/CRuleTiles.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace navarel {

namespace platform {
class IPresenter;
}

class CFileFactory;
class CGpuRenderer;
class CGraphicLoaders;
class CSurface;
class CSurfaceManager;
class IPointerInput;

// The engine's one graphics object: owns the renderer and its factories, the
// image loaders and the surface cache, the root of the layer tree, the
// transition surfaces, the extra display objects drawn above the tree and the
// screen fit (scale and letterbox or pillarbox bars) that maps game pixels to
// window pixels; it runs the update and render passes of each frame.
class CGraphicContext {
public:
    // The configuration its owner hands the context at start-up.
    struct CSettings {
        // The game screen; 0 takes the renderer's size.
        int width = 0;
        int height = 0;
        // Fill the window and cut off the excess instead of showing bars.
        bool sideCut = false;
        // An image tiled into the bars; empty for black bars.
        std::string sidePicture;
        // Bytes of released images the surface cache keeps.
        std::int64_t surfaceCacheSize = 0;
        // Skip every back end but the software one.
        bool forceSoftwareRender = false;
        // Bytes all decoded images together may take; 0 allows as many as
        // a few hundred full-screen layers, which no game comes near.
        std::int64_t surfaceMemoryLimit = 0;
    };

    // A drawing back end besides the software one, with its factories.
    struct CBackEnd {
        std::shared_ptr<IGraphicRenderer> renderer;
        std::unique_ptr<ILayerFactory> layerFactory;
        std::unique_ptr<ISurfaceFactory> surfaceFactory;
    };
    using BackEndMaker = std::function<CBackEnd(IPointerInput* input)>;

    // An extra display object of the second map, skipped while hidden.
    struct CInterfaceObject {
        std::shared_ptr<IDisplayObject> object;
        bool hidden = false;
    };
    using COverlayMap = std::map<std::string, std::shared_ptr<IDisplayObject>, std::less<>>;
    using CInterfaceMap = std::map<std::string, CInterfaceObject, std::less<>>;

    enum class TransitionState { None, Plain, Rule };

    // Sets up the back ends for the window, in order: the GPU back end and
    // each further accelerated one (unless software rendering is forced),
    // then the software one; the
    // first that initialises is used for the whole run. Null when none does,
    // or when the surfaces of transitions cannot be made for the game size.
    // The window and the input (which may be null) must outlive the context.
    static std::unique_ptr<CGraphicContext> Create(const CSettings& settings, platform::IPresenter& window,
        std::shared_ptr<const CFileFactory> files, IPointerInput* input,
        const std::vector<BackEndMaker>& acceleratedBackEnds = {});
    CGraphicContext(const CGraphicContext&) = delete;
    CGraphicContext& operator=(const CGraphicContext&) = delete;
    ~CGraphicContext();

    CGraphicRenderer& GetRenderer() const { return *m_renderer; }
    ILayerFactory& GetLayerFactory() const { return *m_layerFactory; }
    ISurfaceFactory& GetSurfaceFactory() const { return *m_surfaceFactory; }
    CGraphicLoaders& GetLoaders() const { return *m_loaders; }
    CSurfaceManager& GetSurfaceManager() const { return *m_surfaces; }
    const std::shared_ptr<const CFileFactory>& GetFileFactory() const { return m_files; }
    // The cache shared with the layer nodes, which give their surfaces back
    // to it when they go.
    const std::shared_ptr<CSurfaceManager>& GetSharedSurfaceManager() const { return m_surfaces; }
    const std::shared_ptr<CNavarelLayer>& GetRoot() const { return m_root; }
    // Whoever adds or removes an entry of these maps calls RequestRedraw:
    // the maps hold objects that may already exist, so no display object
    // tells of the change.
    COverlayMap& GetOverlayObjects() { return m_overlays; }
    CInterfaceMap& GetInterfaceObjects() { return m_interfaceObjects; }
    // True when the software back end is the one in use.
    bool IsForceSoftware() const { return m_forceSoftware; }
    // Which renderer draws, for the log; for the software one also why.
    std::string DescribeRenderer() const;
    // The GPU back end when it was tried (whether or not it started).
    CGpuRenderer* GetGpuRenderer() const { return m_gpuRenderer.get(); }
    int GetGameWidth() const { return m_gameWidth; }
    int GetGameHeight() const { return m_gameHeight; }
    const CMatrix2D& GetScreenMatrix() const { return m_screenMatrix; }
    float GetScale() const { return m_scale; }
    float GetOffsetX() const { return m_offsetX; }
    float GetOffsetY() const { return m_offsetY; }
    ILayer* GetSideBar(int index) const { return m_sideBars[static_cast<std::size_t>(index)].get(); }
    TransitionState GetTransitionState() const { return m_transitionState; }
    ILayer* GetCaptureLayer() const { return m_captureLayer.get(); }
    // The rule transition's alpha surface (none when the back end has no
    // usable format) and its 8-bit working copy, both of the game size.
    ISurface* GetRuleSurface() const { return m_ruleSurface.get(); }
    ISurface* GetRuleSource() const { return m_ruleSource.get(); }
    int GetTransitionProgress() const { return m_transitionProgress; }
    int GetTransitionVagueness() const { return m_transitionVagueness; }
    // Whether the next Render draws: a display object changed since the last
    // frame drawn, a transition runs, or a redraw was requested. Otherwise
    // the picture on screen is still the right one and Render does nothing.
    bool IsRedrawNeeded() const;
    // Frames drawn and presented so far.
    std::uint64_t GetRedrawCount() const { return m_redrawCount; }
    // The screen as the last CaptureScreenshot saw it, bars included; null
    // before any.
    const ISurface* GetScreenshot() const;

    // The update pass of a frame: the layer tree (unless a transition
    // runs), then the extra objects.
    void Update();
    // The render pass, when a redraw is needed: the tree's front state, a
    // running transition's capture of the back state, the extra objects and
    // the bars, then the frame is presented.
    void Render();
    // Makes the next Render draw even though no display object changed: the
    // window lost its pixels or changed size, input arrived, or something
    // outside the display tree changed the picture (a video frame).
    void RequestRedraw() { m_redrawRequested = true; }
    // Recomputes the screen matrix, the bars and the input mapping for the
    // current renderer and game sizes.
    void FitScreen();
    // After the window changed size.
    void Refit();
    // Starts showing a transition; the back state is captured at the next
    // render.
    void SetTransitionState(TransitionState state);
    // Makes the 8-bit rule image, tiled from the top-left corner, the rule
    // of the next rule transition. True (and nothing changed) when the image
    // is not 8-bit or the back end has no surface for rule alphas.
    [[nodiscard]] bool SetRule(ISurface& rule);
    // Where a rule transition is: rule values up to progress - vagueness show
    // the new picture, values from progress + vagueness on the old one.
    void SetTransitionProgress(int progress, int vagueness);
    // Draws the front state into the capture surface now and keeps it there
    // (the back state is not captured) until the transition ends: the
    // transition then fades what was on the screen.
    void HoldCapturedScreen();
    // Removes every layer and commits at once; the full names of the
    // removed layers are appended to names when given.
    void ClearLayers(std::vector<std::string>* names);
    // Ends any transition and commits the whole layer tree.
    void EndTransition();
    // Shows the picture alone over the whole client area instead of the
    // game screen (a full-window video), scaled to fit the window with its
    // aspect kept; null shows the game again. A picture whose pixels were
    // changed is given again, so the next render shows the change.
    void SetFullWindowPicture(std::shared_ptr<ISurface> picture);
    bool HasFullWindowPicture() const { return m_fullWindowPicture != nullptr; }
    // Removes the layer id and everything below it from the back state;
    // appends the full names of the removed layers to names when given. The
    // empty id names no layer.
    void DeleteLayers(std::string_view id, std::vector<std::string>* names);

    // Copies the screen into the screenshot surface, which keeps it until
    // the next capture.
    void CaptureScreenshot();
    // Writes the screenshot, without the screen-fit bars and scaled to
    // width by height, as a PNG file at path (folders in it are created;
    // the write is atomic). True when nothing was written: no screenshot
    // yet, a size that cannot be made, or a file that cannot be written.
    [[nodiscard]] bool SaveScreenshot(std::string_view path, int width, int height) const;

    // The message layers, the text areas scenarios print into, are the
    // entries of the second map, by id. A layered one is a node of the layer
    // tree at the path of its id (so it is ordered and shown with the tree)
    // and the map entry is hidden, so the context does not draw it again.
    // The message layer of an id, or null.
    IDisplayObject* FindMessageLayer(std::string_view id) const;
    bool IsMessageLayerLayered(std::string_view id) const;
    // The layer scenario text goes to; null before any is chosen.
    IDisplayObject* GetCurrentMessageLayer() const { return m_currentMessageLayer; }
    // Adds a message layer (replacing one of the same id), unlayered.
    void AddMessageLayer(std::string id, std::shared_ptr<IDisplayObject> layer);
    // Moves a message layer into the layer tree's back state at its id, or
    // out of it; nothing for an unknown id or when it already is so.
    void SetMessageLayerLayered(std::string_view id, bool layered);
    void SetCurrentMessageLayer(IDisplayObject* layer) { m_currentMessageLayer = layer; }
    // Removes every message layer (and the tree nodes of layered ones).
    void ClearMessageLayers();

private:
    CGraphicContext(const CSettings& settings, platform::IPresenter& window, std::shared_ptr<const CFileFactory> files,
        IPointerInput* input);
    [[nodiscard]] bool SetUpBackEnds(const std::vector<BackEndMaker>& acceleratedBackEnds);
    [[nodiscard]] bool CreateObjects();
    // Visits the extra display objects drawn above the tree: the overlays,
    // then the interface objects that are not hidden.
    template <class Visit> void ForEachExtraObject(const Visit& visit) const;
    // Sizes the bar surface, clears it and gives it to both bars.
    void ResizeBars(int width, int height);
    // Fills the capture surface with opaque black and runs draw with the
    // capture as the render target, both only inside the clip rectangles
    // (an empty list: the whole capture).
    template <class Draw> void RenderIntoCapture(std::span<const CRect> clip, const Draw& draw);
    // Draws the back state into the tiles of the capture it needs and does
    // not hold yet.
    void CaptureBackState(CRuleTiles::Need need);
    // Works out the rule alphas of the table and makes them the capture
    // layer's mask.
    void ApplyRule(const CRuleAlphaTable& table);
    // Whether the capture shows unscaled and unfaded at the screen's
    // origin, so that it can be drawn with the rule's alphas in one pass
    // without the masked copy of the capture layer. Both give the same
    // pixels.
    bool CanBlendRuleDirectly() const;
    // Blends the capture over the screen in the tiles where the rule shows
    // it at the classified progress.
    void BlendRule(const CRuleAlphaTable& table);
    // Puts the front state of the tree on the target: drawn, or, when
    // keepPicture allows a picture of it and nothing changed since it was
    // taken, copied from that picture.
    void DrawFront(bool keepPicture);
    void TileSidePicture();
    void RenderFullWindowPicture();

    CSettings m_settings;
    platform::IPresenter* m_window = nullptr;
    IPointerInput* m_input = nullptr;
    std::shared_ptr<CGraphicRenderer> m_renderer;
    std::shared_ptr<CGpuRenderer> m_gpuRenderer;
    bool m_forceSoftware = false;
    ILayerFactory* m_layerFactory = nullptr;
    ISurfaceFactory* m_surfaceFactory = nullptr;
    std::shared_ptr<const CFileFactory> m_files;
    std::unique_ptr<CGraphicLoaders> m_loaders;
    std::shared_ptr<CSurfaceManager> m_surfaces;
    std::shared_ptr<CNavarelLayer> m_root;
    std::shared_ptr<ILayer> m_captureLayer;
    std::shared_ptr<ISurface> m_captureSurface;
    std::shared_ptr<ISurface> m_ruleSurface;
    std::shared_ptr<ISurface> m_ruleSource;
    // The rule source's tiles, and which of them the capture holds.
    CRuleTiles m_ruleTiles;
    TransitionState m_transitionState = TransitionState::None;
    int m_transitionProgress = 0;
    int m_transitionVagueness = 0;
    bool m_captureNeeded = true;
    // The capture shows the screen of before the transition, not the back
    // state.
    bool m_captureHeld = false;
    // A row of the capture with its rule alphas, kept between frames.
    std::vector<std::uint8_t> m_ruleRow;
    CFrontPicture m_frontPicture;
    COverlayMap m_overlays;
    CInterfaceMap m_interfaceObjects;
    IDisplayObject* m_currentMessageLayer = nullptr;
    std::unique_ptr<CSurface> m_screenshot;
    float m_scale = 1.0f;
    float m_offsetX = 0.0f;
    float m_offsetY = 0.0f;
    CMatrix2D m_identity;
    CMatrix2D m_screenMatrix;
    std::shared_ptr<ILayer> m_sideBars[2];
    std::shared_ptr<ISurface> m_barSurface;
    std::shared_ptr<ISurface> m_sidePicture;
    int m_gameWidth = 0;
    int m_gameHeight = 0;
    std::shared_ptr<ISurface> m_fullWindowPicture;
    std::shared_ptr<ILayer> m_fullWindowLayer;
    // The first frames clear the whole back buffer: a presenter may flip
    // between two buffers, and each starts with whatever memory it got.
    int m_clearFrames = 2;
    // The scene change count of the frame drawn last.
    std::uint64_t m_drawnChanges = 0;
    bool m_redrawRequested = true;
    std::uint64_t m_redrawCount = 0;
};

}  // namespace navarel
