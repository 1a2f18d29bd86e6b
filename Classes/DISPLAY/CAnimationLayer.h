#pragma once

#include "DISPLAY/CDisplayObject.h"
#include "DISPLAY/LiveCount.h"

#include <cstdint>
#include <map>
#include <memory>

namespace navarel {

class CTimer;

// A display object that shows one of its frame objects according to a
// timeline: each frame from its own time (milliseconds since the start)
// until the next entry's time. An entry without an object is a loop marker:
// reaching it starts the timeline again, so the last frame before it stays
// until the marker's time. Past the last entry without a marker nothing is
// drawn. The frame objects are drawn with this object's world matrix and
// opacity and get no update walk.
class CAnimationLayer : public CDisplayObject {
public:
    using CTimeline = std::map<std::uint32_t, std::shared_ptr<IDisplayObject>>;

    explicit CAnimationLayer(const CTimer& timer) : m_timer(&timer) { }
    CAnimationLayer(const CAnimationLayer&) = default;
    CAnimationLayer& operator=(const CAnimationLayer&) = default;

    // The copy shares the frame objects and keeps the start time.
    std::shared_ptr<IDisplayObject> Clone(bool copyValues) const override;
    const CTimeline& GetTimeline() const { return m_timeline; }

    // How many animation layers exist: while any does, the picture may
    // change with the time alone.
    static int GetLiveCount() { return TLiveCount<CAnimationLayer>::Get(); }

    // Starts the timeline now with the object as its only entry, at time 0.
    virtual void Start(std::shared_ptr<IDisplayObject> object);
    // Puts the object (or, when it is empty, a loop marker) at the time,
    // replacing an entry already there.
    virtual void AddFrame(std::shared_ptr<IDisplayObject> object, std::uint32_t time);

protected:
    // Counts the scene as changed when the time has come for another frame
    // than the one drawn last.
    void OnUpdate(const CMatrix2D& world, float alpha, int dirty) override;
    void OnRender(const CMatrix2D& world, float alpha, int dirty) override;

private:
    // The frame entry shown at the elapsed time, or null. Meeting a loop
    // marker moves the start time on by whole periods.
    IDisplayObject* FindFrame(std::uint32_t now);

    const CTimer* m_timer;
    CTimeline m_timeline;
    std::uint32_t m_start = 0;
    // The frame object the last render drew; only compared, never followed.
    const IDisplayObject* m_shownFrame = nullptr;
    TLiveCount<CAnimationLayer> m_live;
};

}  // namespace navarel
