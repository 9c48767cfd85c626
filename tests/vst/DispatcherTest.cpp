// The VST 2 layer on its own: a minimal effect and editor, driven through the
// AEffect record as a host drives it.
#include "fixtures/RecordingHost.h"
#include "vst/AEffEditor.h"
#include "vst/AudioEffectX.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

// Kept outside the editor, in the fixture, so that the counts can still be read after the editor
// has been destroyed.
struct EditorLog {
    int opens = 0, closes = 0, idles = 0, destroyed = 0;
    VstInt32 knobMode = -1;
    VstKeyCode lastKey{};
};

// Writes down what reaches it and gives answers the tests can predict. It holds a reference to the
// log, which therefore has to outlive it.
class ProbeEditor : public AEffEditor {
public:
    ProbeEditor(AudioEffect* effect, EditorLog& log, VstInt32 keyAnswer)
        : AEffEditor(effect),
          log(log),
          keyAnswer(keyAnswer)
    {
        // Registering itself hands the editor over to the effect, which deletes it on effClose;
        // hence make() keeps no pointer to it.
        effect->setEditor(this);
    }
    ~ProbeEditor() override { ++log.destroyed; }
    bool getRect(ERect** out) override
    {
        *out = &rect;
        return true;
    }
    bool open(void* ptr) override
    {
        ++log.opens;
        // The answer depends on the pointer, so a 1 seen by the host shows that the window
        // argument came through.
        return ptr != nullptr;
    }
    void close() override { ++log.closes; }
    void idle() override { ++log.idles; }
    VstInt32 onKeyDown(VstKeyCode& key) override
    {
        log.lastKey = key;
        return keyAnswer;
    }
    VstInt32 onKeyUp(VstKeyCode& key) override { return onKeyDown(key); }
    bool setKnobMode(VstInt32 mode) override
    {
        log.knobMode = mode;
        return true;
    }
    // The order is top, left, bottom, right, which makes the editor 403 high and 417 wide.
    ERect rect{0, 0, 403, 417};

private:
    EditorLog& log;
    VstInt32 keyAnswer;
};

class ProbeEffect : public AudioEffectX {
public:
    explicit ProbeEffect(audioMasterCallback host) : AudioEffectX(host, 1, 2) {}
    void setParameter(VstInt32 index, float value) noexcept override
    {
        lastIndex = index;
        lastValue = value;
        // Notes how many host calls were on record when the value was stored. If that was 3 and
        // the record holds 4 afterwards, the host was told after the store.
        callsBeforeAutomate = static_cast<int>(RecordingHost::calls().size());
    }
    void automate(VstInt32 index, float value) { setParameterAutomated(index, value); }
    VstInt32 lastIndex = -1;
    float lastValue = 0.0f;
    int callsBeforeAutomate = -1;
};

// Each test calls make() and then talks to the effect through call(), as a host would. TearDown
// closes whatever aeffect still points to, so a test that closes the effect itself must set it to
// null.
class Dispatcher : public ::testing::Test {
protected:
    void SetUp() override { RecordingHost::reset(); }
    void TearDown() override
    {
        if (aeffect)
            call(effClose);
    }
    void make(bool withEditor, VstInt32 keyAnswer = -1)
    {
        effect = new ProbeEffect(RecordingHost::callback);
        if (withEditor)
            new ProbeEditor(effect, log, keyAnswer);
        // The record belongs to the effect and goes away with it on effClose.
        aeffect = effect->getAeffect();
    }
    VstIntPtr call(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0)
    {
        return aeffect->dispatcher(aeffect, opcode, index, value, ptr, opt);
    }
    ProbeEffect* effect = nullptr;
    AEffect* aeffect = nullptr;
    EditorLog log;
};

} // namespace

TEST_F(Dispatcher, EditorRequestsReachTheEditor)
{
    make(true);
    EXPECT_EQ(aeffect->flags & effFlagsHasEditor, effFlagsHasEditor);
    ERect* rect = nullptr;
    EXPECT_EQ(call(effEditGetRect, 0, 0, &rect), 1);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 417);
    EXPECT_EQ(rect->bottom - rect->top, 403);
    // The editor itself would write through the pointer unchecked, so the null has to be stopped
    // before it gets there.
    EXPECT_EQ(call(effEditGetRect, 0, 0, nullptr), 0) << "no place to store the rectangle";
    // Any address will do as a parent, because ProbeEditor::open() just tests it for null.
    int parent = 0;
    EXPECT_EQ(call(effEditOpen, 0, 0, &parent), 1);
    // Idle and close answer 0 even when they arrive, so the counts in the log below are what
    // proves the delivery.
    EXPECT_EQ(call(effEditIdle), 0);
    EXPECT_EQ(call(effEditClose), 0);
    EXPECT_EQ(call(effSetEditKnobMode, 0, 2), 1);
    EXPECT_EQ(log.opens, 1);
    EXPECT_EQ(log.idles, 1);
    EXPECT_EQ(log.closes, 1);
    EXPECT_EQ(log.knobMode, 2);
}

TEST_F(Dispatcher, KeyAnswersAreOneOnlyForUsedKeys)
{
    for (VstInt32 answer : {-1, 0, 1, 2}) {
        // Closes the effect of the round before; in the first round aeffect is null and nothing
        // happens. The effect of the last round is left to the fixture.
        TearDown();
        make(true, answer);
        // The character travels as index, the virtual key as value and the modifier as the float,
        // so 8.0 must arrive as 8. An answer of 2 has to become 0, just like -1.
        EXPECT_EQ(call(effEditKeyDown, 'q', 7, nullptr, 8.0f), answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(call(effEditKeyUp, 'q', 7, nullptr, 8.0f), answer == 1 ? 1 : 0) << answer;
        EXPECT_EQ(log.lastKey.character, 'q');
        EXPECT_EQ(log.lastKey.virt, 7);
        EXPECT_EQ(log.lastKey.modifier, 8);
    }
    // The editor of the last round is still there and answers 2, hence the 0; what is new is a
    // modifier that has no integer value.
    EXPECT_EQ(call(effEditKeyDown, 'q', 7, nullptr, std::numeric_limits<float>::quiet_NaN()), 0)
        << "a NaN modifier is harmless";
}

TEST_F(Dispatcher, WithoutEditorEveryEditorRequestIsZero)
{
    make(false);
    EXPECT_EQ(aeffect->flags & effFlagsHasEditor, 0);
    ERect* rect = nullptr;
    // A valid pointer goes along with each opcode, so a 0 cannot be put down to a missing
    // argument.
    for (VstInt32 opcode :
         {effEditGetRect, effEditOpen, effEditClose, effEditIdle, effEditKeyDown, effEditKeyUp, effSetEditKnobMode})
        EXPECT_EQ(call(opcode, 0, 0, &rect), 0) << opcode;
}

TEST_F(Dispatcher, AutomationStoresFirstThenTellsTheHost)
{
    make(false);
    effect->automate(1, 0.25f);
    EXPECT_EQ(effect->lastIndex, 1);
    EXPECT_EQ(effect->lastValue, 0.25f);
    const auto calls = RecordingHost::calls();
    // Exactly one call may follow the store, and the checks below show it to be the automation
    // message with the raw value.
    ASSERT_EQ(static_cast<int>(calls.size()), effect->callsBeforeAutomate + 1);
    EXPECT_EQ(calls.back().opcode, audioMasterAutomate);
    EXPECT_EQ(calls.back().index, 1);
    EXPECT_EQ(calls.back().opt, 0.25f);
    EXPECT_EQ(calls.back().effect, aeffect);
}

TEST_F(Dispatcher, GesturesAndIdleGoToTheHost)
{
    make(false);
    EXPECT_TRUE(effect->beginEdit(2));
    EXPECT_TRUE(effect->endEdit(2));
    EXPECT_EQ(effect->masterIdle(), 1);
    const auto calls = RecordingHost::calls();
    // The exact count also demands that building the effect left no entry of its own in the
    // record.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].opcode, audioMasterBeginEdit);
    EXPECT_EQ(calls[0].index, 2);
    EXPECT_EQ(calls[1].opcode, audioMasterEndEdit);
    EXPECT_EQ(calls[2].opcode, audioMasterIdle);
}

TEST_F(Dispatcher, CloseDeletesTheEffectAndItsEditor)
{
    make(true);
    EXPECT_EQ(call(effClose), 1);
    // Keeps TearDown from calling into the deleted effect.
    aeffect = nullptr;
    EXPECT_EQ(log.destroyed, 1);
}

TEST(Trampolines, NullObjectOrRecordIsHarmless)
{
    RecordingHost::reset();
    auto* effect = new ProbeEffect(RecordingHost::callback);
    // The copy has the real function pointers but no object behind them, so the calls run the same
    // entry functions with nothing to forward to.
    AEffect copy = *effect->getAeffect();
    copy.object = nullptr;
    EXPECT_EQ(copy.dispatcher(&copy, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    EXPECT_EQ(copy.dispatcher(nullptr, effGetVstVersion, 0, 0, nullptr, 0.0f), 0);
    copy.setParameter(&copy, 0, 1.0f);
    EXPECT_EQ(copy.getParameter(&copy, 0), 0.0f);
    // Null buffers with 16 frames: a call that went on to process would read through them.
    copy.processReplacing(&copy, nullptr, nullptr, 16);
    copy.process(nullptr, nullptr, nullptr, 16);
    AEffect* real = effect->getAeffect();
    // The original record was not touched by the calls on the copy and still answers. This test
    // has no fixture, so it closes the effect itself.
    EXPECT_EQ(real->dispatcher(real, effGetVstVersion, 0, 0, nullptr, 0.0f), 2200);
    real->dispatcher(real, effClose, 0, 0, nullptr, 0.0f);
}
