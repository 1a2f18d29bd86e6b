/*
 * Handles the layer tags against the graphics context's layer tree and keeps the save data's
 * per-id recipes in step with each change. Recipe writes are skipped while restoring, so replaying
 * a recipe does not rewrite it. Creation replaces a layer's recipe, property changes merge into
 * it, and pixel edits append to it. Deletion goes through RemoveLayers, which also erases the
 * recipes of removed children and, at trace level, logs the surface cache. Every tag returns early
 * when there is no graphics context.
 */
#include "ENGINE/CLayerTags.h"

#include "DISPLAY/CNavarelLayer.h"
#include "DISPLAY/VisualProperties.h"
#include "ENGINE/CNavarel.h"
#include "ENGINE/CTagTable.h"
#include "ENGINE/ImageLayerLoading.h"
#include "ENGINE/Parameters.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "GRAPHICS/ILayerFactory.h"
#include "GRAPHICS/ISurface.h"
#include "SAVE/CSaveData.h"

#include <cstdint>

namespace navarel {

namespace {

constexpr double BytesPerMegabyte = 1048576.0;

// The total size of a set of cached surfaces and their names, each followed
// by ", ".
void DescribeSurfaces(const CSurfaceManager::CSurfaceMap& surfaces, double& megabytes, std::string& names)
{
    // Sizes are summed in 64 bits and converted once. Two surfaces "a" and "b" of 1048576 bytes
    // each give 2.0 and the names "a, b, ".
    std::int64_t bytes = 0;
    for (const auto& [name, surface] : surfaces) {
        bytes += surface->GetByteSize();
        names.append(name).append(", ");
    }
    megabytes = static_cast<double>(bytes) / BytesPerMegabyte;
}

// The cache's shared reference to a surface it hands out, or null.
std::shared_ptr<ISurface> FindInUse(const CSurfaceManager& cache, const ISurface* surface)
{
    // Matches by pointer identity over every surface in use, which recovers a shared owner for a
    // raw pointer the layer hands out.
    for (const auto& [name, shared] : cache.GetInUse()) {
        if (shared.get() == surface)
            return shared;
    }
    return nullptr;
}

// Turns every pixel into its negative, alpha kept. Only 4-byte pixels are
// edited: an 8-bit surface is never drawn as a layer.
void MakeNegative(ISurface& surface)
{
    if (surface.GetBytesPerPixel() != 4)
        return;
    for (int y = 0; y < surface.GetHeight(); ++y) {
        std::uint8_t* pixel = surface.GetRow(y);
        if (!pixel)
            continue;
        for (int x = 0; x < surface.GetWidth(); ++x, pixel += 4) {
            // Each of the first three bytes becomes its complement, so 200 becomes 55. The fourth
            // byte is left as it was. Rows whose pointer is null are skipped.
            pixel[0] = static_cast<std::uint8_t>(255 - pixel[0]);
            pixel[1] = static_cast<std::uint8_t>(255 - pixel[1]);
            pixel[2] = static_cast<std::uint8_t>(255 - pixel[2]);
        }
    }
}

}  // namespace

void CLayerTags::RegisterTags(CTagTable& table)
{
    table.Register("lyc", *this, &CLayerTags::TagLayerCreate, {"id", "file", "mask"});
    table.Register("lyprop", *this, &CLayerTags::TagLayerProperty,
        {VisualPropertyNames, {"id", "clickablethreshold", "draggable"}});
    table.Register("lydel", *this, &CLayerTags::TagLayerDelete, {"id"});
    table.Register("animedel", *this, &CLayerTags::TagLayerDelete, {"id"});
    table.Register("lydrag", *this, &CLayerTags::TagLayerDrag, {"id"});
    table.Register("lyedit", *this, &CLayerTags::TagLayerEdit, {"id", "mode"});
    table.Register("flip", *this, &CLayerTags::TagFlip, {});
}

void CLayerTags::LogLayerNotFound(const CScriptBlock& block, const std::string& id)
{
    m_engine.LogAt(CNavarel::LogWarning, block, "[%s id=\"%s\"] 指定されたレイヤーが見つかりません。",
        block.GetName().c_str(), id.c_str());
}

std::shared_ptr<CNavarelLayer> CLayerTags::FindLayerOrLog(const CScriptBlock& block, const std::string& id)
{
    std::shared_ptr<CNavarelLayer> node;
    // FindLayer returns true when no layer has the id.
    if (m_graphics->GetRoot()->FindLayer(id, node)) {
        LogLayerNotFound(block, id);
        return nullptr;
    }
    return node;
}

void CLayerTags::RemoveLayers(const std::string& id, Restoring restoring)
{
    std::vector<std::string> names;
    // DeleteLayers reports the names of the layers removed below id. Their recipes go too, so a
    // loaded game does not rebuild children of a deleted layer.
    m_graphics->DeleteLayers(id, &names);
    if (restoring == Restoring::No) {
        m_saveData.EraseRecipe(id);
        for (const std::string& name : names)
            m_saveData.EraseRecipe(name);
    }
    // The listing below runs only with debug mode on and the level at least LogTrace.
    if (m_engine.GetDebugMode() == 0 || m_engine.GetDebugLevel() < CNavarel::LogTrace)
        return;
    const CSurfaceManager& cache = m_graphics->GetSurfaceManager();
    double megabytes = 0.0;
    std::string files;
    DescribeSurfaces(cache.GetInUse(), megabytes, files);
    m_engine.Log(CNavarel::LogTrace, "Active(%fMB): %s", megabytes, files.c_str());
    // DescribeSurfaces appends to the names, so the list is emptied before the cached set;
    // megabytes is overwritten.
    files.clear();
    DescribeSurfaces(cache.GetCached(), megabytes, files);
    m_engine.Log(CNavarel::LogTrace, "Cache (%fMB): %s", megabytes, files.c_str());
}

bool CLayerTags::TagLayerCreate(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    const std::shared_ptr<ILayer> layer = LoadImageLayer(m_engine, *m_graphics, block);
    // A failed load leaves any existing layer of that id, and its recipe, untouched.
    if (!layer)
        return false;

    // Removing first clears the old layer's children and their recipes before the new node takes
    // the id.
    RemoveLayers(id, restoring);
    m_graphics->GetRoot()->SetChild(id, std::make_shared<CNavarelLayer>(layer, m_graphics->GetSharedSurfaceManager()));
    if (restoring == Restoring::No)
        m_saveData.ReplaceRecipe(id, block);
    return false;
}

bool CLayerTags::TagLayerProperty(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    std::shared_ptr<CNavarelLayer> node;
    // When the id names no layer, "!" stands for the root node itself.
    if (m_graphics->GetRoot()->FindLayer(id, node) && id == "!")
        node = m_graphics->GetRoot();
    if (node) {
        node->ApplyProperties(block.GetParams());
        if (const std::string* alpha = block.FindParam("alpha"))
            node->SetScriptAlpha(ReadDecimal(*alpha));
        if (const std::string* threshold = block.FindParam("clickablethreshold"))
            node->SetClickableThreshold(ReadDecimal(*threshold));
        if (const std::string* draggable = block.FindParam("draggable"))
            node->SetDraggable(*draggable != "0");
        if (restoring == Restoring::No)
            m_saveData.RecordBlock(id, block, CSaveData::Record::Merge);
        return false;
    }
    if (id.starts_with('~')) {
        // Interface objects outside the tree show their changes at once.
        CGraphicContext::CInterfaceMap& objects = m_graphics->GetInterfaceObjects();
        // The key is the id without its leading "~", so "~menu" looks up "menu". An unknown
        // interface id does nothing and logs nothing.
        const auto found = objects.find(std::string_view(id).substr(1));
        if (found != objects.end()) {
            ApplyVisualProperties(*found->second.object, block.GetParams());
            if (restoring == Restoring::No)
                m_saveData.RecordBlock(id, block, CSaveData::Record::Merge);
        }
        return false;
    }
    LogLayerNotFound(block, id);
    return false;
}

bool CLayerTags::TagLayerDelete(const CScriptBlock& block, Restoring restoring)
{
    if (m_graphics)
        RemoveLayers(GetTextParam(block, "id"), restoring);
    return false;
}

bool CLayerTags::TagLayerDrag(const CScriptBlock& block, Restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    if (const std::shared_ptr<CNavarelLayer> node = FindLayerOrLog(block, id))
        node->BeginDrag();
    return false;
}

bool CLayerTags::TagLayerEdit(const CScriptBlock& block, Restoring restoring)
{
    if (!m_graphics)
        return false;
    const std::string& id = GetTextParam(block, "id");
    const std::shared_ptr<CNavarelLayer> node = FindLayerOrLog(block, id);
    if (!node)
        return false;
    ISurface* surface = node->GetSurface();
    if (!surface) {
        m_engine.LogAt(CNavarel::LogWarning, block, "[%s id=\"%s\"] このレイヤーにはサーフェイスがありません。",
            block.GetName().c_str(), id.c_str());
        return false;
    }
    // The surface is locked before row 0 is read and unlocked before any early return, so every
    // path out keeps Lock and Unlock paired.
    surface->Lock();
    // A null first row marks a surface whose pixels cannot be edited.
    const bool reachable = surface->GetRow(0) != nullptr;
    const bool negative = reachable && GetTextParam(block, "mode") == "negative";
    if (!reachable) {
        m_engine.LogAt(CNavarel::LogWarning, block,
            "[%s id=\"%s\"] このレイヤーはピクセル操作できません。lycタグで useclickablethreshold を 1 "
            "にしないとピクセル操作できません。",
            block.GetName().c_str(), id.c_str());
    } else if (negative) {
        MakeNegative(*surface);
    }
    surface->Unlock();
    if (!reachable)
        return false;
    if (negative) {
        // The layer's transformed copy was made from the old pixels; giving
        // the layer its surface (and mask) again makes it build a new one.
        const CSurfaceManager& cache = m_graphics->GetSurfaceManager();
        // When the cache holds no shared owner of the surface, SetSurface is skipped and only the
        // redraw below runs.
        if (std::shared_ptr<ISurface> shared = FindInUse(cache, surface)) {
            std::shared_ptr<ISurface> mask = FindInUse(cache, node->GetMask());
            node->SetSurface(std::move(shared));
            if (mask)
                node->SetMask(std::move(mask));
        }
        // The pixels changed under every layer that shows the surface.
        m_graphics->RequestRedraw();
    }
    if (restoring == Restoring::No)
        m_saveData.RecordBlock(id, block, CSaveData::Record::Append);
    return false;
}

bool CLayerTags::TagFlip(const CScriptBlock&, Restoring)
{
    // "flip" takes no parameters and is never recorded.
    if (m_graphics)
        m_graphics->EndTransition();
    return false;
}

}  // namespace navarel
