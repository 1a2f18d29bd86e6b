/*
 * Runs a request and answer exchange through one shared region: Write stores a length-prefixed
 * message, Read takes it back, and two signals pass the turn. The opening end writes a request,
 * raises the request signal and stays busy until Poll takes the answer signal. The creating end's
 * Poll answers in place. Send cuts long input into region-sized pieces and queues them behind any
 * outstanding request.
 */
#include "NETWORK/CProcessCommunication.h"

#include <algorithm>
#include <thread>

namespace navarel {

namespace {

constexpr std::size_t LengthSize = 4;

}  // namespace

CProcessCommunication::CProcessCommunication(const std::string& name, std::uint32_t size) : m_size(size)
{
    // Sizes 1 to 4 create nothing, which leaves the channel invalid. A region of 4 bytes or fewer
    // has no room for a message and is dropped.
    if (size > LengthSize) {
        m_memory = platform::CSharedMemory::Create(name + "_map", size);
        m_request = platform::CNamedSignal::Create(name + "_server");
        m_answer = platform::CNamedSignal::Create(name + "_client");
    } else if (size == 0) {
        m_memory = platform::CSharedMemory::Open(name + "_map");
        m_request = platform::CNamedSignal::Open(name + "_server");
        m_answer = platform::CNamedSignal::Open(name + "_client");
    }
    if (m_memory && m_memory->GetSize() <= LengthSize)
        m_memory.reset();
}

CProcessCommunication::~CProcessCommunication() = default;

std::size_t CProcessCommunication::GetCapacity() const
{
    return m_memory->GetSize() - LengthSize;
}

void CProcessCommunication::Write(std::string_view payload)
{
    std::uint8_t* data = m_memory->GetData();
    const auto length = static_cast<std::uint32_t>(payload.size());
    // Length 300 is stored as bytes 2C 01 00 00. The payload must fit the capacity, which Send and
    // Poll ensure by cutting.
    for (std::size_t index = 0; index < LengthSize; ++index)
        data[index] = static_cast<std::uint8_t>(length >> (8 * index));
    std::copy(payload.begin(), payload.end(), data + LengthSize);
}

std::string_view CProcessCommunication::Read() const
{
    // The other process wrote the length; it is not trusted beyond the
    // region.
    const std::uint8_t* data = m_memory->GetData();
    std::uint32_t length = 0;
    for (std::size_t index = 0; index < LengthSize; ++index)
        length |= static_cast<std::uint32_t>(data[index]) << (8 * index);
    const std::size_t size = std::min<std::size_t>(length, GetCapacity());
    return {reinterpret_cast<const char*>(data + LengthSize), size};
}

bool CProcessCommunication::Send(std::string_view bytes)
{
    if (!IsValid() || IsCreatingEnd())
        return true;
    const std::size_t capacity = GetCapacity();
    do {
        // With capacity 10, 25 bytes go as 10, 10 and 5. Empty input still sends one empty
        // message.
        const std::string_view piece = bytes.substr(0, capacity);
        bytes.remove_prefix(piece.size());
        // A message queued earlier goes first even when the channel is
        // free again, so messages arrive in the order they were sent.
        if (m_busy || !m_pending.empty()) {
            m_pending.emplace_back(piece);
            continue;
        }
        Write(piece);
        m_request->Raise();
        m_busy = true;
    } while (!bytes.empty());
    return false;
}

bool CProcessCommunication::Poll()
{
    if (!IsValid())
        return true;
    if (IsCreatingEnd()) {
        if (m_request->TryTake()) {
            // The request is copied out before the handler runs, because the answer is written
            // over it.
            std::string message(Read());
            OnRequest(message, GetCapacity());
            Write(std::string_view(message).substr(0, GetCapacity()));
            m_answer->Raise();
        }
        return false;
    }
    if (m_busy) {
        if (m_answer->TryTake()) {
            OnReply(Read());
            m_busy = false;
        }
        return false;
    }
    // Queued pieces go out only when a poll finds the channel idle, so taking an answer and
    // sending the next piece need two polls.
    if (!m_pending.empty()) {
        Write(m_pending.front());
        m_pending.pop_front();
        m_request->Raise();
        m_busy = true;
    }
    return false;
}

bool CProcessCommunication::Flush(std::chrono::milliseconds limit)
{
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (m_busy || !m_pending.empty()) {
        if (Poll() || std::chrono::steady_clock::now() >= deadline)
            return true;
        // Sleeps only while an answer is awaited; queued pieces are sent on the next pass at once.
        if (m_busy)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

void CProcessCommunication::OnRequest(std::string&, std::size_t)
{
}

void CProcessCommunication::OnReply(std::string_view)
{
}

}  // namespace navarel
