// navarel-mja: makes .mja motion pictures from numbered image files and
// lists the frames of one as the engine's player reads them.
#include "mja/CMjaWriter.h"
#include "mja/FrameFiles.h"

#include "APPLICATION/CTimer.h"
#include "FILE/CFile.h"
#include "GRAPHICS/CMja.h"
#include "GRAPHICS/CSurface.h"

#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace navarel;

// Printed after every usage error.
constexpr const char* Usage = "usage:\n"
                              "  navarel-mja create --fps=N [--quality=1..100] -o OUT.mja IMAGE...\n"
                              "  navarel-mja info FILE.mja\n"
                              "Frames play in the order of the last number in their names; IMAGE_mask.png (or\n"
                              ".jpg) beside IMAGE.png is its grey mask, and then every frame needs one.\n";

// Used when --quality is not given.
constexpr int kDefaultQuality = 90;

// Exit status 2 marks a bad command line, and the usage text follows the message.
int UsageError(const std::string& message)
{
    std::cerr << "navarel-mja: " << message << "\n" << Usage;
    return 2;
}

// Exit status 1 marks a failure while doing the work.
int Failure(const std::string& message)
{
    std::cerr << "navarel-mja: " << message << "\n";
    return 1;
}

// True on failure. The whole text must be an unsigned number that fits in 32 bits, so "", "-1" and
// "30fps" are all rejected.
bool ParseUnsigned(std::string_view text, std::uint32_t& value)
{
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error != std::errc() || end != text.data() + text.size();
}

bool WriteFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* handle = nullptr;
    // True on failure; otherwise it leaves an open handle, creating any missing folders on the
    // way.
    if (CreateFileWithDirectories(path.string(), &handle)) {
        return true;
    }
    const bool failed = std::fwrite(bytes.data(), 1, bytes.size(), handle) != bytes.size();
    // fclose runs even after a short write, and a failed close counts as a failure too.
    return std::fclose(handle) != 0 || failed;
}

int Create(const std::vector<std::string_view>& arguments)
{
    std::uint32_t framesPerSecond = 0;
    // Kept apart from the rate itself, since any parsed value, 0 included, is a rate that was
    // given.
    bool rateGiven = false;
    std::uint32_t quality = kDefaultQuality;
    std::filesystem::path output;
    std::vector<std::filesystem::path> images;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        if (argument.starts_with("--fps=")) {
            // substr(6) is the text after "--fps=".
            if (ParseUnsigned(argument.substr(6), framesPerSecond)) {
                return UsageError("bad frame rate " + std::string(argument.substr(6)));
            }
            rateGiven = true;
        } else if (argument.starts_with("--quality=")) {
            if (ParseUnsigned(argument.substr(10), quality) || quality < 1 || quality > 100) {
                return UsageError("bad quality " + std::string(argument.substr(10)));
            }
        } else if (argument == "-o" && i + 1 < arguments.size()) {
            output = arguments[++i];
        } else if (!argument.starts_with("-")) {
            // Images may be given in any order, since OrderFrameFiles sorts them.
            images.emplace_back(argument);
        } else {
            return UsageError("unexpected argument " + std::string(argument));
        }
    }
    if (!rateGiven || output.empty() || images.empty()) {
        return UsageError("create needs --fps, -o OUT.mja and at least one image");
    }
    std::vector<CFrameFile> frames;
    std::string error;
    if (OrderFrameFiles(images, frames, error)) {
        return Failure(error);
    }
    CMjaWriter writer(framesPerSecond);
    for (const CFrameFile& frame : frames) {
        std::vector<std::uint8_t> jpeg;
        std::vector<std::uint8_t> mask;
        // quality was checked to be between 1 and 100, so the cast keeps its value.
        if (EncodeFrame(frame, static_cast<int>(quality), jpeg, mask, error)) {
            return Failure(error);
        }
        // Frames are added in ascending number order, and their byte vectors are moved in.
        writer.AddFrame(std::move(jpeg), std::move(mask));
    }
    std::vector<std::uint8_t> bytes;
    if (writer.Write(bytes, error)) {
        return Failure(error);
    }
    if (WriteFile(output, bytes)) {
        return Failure("cannot write " + output.string());
    }
    std::cout << "wrote " << frames.size() << " frames to " << output.string() << "\n";
    return 0;
}

// Lists the frame table and decodes every frame as the engine would.
int Info(const std::vector<std::string_view>& arguments)
{
    if (arguments.size() != 1) {
        return UsageError("info needs one file");
    }
    const std::string path(arguments[0]);
    // A shared pointer because player.Open takes the file in one.
    auto file = std::make_shared<CFile>();
    if (file->Open(path)) {
        return Failure("cannot open " + path);
    }
    CTimer timer;
    CMja player(timer);
    CSurface surface;
    if (player.Open(&surface, file, false)) {
        return Failure(path + " is not a playable .mja file");
    }
    const auto& frames = player.GetFrames();
    std::cout << path << ": " << frames.size() << " frames, " << player.GetFramesPerSecond() << " frames per second, "
              << (player.HasMasks() ? "with masks" : "without masks") << "\n";
    int broken = 0;
    // Each frame is decoded into surface through ShowFrame, so the printed size is what that frame
    // decoded to.
    for (std::size_t i = 0; i < frames.size(); ++i) {
        std::cout << i << "\toffset " << frames[i].offset << "\tjpeg " << frames[i].jpegLength;
        if (player.HasMasks()) {
            std::cout << "\tmask " << frames[i].maskLength;
        }
        // ShowFrame returns true on failure; a broken frame is counted and listing goes on.
        if (player.ShowFrame(static_cast<int>(i))) {
            std::cout << "\tbroken\n";
            ++broken;
        } else {
            std::cout << "\t" << surface.GetWidth() << "x" << surface.GetHeight() << "\n";
        }
    }
    // Exits 0 only when every frame decoded.
    return broken == 0 ? 0 : Failure(std::to_string(broken) + " frames cannot be decoded");
}

}  // namespace

int main(int argc, char** argv)
{
    // A command word is required before anything else is parsed.
    if (argc < 2) {
        return UsageError("no command");
    }
    const std::string_view command = argv[1];
    // Everything after the command word goes to that command's parser.
    const std::vector<std::string_view> arguments(argv + 2, argv + argc);
    if (command == "create") {
        return Create(arguments);
    }
    if (command == "info") {
        return Info(arguments);
    }
    return UsageError("unknown command " + std::string(command));
}
