#pragma once

#include <memory>
#include <string>
#include <vector>

namespace navarel {

class CFile;
class ISound;

// Makes decoders of one file format.
class ISoundLoader {
public:
    virtual ~ISoundLoader() = default;

    // Replaces the list with the extensions (without the dot) this loader
    // handles, in preference order.
    virtual void GetExtensions(std::vector<std::string>& extensions) const = 0;
    // Makes a decoder for the open file, reading from its current position.
    // True means failure, and then out is null.
    [[nodiscard]] virtual bool Load(std::unique_ptr<ISound>& out, std::shared_ptr<CFile> file) = 0;
};

}  // namespace navarel
