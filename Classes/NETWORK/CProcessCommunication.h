#pragma once

#include "PLATFORM/SharedMemory.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>

namespace navarel {

// A message channel between two processes of one user: a shared region that
// holds one message at a time (a 4-byte little-endian length, then the
// bytes) and two signals that hand it over. The creating end owns the
// objects and answers each request; the opening end sends messages and
// takes the answers. Both sides poll and never wait; the opening end queues
// what it sends while an answer is outstanding.
class CProcessCommunication {
public:
    // A size creates the channel's objects (the creating end); size 0 opens
    // existing ones (the opening end). IsValid tells whether that worked.
    CProcessCommunication(const std::string& name, std::uint32_t size);
    CProcessCommunication(const CProcessCommunication&) = delete;
    CProcessCommunication& operator=(const CProcessCommunication&) = delete;
    // Messages still queued are dropped.
    virtual ~CProcessCommunication();

    bool IsValid() const { return m_memory && m_request && m_answer; }
    bool IsBusy() const { return m_busy; }
    std::size_t GetPendingCount() const { return m_pending.size(); }

    // Opening end only; true on failure. A message longer than the region
    // holds goes in several pieces, in order.
    [[nodiscard]] bool Send(std::string_view bytes);
    // One step of the exchange; true on failure (an invalid channel).
    [[nodiscard]] bool Poll();
    // Polls until every queued message was answered, or the time is up;
    // true when something is left.
    [[nodiscard]] bool Flush(std::chrono::milliseconds limit);

protected:
    // The creating end's handler of a message; it may replace the message
    // with an answer of up to capacity bytes.
    virtual void OnRequest(std::string& message, std::size_t capacity);
    // The opening end's handler of an answer.
    virtual void OnReply(std::string_view answer);

private:
    bool IsCreatingEnd() const { return m_size != 0; }
    std::size_t GetCapacity() const;
    void Write(std::string_view payload);
    std::string_view Read() const;

    std::uint32_t m_size = 0;
    std::unique_ptr<platform::CSharedMemory> m_memory;
    std::unique_ptr<platform::CNamedSignal> m_request;
    std::unique_ptr<platform::CNamedSignal> m_answer;
    bool m_busy = false;
    std::deque<std::string> m_pending;
};

}  // namespace navarel
