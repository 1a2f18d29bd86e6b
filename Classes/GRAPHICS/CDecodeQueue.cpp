#include "GRAPHICS/CDecodeQueue.h"

#include "FILE/CFile.h"
#include "GRAPHICS/CSurface.h"
#include "PLATFORM/FileSystem.h"

#include <algorithm>
#include <cstring>
#include <system_error>

namespace navarel {

namespace {

// A file a worker was handed, served to its loaders under the one name it
// was opened with; every other name fails to open, as a missing file does.
class CHandedFile : public CFile {
public:
    explicit CHandedFile(CGraphicLoaders::COpenedCandidate& handed) : m_handed(handed) { }

    bool Open(std::string_view path) override
    {
        if (m_handed.file == nullptr || path != m_handed.name) {
            return true;
        }
        m_file = std::move(m_handed.file);
        return false;
    }
    std::size_t Read(void* buffer, std::size_t count) override { return m_file ? m_file->Read(buffer, count) : 0; }
    int Seek(std::int64_t offset, SeekOrigin origin) override { return m_file ? m_file->Seek(offset, origin) : -1; }
    std::int64_t Tell() override { return m_file ? m_file->Tell() : -1; }
    std::int64_t Size() override { return m_file ? m_file->Size() : -1; }
    int Close() override
    {
        const int result = m_file ? m_file->Close() : -1;
        m_file.reset();
        return result;
    }
    const std::string& GetName() const override { return m_file ? m_file->GetName() : CFile::GetName(); }

private:
    CGraphicLoaders::COpenedCandidate& m_handed;
    std::unique_ptr<CFile> m_file;
};

class CHandedFileFactory : public CFileFactory {
public:
    void Hand(CGraphicLoaders::COpenedCandidate candidate) { m_handed = std::move(candidate); }
    // Closes the file when the decode did not take it.
    void Clear() { m_handed = {}; }
    std::unique_ptr<CFile> Create() const override { return std::make_unique<CHandedFile>(m_handed); }

private:
    // Files made by Create take the handed file out of here.
    mutable CGraphicLoaders::COpenedCandidate m_handed;
};

constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr int PngGreyColourType = 0;
// Segments a JPEG may have before its frame header (application data,
// tables, comments); one with more is not measured.
constexpr int JpegMaxSegmentsBeforeFrame = 64;

std::uint32_t LoadBigEndian32(const std::uint8_t* bytes)
{
    return (std::uint32_t {bytes[0]} << 24) | (std::uint32_t {bytes[1]} << 16) | (std::uint32_t {bytes[2]} << 8) |
        std::uint32_t {bytes[3]};
}

std::uint16_t LoadBigEndian16(const std::uint8_t* bytes)
{
    return static_cast<std::uint16_t>((bytes[0] << 8) | bytes[1]);
}

// Whether a JPEG marker starts a frame header (SOF0 to SOF15 but the
// Huffman and arithmetic table markers among them).
bool IsJpegFrameHeader(std::uint8_t marker)
{
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// The bytes the surface of a JPEG will take, from its frame header, with the
// file just past the start-of-image marker: grey images keep one byte per
// pixel, colour ones four. 0 when no frame header comes soon enough.
std::int64_t PeekJpegDecodedBytes(CFile& file)
{
    for (int segment = 0; segment < JpegMaxSegmentsBeforeFrame; ++segment) {
        std::uint8_t head[4] = {};
        if (file.Read(head, sizeof head) != sizeof head || head[0] != 0xFF) {
            return 0;
        }
        // The length counts itself but not the marker.
        const std::uint16_t length = LoadBigEndian16(head + 2);
        if (length < 2) {
            return 0;
        }
        if (IsJpegFrameHeader(head[1])) {
            // Precision, height, width, component count.
            std::uint8_t frame[6] = {};
            if (length < 2 + sizeof frame || file.Read(frame, sizeof frame) != sizeof frame) {
                return 0;
            }
            const std::int64_t pixels = std::int64_t {LoadBigEndian16(frame + 1)} * LoadBigEndian16(frame + 3);
            return pixels * (frame[5] == 1 ? 1 : 4);
        }
        if (file.Seek(length - 2, SeekOrigin::Current) != 0) {
            return 0;
        }
    }
    return 0;
}

// The bytes the surface of a PNG or JPEG will take, from its header; 0 for
// anything else. Leaves the file at its start; true when it cannot go back
// there.
bool PeekDecodedBytes(CFile& file, std::int64_t& bytes)
{
    std::uint8_t head[26] = {};
    const std::size_t got = file.Read(head, sizeof head);
    bytes = 0;
    if (got == sizeof head && std::memcmp(head, PngSignature, sizeof PngSignature) == 0 &&
        std::memcmp(head + 12, "IHDR", 4) == 0) {
        const std::int64_t pixels = std::int64_t {LoadBigEndian32(head + 16)} * LoadBigEndian32(head + 20);
        bytes = pixels * (head[25] == PngGreyColourType ? 1 : 4);
    } else if (got >= 2 && head[0] == 0xFF && head[1] == 0xD8 && file.Seek(2, SeekOrigin::Begin) == 0) {
        bytes = PeekJpegDecodedBytes(file);
    }
    return file.Seek(0, SeekOrigin::Begin) != 0;
}

}  // namespace

int CDecodeQueue::DefaultThreadCount()
{
    const std::string chosen = platform::GetEnvironment("NAVAREL_DECODE_THREADS");
    if (!chosen.empty() && chosen.size() <= 2 &&
        std::all_of(chosen.begin(), chosen.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::min(std::stoi(chosen), MaxThreads);
    }
    // The thread that shows the images decodes too (an image it asks for
    // before a worker started on it), and it draws: it keeps one hardware
    // thread.
    const auto hardware = static_cast<int>(std::thread::hardware_concurrency());
    return std::clamp(hardware - 1, 1, MaxThreads);
}

CDecodeQueue::CDecodeQueue(const CGraphicLoaders& loaders, LoaderSetup setup, int threadCount)
    : m_loaders(loaders), m_setup(std::move(setup))
{
    for (int i = 0; i < std::max(threadCount, 1); ++i) {
        try {
            m_threads.emplace_back([this] { Work(); });
        } catch (const std::system_error&) {
            break;
        }
    }
}

CDecodeQueue::~CDecodeQueue()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_workQueued.notify_all();
    for (std::thread& thread : m_threads) {
        thread.join();
    }
}

CDecodeQueue::CJobList::iterator CDecodeQueue::Find(std::string_view name)
{
    return std::find_if(
        m_jobs.begin(), m_jobs.end(), [name](const CJob& job) { return !job.discarded && job.name == name; });
}

CDecodeQueue::CJobList::const_iterator CDecodeQueue::Find(std::string_view name) const
{
    return std::find_if(
        m_jobs.begin(), m_jobs.end(), [name](const CJob& job) { return !job.discarded && job.name == name; });
}

bool CDecodeQueue::Has(std::string_view name) const
{
    const std::lock_guard lock(m_mutex);
    return Find(name) != m_jobs.end();
}

std::int64_t CDecodeQueue::GetOutstandingBytes() const
{
    const std::lock_guard lock(m_mutex);
    std::int64_t total = 0;
    for (const CJob& job : m_jobs) {
        if (!job.discarded) {
            total += job.bytes;
        }
    }
    return total;
}

std::size_t CDecodeQueue::GetOutstandingCount() const
{
    const std::lock_guard lock(m_mutex);
    return static_cast<std::size_t>(
        std::count_if(m_jobs.begin(), m_jobs.end(), [](const CJob& job) { return !job.discarded; }));
}

void CDecodeQueue::Request(std::string_view name)
{
    if (Has(name) || GetOutstandingCount() >= MaxOutstanding) {
        return;
    }
    CJob job;
    job.name = std::string(name);
    job.candidate = m_loaders.OpenFirstCandidate(name);
    if (job.candidate.file == nullptr || PeekDecodedBytes(*job.candidate.file, job.bytes)) {
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    m_workQueued.notify_one();
}

std::unique_ptr<CSurface> CDecodeQueue::Take(std::string_view name)
{
    std::unique_lock lock(m_mutex);
    auto job = Find(name);
    if (job == m_jobs.end()) {
        return nullptr;
    }
    m_jobDone.wait(lock, [&job] { return job->state != State::Decoding; });
    std::unique_ptr<CSurface> surface = std::move(job->surface);
    m_jobs.erase(job);
    return surface;
}

std::vector<CDecodeQueue::CDecoded> CDecodeQueue::TakeFinished()
{
    std::vector<CDecoded> finished;
    const std::lock_guard lock(m_mutex);
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        if (job->state != State::Done) {
            ++job;
            continue;
        }
        if (job->surface != nullptr) {
            finished.push_back({std::move(job->name), std::move(job->surface)});
        }
        job = m_jobs.erase(job);
    }
    return finished;
}

void CDecodeQueue::WaitUntilIdle()
{
    std::unique_lock lock(m_mutex);
    m_jobDone.wait(lock, [this] {
        return std::all_of(m_jobs.begin(), m_jobs.end(), [](const CJob& job) { return job.state == State::Done; });
    });
}

void CDecodeQueue::Discard(std::string_view name)
{
    const std::lock_guard lock(m_mutex);
    if (const auto job = Find(name); job != m_jobs.end()) {
        if (job->state == State::Decoding) {
            job->discarded = true;
        } else {
            m_jobs.erase(job);
        }
    }
}

void CDecodeQueue::DiscardAll()
{
    const std::lock_guard lock(m_mutex);
    for (auto job = m_jobs.begin(); job != m_jobs.end();) {
        if (job->state == State::Decoding) {
            job->discarded = true;
            ++job;
        } else {
            job = m_jobs.erase(job);
        }
    }
}

void CDecodeQueue::Work()
{
    const auto files = std::make_shared<CHandedFileFactory>();
    CGraphicLoaders loaders(files);
    m_setup(loaders);

    std::unique_lock lock(m_mutex);
    for (;;) {
        CJobList::iterator job;
        m_workQueued.wait(lock, [this, &job] {
            job = std::find_if(
                m_jobs.begin(), m_jobs.end(), [](const CJob& queued) { return queued.state == State::Queued; });
            return m_stopping || job != m_jobs.end();
        });
        if (m_stopping) {
            return;
        }
        job->state = State::Decoding;
        files->Hand(std::move(job->candidate));
        // Nobody erases or renames a job while it decodes, so the worker
        // reads it without the lock.
        lock.unlock();
        auto surface = std::make_unique<CSurface>();
        const bool failed = loaders.LoadFile(surface.get(), job->name);
        files->Clear();
        lock.lock();
        if (job->discarded) {
            m_jobs.erase(job);
        } else {
            job->state = State::Done;
            job->bytes = failed ? 0 : surface->GetByteSize();
            if (!failed) {
                job->surface = std::move(surface);
            }
        }
        m_jobDone.notify_all();
    }
}

}  // namespace navarel
