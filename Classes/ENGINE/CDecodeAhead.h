#pragma once

#include <string>
#include <vector>

namespace navarel {

class CGraphicContext;
class CNavarel;
class CScriptBlock;

// Decoding ahead of the scenario: the images the next tags will show ("lyc"
// and "anime" files and masks, the rule images of "trans") are decoded on
// the surface cache's worker threads before those tags are reached, so a
// scene change costs no decoding on the frame that shows it. At start-up
// the boot scenario's first scene is decoded in parallel before the first
// frame; while the script waits for a click or a time, the scene after the
// wait is decoded into the cache within its budget.
class CDecodeAhead {
public:
    // When the images found are needed: at once (the first scene, which the
    // first frame shows) or after the wait (kept in the cache until then).
    enum class Need { AtOnce, AfterWait };
    // Blocks looked at past the position at most.
    static constexpr int ScanLimit = 64;

    // The graphics context is null when no drawing back end could be set
    // up; nothing is decoded ahead then. Both outlive the topic.
    CDecodeAhead(CNavarel& engine, CGraphicContext* graphics) : m_engine(engine), m_graphics(graphics) { }
    CDecodeAhead(const CDecodeAhead&) = delete;
    CDecodeAhead& operator=(const CDecodeAhead&) = delete;

    // The image files named by constant parameters of the blocks the script
    // runs next: the pending blocks, then the file's blocks from the
    // position on, up to the next wait, a change of the script's course
    // that cannot be followed without running it, or ScanLimit blocks.
    std::vector<std::string> FindUpcomingImages();

    // Queues the upcoming images' decoding; what was decoded ahead for an
    // earlier stretch and not used may give way to them.
    void DecodeUpcoming(Need need);
    // The script started a click or timed wait. The images after it are
    // looked for in the next frame, so the frame that shows the scene
    // before the wait does not share the processor with their decoding.
    void OnWaitStarted() { m_lookAhead = true; }
    // Once a frame before stepping: while the script waits, the finished
    // decodes go into the surface cache, and the images after the wait are
    // queued once.
    void Update();

private:
    CNavarel& m_engine;
    CGraphicContext* m_graphics = nullptr;
    bool m_lookAhead = false;
};

}  // namespace navarel
