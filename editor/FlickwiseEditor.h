// The plug-in's editor: a fixed 417 x 403 picture with the leap and polarize
// faders, their value displays, the implode button and the maker's link. It
// sends user changes to the effect as automated parameter changes and keeps its
// controls in step with the effect's stored values.
#pragma once

#include "controls/EditorBase.h"
#include "controls/ValueListener.h"
#include "effect/Vendor.h"

#include <cstdint>

class Bitmap;
struct DisplayLayout;
class LinkButton;
class StateButton;
class ValueDisplay;
class VerticalFader;

// The link button's tag: none of the parameter indices. That it is also the ID
// of the link picture (kLinkPicture) is chance: the two are separate facts that
// happen to share the number, and either may change alone.
constexpr int32_t kLinkTag = 132;

// The address the link button opens.
inline constexpr const char* kHomePageUrl = kHomePage;

class FlickwiseEditor : public EditorBase, public ValueListener {
public:
    // GUI thread (the effect's constructor): loads the background, which fixes the rectangle.
    // The host is the effect's unless another is given (see EditorBase).
    explicit FlickwiseEditor(AudioEffect* effect, EditHost* host = nullptr);
    ~FlickwiseEditor() override;

    // GUI thread. A second open without a close closes first.
    bool open(void* ptr) override;
    void close() override;
    // Any thread: stores the effect's value in the controls and posts an update; draws nothing.
    void setParameter(VstInt32 index, float value) override;
    // GUI thread: a user change from one of the controls.
    void valueChanged(Canvas* canvas, Control* control) override;

    VerticalFader* getLeapFader() const { return leapFader; }
    VerticalFader* getPolarizeFader() const { return polarizeFader; }
    StateButton* getImplodeButton() const { return implodeButton; }
    LinkButton* getLinkButton() const { return linkButton; }
    ValueDisplay* getLeapDisplay() const { return leapDisplay; }
    ValueDisplay* getPolarizeDisplay() const { return polarizeDisplay; }
    Bitmap* getBackgroundPicture() const { return backgroundPicture; }

private:
    // The host's stored value; 0 for an editor made without a host.
    float parameter(int32_t index) const;
    void loadPictures();
    void releasePictures();
    void addControls();
    VerticalFader* makeFader(int32_t left, int32_t tag);
    ValueDisplay* makeDisplay(const DisplayLayout& layout);

    VerticalFader* leapFader;
    VerticalFader* polarizeFader;
    StateButton* implodeButton;
    LinkButton* linkButton;
    ValueDisplay* leapDisplay;
    ValueDisplay* polarizeDisplay;
    Bitmap* backgroundPicture;
    Bitmap* trackPicture;
    Bitmap* handlePicture;
    Bitmap* implodePicture;
    Bitmap* linkPicture;
};
