// The engine program: start-up, the main window's run and the clean-up, in
// that order.
#include "APPLICATION/CDynamicVariables.h"
#include "APPLICATION/CFrontEndOptions.h"
#include "APPLICATION/CInput.h"
#include "APPLICATION/CInputScript.h"
#include "APPLICATION/CRunScript.h"
#include "APPLICATION/CTimer.h"
#include "APPLICATION/CVirtualTimeSource.h"
#include "APPLICATION/StartUp.h"
#include "APPLICATION/SystemIni.h"
#include "DISPLAY/CTweenRegistry.h"
#include "PLATFORM/AudioOutput.h"
#include "PLATFORM/IPlatform.h"
#include "PLATFORM/Platform.h"
#include "PLATFORM/WindowStyle.h"
#include "PROGRAM/CMainWindow.h"
#include "SOUND/CAudioRecorder.h"
#include "SOUND/CSoundOutput.h"

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace navarel;

constexpr const char* StartUpFailedMessage =
    "ウィンドウの生成に失敗したか、起動スクリプトの読み込みに失敗したため、エンジンを起動できません。";
constexpr const char* StartUpFailedCaption = "起動エラー";
constexpr const char* WindowClassName = "Navarel";
constexpr int ProgramIcon = 1;
constexpr int ShowNormal = 1;
// The output rate of headless runs, and of the files they record.
constexpr int HeadlessSampleRate = 48000;

std::uint32_t WindowStyleFor(WindowFrame frame)
{
    switch (frame) {
    case WindowFrame::Frameless: return platform::style::Popup;
    case WindowFrame::Resizable: return platform::style::ResizableFrame;
    case WindowFrame::Fixed: return platform::style::FixedFrame;
    }
    return platform::style::FixedFrame;
}

// The process's audio output. A headless run plays on the virtual clock,
// frame by frame, into the recorder when there is one; otherwise the
// system's output plays, or a silent one when there is none, which is said
// once on standard error.
std::unique_ptr<CSoundOutput> OpenSoundOutput(const CFrontEndOptions& options, CAudioRecorder* recorder)
{
    if (!options.IsHeadless()) {
        return CSoundOutput::OpenSystem(
            [](const std::string& message) { std::fprintf(stderr, "navarel: %s\n", message.c_str()); });
    }
    auto clock = [] { return CTimer::GetInstance().GetMilliseconds(); };
    if (!recorder)
        return std::make_unique<CSoundOutput>(platform::CreateSilentAudioDevice(HeadlessSampleRate, clock));
    // A write that fails is remembered by the recorder and reported at the
    // end of the run.
    return std::make_unique<CSoundOutput>(platform::CreateClockedAudioDevice(HeadlessSampleRate, clock,
        [recorder](const float* frames, int count) { (void)recorder->Write(frames, count); }));
}

// The run itself: the main window until it closes. Returns the exit status.
int RunMainWindow(platform::IPlatform& platform, const CFrontEndOptions& options, const CSystemSettings& settings,
    CInputScript input, CVirtualTimeSource* virtualClock, CAudioRecorder* recorder)
{
    CMainWindow application(
        platform, CTimer::GetInstance(), settings, [&options, recorder] { return OpenSoundOutput(options, recorder); });
    const std::uint32_t style = WindowStyleFor(ChooseWindowFrame(settings.frameless, settings.resizable));
    if (application.CreateFitting(CWindow::Centred, CWindow::Centred, settings.width, settings.height, ProgramIcon,
            WindowClassName, "", style, ShowNormal, nullptr)) {
        platform.ShowMessageBox(nullptr, StartUpFailedMessage, StartUpFailedCaption, platform::MessageBoxIcon::Error);
        std::fprintf(stderr, "navarel: %s\n", application.GetStartUpFailure().c_str());
        return 1;
    }

    CRunScript script(*application.GetHandle(), std::move(input), options.GetFrameLimit(), options.GetScreenshots());
    if (virtualClock)
        script.SetVirtualClock(virtualClock, static_cast<std::uint32_t>(application.GetFps().GetPeriod()));
    script.SetScreenshotSink(
        [&application](std::uint32_t, const std::string& file) { return application.WriteScreenshot(file); });
    application.SetFrameObserver(&script);

    const int exitValue = application.Run();
    const bool screenshotsMissing = script.ReportUnwrittenScreenshots();
    return exitValue != 0 || script.HasFailed() || screenshotsMissing ? 1 : 0;
}

int Run(const std::vector<std::string>& arguments)
{
    CFrontEndOptions options;
    std::string error;
    if (options.Read(arguments, error)) {
        std::fprintf(stderr, "navarel: %s\noptions:\n%s", error.c_str(), CFrontEndOptions::GetUsage().c_str());
        return 1;
    }
    // A broken input script stops the run before any window opens.
    CInputScript input;
    if (options.GetInputFile() && input.Load(*options.GetInputFile(), error)) {
        std::fprintf(stderr, "navarel: %s\n", error.c_str());
        return 1;
    }
    const std::unique_ptr<platform::IPlatform> platform =
        platform::CreatePlatform(options.GetPlatformSettings(), error);
    if (!platform) {
        std::fprintf(stderr, "navarel: %s\n", error.c_str());
        return 1;
    }
    // Headless runs keep time by frames: every frame is exactly one pacer
    // period later than the one before, and nothing ever sleeps.
    CVirtualTimeSource* virtualClock = nullptr;
    if (options.HasVirtualClock()) {
        auto clock = std::make_unique<CVirtualTimeSource>();
        virtualClock = clock.get();
        CTimer::GetInstance().SetTimeSource(std::move(clock));
    }

    CDynamicVariables& variables = CDynamicVariables::GetInstance();
    PublishApplicationArguments(options.GetCommandLine(), variables);
    if (EnterGameFolder(options.GetGameFolder(), variables, error)) {
        std::fprintf(stderr, "navarel: %s\n", error.c_str());
        return 1;
    }
    ChooseDefaultArchive(variables.GetString("ApplicationPath"), variables.GetString("GameDataPath"));
    // Without a readable system.ini every setting keeps its default.
    std::vector<std::string> warnings;
    (void)LoadSystemIni(variables, warnings);
    for (const std::string& warning : warnings)
        std::fprintf(stderr, "navarel: %s\n", warning.c_str());
    if (const auto& level = options.GetDebugLevel()) {
        variables.Set("ini.DebugMode", 1);
        variables.Set("ini.DebugLevel", static_cast<std::int32_t>(*level));
    }

    const CArgumentMap* commandLine = variables.GetAny<CArgumentMap>("ApplicationArguments");
    const CSystemSettings loaded = ReadSystemSettings(variables);
    switch (DecideScreenSaverAction(loaded.screenSaver, *commandLine)) {
    case ScreenSaverAction::EndAtOnce: return 0;
    case ScreenSaverAction::ShowSettings:
        platform->ShowMessageBox(nullptr, loaded.screenSaverTitle, "", platform::MessageBoxIcon::None);
        return 0;
    case ScreenSaverAction::Run: break;
    }
    // A save folder that cannot be made shows when saving; start-up goes on.
    (void)PrepareSaveFolder(variables);
    std::unique_ptr<CAudioRecorder> recorder;
    if (options.GetAudioOut()) {
        recorder = std::make_unique<CAudioRecorder>(HeadlessSampleRate);
        if (recorder->Open(*options.GetAudioOut(), error)) {
            std::fprintf(stderr, "navarel: %s\n", error.c_str());
            return 1;
        }
    }
    const int exitValue = RunMainWindow(
        *platform, options, ReadSystemSettings(variables), std::move(input), virtualClock, recorder.get());
    if (recorder && recorder->Close()) {
        std::fprintf(stderr, "navarel: the audio file %s could not be written\n", options.GetAudioOut()->c_str());
        return 1;
    }
    return exitValue;
}

// Process-wide objects go in this order, after the main window.
void CleanUp()
{
    CTweenRegistry::DeleteInstance();
    CDynamicVariables::DeleteInstance();
    CInput::DeleteInstance();
    CTimer::DeleteInstance();
}

}  // namespace

int main(int argc, char** argv)
{
    const int exitValue = Run(std::vector<std::string>(argv + 1, argv + argc));
    CleanUp();
    return exitValue;
}
