/*
 * Finds the constant image names in the script ahead of the caret and hands them to the surface
 * manager to prefetch. FindUpcomingImages passes the pending blocks and then the caret's file
 * through CollectImages. It stops at a stop tag, a missing block or ScanLimit. DecodeUpcoming
 * queues the result. Update runs once per frame: while the script waits it collects finished
 * decodes, and after OnWaitStarted it runs the look-ahead once.
 */
#include "ENGINE/CDecodeAhead.h"

#include "ENGINE/CNavarel.h"
#include "GRAPHICS/CGraphicContext.h"
#include "GRAPHICS/CSurfaceManager.h"
#include "SCRIPT/CScriptBlock.h"

#include <algorithm>
#include <array>
#include <string_view>

namespace navarel {

namespace {

// Tags that end the stretch of script a wait leads into.
constexpr std::array<std::string_view, 3> WaitTags = {"@", "wait", "stop"};
// Tags after which the next block depends on running the script.
constexpr std::array<std::string_view, 12> CourseTags = {
    "jump", "call", "return", "exit", "reset", "load", "if", "elseif", "else", "/if", "loop", "/loop"};

bool IsOneOf(std::string_view name, const auto& names)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

enum class Scan { Continue, Stop };

// Adds the constant image names of one block; says whether the scan ends
// with it.
Scan CollectImages(const CScriptBlock& block, std::vector<std::string>& images)
{
    if (block.GetType() != CScriptBlock::Type::Tag) {
        return Scan::Continue;
    }
    const std::string& name = block.GetName();
    if (IsOneOf(name, WaitTags) || IsOneOf(name, CourseTags)) {
        return Scan::Stop;
    }
    const auto add = [&block, &images](std::string_view key) {
        // A value starting with "$" is an expression, known only when the
        // tag runs.
        const std::string* value = block.FindParam(key);
        if (value != nullptr && !value->empty() && !value->starts_with('$') &&
            std::find(images.begin(), images.end(), *value) == images.end()) {
            images.push_back(*value);
        }
    };
    if (name == "lyc" || name == "anime") {
        add("file");
        add("mask");
    } else if (name == "trans") {
        const std::string* type = block.FindParam("type");
        // The "rule" parameter is read only for a "trans" whose type is exactly "2".
        if (type != nullptr && *type == "2") {
            add("rule");
        }
    }
    return Scan::Continue;
}

}  // namespace

std::vector<std::string> CDecodeAhead::FindUpcomingImages()
{
    std::vector<std::string> images;
    const CNavarel::CCaret& caret = m_engine.GetCaret();
    // One counter covers both loops. With 10 pending blocks, at most 54 file blocks follow, and
    // the first of them is the block at the caret's own index.
    int scanned = 0;
    for (const CScriptBlock& block : caret.m_pendingBlocks) {
        if (++scanned > ScanLimit || CollectImages(block, images) == Scan::Stop) {
            return images;
        }
    }
    for (std::int32_t index = caret.m_index; ++scanned <= ScanLimit; ++index) {
        const CScriptBlock* block = m_engine.FindBlock(caret.m_file, index);
        if (block == nullptr || CollectImages(*block, images) == Scan::Stop) {
            break;
        }
    }
    return images;
}

void CDecodeAhead::DecodeUpcoming(Need need)
{
    if (m_graphics == nullptr) {
        return;
    }
    const auto room =
        need == Need::AtOnce ? CSurfaceManager::DecodeRoom::MemoryLimit : CSurfaceManager::DecodeRoom::CacheBudget;
    CSurfaceManager& cache = m_graphics->GetSurfaceManager();
    cache.ForgetDecodedAhead();
    for (const std::string& image : FindUpcomingImages()) {
        cache.Prefetch(image, room);
    }
}

void CDecodeAhead::Update()
{
    const CNavarel::WaitState state = m_engine.GetState();
    const bool waiting = state == CNavarel::WaitState::ClickWait || state == CNavarel::WaitState::TimedWait;
    if (m_graphics != nullptr && waiting) {
        m_graphics->GetSurfaceManager().CollectDecoded();
    }
    if (m_lookAhead && waiting) {
        DecodeUpcoming(Need::AfterWait);
    }
    // The flag is cleared every frame. If the wait has already ended by the next Update, the
    // look-ahead is dropped instead of being kept for later.
    m_lookAhead = false;
}

}  // namespace navarel
