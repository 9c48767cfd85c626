// LinkButton with the mouse played from a script and the shell's real
// ShellExecuteA, whose http handler is pointed at the URL recorder.
#include "ToolkitRig.h"
#include "UrlRecording.h"
#include "editor/LinkButton.h"
#include "fixtures/win/ScriptedMouse.h"
#include "gui/Bitmap.h"
#include "gui/Canvas.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

constexpr Rect kLink = art::kLinkButton;
constexpr Point kOnLink{200, 340};
constexpr char kAddress[] = "http://www.example.invalid/a?b=1&c=2";

class LinkButtonTest : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, so no click is played unless the recorder is in
    // place.
    void SetUp() override { ASSERT_TRUE(recording); }

    LinkButton* add(const char* url = kAddress, int32_t pictureId = art::kLink, Rect size = kLink)
    {
        Bitmap* picture = new Bitmap(pictureId);
        auto* button = new LinkButton(size, &rig.listener, kLinkTagForTest, url, picture);
        // The test drops its own reference once the button is built; later redraws need the one
        // the button keeps.
        picture->release();
        rig.add(button);
        rig.settle();
        return button;
    }
    // Holds the button for a few passes of the loop; during() runs in the middle.
    void hold(int virtualKey, UINT message, const std::function<void()>& during = nullptr)
    {
        mouse.setCursor(rig.toScreen(kOnLink));
        mouse.setDown(virtualKey, true);
        // Polls are counted from here, because the script's count runs on when a test calls hold()
        // more than once. At base + 3 during() runs with the button still down, at base + 5 the
        // button is let go.
        const int base = mouse.polls();
        mouse.beforePoll = [&, base](ScriptedMouse& m, int count) {
            if (count - base == 3 && during)
                during();
            if (count - base == 5)
                m.releaseAll();
        };
        rig.click(kOnLink, message);
        // The closure refers to locals of this call, so it must not stay installed after the
        // return.
        mouse.beforePoll = nullptr;
        mouse.releaseAll();
    }
    // Compares colours pixel by pixel: the picture is read from its own corner, the window from
    // the corner of the rectangle, and the first mismatch ends the search.
    bool shows(const art::Picture& want, Rect at)
    {
        const PixelReader shot = rig.grab(at);
        for (int32_t y = 0; y < at.height(); ++y)
            for (int32_t x = 0; x < at.width(); ++x)
                if (!shot.at(at.left + x, at.top + y).sameRgb(want.at(x, y)))
                    return false;
        return true;
    }

    static constexpr int32_t kLinkTagForTest = 132;
    // Declared before the rig, so the recorder is set up before the window exists and outlives it.
    UrlRecording recording;
    ToolkitRig rig{100, 100};
    ScriptedMouse mouse;
};

TEST_F(LinkButtonTest, ALeftPressOpensTheAddressOnceAndTellsTheListenerOneThenZero)
{
    LinkButton* button = add();
    const art::Picture& strip = ToolkitRig::picture(art::kLink);
    bool pressedWhileHeld = false, pressedImageWhileHeld = false;
    size_t openedWhileHeld = 0;
    hold(VK_LBUTTON, WM_LBUTTONDOWN, [&] {
        pressedWhileHeld = button->isPressed();
        // The strip stacks two images of 342 x 40, so the pressed one starts at row 40.
        pressedImageWhileHeld = shows(strip.crop(0, 40, 342, 40), kLink);
        // Waiting inside the hold proves that the address went out while the button was still
        // down; the check after the hold would then find a second opening.
        openedWhileHeld = recording.waitForArrival(1).size();
    });
    EXPECT_TRUE(pressedWhileHeld);
    EXPECT_TRUE(pressedImageWhileHeld);
    EXPECT_EQ(openedWhileHeld, 1u) << "opened at the press, before the release";
    EXPECT_EQ(recording.afterOpenersFinish(), std::vector<std::string>{kAddress}) << "once per press";
    ASSERT_EQ(rig.listener.changes.size(), 2u);
    EXPECT_EQ(rig.listener.changes[0].value, 1.0f);
    EXPECT_EQ(rig.listener.changes[1].value, 0.0f);
    EXPECT_EQ(rig.listener.changes[0].tag, 132);
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(button->getValue(), 0.0f);
    EXPECT_TRUE(shows(strip.crop(0, 0, 342, 40), kLink));
    EXPECT_TRUE(gestures().empty()) << "no parameter gesture";
}

TEST_F(LinkButtonTest, RightOrMiddleClicksAndADisabledButtonDoNothing)
{
    LinkButton* button = add();
    const PixelReader before = rig.grab(kLink);
    hold(VK_RBUTTON, WM_RBUTTONDOWN);
    hold(VK_MBUTTON, WM_MBUTTONDOWN);
    button->enableMouse(false);
    mouse.setDown(VK_LBUTTON, true);
    // The disabled button is called directly, so the result does not depend on whether the frame
    // passes the click on.
    HDC dc = GetDC(rig.window());
    {
        // The inner scope ends the canvas before its device context is released.
        Canvas canvas(rig.frame(), dc, rig.window());
        Point where = kOnLink;
        button->mouseDown(&canvas, where);
    }
    ReleaseDC(rig.window(), dc);
    mouse.releaseAll();
    EXPECT_TRUE(recording.afterOpenersFinish().empty());
    EXPECT_TRUE(rig.listener.changes.empty());
    EXPECT_FALSE(button->isPressed());
    EXPECT_EQ(rig.grab(kLink).firstDifference(before), "");
}

TEST_F(LinkButtonTest, ThePressedImageStartsAtHalfThePicturesHeight)
{
    // 189 rows: the pressed image starts at row 94, the division truncates.
    const Rect size{10, 10, 55, 104};
    add(kAddress, art::kHandle, size);
    const art::Picture& handle = ToolkitRig::picture(art::kHandle);
    bool pressedImage = false;
    // hold() clicks at kOnLink, which lies outside this small rectangle, so the press is scripted
    // here.
    mouse.setCursor(rig.toScreen(Point{20, 20}));
    mouse.setDown(VK_LBUTTON, true);
    const int base = mouse.polls();
    mouse.beforePoll = [&, base](ScriptedMouse& m, int count) {
        // Both crops are 94 rows high: rows 0 to 93 for the normal image and 94 to 187 for the
        // pressed one, which leaves row 188 out of both.
        if (count - base == 3)
            pressedImage = shows(handle.crop(0, 94, 45, 94), size);
        if (count - base == 4)
            m.releaseAll();
    };
    rig.click(Point{20, 20});
    EXPECT_TRUE(pressedImage);
    EXPECT_TRUE(shows(handle.crop(0, 0, 45, 94), size));
    EXPECT_EQ(recording.afterOpenersFinish().size(), 1u);
}

TEST_F(LinkButtonTest, SetUrlChangesTheAddressTheNextClickOpens)
{
    LinkButton* button = add();
    const char other[] = "http://www.example.invalid/other";
    button->setUrl(other);
    EXPECT_STREQ(button->getUrl(), other);
    hold(VK_LBUTTON, WM_LBUTTONDOWN);
    EXPECT_EQ(recording.afterOpenersFinish(), std::vector<std::string>{other});
}

TEST_F(LinkButtonTest, AddressesLongerThan255CharactersAreCutAndNoAddressOpensNothing)
{
    // A prefix of 27 characters and 400 more make 427; the cut keeps the prefix and 228 of the
    // x's.
    const std::string longAddress = "http://www.example.invalid/" + std::string(400, 'x');
    LinkButton* button = add(longAddress.c_str());
    EXPECT_EQ(std::strlen(button->getUrl()), 255u);
    EXPECT_EQ(std::string(button->getUrl()), longAddress.substr(0, 255));
    // The short address in between makes the setter do a cut of its own, apart from the
    // constructor's.
    button->setUrl("http://a.invalid/");
    button->setUrl(longAddress.c_str());
    EXPECT_EQ(std::string(button->getUrl()), longAddress.substr(0, 255));
    button->setUrl(nullptr);
    EXPECT_STREQ(button->getUrl(), "");
    hold(VK_LBUTTON, WM_LBUTTONDOWN);
    EXPECT_TRUE(recording.afterOpenersFinish().empty()) << "an empty address opens nothing";
    EXPECT_EQ(rig.listener.changes.size(), 2u) << "but the click is still reported";
    LinkButton none(kLink, nullptr, 132, nullptr, nullptr);
    EXPECT_STREQ(none.getUrl(), "");
}

} // namespace
