/*
 * Loads the editor's bitmaps through its resource script, composes the picture the editor should
 * show, and judges a screenshot against it. loadArtwork fills an Artwork, editorPicture draws the
 * leap fader into a copy of its background, and checkEditorShot takes the result with the regions
 * to compare. The check has two stages: a search for the offset at which sampled edge pixels agree
 * best, then an exact count of differing pixels per region at that offset. Picture::at checks no
 * bounds, so the size and region tests in checkEditorShot must come before both stages.
 */
#include "EditorShot.h"

#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <vector>

namespace lmms_test {
namespace {

namespace fs = std::filesystem;

struct Pixel {
    int x, y;
};

// The conversions in fmt must be %d, at most four of them; arguments left over are ignored by
// snprintf. Text beyond 255 characters is cut off. Region names are strings, so callers join them
// on outside.
std::string format(const char* fmt, int a = 0, int b = 0, int c = 0, int d = 0)
{
    char text[256];
    std::snprintf(text, sizeof text, fmt, a, b, c, d);
    return text;
}

// Pixels where the expected picture changes from one pixel to the next: they
// pin the picture's position down far better than flat areas do.
std::vector<Pixel> keyPixels(const Picture& expected, const std::vector<Region>& regions)
{
    // The inner loop stops one column before r.right, so the comparison with x + 1 stays inside
    // the region.
    std::vector<Pixel> edges;
    for (const Region& r : regions)
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x + 1 < r.right; ++x)
                if (expected.at(x, y) != expected.at(x + 1, y))
                    edges.push_back({x, y});
    const size_t wanted = 256;
    if (edges.size() <= wanted)
        return edges;
    std::vector<Pixel> keys;
    // Takes 256 edges spread evenly over the whole list, so that later regions are represented
    // too. With 1000 edges the indices run 0, 3, 7, 11 and so on up to 996.
    for (size_t i = 0; i < wanted; ++i)
        keys.push_back(edges[i * edges.size() / wanted]);
    return keys;
}

// Counts the keys that agree when the expected picture's corner lies at (ox, oy) in the shot. The
// caller must keep the whole picture inside the shot at that offset.
int matchingKeys(const Picture& shot, const Picture& expected, const std::vector<Pixel>& keys, int ox, int oy)
{
    int n = 0;
    for (const Pixel& k : keys)
        n += shot.at(ox + k.x, oy + k.y) == expected.at(k.x, k.y);
    return n;
}

// matches starts at -1 so that the first offset tried replaces it, even when no key matches there.
struct Placement {
    int x = -1, y = -1, matches = -1;
};

// Tries each offset at which the picture fits, row by row from the top left. If it fits nowhere,
// the result keeps its -1 values.
Placement bestPlacement(const Picture& shot, const Picture& expected, const std::vector<Pixel>& keys)
{
    Placement best;
    for (int oy = 0; oy + expected.height <= shot.height; ++oy)
        for (int ox = 0; ox + expected.width <= shot.width; ++ox) {
            const int n = matchingKeys(shot, expected, keys, ox, oy);
            // The strict comparison keeps the first of several equally good offsets.
            if (n > best.matches)
                best = {ox, oy, n};
            // No later offset can beat a full match, so the search ends here. With an empty key
            // list this holds at (0, 0) already.
            if (n == static_cast<int>(keys.size()))
                return best;
        }
    return best;
}

int differingPixels(const Picture& shot, const Picture& expected, const Region& r, int ox, int oy)
{
    int n = 0;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            n += shot.at(ox + x, oy + y) != expected.at(x, y);
    return n;
}

// The leap fader as the editor lays it out: its rectangle's top-left corner
// and the travel of its handle (maxPos - minPos).
constexpr int kFaderLeft = 67;
// Together with kFaderLeft this places pixel (0, 0) of the track bitmap in the background.
constexpr int kFaderTop = 66;
constexpr int kFaderTravel = 185;
// Handle pixels of exactly this colour are see-through: editorPicture draws the track there
// instead.
constexpr uint32_t kTransparentKey = 0xFFFFFF;

// Returns the first existing candidate: working directory, then the script's directory, then the
// one above it. If none exists the bare name comes back, so a bitmap that is missing is reported
// by loadBmp under that name.
std::string resolve(const fs::path& script, const std::string& name)
{
    // windres runs in the source tree, so the script names its files from there.
    for (const fs::path& base : {fs::current_path(), script.parent_path(), script.parent_path().parent_path()})
        if (fs::exists(base / name))
            return (base / name).string();
    return name;
}

} // namespace

// Works in two passes over the script's lines, because the BITMAP entries can be matched to
// numbers only once the IDs are known. A picture that fails to load ends the work at once, and art
// may then be partly filled.
std::string loadArtwork(const std::string& resourceScript, Artwork& art)
{
    std::ifstream in(resourceScript);
    if (!in)
        return resourceScript + ": cannot read";
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // The script names its IDs through the header it includes.
    std::map<std::string, int> ids;
    // Just quoted includes and plain decimal defines are recognised. Includes inside a header are
    // not followed.
    const std::regex include(R"re(^\s*#include\s+"([^"]+)")re"), define(R"re(^\s*#define\s+(\w+)\s+(\d+))re");
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_search(line, m, include))
            continue;
        // A header that cannot be opened yields no lines and no error; its IDs then stay unknown.
        std::ifstream header(resolve(resourceScript, m[1]));
        for (std::string text; std::getline(header, text);)
            if (std::regex_search(text, m, define))
                ids[m[1]] = std::stoi(m[2]);
    }
    const std::regex entry(R"re(^\s*(\w+)\s+BITMAP\s+"([^"]+)")re");
    int found = 0;
    for (const std::string& line : lines) {
        std::smatch m;
        if (!std::regex_search(line, m, entry))
            continue;
        const std::string name = m[1];
        const auto known = ids.find(name);
        const bool number = std::isdigit(static_cast<unsigned char>(name[0])) != 0;
        // An entry may be named by a defined ID or directly by its number, as in 128 BITMAP
        // "x.bmp". A name that is neither becomes 0, which selects no picture, so the entry is
        // skipped.
        const int id = known != ids.end() ? known->second : number ? std::stoi(name) : 0;
        Picture* target = id == 128 ? &art.background : id == 129 ? &art.track : id == 130 ? &art.handle : nullptr;
        if (!target)
            continue;
        const std::string error = target->loadBmp(resolve(resourceScript, m[2]));
        if (!error.empty())
            return error;
        ++found;
    }
    return found == 3 ? std::string() : resourceScript + ": bitmaps 128, 129 and 130 are not all named";
}

Picture editorPicture(const Artwork& art, float leap)
{
    Picture p = art.background;
    const float position = 1.0f - leap; // the fader's minimum is at the bottom
    // The cast drops the fraction: leap 0 puts the handle at row 185, leap 0.5 at 92 (from 92.5)
    // and leap 1 at row 0.
    const int handleTop = static_cast<int>(kFaderTravel * static_cast<double>(position));
    for (int y = 0; y < art.track.height; ++y)
        for (int x = 0; x < art.track.width; ++x) {
            // Row within the handle bitmap for this row of the track; it is negative above the
            // handle. Since the loops cover the track's area alone, handle parts beyond it are cut
            // off.
            const int row = y - handleTop;
            const bool onHandle = row >= 0 && row < art.handle.height && x < art.handle.width &&
                                  art.handle.at(x, row) != kTransparentKey;
            const int px = kFaderLeft + x, py = kFaderTop + y;
            // Track pixels that would fall outside the background are dropped, which keeps the
            // index inside p.pixels.
            if (px < p.width && py < p.height)
                p.pixels[static_cast<size_t>(py) * p.width + px] = onHandle ? art.handle.at(x, row)
                                                                            : art.track.at(x, y);
        }
    return p;
}

const std::vector<Region>& editorRegions()
{
    // Built once and returned by reference, so callers may hold on to it. The leap fader slot
    // starts 4 pixels left of and above the track's corner at (67, 66), so a margin around the
    // track is compared too.
    static const std::vector<Region> regions{
        {"name lettering", 0, 0, 417, 62},          {"leap fader slot", 63, 62, 116, 259},
        {"polarize fader slot", 181, 62, 234, 259}, {"implode slot", 299, 62, 352, 259},
        {"link lettering", 40, 322, 382, 362},      {"bottom strip", 0, 366, 417, 403},
    };
    return regions;
}

Verdict checkEditorShot(const Picture& shot, const Picture& expected, const std::vector<Region>& regions)
{
    Verdict v;
    // Guarantees bestPlacement at least one offset to try.
    if (shot.width < expected.width || shot.height < expected.height) {
        v.report = format("the window is %dx%d, smaller than the editor's %dx%d\n", shot.width, shot.height,
                          expected.width, expected.height);
        return v;
    }
    for (const Region& r : regions)
        if (r.left < 0 || r.top < 0 || r.right > expected.width || r.bottom > expected.height) {
            v.report = std::string("region ") + r.name +
                       format(" lies outside the %dx%d picture\n", expected.width, expected.height);
            return v;
        }
    const std::vector<Pixel> keys = keyPixels(expected, regions);
    const Placement at = bestPlacement(shot, expected, keys);
    // A few wrong pixels still place the picture, so the regions can say where.
    if (at.matches * 4 < static_cast<int>(keys.size()) * 3) {
        v.report = format("the editor's picture is not in the window: at best %d of %d key pixels match, at (%d, %d)\n",
                          at.matches, static_cast<int>(keys.size()), at.x, at.y);
        return v;
    }
    v.passed = true;
    v.report = format("editor picture at (%d, %d) of the %dx%d window", at.x, at.y, shot.width, shot.height);
    v.report += format(", %d of %d key pixels match\n", at.matches, static_cast<int>(keys.size()));
    for (const Region& r : regions) {
        const int bad = differingPixels(shot, expected, r, at.x, at.y);
        v.report += std::string(r.name) +
                    format(": %d of %d pixels differ\n", bad, (r.right - r.left) * (r.bottom - r.top));
        // One bad region fails the check, but the loop goes on so that the report covers the
        // others as well.
        v.passed = v.passed && bad == 0;
    }
    return v;
}

} // namespace lmms_test
