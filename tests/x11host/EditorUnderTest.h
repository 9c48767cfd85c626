// An editor as a host sees it, whichever format brings it: opened in a parent
// window, idled, told of values, closed; what it sends back lands in log().
#pragma once

#include "EditLog.h"

#include <X11/Xlib.h>

#include <cstdint>
#include <memory>
#include <string>

class EditorUnderTest {
public:
    virtual ~EditorUnderTest() = default;

    // "" once the editor's window exists inside parent, else what failed.
    virtual std::string open(Display* hostDisplay, Window parent) = 0;
    virtual void idle() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // The editor's own window (the LV2 widget, or the child the VST 2 editor made).
    virtual Window window() const = 0;
    // A value from the host's side: LV2 port_event, VST 2 setParameter.
    virtual void hostSets(int32_t index, float value) = 0;
    // What the host now holds: the last value it set or was sent.
    virtual float hostValue(int32_t index) const = 0;
    // The size the editor asks for (LV2: ui:resize, else its window; VST 2: effEditGetRect).
    virtual bool size(int& width, int& height) const = 0;
    virtual const char* format() const = 0;
    // The size asked for before the last open (VST 2 hosts size the parent
    // from it before effEditOpen, as Ardour does); false when not asked.
    virtual bool sizeBeforeOpen(int& width, int& height) const
    {
        (void)width;
        (void)height;
        return false;
    }

    EditLog& log() { return edits; }

protected:
    EditLog edits;
};

// The LV2 UI of the bundle at bundleDir (its library is uiBinary), for the
// plug-in pluginUri, whose UI is uiUri.
std::unique_ptr<EditorUnderTest> makeLv2Editor(const std::string& bundleDir, const std::string& uiBinary,
                                               const std::string& pluginUri, const std::string& uiUri,
                                               uint32_t controls);
// The editor of the Linux VST 2 plug-in at path.
std::unique_ptr<EditorUnderTest> makeVst2Editor(const std::string& path);
