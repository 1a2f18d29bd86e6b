#include "DISPLAY/CTweenRegistry.h"

#include "NavarelAssert.h"

#include <limits>

namespace navarel {

namespace {

std::unique_ptr<CTweenRegistry>& Instance()
{
    static std::unique_ptr<CTweenRegistry> instance;
    return instance;
}

}  // namespace

CTweenRegistry::CTweenRegistry()
{
    SetTweenControl(this);
}

CTweenRegistry::~CTweenRegistry()
{
    if (GetTweenControl() == this) {
        SetTweenControl(nullptr);
    }
}

CTweenRegistry& CTweenRegistry::GetInstance()
{
    if (!Instance()) {
        Instance() = std::make_unique<CTweenRegistry>();
    }
    return *Instance();
}

void CTweenRegistry::DeleteInstance()
{
    Instance().reset();
}

bool CTweenRegistry::IsTweenRunning(int id) const
{
    return Find(id) != nullptr;
}

TTween<int>* CTweenRegistry::GetIntTween(int id) const
{
    return dynamic_cast<TTween<int>*>(Find(id));
}

int CTweenRegistry::RegisterTween(std::unique_ptr<ITween> tween)
{
    NAVAREL_ASSERT(tween != nullptr);
    const int id = NextId();
    (m_updating ? m_pending : m_active).emplace(id, std::move(tween));
    return id;
}

void CTweenRegistry::UpdateTweens(std::uint32_t now)
{
    NAVAREL_ASSERT(!m_updating);
    m_updating = true;
    m_ended.clear();
    // Nothing below removes from the active map while it is walked: tweens
    // registered meanwhile go to the pending map, and stopping or finishing
    // one only marks it.
    for (const auto& [id, tween] : m_active) {
        if (tween->Update(now)) {
            m_ended.push_back(id);
        }
    }
    m_updating = false;
    // Extracted before deletion: deleting a tween may run code that asks
    // the registry about other ids.
    for (const int id : m_ended) {
        static_cast<void>(m_active.extract(id));
    }
    m_active.merge(m_pending);
    NAVAREL_ASSERT(m_pending.empty());
}

void CTweenRegistry::StopTween(int id)
{
    if (ITween* tween = Find(id)) {
        tween->Stop();
    }
}

void CTweenRegistry::FinishTween(int id)
{
    if (ITween* tween = Find(id)) {
        tween->Finish();
    }
}

void CTweenRegistry::DeleteAllTweens()
{
    NAVAREL_ASSERT(!m_updating);
    // Moved out first: deleting a tween may run code that asks the registry.
    CTweenMap active = std::move(m_active);
    CTweenMap pending = std::move(m_pending);
    m_active.clear();
    m_pending.clear();
}

ITween* CTweenRegistry::Find(int id) const
{
    if (const auto found = m_active.find(id); found != m_active.end()) {
        return found->second.get();
    }
    if (const auto found = m_pending.find(id); found != m_pending.end()) {
        return found->second.get();
    }
    return nullptr;
}

int CTweenRegistry::NextId()
{
    // After two thousand million registrations the counter starts again at
    // 1, stepping over ids still in use.
    int id = 0;
    do {
        id = m_nextId;
        m_nextId = m_nextId == std::numeric_limits<int>::max() ? 1 : m_nextId + 1;
    } while (Find(id) != nullptr);
    return id;
}

}  // namespace navarel
