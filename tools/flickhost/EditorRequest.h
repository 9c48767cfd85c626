// The command line of flickhost editor: the plug-in, the screenshot, the
// parameters to set, and the clicks and drags in the order given.
#pragma once

#include "Commands.h"
#include "ParameterArguments.h"

#include "tools/flickhost/window/EditorDriver.h"

#include <string>
#include <vector>

struct EditorRequest {
    std::string plugin, screenshot;
    ParameterArguments parameters;
    std::vector<MouseAction> actions;

    // False with a one-line reason for a usage error.
    bool parse(const CommandArgs& args, std::string& error);
};
