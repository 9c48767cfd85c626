// flickhost editor PLUGIN.dll --screenshot FILE.png [--param INDEX|NAME=VALUE]...
//                  [--click X,Y[,ctrl|shift|right]]... [--drag X0,Y0:X1,Y1]...
// Opens the plug-in's editor in a host window, idles it as a host does, plays the
// clicks and drags as real mouse input in the order given, saves a PNG of the
// editor window and prints the host callbacks that the editor caused.
// Needs a display (Xvfb under Wine) on which nothing else moves the mouse.
#include "Commands.h"
#include "EditorRequest.h"
#include "tools/flickhost/host/CallLog.h"
#include "tools/flickhost/host/HostCallback.h"
#include "tools/flickhost/host/PluginInstance.h"
#include "tools/flickhost/io/OutputFiles.h"
#include "tools/flickhost/io/PngFile.h"
#include "tools/flickhost/window/DibSurface.h"
#include "tools/flickhost/window/EditorDriver.h"
#include "tools/flickhost/window/HostWindow.h"

#include <cstdio>
#include <memory>
#include <string>

namespace {

constexpr const char* kCommand = "editor";
constexpr int kHostX = 100;
constexpr int kHostY = 100;
// On top, so that the clicks land on it.
constexpr HostWindowStyle kHostStyle{"flickhost editor", true, false};
// Long enough for the first paint and a few idles, as a host gives them.
constexpr DWORD kSettleMs = 300;

bool takeScreenshot(HWND window, int width, int height, std::vector<uint8_t>& png, std::string& error)
{
    HDC source = GetDC(window);
    DibSurface copy(width, height, source);
    const bool copied = copy.copyFrom(source, 0, 0);
    ReleaseDC(window, source);
    if (!copied) {
        error = "could not read the editor window's pixels";
        return false;
    }
    return PngFile::encode(width, height, copy.pixels(), png, error);
}

bool editorSize(const PluginInstance& plugin, int& width, int& height)
{
    ERect* rect = nullptr;
    plugin.dispatch(effEditGetRect, 0, 0, &rect);
    if (!rect || rect->right <= rect->left || rect->bottom <= rect->top)
        return false;
    width = rect->right - rect->left;
    height = rect->bottom - rect->top;
    return true;
}

void printCalls(const CallLog& log)
{
    long idles = 0;
    for (const std::string& line : log.lines()) {
        if (line == "idle")
            ++idles;
        else
            std::printf("%s\n", line.c_str());
    }
    std::printf("idle calls: %ld\n", idles);
}

// Every point of every action inside the editor, or a one-line reason.
bool actionsInside(const EditorRequest& request, int width, int height, std::string& error)
{
    const auto inside = [&](POINT p) { return p.x < width && p.y < height; };
    for (const MouseAction& action : request.actions) {
        if (inside(action.from) && inside(action.to))
            continue;
        char text[96];
        if (action.kind == MouseAction::Kind::click)
            std::snprintf(text, sizeof text, "--click %ld,%ld", static_cast<long>(action.from.x),
                          static_cast<long>(action.from.y));
        else
            std::snprintf(text, sizeof text, "--drag %ld,%ld:%ld,%ld", static_cast<long>(action.from.x),
                          static_cast<long>(action.from.y), static_cast<long>(action.to.x),
                          static_cast<long>(action.to.y));
        error = std::string(text) + " lies outside the editor, whose points run from 0,0 to " +
                std::to_string(width - 1) + "," + std::to_string(height - 1) + " (" + std::to_string(width) + " x " +
                std::to_string(height) + ")";
        return false;
    }
    return true;
}

// Play, shoot and close the open editor; "" or what went wrong.
std::string showEditor(const EditorRequest& request, PluginInstance& plugin, const HostWindow& host, int& width,
                       int& height, std::vector<uint8_t>& png)
{
    editorSize(plugin, width, height); // some editors know their size only once open
    HWND editor = FindWindowExA(host.get(), nullptr, nullptr, nullptr);
    HWND shown = editor ? editor : host.get();
    EditorDriver driver(plugin, host, shown);
    driver.idleFor(kSettleMs);
    std::string error;
    bool ok = true;
    for (const MouseAction& action : request.actions)
        if (!(ok = driver.play(action, error)))
            break;
    driver.idleFor(kSettleMs);
    if (ok)
        ok = takeScreenshot(shown, width, height, png, error);
    plugin.dispatch(effEditClose);
    HostWindow::pump();
    return ok ? "" : error;
}

// The screenshot is kept in outputs; what to print once it is on disk goes to done.
int runWithEditor(const EditorRequest& request, PluginInstance& plugin, CallLog& log, OutputFiles& outputs,
                  std::string& done)
{
    int width = 0, height = 0;
    if (!editorSize(plugin, width, height))
        return reportError(request.plugin + ": the editor gives no size");
    std::string error;
    if (!actionsInside(request, width, height, error))
        return reportUsage(kCommand, error);
    std::vector<uint8_t> png;
    {
        const HostWindow host(kHostX, kHostY, width, height, kHostStyle);
        if (!host)
            return reportError("no host window (is there a display?), error " + std::to_string(host.creationError()));
        if (!plugin.dispatch(effEditOpen, 0, 0, host.get()))
            return reportError(request.plugin + ": effEditOpen failed");
        error = showEditor(request, plugin, host, width, height, png);
    }
    HostCallback::setLog(nullptr);
    printCalls(log);
    if (!error.empty())
        return reportError(error);
    outputs.keep(request.screenshot, std::move(png));
    done = "screenshot " + request.screenshot + " " + std::to_string(width) + "x" + std::to_string(height);
    return kExitOk;
}

} // namespace

int runEditor(const CommandArgs& args)
{
    EditorRequest request;
    std::string error;
    if (!request.parse(args, error))
        return reportUsage(kCommand, error);
    OutputFiles outputs;
    if (!outputs.claim(request.screenshot, "--screenshot", {request.plugin}, error))
        return reportUsage(kCommand, error);
    PluginModule module;
    if (!module.load(request.plugin, error))
        return reportError(error);
    std::unique_ptr<PluginInstance> plugin = PluginInstance::create(module, error);
    if (!plugin)
        return reportError(error);
    if (!(plugin->effect()->flags & effFlagsHasEditor))
        return reportError(request.plugin + ": the plug-in has no editor");
    plugin->dispatch(effOpen);
    std::vector<ParameterArguments::Setting> settings;
    if (const int failed = request.parameters.resolve(kCommand, *plugin, settings))
        return failed;
    for (const ParameterArguments::Setting& setting : settings)
        plugin->setParameter(setting.first, setting.second);
    CallLog log;
    HostCallback::setLog(&log);
    std::string done;
    const int result = runWithEditor(request, *plugin, log, outputs, done);
    HostCallback::setLog(nullptr);
    plugin->close();
    // Written only once the editor and the plug-in have closed without trouble.
    if (result != kExitOk)
        return result;
    if (!outputs.commit(error))
        return reportError(error);
    std::printf("%s\n", done.c_str());
    return kExitOk;
}
