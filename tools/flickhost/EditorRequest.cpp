#include "EditorRequest.h"

namespace {

bool parsePoint(const std::string& text, POINT& out)
{
    const size_t comma = text.find(',');
    long long x = 0, y = 0;
    if (comma == std::string::npos || !Arguments::parseInteger(text.substr(0, comma), 0, 32767, x) ||
        !Arguments::parseInteger(text.substr(comma + 1), 0, 32767, y))
        return false;
    out = POINT{static_cast<LONG>(x), static_cast<LONG>(y)};
    return true;
}

bool parseClick(const std::string& text, MouseAction& action)
{
    action.kind = MouseAction::Kind::click;
    std::string point = text;
    const size_t second = text.find(',', text.find(',') + 1);
    if (second != std::string::npos) {
        const std::string how = text.substr(second + 1);
        point = text.substr(0, second);
        if (how == "ctrl")
            action.modifier = VK_CONTROL;
        else if (how == "shift")
            action.modifier = VK_SHIFT;
        else if (how == "right")
            action.right = true;
        else
            return false;
    }
    if (!parsePoint(point, action.from))
        return false;
    action.to = action.from;
    return true;
}

bool parseDrag(const std::string& text, MouseAction& action)
{
    action.kind = MouseAction::Kind::drag;
    const size_t colon = text.find(':');
    return colon != std::string::npos && parsePoint(text.substr(0, colon), action.from) &&
           parsePoint(text.substr(colon + 1), action.to);
}

} // namespace

bool EditorRequest::parse(const CommandArgs& args, std::string& error)
{
    const Arguments parsed(args, {"--screenshot", "--param", "--click", "--drag"}, {});
    if (!parsed.complete(1, "editor takes one PLUGIN.dll", error))
        return false;
    plugin = parsed.positionals()[0];
    screenshot = parsed.value("--screenshot", "");
    if (screenshot.empty()) {
        error = "--screenshot FILE.png is required";
        return false;
    }
    // The file holds PNG bytes, so its name must say so.
    if (screenshot.size() < 5 || _stricmp(screenshot.c_str() + screenshot.size() - 4, ".png") != 0) {
        error = "--screenshot writes a PNG file, so its name must end in .png; got '" + screenshot + "'";
        return false;
    }
    if (!parameters.parse(parsed, error))
        return false;
    // Clicks and drags run in the order given, so they are read from the raw list.
    for (size_t i = 0; i + 1 < args.size(); ++i) {
        MouseAction action;
        if (args[i] == "--click" && !parseClick(args[i + 1], action)) {
            error = "--click takes X,Y or X,Y,ctrl|shift|right; got '" + args[i + 1] + "'";
            return false;
        }
        if (args[i] == "--drag" && !parseDrag(args[i + 1], action)) {
            error = "--drag takes X0,Y0:X1,Y1; got '" + args[i + 1] + "'";
            return false;
        }
        if (args[i] == "--click" || args[i] == "--drag")
            actions.push_back(action);
    }
    return true;
}
