/*
 * Named shared memory blocks and counting semaphores for processes of one user, each system name
 * prefixed with the effective user id. The creating side holds the owner flag and removes the name
 * when it is destroyed; an opening side only unmaps or closes, so the name lives on until its
 * creator ends. Create replaces any object already under the name, while Open fails unless one
 * exists.
 */
#include "PLATFORM/SharedMemory.h"

#include <cerrno>
#include <fcntl.h>
#include <semaphore.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace navarel::platform {

namespace {

constexpr mode_t UserOnly = S_IRUSR | S_IWUSR;

// One name space per user, so that users of one machine never meet; a "/"
// inside the name would not be a valid system name.
std::string SystemName(const std::string& name)
{
    std::string systemName = "/" + std::to_string(::geteuid()) + "_" + name;
    // Starts at 1 so the leading slash stays: user 1000 and name "a/b" give "/1000_a/b" and then
    // "/1000_a_b".
    for (std::size_t index = 1; index < systemName.size(); ++index) {
        if (systemName[index] == '/')
            systemName[index] = '_';
    }
    return systemName;
}

}  // namespace

CSharedMemory::CSharedMemory(std::string systemName, std::uint8_t* data, std::size_t size, bool owner)
    : m_systemName(std::move(systemName)), m_data(data), m_size(size), m_owner(owner)
{
}

CSharedMemory::~CSharedMemory()
{
    ::munmap(m_data, m_size);
    // Only the creator unlinks; mappings held by other processes stay valid after the name is
    // gone.
    if (m_owner)
        ::shm_unlink(m_systemName.c_str());
}

std::unique_ptr<CSharedMemory> CSharedMemory::Create(const std::string& name, std::size_t size)
{
    // mmap rejects a length of zero, so such a block is refused at once.
    if (size == 0)
        return nullptr;
    std::string systemName = SystemName(name);
    int handle = ::shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, UserOnly);
    // An object already under the name is unlinked and creation tried once more with O_EXCL, so
    // the new block never shares an older one's contents or size.
    if (handle < 0 && errno == EEXIST) {
        ::shm_unlink(systemName.c_str());
        handle = ::shm_open(systemName.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, UserOnly);
    }
    if (handle < 0)
        return nullptr;
    void* data = MAP_FAILED;
    // A new object has size zero until ftruncate; the descriptor is closed either way, as the
    // mapping keeps the memory reachable.
    if (::ftruncate(handle, static_cast<off_t>(size)) == 0)
        data = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    ::close(handle);
    // On failure the name is removed so no empty object is left behind.
    if (data == MAP_FAILED) {
        ::shm_unlink(systemName.c_str());
        return nullptr;
    }
    return std::unique_ptr<CSharedMemory>(
        new CSharedMemory(std::move(systemName), static_cast<std::uint8_t*>(data), size, true));
}

std::unique_ptr<CSharedMemory> CSharedMemory::Open(const std::string& name)
{
    std::string systemName = SystemName(name);
    const int handle = ::shm_open(systemName.c_str(), O_RDWR | O_CLOEXEC, 0);
    if (handle < 0)
        return nullptr;
    struct stat status { };
    void* data = MAP_FAILED;
    // The block is used only when this user owns it, it grants no group or other access and it has
    // a size; the mapping then spans the whole object as fstat reports it.
    const bool usable = ::fstat(handle, &status) == 0 && status.st_uid == ::geteuid() &&
        (status.st_mode & (S_IRWXG | S_IRWXO)) == 0 && status.st_size > 0;
    if (usable)
        data = ::mmap(nullptr, static_cast<std::size_t>(status.st_size), PROT_READ | PROT_WRITE, MAP_SHARED, handle, 0);
    ::close(handle);
    if (data == MAP_FAILED)
        return nullptr;
    return std::unique_ptr<CSharedMemory>(new CSharedMemory(
        std::move(systemName), static_cast<std::uint8_t*>(data), static_cast<std::size_t>(status.st_size), false));
}

CNamedSignal::CNamedSignal(std::string systemName, void* semaphore, bool owner)
    : m_systemName(std::move(systemName)), m_semaphore(semaphore), m_owner(owner)
{
}

CNamedSignal::~CNamedSignal()
{
    ::sem_close(static_cast<sem_t*>(m_semaphore));
    if (m_owner)
        ::sem_unlink(m_systemName.c_str());
}

std::unique_ptr<CNamedSignal> CNamedSignal::Create(const std::string& name)
{
    std::string systemName = SystemName(name);
    // The count starts at zero, so TryTake fails until some process calls Raise.
    sem_t* semaphore = ::sem_open(systemName.c_str(), O_CREAT | O_EXCL, UserOnly, 0u);
    // As in CSharedMemory::Create, a semaphore already under the name is unlinked and made anew
    // once.
    if (semaphore == SEM_FAILED && errno == EEXIST) {
        ::sem_unlink(systemName.c_str());
        semaphore = ::sem_open(systemName.c_str(), O_CREAT | O_EXCL, UserOnly, 0u);
    }
    if (semaphore == SEM_FAILED)
        return nullptr;
    return std::unique_ptr<CNamedSignal>(new CNamedSignal(std::move(systemName), semaphore, true));
}

std::unique_ptr<CNamedSignal> CNamedSignal::Open(const std::string& name)
{
    std::string systemName = SystemName(name);
    sem_t* semaphore = ::sem_open(systemName.c_str(), 0);
    if (semaphore == SEM_FAILED)
        return nullptr;
    return std::unique_ptr<CNamedSignal>(new CNamedSignal(std::move(systemName), semaphore, false));
}

void CNamedSignal::Raise()
{
    ::sem_post(static_cast<sem_t*>(m_semaphore));
}

bool CNamedSignal::TryTake()
{
    int result = 0;
    // Interrupted tries are repeated; EAGAIN, a count of zero, ends the loop and gives false.
    do {
        result = ::sem_trywait(static_cast<sem_t*>(m_semaphore));
    } while (result != 0 && errno == EINTR);
    return result == 0;
}

}  // namespace navarel::platform
