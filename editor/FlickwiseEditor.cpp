#include "FlickwiseEditor.h"

#include "LinkButton.h"
#include "PictureIds.h"
#include "StateButton.h"
#include "controls/ValueDisplay.h"
#include "controls/VerticalFader.h"
#include "effect/ParameterTable.h"
#include "gui/Bitmap.h"
#include "gui/Frame.h"

#include <new>
#include <utility>

// The displays hand the parameter texts a buffer of their own size.
static_assert(ValueDisplay::kTextSize == kEditorTextSize, "display texts and their buffer agree");

namespace {

// Where the controls sit, in editor pixels; their sizes come from the pictures.
constexpr int32_t kControlsTop = 66;
constexpr int32_t kLeapLeft = 67;
constexpr int32_t kPolarizeLeft = kLeapLeft + 118;
constexpr int32_t kImplodeLeft = 299;
constexpr Point kLinkOrigin{40, 322};

// The handle travels 185 rows: from 20 above the fader's top to 165 below it.
constexpr int32_t kFaderMinPos = -20;
constexpr int32_t kFaderMaxPos = 165;

// The implode picture: off, off pressed, on, on pressed, stacked in one column.
constexpr int32_t kImplodeStates = 2;
constexpr int32_t kImplodeImages = 4;
constexpr int32_t kOneColumn = 0;

} // namespace

struct DisplayLayout {
    Rect size;
    int32_t parameter;
    ValueToText toText;
};

namespace {

constexpr DisplayLayout kLeapDisplay{{35, 287, 145, 305}, kLeap, kParameters[kLeap].editorText};
constexpr DisplayLayout kPolarizeDisplay{{153, 287, 263, 305}, kPolarize, kParameters[kPolarize].editorText};

// A rectangle from a corner and a size, ordered even for a negative size.
Rect spanRect(int32_t left, int32_t top, int32_t width, int32_t height)
{
    Rect r{left, top, left + width, top + height};
    if (r.right < r.left)
        std::swap(r.left, r.right);
    if (r.bottom < r.top)
        std::swap(r.top, r.bottom);
    return r;
}

int32_t widthOf(const Bitmap* b) { return b ? b->getWidth() : 0; }
int32_t heightOf(const Bitmap* b) { return b ? b->getHeight() : 0; }

// A failed allocation leaves the picture out; its controls then draw nothing.
void load(Bitmap*& picture, int32_t id)
{
    if (!picture)
        picture = new (std::nothrow) Bitmap(id);
}

void drop(Bitmap*& picture)
{
    if (picture)
        picture->release();
    picture = nullptr;
}

} // namespace

FlickwiseEditor::FlickwiseEditor(AudioEffect* effect, EditHost* host)
    : EditorBase(effect, host),
      leapFader(nullptr),
      polarizeFader(nullptr),
      implodeButton(nullptr),
      linkButton(nullptr),
      leapDisplay(nullptr),
      polarizeDisplay(nullptr),
      backgroundPicture(new (std::nothrow) Bitmap(kBackgroundPicture)),
      trackPicture(nullptr),
      handlePicture(nullptr),
      implodePicture(nullptr),
      linkPicture(nullptr)
{
    rect.top = 0;
    rect.left = 0;
    rect.bottom = static_cast<VstInt16>(heightOf(backgroundPicture));
    rect.right = static_cast<VstInt16>(widthOf(backgroundPicture));
}

FlickwiseEditor::~FlickwiseEditor()
{
    // A host may close the effect with the editor still open.
    close();
    drop(backgroundPicture);
}

bool FlickwiseEditor::open(void* ptr)
{
    // A host that opens twice would otherwise leave the first window behind.
    if (frame)
        close();
    EditorBase::open(ptr);
    loadPictures();
    const Rect whole{0, 0, widthOf(backgroundPicture), heightOf(backgroundPicture)};
    frame = new (std::nothrow) Frame(whole, nativeWindowFromHost(ptr), this);
    if (!frame) {
        releasePictures();
        return false;
    }
    // A parent was given but no window could be made in it (on X11: no server,
    // or no such window): nothing is open, and the host is told so.
    if (ptr && !frame->getWindow()) {
        close();
        return false;
    }
    frame->setBackground(backgroundPicture);
    addControls();
    return true;
}

void FlickwiseEditor::close()
{
    // The Frame releases its views, and they release their pictures.
    delete frame;
    frame = nullptr;
    leapFader = nullptr;
    polarizeFader = nullptr;
    implodeButton = nullptr;
    linkButton = nullptr;
    leapDisplay = nullptr;
    polarizeDisplay = nullptr;
    releasePictures();
}

void FlickwiseEditor::loadPictures()
{
    load(trackPicture, kTrackPicture);
    load(handlePicture, kHandlePicture);
    load(implodePicture, kImplodePicture);
    load(linkPicture, kLinkPicture);
}

void FlickwiseEditor::releasePictures()
{
    drop(trackPicture);
    drop(handlePicture);
    drop(implodePicture);
    drop(linkPicture);
}

VerticalFader* FlickwiseEditor::makeFader(int32_t left, int32_t tag)
{
    const Rect size = spanRect(left, kControlsTop, widthOf(trackPicture), heightOf(trackPicture));
    VerticalFader* fader = new (std::nothrow) VerticalFader(size, this, tag, kFaderMinPos, kFaderMaxPos, handlePicture,
                                                            trackPicture, Point{0, 0}, StyleMinAtBottom);
    if (!fader)
        return nullptr;
    Point noOffset{0, 0};
    fader->setHandleOffset(noOffset);
    fader->setValue(parameter(tag));
    fader->setDefaultValue(kParameters[static_cast<size_t>(tag)].resetValue);
    return fader;
}

ValueDisplay* FlickwiseEditor::makeDisplay(const DisplayLayout& layout)
{
    ValueDisplay* display = new (std::nothrow) ValueDisplay(layout.size, backgroundPicture, 0);
    if (!display)
        return nullptr;
    Point backOffset{layout.size.left, layout.size.top};
    display->setBackOffset(backOffset);
    display->setAlignment(alignCentre);
    display->setFont(fontArial18);
    display->setFontColour(colourBlack);
    display->setValue(parameter(layout.parameter));
    display->setValueToText(layout.toText);
    return display;
}

// In this order: the Frame draws its views as added and offers clicks to the last first.
void FlickwiseEditor::addControls()
{
    leapFader = makeFader(kLeapLeft, kLeap);
    frame->addView(leapFader);
    polarizeFader = makeFader(kPolarizeLeft, kPolarize);
    frame->addView(polarizeFader);

    const int32_t imageHeight = heightOf(implodePicture) / kImplodeImages;
    implodeButton = new (std::nothrow)
        StateButton(spanRect(kImplodeLeft, kControlsTop, widthOf(implodePicture), imageHeight), this, kImplode,
                    kImplodeStates, imageHeight, implodePicture, Point{0, 0}, kOneColumn, 0);
    if (implodeButton)
        implodeButton->setValue(parameter(kImplode));
    frame->addView(implodeButton);

    linkButton = new (std::nothrow)
        LinkButton(spanRect(kLinkOrigin.x, kLinkOrigin.y, widthOf(linkPicture), heightOf(linkPicture) / 2), this,
                   kLinkTag, kHomePageUrl, linkPicture);
    frame->addView(linkButton);

    leapDisplay = makeDisplay(kLeapDisplay);
    frame->addView(leapDisplay);
    polarizeDisplay = makeDisplay(kPolarizeDisplay);
    frame->addView(polarizeDisplay);
}

float FlickwiseEditor::parameter(int32_t index) const { return editHost ? editHost->parameterValue(index) : 0.0f; }

void FlickwiseEditor::setParameter(VstInt32 index, float)
{
    if (!frame || !parameterInfo(index))
        return;
    // The stored value, not the argument: the effect may hold a newer one.
    const float value = parameter(index);
    const std::pair<int32_t, Control*> shown[] = {{kLeap, leapFader},
                                                  {kLeap, leapDisplay},
                                                  {kPolarize, polarizeFader},
                                                  {kPolarize, polarizeDisplay},
                                                  {kImplode, implodeButton}};
    for (const auto& [tag, control] : shown)
        if (tag == index && control)
            control->setValue(value);
    postUpdate();
}

void FlickwiseEditor::valueChanged(Canvas* canvas, Control* control)
{
    if (!control)
        return;
    const int32_t tag = control->getTag();
    if (parameterInfo(tag)) {
        if (editHost)
            editHost->setParameterValue(tag, control->getValue());
    } else if (tag != kLinkTag) {
        return;
    }
    if (canvas)
        control->redrawIfDirty(canvas);
}
