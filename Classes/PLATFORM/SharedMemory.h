#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Named objects two processes of the same user share: a memory region and
// counting signals. Names are given without a system prefix; each is made
// private to the current user (the user id is part of the system's name and
// only the user may open it). The creating side removes the names again
// when it is destroyed.
namespace navarel::platform {

class CSharedMemory {
public:
    // Replaces any leftover of the same name (a creator that crashed);
    // null on failure.
    static std::unique_ptr<CSharedMemory> Create(const std::string& name, std::size_t size);
    // Null when no region of that name exists, or when it is not the
    // current user's alone.
    static std::unique_ptr<CSharedMemory> Open(const std::string& name);
    CSharedMemory(const CSharedMemory&) = delete;
    CSharedMemory& operator=(const CSharedMemory&) = delete;
    ~CSharedMemory();

    std::uint8_t* GetData() const { return m_data; }
    std::size_t GetSize() const { return m_size; }

private:
    CSharedMemory(std::string systemName, std::uint8_t* data, std::size_t size, bool owner);

    std::string m_systemName;
    std::uint8_t* m_data = nullptr;
    std::size_t m_size = 0;
    bool m_owner = false;
};

// A semaphore used as a signal from one process to the other.
class CNamedSignal {
public:
    // Starts unsignalled; replaces any leftover of the same name.
    static std::unique_ptr<CNamedSignal> Create(const std::string& name);
    static std::unique_ptr<CNamedSignal> Open(const std::string& name);
    CNamedSignal(const CNamedSignal&) = delete;
    CNamedSignal& operator=(const CNamedSignal&) = delete;
    ~CNamedSignal();

    void Raise();
    // Takes the signal when it is raised, without waiting.
    [[nodiscard]] bool TryTake();

private:
    CNamedSignal(std::string systemName, void* semaphore, bool owner);

    std::string m_systemName;
    void* m_semaphore = nullptr;
    bool m_owner = false;
};

}  // namespace navarel::platform
