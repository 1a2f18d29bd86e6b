#include "GRAPHICS/CGraphicContext.h"

#include "DISPLAY/CAnimationLayer.h"
#include "DISPLAY/IPointerInput.h"
#include "DISPLAY/SceneChanges.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CDecodeQueue.h"
#include "GRAPHICS/CGpuFactories.h"
#include "GRAPHICS/CGpuRenderer.h"
#include "GRAPHICS/CGraphicLoaders.h"
#include "GRAPHICS/CJpg.h"
#include "GRAPHICS/CLayerFactory.h"
#include "GRAPHICS/CPng.h"
#include "GRAPHICS/CSoftwareRenderer.h"
#include "GRAPHICS/CSurface.h"
#include "GRAPHICS/CSurfaceFactory.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "GRAPHICS/RuleTransition.h"
#include "GRAPHICS/SoftwareBlit.h"

#include <algorithm>
#include <cmath>

namespace navarel {

namespace {

// Without a configured limit, decoded images may take as much memory as
// this many full screens of 32-bit pixels.
constexpr std::int64_t DefaultSurfaceMemoryScreens = 256;

// The alpha the top of every walk passes down: fully opaque.
constexpr float OpaqueAlpha = 255.0f;

// The image loaders, in the order names are completed with their
// extensions; the decode queue's workers get the same.
void AddImageLoaders(CGraphicLoaders& loaders)
{
    loaders.AddLoader(std::make_unique<CPng>());
    loaders.AddLoader(std::make_unique<CJpg>());
}

int Round(float value)
{
    return static_cast<int>(std::floor(value + 0.5f));
}

// A root moved, turned, scaled or mirrored out of its place (a shaking
// screen) uncovers part of the screen that no layer draws. In its place,
// the game's layers cover the screen as they always did.
bool IsRootDisplaced(const IDisplayObject& root)
{
    return root.GetLeft() != 0 || root.GetTop() != 0 || root.GetRotate() != 0 ||
        root.GetXScale() != CDisplayObject::kFullScale || root.GetYScale() != CDisplayObject::kFullScale ||
        root.GetReverseX() || root.GetReverseY();
}

}  // namespace

CGraphicContext::CGraphicContext(const CSettings& settings, platform::IPresenter& window,
    std::shared_ptr<const CFileFactory> files, IPointerInput* input)
    : m_settings(settings), m_window(&window), m_input(input), m_renderer(std::make_shared<CGraphicRenderer>()),
      m_files(std::move(files))
{
}

CGraphicContext::~CGraphicContext() = default;

std::unique_ptr<CGraphicContext> CGraphicContext::Create(const CSettings& settings, platform::IPresenter& window,
    std::shared_ptr<const CFileFactory> files, IPointerInput* input,
    const std::vector<BackEndMaker>& acceleratedBackEnds)
{
    std::unique_ptr<CGraphicContext> context(new CGraphicContext(settings, window, std::move(files), input));
    if (context->SetUpBackEnds(acceleratedBackEnds) || context->CreateObjects()) {
        return nullptr;
    }
    return context;
}

bool CGraphicContext::SetUpBackEnds(const std::vector<BackEndMaker>& acceleratedBackEnds)
{
    if (!m_settings.forceSoftwareRender) {
        m_gpuRenderer = std::make_shared<CGpuRenderer>();
        m_renderer->RegisterRenderer(m_gpuRenderer, std::make_unique<CGpuLayerFactory>(m_gpuRenderer, m_input),
            std::make_unique<CGpuSurfaceFactory>(m_gpuRenderer));
        for (const BackEndMaker& make : acceleratedBackEnds) {
            CBackEnd backEnd = make(m_input);
            m_renderer->RegisterRenderer(
                std::move(backEnd.renderer), std::move(backEnd.layerFactory), std::move(backEnd.surfaceFactory));
        }
    }
    auto software = std::make_shared<CSoftwareRenderer>();
    auto layers = std::make_unique<CLayerFactory>(software, m_input);
    m_renderer->RegisterRenderer(software, std::move(layers), std::make_unique<CSurfaceFactory>());
    if (m_renderer->Init(*m_window)) {
        return true;
    }
    m_forceSoftware = m_renderer->GetActiveRenderer() == software;
    m_layerFactory = m_renderer->GetLayerFactory();
    m_surfaceFactory = m_renderer->GetSurfaceFactory();
    return false;
}

bool CGraphicContext::CreateObjects()
{
    m_gameWidth = m_settings.width > 0 ? m_settings.width : m_renderer->GetWidth();
    m_gameHeight = m_settings.height > 0 ? m_settings.height : m_renderer->GetHeight();

    m_loaders = std::make_unique<CGraphicLoaders>(m_files);
    AddImageLoaders(*m_loaders);
    m_surfaces = std::make_shared<CSurfaceManager>(*m_surfaceFactory, *m_loaders, m_settings.surfaceCacheSize);
    if (const int threads = CDecodeQueue::DefaultThreadCount(); threads > 0) {
        m_surfaces->SetDecodeQueue(std::make_unique<CDecodeQueue>(*m_loaders, AddImageLoaders, threads));
    }
    m_surfaces->SetMemoryLimit(m_settings.surfaceMemoryLimit > 0
            ? m_settings.surfaceMemoryLimit
            : std::int64_t {m_gameWidth} * m_gameHeight * 4 * DefaultSurfaceMemoryScreens);
    m_root = std::make_shared<CNavarelLayer>();

    m_captureSurface = m_surfaceFactory->Create();
    if (m_captureSurface->Init(m_gameWidth, m_gameHeight, ISurface::PIXEL_BITS_24, ISurface::FLAG_RENDER_TARGET)) {
        return true;
    }
    m_captureLayer = m_layerFactory->Create();
    m_captureLayer->SetSurface(m_captureSurface);
    m_ruleSurface = m_surfaceFactory->Create();
    if (m_ruleSurface->Init(m_gameWidth, m_gameHeight, ISurface::PIXEL_BITS_8, 0) &&
        m_ruleSurface->Init(m_gameWidth, m_gameHeight, ISurface::PIXEL_BITS_32, 0)) {
        m_ruleSurface.reset();
    }
    m_ruleSource = std::make_shared<CSurface>();
    if (m_ruleSource->Init(m_gameWidth, m_gameHeight, ISurface::PIXEL_BITS_8, 0)) {
        return true;
    }
    // Until a rule is set, every rule value is 0, and the tiles know it.
    m_ruleSource->Lock();
    m_ruleSource->Clear();
    m_ruleTiles.Measure(*m_ruleSource);
    m_ruleSource->Unlock();

    m_barSurface = m_surfaceFactory->Create();
    for (auto& bar : m_sideBars) {
        bar = m_layerFactory->Create();
        bar->SetVisible(false);
    }
    if (!m_settings.sidePicture.empty()) {
        m_sidePicture = m_surfaceFactory->Create();
        if (m_loaders->LoadFile(m_sidePicture.get(), m_settings.sidePicture)) {
            m_sidePicture.reset();
        }
    }
    FitScreen();
    return false;
}

void CGraphicContext::ResizeBars(int width, int height)
{
    if (!m_barSurface->Init(width, height, ISurface::PIXEL_BITS_24, 0)) {
        m_barSurface->Lock();
        m_barSurface->Clear();
        m_barSurface->Unlock();
    }
    for (auto& bar : m_sideBars) {
        bar->SetSurface(m_barSurface);
    }
}

void CGraphicContext::TileSidePicture()
{
    m_sidePicture->Lock();
    m_barSurface->Lock();
    TileSurface(*m_sidePicture, *m_barSurface);
    m_barSurface->Unlock();
    m_sidePicture->Unlock();
}

void CGraphicContext::FitScreen()
{
    RequestRedraw();
    m_frontPicture.Forget();
    const float rendererWidth = static_cast<float>(m_renderer->GetWidth());
    const float rendererHeight = static_cast<float>(m_renderer->GetHeight());
    const float gameWidth = static_cast<float>(m_gameWidth);
    const float gameHeight = static_cast<float>(m_gameHeight);
    m_screenMatrix.SetIdentity();
    m_scale = 1.0f;
    m_offsetX = 0.0f;
    m_offsetY = 0.0f;
    if (rendererWidth <= 0.0f || rendererHeight <= 0.0f || gameWidth <= 0.0f || gameHeight <= 0.0f) {
        return;
    }
    const float sx = rendererWidth / gameWidth;
    const float sy = rendererHeight / gameHeight;
    const bool sideCut = m_settings.sideCut;
    if (sx == 1.0f && sy == 1.0f) {
        for (auto& bar : m_sideBars) {
            bar->SetVisible(false);
        }
        if (m_input != nullptr) {
            m_input->SetScreenMapping(1.0f, 0.0f, 0.0f);
        }
        return;
    }
    float inputScale = 1.0f;
    if ((!sideCut && sx < sy) || (sideCut && sx > sy)) {
        // Bars at the top and bottom (or the top and bottom cut off).
        m_offsetY = (rendererHeight - sx * gameHeight) / 2.0f;
        m_screenMatrix.Translate(0.0f, m_offsetY);
        if (!sideCut) {
            ResizeBars(static_cast<int>(rendererWidth), Round(m_offsetY));
            m_sideBars[0]->SetLeft(0);
            m_sideBars[0]->SetTop(0);
            m_sideBars[1]->SetLeft(0);
            m_sideBars[1]->SetTop(static_cast<int>(rendererHeight) - m_barSurface->GetHeight());
        }
        m_scale = sx;
        inputScale = gameWidth / rendererWidth;
    } else if ((!sideCut && sy < sx) || (sideCut && sx < sy)) {
        // Bars left and right (or the sides cut off).
        m_offsetX = (rendererWidth - sy * gameWidth) / 2.0f;
        m_screenMatrix.Translate(m_offsetX, 0.0f);
        if (!sideCut) {
            ResizeBars(Round(m_offsetX), static_cast<int>(rendererHeight));
            m_sideBars[0]->SetLeft(0);
            m_sideBars[0]->SetTop(0);
            m_sideBars[1]->SetLeft(static_cast<int>(rendererWidth) - m_barSurface->GetWidth());
            m_sideBars[1]->SetTop(0);
        }
        m_scale = sy;
        inputScale = gameHeight / rendererHeight;
    } else {
        m_scale = sy;
        inputScale = gameHeight / rendererHeight;
    }
    m_screenMatrix.Scale(m_scale, m_scale);
    const bool barsShown = !sideCut && sx != sy;
    for (auto& bar : m_sideBars) {
        bar->SetVisible(barsShown);
    }
    if (barsShown && m_sidePicture != nullptr) {
        TileSidePicture();
    }
    if (m_input != nullptr) {
        m_input->SetScreenMapping(inputScale, m_offsetX, m_offsetY);
    }
}

template <class Visit> void CGraphicContext::ForEachExtraObject(const Visit& visit) const
{
    for (const auto& [name, object] : m_overlays) {
        visit(*object);
    }
    for (const auto& [name, entry] : m_interfaceObjects) {
        if (!entry.hidden) {
            visit(*entry.object);
        }
    }
}

std::string CGraphicContext::DescribeRenderer() const
{
    const std::shared_ptr<IGraphicRenderer> active = m_renderer->GetActiveRenderer();
    if (m_gpuRenderer && active == m_gpuRenderer)
        return m_gpuRenderer->GetDescription();
    if (!m_forceSoftware)
        return "another accelerated renderer";
    if (m_settings.forceSoftwareRender)
        return "software (forced)";
    return "software (the GPU renderer could not start: " + (m_gpuRenderer ? m_gpuRenderer->GetError() : "") + ")";
}

void CGraphicContext::Refit()
{
    if (m_gpuRenderer && m_renderer->GetActiveRenderer() == m_gpuRenderer)
        m_gpuRenderer->ChangeMode();
    if (m_transitionState != TransitionState::None) {
        m_captureNeeded = true;
    }
    FitScreen();
}

void CGraphicContext::Update()
{
    if (m_transitionState != TransitionState::None) {
        return;
    }
    m_root->Update(m_screenMatrix, OpaqueAlpha);
    ForEachExtraObject([this](IDisplayObject& object) { object.Update(m_screenMatrix, OpaqueAlpha); });
}

void CGraphicContext::SetFullWindowPicture(std::shared_ptr<ISurface> picture)
{
    if (picture == nullptr) {
        m_fullWindowPicture.reset();
        m_fullWindowLayer.reset();
        // The game screen comes back over whatever the picture left.
        m_clearFrames = 2;
        return;
    }
    if (m_fullWindowLayer == nullptr)
        m_fullWindowLayer = m_layerFactory->Create();
    m_fullWindowPicture = std::move(picture);
    m_fullWindowLayer->SetSurface(m_fullWindowPicture);
}

void CGraphicContext::RenderFullWindowPicture()
{
    m_renderer->RenderStart();
    m_renderer->Clear();
    const float windowWidth = static_cast<float>(m_renderer->GetWidth());
    const float windowHeight = static_cast<float>(m_renderer->GetHeight());
    const float pictureWidth = static_cast<float>(m_fullWindowPicture->GetWidth());
    const float pictureHeight = static_cast<float>(m_fullWindowPicture->GetHeight());
    if (pictureWidth > 0.0f && pictureHeight > 0.0f) {
        // Fitted anew every frame, so the picture follows window resizes.
        const float scale = std::min(windowWidth / pictureWidth, windowHeight / pictureHeight);
        CMatrix2D matrix;
        matrix.Translate(std::floor((windowWidth - pictureWidth * scale) / 2.0f),
            std::floor((windowHeight - pictureHeight * scale) / 2.0f));
        matrix.Scale(scale, scale);
        m_fullWindowLayer->Update(matrix, OpaqueAlpha);
        m_fullWindowLayer->Render(matrix, OpaqueAlpha);
    }
    m_renderer->RenderEnd();
}

bool CGraphicContext::IsRedrawNeeded() const
{
    return m_redrawRequested || m_clearFrames > 0 || m_transitionState != TransitionState::None ||
        CSceneChanges::GetCount() != m_drawnChanges;
}

void CGraphicContext::Render()
{
    if (m_fullWindowPicture != nullptr) {
        RenderFullWindowPicture();
        return;
    }
    if (m_gpuRenderer && m_gpuRenderer->TakeContentLost()) {
        // The capture went with the device's content: drawn again.
        m_captureNeeded = true;
        m_redrawRequested = true;
        if (m_captureHeld)
            RenderIntoCapture({}, [this] { m_root->Render(m_identity, OpaqueAlpha); });
    }
    if (!IsRedrawNeeded()) {
        return;
    }
    m_redrawRequested = false;
    ++m_redrawCount;
    m_renderer->RenderStart();
    // The direct blend reads the capture only in the tiles where the rule
    // shows it; every other way of drawing it reads all of it. The front
    // state is on the target everywhere even so: at alpha 255 the blend
    // gives S - 1 where the capture's S is above the screen's D, so the
    // fully new tiles still depend on the old picture.
    // Only the software back end clips, so only it captures fewer tiles: a
    // back end drawing everywhere would draw held tiles twice. Only its
    // target's pixels can be copied, so only it keeps a picture of the front
    // while a transition draws over it.
    const bool direct = m_transitionState == TransitionState::Rule && CanBlendRuleDirectly();
    const bool tiled = direct && m_forceSoftware;
    DrawFront(m_forceSoftware && m_transitionState != TransitionState::None);
    if (m_transitionState != TransitionState::None) {
        const CRuleAlphaTable table = MakeRuleAlphaTable(m_transitionProgress, m_transitionVagueness);
        if (direct) {
            m_ruleTiles.Classify(table);
        }
        if (!m_captureHeld) {
            if (m_captureNeeded || m_root->IsBusy()) {
                m_captureNeeded = false;
                m_ruleTiles.ForgetCaptured();
            }
            CaptureBackState(tiled ? CRuleTiles::Need::Shown : CRuleTiles::Need::Everything);
        }
        if (m_transitionState != TransitionState::Rule) {
            m_captureLayer->Render(m_screenMatrix, OpaqueAlpha);
        } else if (direct) {
            BlendRule(table);
        } else {
            ApplyRule(table);
            m_captureLayer->Render(m_screenMatrix, OpaqueAlpha);
        }
    }
    ForEachExtraObject([this](IDisplayObject& object) { object.Render(m_screenMatrix, OpaqueAlpha); });
    for (const auto& bar : m_sideBars) {
        bar->Render(m_identity, OpaqueAlpha);
    }
    m_renderer->RenderEnd();
    // Objects may settle while they are drawn (a layer rebuilding its
    // transformed copy); what they changed is on this frame already.
    m_drawnChanges = CSceneChanges::GetCount();
}

void CGraphicContext::DrawFront(bool keepPicture)
{
    const std::uint64_t changesBefore = CSceneChanges::GetCount();
    ISurface* target = m_renderer->GetRenderTarget();
    // Animations and videos change their pictures as they are drawn,
    // without counting a change, so no picture of them stays true.
    const bool mayKeep = keepPicture && target != nullptr && CAnimationLayer::GetLiveCount() == 0 &&
        CNavarelLayer::IRenderHook::GetLiveCount() == 0;
    if (mayKeep && m_clearFrames == 0 && m_frontPicture.Shows(changesBefore, *target)) {
        target->Lock();
        m_frontPicture.Restore(*target);
        target->Unlock();
        return;
    }
    if (m_clearFrames > 0) {
        m_renderer->Clear();
        --m_clearFrames;
    } else if (m_root->GetFrontChildren().empty() || IsRootDisplaced(*m_root)) {
        m_renderer->Clear();
    }
    m_root->Render(m_screenMatrix, OpaqueAlpha);
    // Kept once the scene has stood still for a frame: a picture of a scene
    // that changes every frame would only cost a copy.
    if (mayKeep && changesBefore == m_drawnChanges) {
        target->Lock();
        m_frontPicture.Take(*target, CSceneChanges::GetCount());
        target->Unlock();
    }
}

void CGraphicContext::SetTransitionState(TransitionState state)
{
    m_transitionState = state;
    m_captureNeeded = true;
    RequestRedraw();
}

template <class Draw> void CGraphicContext::RenderIntoCapture(std::span<const CRect> clip, const Draw& draw)
{
    constexpr std::uint32_t OpaqueBlack = 0xFF000000u;
    m_captureSurface->Lock();
    if (clip.empty()) {
        m_captureSurface->Fill(OpaqueBlack);
    }
    for (const CRect& area : clip) {
        FillRect(*m_captureSurface, area, OpaqueBlack);
    }
    m_captureSurface->Unlock();
    m_renderer->SetRenderTarget(m_captureSurface.get());
    m_renderer->SetClipRects(clip);
    draw();
    m_renderer->SetRenderTarget(nullptr);
}

void CGraphicContext::CaptureBackState(CRuleTiles::Need need)
{
    // A capture drawn whole from nothing is filled and drawn in one piece,
    // as a back end that cannot reach the capture's pixels needs.
    const bool whole = need == CRuleTiles::Need::Everything && !m_ruleTiles.HoldsAny();
    const std::vector<CRect>& uncaptured = m_ruleTiles.TakeUncaptured(need);
    if (whole) {
        RenderIntoCapture({}, [this] { m_root->RenderBack(m_identity, OpaqueAlpha); });
    } else if (!uncaptured.empty()) {
        RenderIntoCapture(uncaptured, [this] { m_root->RenderBack(m_identity, OpaqueAlpha); });
    }
}

bool CGraphicContext::CanBlendRuleDirectly() const
{
    const ISurface* target = m_renderer->GetRenderTarget();
    return m_screenMatrix.IsEqual(m_identity) && m_captureLayer->GetAlpha() == 255 && m_captureLayer->GetVisible() &&
        target != nullptr && target->GetWidth() >= m_gameWidth && target->GetHeight() >= m_gameHeight;
}

void CGraphicContext::BlendRule(const CRuleAlphaTable& table)
{
    ISurface& target = *m_renderer->GetRenderTarget();
    m_ruleSource->Lock();
    m_captureSurface->Lock();
    target.Lock();
    BlendRuleTransition(
        table, *m_ruleSource, *m_captureSurface, target, m_ruleTiles.GetPartial(), RuleRegions::AnyAlpha, m_ruleRow);
    BlendRuleTransition(
        table, *m_ruleSource, *m_captureSurface, target, m_ruleTiles.GetOpaque(), RuleRegions::Opaque, m_ruleRow);
    target.Unlock();
    m_captureSurface->Unlock();
    m_ruleSource->Unlock();
}

void CGraphicContext::ApplyRule(const CRuleAlphaTable& table)
{
    if (m_ruleSurface == nullptr) {
        return;
    }
    m_ruleSource->Lock();
    m_ruleSurface->Lock();
    ApplyRuleAlpha(table, *m_ruleSource, *m_ruleSurface);
    m_ruleSurface->Unlock();
    m_ruleSource->Unlock();
    // Given again every frame: the layer rebuilds its masked copy only when
    // it is told that its content changed.
    m_captureLayer->SetMask(m_ruleSurface);
}

bool CGraphicContext::SetRule(ISurface& rule)
{
    if (m_ruleSurface == nullptr || rule.GetPixelBits() != ISurface::PIXEL_BITS_8) {
        return true;
    }
    rule.Lock();
    m_ruleSource->Lock();
    TileSurface(rule, *m_ruleSource);
    m_ruleTiles.Measure(*m_ruleSource);
    m_ruleSource->Unlock();
    rule.Unlock();
    return false;
}

void CGraphicContext::SetTransitionProgress(int progress, int vagueness)
{
    m_transitionProgress = progress;
    m_transitionVagueness = vagueness;
}

void CGraphicContext::HoldCapturedScreen()
{
    RenderIntoCapture({}, [this] { m_root->Render(m_identity, OpaqueAlpha); });
    m_captureHeld = true;
}

void CGraphicContext::ClearLayers(std::vector<std::string>* names)
{
    std::vector<std::string> children;
    for (const auto& [name, child] : m_root->GetBackChildren()) {
        children.push_back(name);
    }
    for (const std::string& name : children) {
        DeleteLayers(name, names);
    }
    m_root->Commit();
}

void CGraphicContext::EndTransition()
{
    if (m_transitionState == TransitionState::Rule) {
        m_captureLayer->SetMask(nullptr);
    }
    m_transitionState = TransitionState::None;
    m_captureNeeded = true;
    m_captureHeld = false;
    m_frontPicture.Forget();
    m_root->Commit();
    RequestRedraw();
}

void CGraphicContext::DeleteLayers(std::string_view id, std::vector<std::string>* names)
{
    // Collecting the empty path would name every layer without removing any.
    if (id.empty()) {
        return;
    }
    std::map<std::string, CProgressiveDisplayObjectSet*> removed;
    m_root->CollectLayers(id, removed);
    if (names != nullptr) {
        for (const auto& [name, node] : removed) {
            names->push_back(name);
        }
    }
    m_root->SetChild(id, nullptr);
}

IDisplayObject* CGraphicContext::FindMessageLayer(std::string_view id) const
{
    const auto found = m_interfaceObjects.find(id);
    return found == m_interfaceObjects.end() ? nullptr : found->second.object.get();
}

bool CGraphicContext::IsMessageLayerLayered(std::string_view id) const
{
    const auto found = m_interfaceObjects.find(id);
    return found != m_interfaceObjects.end() && found->second.hidden;
}

void CGraphicContext::AddMessageLayer(std::string id, std::shared_ptr<IDisplayObject> layer)
{
    SetMessageLayerLayered(id, false);
    m_interfaceObjects.insert_or_assign(std::move(id), CInterfaceObject {std::move(layer), false});
    RequestRedraw();
}

void CGraphicContext::SetMessageLayerLayered(std::string_view id, bool layered)
{
    const auto found = m_interfaceObjects.find(id);
    if (found == m_interfaceObjects.end() || found->second.hidden == layered) {
        return;
    }
    // Text renderers show their own edits at once, so the node is immediate.
    m_root->SetChild(id,
        layered ? std::make_shared<CNavarelLayer>(found->second.object, CNavarelLayer::Staging::Immediate) : nullptr);
    found->second.hidden = layered;
    RequestRedraw();
}

void CGraphicContext::ClearMessageLayers()
{
    for (auto& [id, entry] : m_interfaceObjects) {
        if (entry.hidden) {
            m_root->SetChild(id, nullptr);
        }
    }
    m_interfaceObjects.clear();
    m_currentMessageLayer = nullptr;
    RequestRedraw();
}

}  // namespace navarel
