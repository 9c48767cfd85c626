// x11host: opens a Linux editor in a parent window under X, as a host does,
// plays clicks and drags through XTest and saves a PNG of it; or compares
// such a PNG with the Windows editor's.
//   x11host shot lv2 BUNDLE_DIR PLUGIN_URI | vst2 PLUGIN.so  --screenshot FILE.png
//                [--param INDEX=VALUE]... [--click X,Y]... [--drag X0,Y0:X1,Y1]...
//   x11host compare LINUX.png WINDOWS.png BACKGROUND.bmp LEAP_TEXT POLARIZE_TEXT
// The editor's URI is the plug-in's with #ui, its library flickwise_ui.so.
#include "EditorRig.h"
#include "TextPicture.h"

#include "formats/lv2/Lv2Traits.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The two text displays, half-open.
constexpr Area kLeapDisplay{35, 287, 145, 305};
constexpr Area kPolarizeDisplay{153, 287, 263, 305};

int usage()
{
    std::fprintf(stderr, "usage: x11host shot lv2 BUNDLE_DIR PLUGIN_URI|vst2 PLUGIN.so --screenshot FILE.png "
                         "[--param INDEX=VALUE]... [--click X,Y]... [--drag X0,Y0:X1,Y1]...\n"
                         "       x11host compare LINUX.png WINDOWS.png BACKGROUND.bmp LEAP_TEXT POLARIZE_TEXT\n");
    return 2;
}

bool point(const char* text, Point& p) { return std::sscanf(text, "%d,%d", &p.x, &p.y) == 2; }

// Presses at from, moves to to in steps, each taken by the editor, releases.
bool drag(EditorRig& rig, Point from, Point to)
{
    rig.moveTo(from);
    rig.input().press(1);
    rig.settle();
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        rig.moveTo({from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps});
    rig.input().release(1);
    rig.settle();
    return true;
}

int shot(int argc, char** argv)
{
    if (argc < 4)
        return usage();
    std::unique_ptr<EditorUnderTest> editor;
    int next = 0;
    if (!std::strcmp(argv[2], "lv2") && argc >= 5) {
        editor = makeLv2Editor(argv[3], kLv2UiBinary, argv[4], std::string(argv[4]) + "#ui", 3);
        next = 5;
    } else if (!std::strcmp(argv[2], "vst2")) {
        editor = makeVst2Editor(argv[3]);
        next = 4;
    } else {
        return usage();
    }
    EditorRig rig(std::move(editor));
    const std::string failed = rig.open();
    if (!failed.empty()) {
        std::fprintf(stderr, "x11host: %s\n", failed.c_str());
        return 1;
    }
    std::string screenshot;
    for (int i = next; i < argc; ++i) {
        const std::string option = argv[i];
        if (i + 1 >= argc)
            return usage();
        const char* value = argv[++i];
        Point a, b;
        int index = 0;
        float v = 0.0f;
        if (option == "--screenshot")
            screenshot = value;
        else if (option == "--param" && std::sscanf(value, "%d=%f", &index, &v) == 2)
            rig.editor().hostSets(index, v);
        else if (option == "--click" && point(value, a))
            rig.click(a);
        else if (option == "--drag" && std::strchr(value, ':') && point(value, a) &&
                 point(std::strchr(value, ':') + 1, b))
            drag(rig, a, b);
        else
            return usage();
        rig.settle();
    }
    if (screenshot.empty())
        return usage();
    const Pixels picture = rig.shot();
    for (const Edit& e : rig.editor().log().edits()) {
        static const char* const names[] = {"beginEdit", "automate", "endEdit"};
        if (e.kind == Edit::set)
            std::printf("%s %d %.9g\n", names[e.kind], e.index, static_cast<double>(e.value));
        else
            std::printf("%s %d\n", names[e.kind], e.index);
    }
    if (picture.empty() || !writePng(screenshot, picture)) {
        std::fprintf(stderr, "x11host: could not read or write the editor's picture\n");
        return 1;
    }
    std::printf("screenshot %s %dx%d\n", screenshot.c_str(), picture.width, picture.height);
    return 0;
}

// The two screenshots agree outside the displays; in each display the Linux
// editor shows exactly what Xft draws of the expected text over the artwork.
int compare(int argc, char** argv)
{
    if (argc != 7)
        return usage();
    const Pixels linux = readImage(argv[2]), windows = readImage(argv[3]), background = readImage(argv[4]);
    if (linux.empty() || windows.empty() || background.empty()) {
        std::fprintf(stderr, "x11host: cannot read the pictures\n");
        return 1;
    }
    int status = 0;
    const std::string outside = difference(linux, windows, {kLeapDisplay, kPolarizeDisplay});
    std::printf("%s outside the displays: %s\n", outside.empty() ? "same" : "DIFFERENT",
                outside.empty() ? "every pixel" : outside.c_str());
    status |= outside.empty() ? 0 : 1;
    XConnection x;
    if (!x) {
        std::fprintf(stderr, "x11host: no display for drawing the texts\n");
        return 1;
    }
    const struct {
        Area area;
        const char* text;
    } displays[] = {{kLeapDisplay, argv[5]}, {kPolarizeDisplay, argv[6]}};
    for (const auto& d : displays) {
        const Pixels expected = drawnText(x.get(), background.crop(d.area), d.text);
        const std::string inside = difference(linux.crop(d.area), expected);
        const bool inked = !difference(expected, background.crop(d.area)).empty();
        std::printf("%s display \"%s\": %s\n", inside.empty() && inked ? "same" : "DIFFERENT", d.text,
                    !inked           ? "the model drew no text"
                    : inside.empty() ? "every pixel"
                                     : inside.c_str());
        status |= inside.empty() && inked ? 0 : 1;
    }
    return status;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc >= 2 && !std::strcmp(argv[1], "shot"))
        return shot(argc, argv);
    if (argc >= 2 && !std::strcmp(argv[1], "compare"))
        return compare(argc, argv);
    return usage();
}
