#pragma once

#include "DISPLAY/ITween.h"
#include "DISPLAY/ITweenControl.h"
#include "DISPLAY/TTween.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

namespace navarel {

// Owns every running tween under an integer id (0 is never an id) and
// advances them all once a frame, before the interpreter's frame. A tween
// registered while the registry advances (by a setter or a completion) waits
// in a pending map and joins at the end of that advance, so it is first
// updated in the next one. Ended tweens are deleted by the advance in which
// they answer that they have ended. While it exists the registry is the one
// that layer nodes reach through GetTweenControl.
class CTweenRegistry : public ITweenControl {
public:
    CTweenRegistry();
    CTweenRegistry(const CTweenRegistry&) = delete;
    CTweenRegistry& operator=(const CTweenRegistry&) = delete;
    ~CTweenRegistry() override;

    // The process's registry, created on first request.
    static CTweenRegistry& GetInstance();
    static void DeleteInstance();

    // Present in the active or the pending map, ended or not.
    bool IsTweenRunning(int id) const override;
    // The integer tween of the id, or null.
    TTween<int>* GetIntTween(int id) const;
    std::size_t GetCount() const { return m_active.size() + m_pending.size(); }

    // Takes the tween over and answers its new id.
    int RegisterTween(std::unique_ptr<ITween> tween);
    // Updates every active tween in ascending id order, deletes those that
    // ended, then takes in the pending ones.
    void UpdateTweens(std::uint32_t now);
    // Stop and Finish act on the tween of the id in the active map, else in
    // the pending one; an unknown id is ignored. The ended tween is deleted
    // by the next advance.
    void StopTween(int id) override;
    void FinishTween(int id) override;
    // Deletes every tween without ending it (at shutdown). Not while the
    // registry advances.
    void DeleteAllTweens();

private:
    using CTweenMap = std::map<int, std::unique_ptr<ITween>>;

    ITween* Find(int id) const;
    int NextId();

    CTweenMap m_active;
    CTweenMap m_pending;
    int m_nextId = 1;
    bool m_updating = false;
    // Ids that ended in the running advance; kept to reuse its storage.
    std::vector<int> m_ended;
};

}  // namespace navarel
