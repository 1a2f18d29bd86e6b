#pragma once

#include "DISPLAY/ITween.h"

#include <cstddef>
#include <deque>
#include <memory>

namespace navarel {

// Tweens that play one after the other as one tween: the next starts in the
// frame the previous one ends.
class CTweenQueue : public ITween {
public:
    CTweenQueue() = default;
    CTweenQueue(const CTweenQueue&) = delete;
    CTweenQueue& operator=(const CTweenQueue&) = delete;

    std::size_t GetCount() const { return m_tweens.size(); }
    void Append(std::unique_ptr<ITween> tween);

    bool Update(std::uint32_t now) override;
    // Stop and Finish end every queued tween in order.
    void Stop() override;
    void Finish() override;

private:
    std::deque<std::unique_ptr<ITween>> m_tweens;
    // Set by Stop and Finish. The tweens stay until the queue is deleted, as
    // a completion running inside Update may be the one that ends the queue.
    bool m_ended = false;
};

}  // namespace navarel
