/*
 * Decodes Ogg Vorbis from a copy of the file's bytes through vorbisfile, whose read, seek and tell
 * callbacks work on m_bytes and m_cursor. Load accepts a file only with complete pages, one or two
 * channels and a positive rate. Read takes 16-bit little-endian signed samples; at the end of the
 * stream it tries the loop continuation file and goes on in it. Rewind reopens the decoder from
 * the first byte.
 */
#include "SOUND/CVorbis.h"

#include "FILE/CFile.h"
#include "SOUND/IntroLoop.h"

#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <cstring>
#include <limits>

namespace navarel {

// Keeps vorbisfile's state out of the header; m_open tells whether ov_clear is due.
struct CVorbis::CDecoder {
    OggVorbis_File m_file {};
    bool m_open = false;
};

namespace {

// The fixed part of an Ogg page header; the segment count is its last byte.
constexpr std::size_t kPageHeaderSize = 27;

// True when a page that begins in the bytes runs past their end, as in a file
// cut off in the middle of a page. Walking stops at anything that is not a
// page, so data after the last page is tolerated.
bool EndsInsideAPage(const std::vector<std::uint8_t>& bytes)
{
    std::size_t position = 0;
    // The subtraction cannot wrap, because position only moves past a page that fits in the bytes.
    while (bytes.size() - position >= 4 && std::memcmp(bytes.data() + position, "OggS", 4) == 0) {
        if (bytes.size() - position < kPageHeaderSize) {
            return true;
        }
        // A page with 3 segments of lacing 255, 255 and 10 has a body of 520 bytes and a size of
        // 27 + 3 + 520 = 550.
        const std::size_t segments = bytes[position + kPageHeaderSize - 1];
        if (bytes.size() - position - kPageHeaderSize < segments) {
            return true;
        }
        std::size_t body = 0;
        for (std::size_t i = 0; i < segments; ++i) {
            body += bytes[position + kPageHeaderSize + i];
        }
        const std::size_t pageSize = kPageHeaderSize + segments + body;
        if (bytes.size() - position < pageSize) {
            return true;
        }
        position += pageSize;
    }
    return false;
}

}  // namespace

CVorbis::CVorbis() : m_decoder(std::make_unique<CDecoder>())
{
}

CVorbis::~CVorbis()
{
    Unload();
}

void CVorbis::Unload()
{
    if (m_decoder->m_open) {
        ov_clear(&m_decoder->m_file);
        m_decoder->m_open = false;
    }
    // Assigning an empty vector releases the copy of the file.
    m_bytes = {};
    m_cursor = 0;
    m_file.reset();
}

bool CVorbis::OpenDecoder()
{
    ov_callbacks callbacks {};
    callbacks.read_func = [](void* buffer, std::size_t size, std::size_t count, void* source) -> std::size_t {
        auto* self = static_cast<CVorbis*>(source);
        // Only whole items are copied: with a size of 4 and 10 bytes left, 2 items go out. A size
        // of 0 answers 0 without dividing.
        const std::size_t items = size == 0 ? 0 : std::min(count, (self->m_bytes.size() - self->m_cursor) / size);
        if (items == 0) {
            return 0;
        }
        std::memcpy(buffer, self->m_bytes.data() + self->m_cursor, items * size);
        self->m_cursor += items * size;
        return items;
    };
    callbacks.seek_func = [](void* source, ogg_int64_t offset, int origin) -> int {
        auto* self = static_cast<CVorbis*>(source);
        const auto size = static_cast<ogg_int64_t>(self->m_bytes.size());
        const ogg_int64_t base = origin == SEEK_SET ? 0
            : origin == SEEK_CUR                    ? static_cast<ogg_int64_t>(self->m_cursor)
                                                    : size;
        // The decoder only seeks inside the bytes; anything else would leave
        // the cursor outside them.
        if (offset < -base || offset > size - base) {
            return -1;
        }
        self->m_cursor = static_cast<std::size_t>(base + offset);
        return 0;
    };
    // Nothing to close, because the bytes belong to this object.
    callbacks.close_func = [](void*) -> int { return 0; };
    callbacks.tell_func = [](void* source) -> long {
        return static_cast<long>(static_cast<CVorbis*>(source)->m_cursor);
    };
    m_cursor = 0;
    // vorbisfile reads the headers through the callbacks from the cursor, so the cursor goes back
    // to 0 first; a nonzero answer is failure.
    if (ov_open_callbacks(this, &m_decoder->m_file, nullptr, 0, callbacks) != 0) {
        return true;
    }
    m_decoder->m_open = true;
    return false;
}

bool CVorbis::Load(std::shared_ptr<CFile> file)
{
    Unload();
    // Cleared first, so a failed Load reports no format.
    m_sampleRate = 0;
    m_channels = 0;
    m_dataSize = 0;
    if (file == nullptr) {
        return true;
    }
    const std::int64_t size = file->Size();
    const std::int64_t position = file->Tell();
    // The bytes run from the current position to the end, and their count must fit in 32 bits.
    if (size < 0 || position < 0 || position >= size || size - position > std::numeric_limits<std::int32_t>::max()) {
        return true;
    }
    m_bytes.resize(static_cast<std::size_t>(size - position));
    if (file->Read(m_bytes.data(), m_bytes.size()) != m_bytes.size() || EndsInsideAPage(m_bytes) || OpenDecoder()) {
        Unload();
        return true;
    }
    const vorbis_info* info = ov_info(&m_decoder->m_file, -1);
    // With -1, ov_pcm_total answers the samples per channel of the whole stream.
    const ogg_int64_t samples = ov_pcm_total(&m_decoder->m_file, -1);
    if (info == nullptr || (info->channels != 1 && info->channels != 2) || info->rate <= 0 ||
        info->rate > std::numeric_limits<std::int32_t>::max() || samples < 0) {
        Unload();
        return true;
    }
    m_sampleRate = static_cast<std::int32_t>(info->rate);
    m_channels = static_cast<std::uint16_t>(info->channels);
    // Two bytes per sample in each channel: 44100 stereo samples give 176400 bytes. The total is
    // capped at the largest 32-bit value.
    m_dataSize = static_cast<std::int32_t>(
        std::min<ogg_int64_t>(samples * m_channels * 2, std::numeric_limits<std::int32_t>::max()));
    m_file = std::move(file);
    return false;
}

std::int32_t CVorbis::Read(void* buffer, std::int32_t bytes)
{
    if (!m_decoder->m_open) {
        return -1;
    }
    auto* output = static_cast<char*>(buffer);
    std::int32_t done = 0;
    while (done < bytes) {
        int stream = 0;
        // The arguments ask for little-endian order, 2-byte words and signed samples.
        const long got = ov_read(&m_decoder->m_file, output + done, bytes - done, 0, 2, 1, &stream);
        if (got > 0) {
            done += static_cast<std::int32_t>(got);
        } else if (got == OV_HOLE) {
            // A gap in the data: decoding goes on after it.
            continue;
        } else if (got < 0) {
            // Any other error stops with the bytes decoded so far.
            break;
        } else {
            // Zero means the end of the stream. A successful Load replaces the bytes, the decoder
            // and the format with the continuation's.
            std::shared_ptr<CFile> next = OpenLoopContinuation(*m_file);
            if (next != nullptr && !Load(std::move(next)) && done < bytes) {
                continue;
            }
            break;
        }
    }
    return done;
}

void CVorbis::Rewind()
{
    if (m_decoder->m_open) {
        ov_clear(&m_decoder->m_file);
        m_decoder->m_open = false;
        // If reopening fails, m_open stays false and later reads answer -1.
        static_cast<void>(OpenDecoder());
    }
}

void CVorbisLoader::GetExtensions(std::vector<std::string>& extensions) const
{
    extensions = {"ogg", "OGG"};
}

bool CVorbisLoader::Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file)
{
    auto vorbis = std::make_unique<CVorbis>();
    // True means failure, and out is emptied.
    if (vorbis->Load(std::move(file))) {
        out.reset();
        return true;
    }
    out = std::move(vorbis);
    return false;
}

}  // namespace navarel
